// The process-wide class registry: creates objects by class identifier.
// A library registers its creatable classes when it is loaded, through a
// static ClassRegistrar object, and withdraws them when it is unloaded.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "platform/com/ComError.h"
#include "platform/com/Guid.h"
#include "platform/com/Object.h"

namespace kyd::com {

using ClassFactory = std::function<ObjectPtr()>;

class ClassRegistry {
public:
    static ClassRegistry& instance();

    // Registers (or replaces) the class; `name` is the readable class name
    // such as "Vitrum10.DArray".
    void add(const Guid& clsid, std::string name, ClassFactory factory);
    void remove(const Guid& clsid);
    bool contains(const Guid& clsid) const;
    std::string nameOf(const Guid& clsid) const;
    std::vector<Guid> classes() const;

    // A new object of the class, or nullptr when the class is not registered
    // or its factory gives nothing.
    ObjectPtr tryCreate(const Guid& clsid) const;

    // Loads a component library (which registers its classes as it loads) and
    // keeps it loaded for the rest of the process. A name without folder is
    // looked up as the dynamic loader does (the program's folder first, when
    // the program's run path says so). Returns false and the loader's message
    // in `error` when it cannot be loaded.
    static bool loadLibrary(const std::string& path, std::string* error = nullptr);

private:
    ClassRegistry() = default;
    struct Impl;
    Impl& impl() const;
};

// Creates an object by class identifier; raises error 429 when the class is
// unknown.
ObjectPtr createObject(const Guid& clsid);
// The same with the identifier as text (with or without braces); a malformed
// text raises error 429 too.
ObjectPtr createObject(std::string_view clsid);

// Creates an object and asks it for the interface at once; raises 429 when
// the class is unknown and 430 when the object lacks the interface.
template <class Interface>
std::shared_ptr<Interface> createInstance(const Guid& clsid) {
    auto object = createObject(clsid);
    auto result = queryInterface<Interface>(object);
    if (!result)
        throw ComError(errors::InterfaceNotSupported, "ClassRegistry",
                       "Class does not support the interface");
    return result;
}

// Registers a class for the lifetime of the registrar (a static object of the
// library that implements the class).
class ClassRegistrar {
public:
    ClassRegistrar(const Guid& clsid, std::string name, ClassFactory factory);
    ~ClassRegistrar();
    ClassRegistrar(const ClassRegistrar&) = delete;
    ClassRegistrar& operator=(const ClassRegistrar&) = delete;

private:
    Guid clsid_;
};

}  // namespace kyd::com
