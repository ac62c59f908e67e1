// Fast forms of the searches the readers make for every record or line: the
// last equal name of a list, the first equal name or number (after a bisection
// of an ascending list), and the last time within a tolerance. Each gives the
// same entry as the plain search it replaces; positions count from 0, -1 when
// there is none.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

namespace kyd::dataset {

// The last position whose name equals the key exactly.
class LastNameIndex {
  public:
    explicit LastNameIndex(const std::vector<std::string>& names);
    std::int32_t find(std::string_view key) const;

  private:
    std::unordered_map<std::string, std::int32_t> last_;
};

// Bisection of an ascending list (middle = (low + high) / 2; when the bounds
// meet, that element is compared for equality), then a scan from the start
// when the bisection finds nothing. Texts compare byte by byte; as numbers the
// list's texts are read as leading numbers.
class LocationFinder {
  public:
    LocationFinder(const std::vector<std::string>& names, bool numeric);
    std::int32_t findText(std::string_view key) const;
    std::int32_t findNumber(double key) const;

  private:
    std::int32_t bisectText(std::string_view key) const;
    std::int32_t bisectNumber(double key) const;

    const std::vector<std::string>& names_;
    std::vector<double> numbers_;
    std::unordered_map<std::string_view, std::int32_t> firstText_;
    std::unordered_map<double, std::int32_t> firstNumber_;
};

// The last position i whose time t(i) satisfies |t(i) - key| <= tolerance.
class TimeMatcher {
  public:
    TimeMatcher(const std::vector<double>& times, double tolerance);
    std::int32_t find(double key) const;

  private:
    std::int32_t rangeMax(std::size_t from, std::size_t to) const;
    void buildRangeMaxima() const;

    double tolerance_;
    std::vector<std::pair<double, std::int32_t>> sorted_;    // time, position
    mutable std::vector<std::vector<std::int32_t>> sparse_;  // range maxima of positions
};

}  // namespace kyd::dataset
