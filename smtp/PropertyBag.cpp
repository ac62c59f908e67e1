// The in-memory property store.
#include "smtp/PropertyBag.h"

namespace kyd::smtp {

// A linear search; it returns the value stored under the first matching name.
std::optional<std::string> MemoryPropertyBag::read(const std::string& name) {
    for (const auto& [key, value] : entries_)
        if (key == name) return value;
    return std::nullopt;
}

// An existing name is overwritten in place, so it keeps its position. Only new names are appended,
// so write never creates duplicates.
void MemoryPropertyBag::write(const std::string& name, const std::string& value) {
    for (auto& [key, stored] : entries_) {
        if (key == name) {
            stored = value;
            return;
        }
    }
    entries_.emplace_back(name, value);
}

}  // namespace kyd::smtp
