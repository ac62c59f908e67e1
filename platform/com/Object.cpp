// Root behaviour of component objects.
#include "platform/com/Object.h"

namespace kyd::com {

// Only the root and dispatch identifiers are answered here; any other interface needs an override.
void* Object::interfacePointer(const Guid& iid) noexcept {
    if (iid == IID_IUnknown || iid == IID_IDispatch) return this;
    return nullptr;
}

// An empty pointer counts as supporting nothing.
bool supportsInterface(const ObjectPtr& object, const Guid& iid) {
    return object && object->interfacePointer(iid) != nullptr;
}

}  // namespace kyd::com
