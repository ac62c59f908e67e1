// DArray: the null value and null band, validity, statistics and gap filling.
#include <cmath>

#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

Variant DArray::NullValue() { return nullValue_; }

void DArray::setNullValue(const Variant& value) {
    // The null value is always stored as a number; one outside the current null band collapses the
    // band onto it, so band -999 to -900 keeps -950, but 0 makes the band 0 to 0.
    const double v = value.toDouble();
    nullValue_ = v;
    if (v < lowerNull_ || v > upperNull_) {
        lowerNull_ = v;
        upperNull_ = v;
    }
}

double DArray::LowerNullValue() { return lowerNull_; }
void DArray::setLowerNullValue(double value) {
    lowerNull_ = value;
    // Raising the lower bound above a numeric null value moves the null value up to the bound,
    // keeping it inside the band.
    if (nullValue_.isNumeric() && nullValue_.toDouble() < value) nullValue_ = value;
}

double DArray::UpperNullValue() { return upperNull_; }
void DArray::setUpperNullValue(double value) {
    upperNull_ = value;
    // Mirror rule: lowering the upper bound below the null value pulls the null value down to it.
    if (nullValue_.isNumeric() && nullValue_.toDouble() > value) nullValue_ = value;
}

double DArray::MinValidValue() { return minValid_; }
void DArray::setMinValidValue(double value) { minValid_ = value; }
double DArray::MaxValidValue() { return maxValid_; }
void DArray::setMaxValidValue(double value) { maxValid_ = value; }

bool DArray::isValidValue(std::int32_t Index) {
    try {
        // Text elements are valid when non-empty; any ComError while reading makes an element
        // invalid.
        if (typeNumber_ == daString) return !readElement(Index).toString().empty();
        double v;
        if (!readAsDouble(Index, v)) return false;
        const double nullValue = nullValue_.toDouble();
        // A number is valid only if it differs from the null value, lies within the valid range
        // and lies outside the null band; with band -999 to -999, -999 is invalid.
        return v != nullValue && v >= minValid_ && v <= maxValid_ && !(v >= lowerNull_ && v <= upperNull_);
    } catch (const com::ComError&) {
        return false;
    }
}

bool DArray::isValidValueAtCursor() { return isValidValue(cursor_); }

void DArray::FillWithNullValue() {
    // Text arrays are filled with their own null value (empty text), so that
    // the filled elements read as missing.
    const Variant fill = typeNumber_ == daString ? nullValue_ : Variant(nullAsDouble());
    const auto saved = cursor_;
    cursor_ = 0;
    // The fill starts from element 0 through setBlockAtCursor, then the cursor is restored.
    setBlockAtCursor(fill);
    cursor_ = saved;
    stats_.current = false;
}

void DArray::CalculateStatistics() {
    Statistics s;
    // Only elements below both count_ and maxCount_ are scanned, and only valid ones enter the
    // results.
    const std::int32_t n = std::min(count_, maxCount_);
    for (std::int32_t i = 0; i < n; ++i) {
        if (!isValidValue(i)) continue;
        double v;
        if (!readAsDouble(i, v)) continue;
        ++s.count;
        s.sum += v;
        if (v > s.max) s.max = v;
        if (v < s.min) s.min = v;
    }
    s.current = true;
    stats_ = s;
}

double DArray::Max() {
    // Results are cached; the mutating methods here mark them stale so the next getter recomputes.
    if (!stats_.current) CalculateStatistics();
    return stats_.max;
}
double DArray::Min() {
    if (!stats_.current) CalculateStatistics();
    return stats_.min;
}
double DArray::Sum() {
    if (!stats_.current) CalculateStatistics();
    return stats_.sum;
}
std::int32_t DArray::ValidValuesCount() {
    if (!stats_.current) CalculateStatistics();
    return stats_.count;
}
double DArray::Mean() {
    if (!stats_.current) CalculateStatistics();
    // With no valid value the mean is the null value as a number.
    return stats_.count > 0 ? stats_.sum / stats_.count : nullAsDouble();
}

bool DArray::NoGaps() {
    // Recomputes unconditionally and compares the valid count with count_.
    CalculateStatistics();
    return stats_.count == count_;
}

double DArray::FirstValidValue() {
    for (std::int32_t i = 0; i < count_; ++i) {
        double v;
        if (isValidValue(i) && readAsDouble(i, v)) return v;
    }
    // The null value as a number is returned when no element is valid, as in LastValidValue.
    return nullAsDouble();
}

double DArray::LastValidValue() {
    for (std::int32_t i = count_ - 1; i >= 0; --i) {
        double v;
        if (isValidValue(i) && readAsDouble(i, v)) return v;
    }
    return nullAsDouble();
}

void DArray::FillGaps(double value) {
    for (std::int32_t i = 0; i < count_; ++i)
        if (!isValidValue(i)) storeDouble(i, value);
    stats_.current = false;
}

void DArray::FillGapsToFirstValidValue(double value) {
    // Only the leading run before the first valid element is filled: [n, n, 5, n] with 0 becomes
    // [0, 0, 5, n].
    for (std::int32_t i = 0; i < count_ && !isValidValue(i); ++i) storeDouble(i, value);
    stats_.current = false;
}

void DArray::FillGapsFromLastValidValue(double value) {
    // Only the trailing run after the last valid element is filled.
    for (std::int32_t i = count_ - 1; i >= 0 && !isValidValue(i); --i) storeDouble(i, value);
    stats_.current = false;
}

void DArray::FillGapsByInterpolation() {
    std::int32_t a = -1;  // last valid element before the gap
    double va = 0;
    std::int32_t b = -1;  // first valid element after the gap (reused while in one gap)
    double vb = 0;
    for (std::int32_t j = 0; j < count_; ++j) {
        if (isValidValue(j)) {
            readAsDouble(j, va);
            a = j;
            continue;
        }
        // Leading gaps stay, since no valid element precedes them.
        if (a < 0) continue;
        // b is searched once per gap and reused while j is still before it.
        if (b <= j) {
            b = j + 1;
            while (b < count_ && !isValidValue(b)) ++b;
            if (b >= count_) break;  // no valid element after: the tail stays
            readAsDouble(b, vb);
        }
        // With [1, n, n, 7], a = 0 and b = 3, so elements 1 and 2 become 3 and 5.
        storeDouble(j, va + (vb - va) * (j - a) / static_cast<double>(b - a));
    }
    stats_.current = false;
}

}  // namespace kyd::vitrum
