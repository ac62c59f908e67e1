// The base of every component object: shared ownership and the question
// "do you implement this interface?" by interface identifier.
//
// An interface is an abstract class deriving virtually from Object with a
// static member `IID` (its identifier). An object answers interfacePointer()
// with a pointer to that interface, converted to void*, or nullptr.
#pragma once

#include <memory>

#include "platform/com/Guid.h"

namespace kyd::com {

// The identifier every object answers to (the root interface).
inline constexpr Guid IID_IUnknown = Guid::fromText("00000000-0000-0000-C000-000000000046");
// The standard dispatch interface; every object of ours is dispatchable.
inline constexpr Guid IID_IDispatch = Guid::fromText("00020400-0000-0000-C000-000000000046");

class Object : public std::enable_shared_from_this<Object> {
public:
    virtual ~Object() = default;

    // The object's implementation of the interface `iid` as a pointer to that
    // interface type converted to void*, or nullptr when not implemented. The
    // base answers the root and dispatch identifiers with the Object itself.
    virtual void* interfacePointer(const Guid& iid) noexcept;

protected:
    Object() = default;
    Object(const Object&) = default;
    Object& operator=(const Object&) = default;
};

using ObjectPtr = std::shared_ptr<Object>;

// Asks an object for an interface: the result shares ownership with the
// object, or is empty when the object does not implement it (or is empty).
template <class Interface>
std::shared_ptr<Interface> queryInterface(const ObjectPtr& object) {
    if (!object) return {};
    void* p = object->interfacePointer(Interface::IID);
    if (!p) return {};
    return std::shared_ptr<Interface>(object, static_cast<Interface*>(p));
}

// Whether the object implements the interface identifier.
bool supportsInterface(const ObjectPtr& object, const Guid& iid);

}  // namespace kyd::com
