// DArray: finding elements by wildcard patterns.
#include "common/darray/DArray.h"
#include "common/strings/Like.h"

namespace kyd::vitrum {

namespace {
// Array arguments are flattened element by element, and Nothing or Null arguments are dropped;
// with no patterns left no element can match.
std::vector<std::string> patternTexts(const VariantList& patterns) {
    std::vector<std::string> out;
    for (const auto& p : patterns) {
        if (p.isArray()) {
            const auto& a = p.array();
            for (std::size_t k = 0; k < a.elementCount(); ++k) out.push_back(a.at(k).toString());
        } else if (!p.isNothing() && !p.isNull()) {
            out.push_back(p.toString());
        }
    }
    return out;
}
}  // namespace

// The element's text must match at least one pattern through text::like.
bool DArray::matchesAt(std::int32_t i, const std::vector<std::string>& patterns) {
    const std::string value = elementText(i);
    for (const auto& p : patterns)
        if (text::like(value, p)) return true;
    return false;
}

void DArray::FindFirst(const VariantList& patterns) {
    cursor_ = 0;
    const auto texts = patternTexts(patterns);
    while (!CursorBeyondEnd() && !matchesAt(cursor_, texts)) ++cursor_;
}

void DArray::FindNext(const VariantList& patterns) {
    ++cursor_;
    const auto texts = patternTexts(patterns);
    // A cursor that was below -1 is clamped so the search starts at the first element.
    if (cursor_ < 0) cursor_ = 0;
    while (!CursorBeyondEnd() && !matchesAt(cursor_, texts)) ++cursor_;
}

void DArray::FindLast(const VariantList& patterns) {
    cursor_ = count_ - 1;
    const auto texts = patternTexts(patterns);
    while (cursor_ >= 0 && !matchesAt(cursor_, texts)) --cursor_;
}

void DArray::FindPrevious(const VariantList& patterns) {
    --cursor_;
    const auto texts = patternTexts(patterns);
    // A cursor beyond the end is clamped to the last element before searching backwards.
    if (cursor_ >= count_) cursor_ = count_ - 1;
    while (cursor_ >= 0 && !matchesAt(cursor_, texts)) --cursor_;
}

// True whenever the cursor lies outside 0 to count_-1, the positions a failed search leaves.
bool DArray::NoMatch() { return cursor_ < 0 || cursor_ >= count_; }

}  // namespace kyd::vitrum
