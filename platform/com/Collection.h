// A collection object of the component model: items kept in order and
// enumerated one by one.
#pragma once

#include <vector>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::com {

class Collection : public Object {
public:
    void Add(const Variant& item) { items_.push_back(item); }
    std::int32_t Count() const { return static_cast<std::int32_t>(items_.size()); }
    // 1-based, as collections count; raises 9 outside.
    Variant Item(std::int32_t index) const;
    void Remove(std::int32_t index);
    const std::vector<Variant>& items() const { return items_; }

private:
    std::vector<Variant> items_;
};

}  // namespace kyd::com
