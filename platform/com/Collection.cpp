// The collection object.
#include "platform/com/Collection.h"

#include "platform/com/ComError.h"

namespace kyd::com {

// Index 1 is the first item, stored at items_[0]; 0, or anything above Count, raises error 9.
Variant Collection::Item(std::int32_t index) const {
    if (index < 1 || index > Count()) throw ComError(errors::SubscriptOutOfRange, "Collection", "Subscript out of range");
    return items_[index - 1];
}

// Later items move down one place, so each of their indices drops by one.
void Collection::Remove(std::int32_t index) {
    if (index < 1 || index > Count()) throw ComError(errors::SubscriptOutOfRange, "Collection", "Subscript out of range");
    items_.erase(items_.begin() + (index - 1));
}

}  // namespace kyd::com
