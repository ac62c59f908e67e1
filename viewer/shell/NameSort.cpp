// Branch-and-distance ordering of names.
#include "viewer/shell/NameSort.h"

#include <algorithm>
#include <numeric>

#include "platform/runtime/Runtime.h"

namespace kyd::shell {

namespace {
// Writes the number with a fixed width, so that byte-wise comparison of keys orders distances by
// value. Example: 900 sorts before 1200 although "9" > "1".
std::string distanceText(const std::string& text) {
    return kyd::platform::runtime::formatNumber(kyd::platform::runtime::val(text),
                                                "000000000000.000000000000");
}
}  // namespace

std::string funSortKey(const std::string& name, const std::string& separatorChar,
                       int separatorColumn) {
    if (!separatorChar.empty()) {
        size_t pos = name.rfind(separatorChar);
        // A name without the separator is its own key.
        if (pos == std::string::npos) return name;
        return name.substr(0, pos) + separatorChar +
               distanceText(name.substr(pos + separatorChar.size()));
    }
    if (separatorColumn > 0) {
        const size_t c = static_cast<size_t>(separatorColumn);
        if (name.size() < c) return name;
        // The character at position c is replaced by "_". Example: c 6 and "RIVER_900" give
        // "RIVER_" plus the formatted 900. A name exactly c long gets the formatted number of an
        // empty text.
        return name.substr(0, c - 1) + "_" + distanceText(name.size() > c ? name.substr(c) : "");
    }
    return name;
}

void subSortNames(std::vector<std::string>& names, std::vector<std::int32_t>& indices,
                  const std::string& separatorChar, int separatorColumn) {
    const size_t n = names.size();
    std::vector<std::string> keys(n);
    for (size_t i = 0; i < n; ++i) keys[i] = funSortKey(names[i], separatorChar, separatorColumn);
    std::vector<size_t> order(n);
    std::iota(order.begin(), order.end(), size_t{0});
    // Positions are sorted rather than names. The stable sort keeps names with equal keys in their
    // input order.
    std::stable_sort(order.begin(), order.end(),
                     [&](size_t a, size_t b) { return keys[a] < keys[b]; });
    std::vector<std::string> sortedNames(n);
    std::vector<std::int32_t> sortedIndices(n);
    for (size_t i = 0; i < n; ++i) {
        sortedNames[i] = std::move(names[order[i]]);
        // Each index follows its name from its old position. When indices is shorter than names,
        // the missing ones become 0.
        sortedIndices[i] = i < indices.size() && order[i] < indices.size() ? indices[order[i]] : 0;
    }
    names = std::move(sortedNames);
    indices = std::move(sortedIndices);
}

}  // namespace kyd::shell
