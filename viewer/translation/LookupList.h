// The sorted, case-insensitive index of translation keys. Positions are stable
// for as long as the same language file is loaded, so they can be remembered
// in the controls that were translated.
#pragma once

#include <string>
#include <string_view>
#include <vector>

namespace kyd::translation {

class LookupList {
public:
    void clear();
    // Keys may be added in any order; call finish() once all are in.
    void add(std::string key, int itemData);
    void finish();

    // Position of the first key equal to the text ignoring case, or -1.
    int findExact(std::string_view text) const;
    int count() const { return static_cast<int>(items_.size()); }
    const std::string& text(int position) const { return items_[position].key; }
    int itemData(int position) const { return items_[position].data; }
    bool sorted() const { return true; }

private:
    struct Item {
        std::string key;
        std::string folded;
        int data;
    };
    std::vector<Item> items_;
};

}  // namespace kyd::translation
