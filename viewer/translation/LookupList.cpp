// Sorted key index of the translation table.
#include "viewer/translation/LookupList.h"

#include <algorithm>

namespace kyd::translation {

namespace {
// Only ASCII A–Z are lowered; every other byte, including those of UTF-8 letters, is compared as
// it is, so "Ä" and "ä" stay different keys.
std::string fold(std::string_view text) {
    std::string r(text);
    for (char& c : r)
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
    return r;
}
}  // namespace

void LookupList::clear() { items_.clear(); }

// Positions are meaningless until finish() has sorted the items.
void LookupList::add(std::string key, int itemData) {
    std::string folded = fold(key);
    items_.push_back({std::move(key), std::move(folded), itemData});
}

// stable_sort keeps keys that fold alike in the order they were added, so with "File" then "FILE"
// findExact returns "File".
void LookupList::finish() {
    std::stable_sort(items_.begin(), items_.end(),
                     [](const Item& a, const Item& b) { return a.folded < b.folded; });
}

// lower_bound relies on the order set by finish().
int LookupList::findExact(std::string_view text) const {
    std::string key = fold(text);
    auto it = std::lower_bound(items_.begin(), items_.end(), key,
                               [](const Item& item, const std::string& k) { return item.folded < k; });
    if (it == items_.end() || it->folded != key) return -1;
    return static_cast<int>(it - items_.begin());
}

}  // namespace kyd::translation
