// The class registry.
#include "platform/com/ClassRegistry.h"

#include <dlfcn.h>

#include <map>
#include <mutex>

namespace kyd::com {

// Entries sit in a map ordered by identifier, so classes() lists them in that order. One mutex
// guards every access.
struct ClassRegistry::Impl {
    struct Entry {
        std::string name;
        ClassFactory factory;
    };
    mutable std::mutex mutex;
    std::map<Guid, Entry> entries;
};

ClassRegistry& ClassRegistry::instance() {
    static ClassRegistry registry;
    return registry;
}

ClassRegistry::Impl& ClassRegistry::impl() const {
    // Created on first use so that registrars running during static
    // initialisation of other libraries always find it.
    static Impl impl;
    return impl;
}

// Adding an identifier that is already registered replaces its name and factory.
void ClassRegistry::add(const Guid& clsid, std::string name, ClassFactory factory) {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    d.entries[clsid] = Impl::Entry{std::move(name), std::move(factory)};
}

void ClassRegistry::remove(const Guid& clsid) {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    d.entries.erase(clsid);
}

bool ClassRegistry::contains(const Guid& clsid) const {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    return d.entries.count(clsid) != 0;
}

std::string ClassRegistry::nameOf(const Guid& clsid) const {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    auto it = d.entries.find(clsid);
    return it == d.entries.end() ? std::string() : it->second.name;
}

std::vector<Guid> ClassRegistry::classes() const {
    auto& d = impl();
    std::lock_guard lock(d.mutex);
    std::vector<Guid> out;
    for (const auto& [id, entry] : d.entries) out.push_back(id);
    return out;
}

// The factory is copied while the lock is held, so a concurrent remove cannot destroy it while it
// runs.
ObjectPtr ClassRegistry::tryCreate(const Guid& clsid) const {
    ClassFactory factory;
    {
        auto& d = impl();
        std::lock_guard lock(d.mutex);
        auto it = d.entries.find(clsid);
        if (it == d.entries.end()) return {};
        factory = it->second.factory;
    }
    // The factory runs outside the lock: it may create further objects.
    return factory ? factory() : ObjectPtr();
}

// RTLD_NOW resolves every symbol at load time, so an unresolved symbol fails here rather than at
// first call. RTLD_GLOBAL lets libraries loaded later use this library's symbols.
bool ClassRegistry::loadLibrary(const std::string& path, std::string* error) {
    // The handle is kept: classes stay registered until the process ends.
    void* handle = ::dlopen(path.c_str(), RTLD_NOW | RTLD_GLOBAL);
    if (!handle) {
        if (error) {
            // dlerror can return null, hence the fallback message that names the path.
            const char* message = ::dlerror();
            *error = message ? message : "cannot load " + path;
        }
        return false;
    }
    return true;
}

// Both an unknown class and a factory that returns nothing raise error 429.
ObjectPtr createObject(const Guid& clsid) {
    auto object = ClassRegistry::instance().tryCreate(clsid);
    if (!object)
        throw ComError(errors::CannotCreateObject, "ClassRegistry",
                       "Cannot create object of class " + clsid.toString());
    return object;
}

// Text that Guid::parse rejects raises the same error 429 as an unknown class.
ObjectPtr createObject(std::string_view clsid) {
    const auto id = Guid::parse(clsid);
    if (!id)
        throw ComError(errors::CannotCreateObject, "ClassRegistry",
                       "Malformed class identifier " + std::string(clsid));
    return createObject(*id);
}

// Registration happens in the constructor and withdrawal in the destructor, so a static registrar
// ties the class to the time its library is loaded.
ClassRegistrar::ClassRegistrar(const Guid& clsid, std::string name, ClassFactory factory)
    : clsid_(clsid) {
    ClassRegistry::instance().add(clsid, std::move(name), std::move(factory));
}

ClassRegistrar::~ClassRegistrar() { ClassRegistry::instance().remove(clsid_); }

}  // namespace kyd::com
