// Fast forms of the readers' searches.
#include "viewer/dataset/NameLookup.h"

#include <algorithm>
#include <cmath>

#include "platform/runtime/NumberFormat.h"

namespace kyd::dataset {

// Later duplicates overwrite earlier ones, so each name maps to its last position; for example,
// {"a","b","a"} gives "a" the position 2.
LastNameIndex::LastNameIndex(const std::vector<std::string>& names) {
    last_.reserve(names.size());
    for (std::size_t i = 0; i < names.size(); ++i) last_[names[i]] = static_cast<std::int32_t>(i);
}

std::int32_t LastNameIndex::find(std::string_view key) const {
    // The map is keyed by std::string, so every lookup first copies the key into a new string.
    const auto it = last_.find(std::string(key));
    return it == last_.end() ? -1 : it->second;
}

namespace {

// cmp(i) > 0: the key lies above element i; < 0 below; 0 equal.
template <class Compare>
std::int32_t bisect(std::size_t count, Compare cmp) {
    // The clamps keep low and high within 0..count-1, so every mid is a valid index. A single
    // element skips the loop and is compared once below.
    if (count == 0) return -1;
    std::int64_t low = 0;
    std::int64_t high = static_cast<std::int64_t>(count) - 1;
    const std::int64_t top = high;
    while (high > low) {
        const std::int64_t mid = (low + high) / 2;
        const int c = cmp(static_cast<std::size_t>(mid));
        if (c == 0) return static_cast<std::int32_t>(mid);
        if (c > 0)
            low = std::min(mid + 1, top);
        else
            high = std::max<std::int64_t>(mid - 1, 0);
    }
    // The bounds have met or crossed; the middle of whatever bounds remain gets one last equality
    // test.
    const std::int64_t mid = (low + high) / 2;
    return cmp(static_cast<std::size_t>(mid)) == 0 ? static_cast<std::int32_t>(mid) : -1;
}

}  // namespace

// The finder keeps a reference to names, and firstText_ holds views into those strings, so the
// list must outlive the finder and must not change. Only the map of the chosen kind is filled.
LocationFinder::LocationFinder(const std::vector<std::string>& names, bool numeric)
    : names_(names) {
    if (numeric) {
        numbers_.reserve(names.size());
        for (const std::string& name : names) numbers_.push_back(platform::runtime::val(name));
        firstNumber_.reserve(names.size());
        for (std::size_t i = 0; i < numbers_.size(); ++i)
            if (!std::isnan(numbers_[i]))
                firstNumber_.emplace(numbers_[i], static_cast<std::int32_t>(i));
    } else {
        firstText_.reserve(names.size());
        for (std::size_t i = 0; i < names.size(); ++i)
            firstText_.emplace(names_[i], static_cast<std::int32_t>(i));
    }
}

std::int32_t LocationFinder::bisectText(std::string_view key) const {
    return bisect(names_.size(), [&](std::size_t i) {
        const int c = std::string_view(names_[i]).compare(key);
        // The result is flipped from compare's sign, so a positive value means that the key lies
        // above element i.
        return c < 0 ? 1 : (c > 0 ? -1 : 0);
    });
}

std::int32_t LocationFinder::bisectNumber(double key) const {
    return bisect(numbers_.size(), [&](std::size_t i) {
        const double v = numbers_[i];
        // A NaN on either side fails every comparison and yields -1, so it never matches.
        return key > v ? 1 : (key < v ? -1 : (key == v ? 0 : -1));
    });
}

std::int32_t LocationFinder::findText(std::string_view key) const {
    const std::int32_t found = bisectText(key);
    // A hit from the bisection is taken as it is; the map covers lists that are not in ascending
    // order.
    if (found >= 0) return found;
    const auto it = firstText_.find(key);
    return it == firstText_.end() ? -1 : it->second;
}

std::int32_t LocationFinder::findNumber(double key) const {
    const std::int32_t found = bisectNumber(key);
    if (found >= 0) return found;
    const auto it = firstNumber_.find(key);
    return it == firstNumber_.end() ? -1 : it->second;
}

// NaN times are dropped. Sorting the pairs orders them by time, then by original position.
TimeMatcher::TimeMatcher(const std::vector<double>& times, double tolerance)
    : tolerance_(tolerance) {
    sorted_.reserve(times.size());
    for (std::size_t i = 0; i < times.size(); ++i)
        if (!std::isnan(times[i])) sorted_.emplace_back(times[i], static_cast<std::int32_t>(i));
    std::sort(sorted_.begin(), sorted_.end());
}

// Level k holds, for each start i, the largest position among the 2^k sorted entries from i. For n
// = 5 the levels have 5, 4 and 2 entries.
void TimeMatcher::buildRangeMaxima() const {
    // Maxima of the positions over runs of 1, 2, 4, ... sorted entries.
    const std::size_t n = sorted_.size();
    sparse_.emplace_back(n);
    for (std::size_t i = 0; i < n; ++i) sparse_[0][i] = sorted_[i].second;
    for (std::size_t width = 2; width <= n; width *= 2) {
        const std::vector<std::int32_t>& previous = sparse_.back();
        std::vector<std::int32_t> level(n - width + 1);
        for (std::size_t i = 0; i + width <= n; ++i)
            level[i] = std::max(previous[i], previous[i + width / 2]);
        sparse_.push_back(std::move(level));
    }
}

std::int32_t TimeMatcher::rangeMax(std::size_t from, std::size_t to) const {
    // The range is [from, to). Short ranges are scanned directly and never build the table.
    if (to - from <= 32) {
        std::int32_t best = -1;
        for (std::size_t i = from; i < to; ++i) best = std::max(best, sorted_[i].second);
        return best;
    }
    // Wide tolerances: a table of range maxima, made on first need.
    if (sparse_.empty()) buildRangeMaxima();
    // Level is the largest k with 2^k <= to - from, and two windows of that width cover the range.
    // For from = 0 and to = 40, level 5 gives the maximum of sparse_[5][0] and sparse_[5][8].
    std::size_t level = 0;
    while ((std::size_t{2} << level) <= to - from) ++level;
    const std::size_t width = std::size_t{1} << level;
    return std::max(sparse_[level][from], sparse_[level][to - width]);
}

std::int32_t TimeMatcher::find(double key) const {
    // A negative or NaN tolerance matches nothing.
    if (sorted_.empty() || std::isnan(key) || !(tolerance_ >= 0)) return -1;
    const auto within = [&](double t) { return std::fabs(t - key) <= tolerance_; };
    // The times within the tolerance form one run of the ascending list.
    const auto first = std::partition_point(sorted_.begin(), sorted_.end(), [&](const auto& e) {
        return e.first < key && !within(e.first);
    });
    const auto last = std::partition_point(
        first, sorted_.end(), [&](const auto& e) { return e.first <= key || within(e.first); });
    if (first == last) return -1;
    return rangeMax(static_cast<std::size_t>(first - sorted_.begin()),
                    static_cast<std::size_t>(last - sorted_.begin()));
}

}  // namespace kyd::dataset
