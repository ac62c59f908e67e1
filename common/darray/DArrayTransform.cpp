// DArray: transformations of the elements (compress, round, scale, shift,
// convert through a relation, inverse relation, resampling, mean of arrays).
#include <algorithm>
#include <cmath>

#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

// Replaces blocks of Step elements by their mean. With 10 elements, Step 3 and start 0 there are 3
// blocks (0-2, 3-5, 6-8) and element 9 is dropped.
void DArray::Compress(std::int32_t Step, std::int32_t StartIndex) {
    if (Step <= 0) throw com::ComError(com::errors::InvalidCall, "DArray", "Step must be positive");
    const std::int64_t total = count_;
    // A negative start adds room at the end: start -1, Step 2 and 10 elements give 12 / 2 = 6
    // blocks, the first holding only element 0 and the last only element 9.
    const std::int64_t numerator = StartIndex < 0 ? total - 2LL * StartIndex : total - StartIndex;
    const std::int64_t n = std::max<std::int64_t>(numerator / Step, 0);
    // The new axis begins at the centre of the first block, begin + (start + 1.5) * step for Step
    // 3, and the step grows by the factor Step.
    setBeginPosition(BeginPosition(0) + (StartIndex + Step / 2.0) * StepSize(0), 0);
    setStepSize(StepSize(0) * Step, 0);
    // All means first: with a negative start the ranges overlap the targets.
    std::vector<double> means(static_cast<std::size_t>(std::min<std::int64_t>(n, total)));
    std::vector<bool> valid(means.size());
    for (std::size_t k = 0; k < means.size(); ++k) {
        const std::int64_t from = StartIndex + static_cast<std::int64_t>(k) * Step;
        double sum = 0;
        std::int32_t used = 0;
        for (std::int64_t i = std::max<std::int64_t>(from, 0); i < from + Step && i < total; ++i) {
            const auto idx = static_cast<std::int32_t>(i);
            double v;
            // Invalid elements do not count; a block without any valid element becomes the null
            // value.
            if (isValidValue(idx) && readAsDouble(idx, v)) {
                sum += v;
                ++used;
            }
        }
        valid[k] = used > 0;
        means[k] = used > 0 ? sum / used : 0;
    }
    for (std::size_t k = 0; k < means.size(); ++k) {
        if (valid[k])
            storeDouble(static_cast<std::int32_t>(k), means[k]);
        else
            writeElement(static_cast<std::int32_t>(k), nullValue_);
    }
    // The count shrinks to the number of blocks and the cached statistics are marked stale.
    setCount(static_cast<std::int32_t>(means.size()), 0);
    FreeUnusedMemory();
    stats_.current = false;
}

void DArray::Round(std::int32_t DecimalCount) {
    // Negative decimal counts give powers below 1 that round to 0, which falls back to whole
    // numbers; halves round upward, so 2.5 becomes 3 and -2.5 becomes -2.
    const double p = std::nearbyint(std::pow(10.0, DecimalCount));
    for (std::int32_t i = 0; i < count_; ++i) {
        double v;
        // Every element readAsDouble accepts is rounded, valid or not, and the statistics flag is
        // left as it was.
        if (!readAsDouble(i, v)) continue;
        storeDouble(i, p != 0 ? std::floor(v * p + 0.5) / p : std::floor(v + 0.5));
    }
}

void DArray::Magnify(double Factor) {
    if (Factor == 1) return;
    for (std::int32_t i = 0; i < count_; ++i) {
        double v;
        // Only valid elements are scaled, so null markers keep their value.
        if (isValidValue(i) && readAsDouble(i, v)) storeDouble(i, v * Factor);
    }
    stats_.current = false;
}

void DArray::Increase(const Variant& value) {
    if (value.isNull() || value.isNothing()) return;
    if (value.isObject()) {
        // A DArray argument is added element by element; an element the other array cannot supply
        // becomes the null value, and any other object is ignored.
        auto other = value.objectAs<_DArray>();
        if (!other) return;
        for (std::int32_t i = 0; i < count_; ++i) {
            double v;
            if (!readAsDouble(i, v)) continue;
            try {
                storeDouble(i, v + other->Value({i}).toDouble());
            } catch (const com::ComError&) {
                writeElement(i, nullValue_);
            }
        }
        stats_.current = false;
        return;
    }
    const double add = value.toDouble();
    if (add == 0) return;
    for (std::int32_t i = 0; i < count_; ++i) {
        double v;
        // A scalar is added to every element readAsDouble accepts, without a validity check.
        if (readAsDouble(i, v)) storeDouble(i, v + add);
    }
    stats_.current = false;
}

void DArray::Convert(const DArrayPtr& Relation) {
    if (!Relation) return;
    for (std::int32_t i = 0; i < count_; ++i) {
        double v;
        if (!isValidValue(i) || !readAsDouble(i, v)) continue;
        try {
            // Each valid value is used as a position on the relation's axis and replaced by the
            // relation's interpolated value there: values 5 and 20 at positions 10 and 20 turn 15
            // into 12.5.
            const Variant converted = Relation->ValueAtPosition(v);
            writeElement(i, converted);
        } catch (const com::ComError&) {
            // A value the relation cannot convert stays as it is.
        }
    }
    // Quantity and unit of the values are taken from the relation's values.
    setQuantity(Relation->Quantity(-1), -1);
    setUnit(Relation->Unit(-1), -1);
}

DArrayPtr DArray::ReversedRelation(double Accuration) {
    const double lo = Min();
    const double hi = Max();
    if (lo >= hi) throw com::ComError(com::errors::InvalidCall, "DArray", "The relation is not increasing");
    DArrayPtr r = EmptyClone();
    // The result has round(count * Accuration) elements, which must lie between 2 and 1e8.
    const double wanted = std::nearbyint(count_ * Accuration);
    if (!(wanted >= 2 && wanted <= 1e8))
        throw com::ComError(com::errors::InvalidCall, "DArray", "Unusable accuracy");
    r->setCount(static_cast<std::int32_t>(wanted), -1);
    const std::int32_t rc = r->Count(-1);
    r->setBeginPosition(lo, 0);
    // Result positions are evenly spaced values from Min to Max; each element is the position at
    // which this array reaches that value, a walk that assumes values grow with the index.
    r->setStepSize((hi - lo) / (rc - 1), 0);
    const double step = StepSize(0);
    std::int32_t j = 0;
    for (std::int32_t i = 0; i < rc; ++i) {
        const double y = r->Position(i, 0);
        double next;
        while (j < rc && j + 1 < count_ && readAsDouble(j + 1, next) && next < y) ++j;
        double vj = 0, vj1 = 0;
        readAsDouble(j, vj);
        if (vj == y) {
            r->setValue1D(i, Position(j, 0));
            continue;
        }
        const bool haveNext = j + 1 < count_ && readAsDouble(j + 1, vj1);
        // Values 0, 10, 40 at positions 0, 1, 2 give y = 20 at 1 + 10/30 = 1.33; equal neighbours
        // produce a non-finite x, stored as the null value.
        const double x = Position(j, 0) + (y - vj) * step / (vj1 - vj);
        if (haveNext && std::isfinite(x))
            r->setValue1D(i, x);
        else
            r->setValue1D(i, r->NullValue());
    }
    // Axis and value quantity and unit are swapped, matching the swapped roles of positions and
    // values.
    const std::string q0 = r->Quantity(0), qv = r->Quantity(-1);
    r->setQuantity(qv, 0);
    r->setQuantity(q0, -1);
    const std::string u0 = r->Unit(0), uv = r->Unit(-1);
    r->setUnit(uv, 0);
    r->setUnit(u0, -1);
    return r;
}

void DArray::AssignArray(const DArrayPtr& array, double Delay) {
    if (!array) return;
    // Each element takes the other array's interpolated value at its own position minus Delay:
    // with Delay 2, position 10 reads position 8.
    for (std::int32_t i = 0; i < count_; ++i) writeElement(i, array->ValueAtPosition(Position(i, 0) - Delay));
}

void DArray::AssignMeanOfArrayCollection(const std::vector<DArrayPtr>& Collection) {
    if (Collection.empty() || !Collection.front()) return;
    const auto& first = Collection.front();
    // Size and attributes come from the first array, and all elements start as the null value.
    setCount(first->Count(-1), -1);
    CopyAttributesFormDArray(first);
    AllocateMemoryIfNecessary();
    for (std::int32_t j = 0; j < count_; ++j) writeElement(j, nullValue_);
    for (std::int32_t j = 0; j < count_; ++j) {
        double sum = 0;
        std::int32_t used = 0;
        for (const auto& a : Collection) {
            if (!a || !a->isValidValue(j)) continue;
            try {
                sum += a->Value1D(j).toDouble();
                ++used;
            } catch (const com::ComError&) {
            }
        }
        // The mean uses only arrays valid at that element: 2, invalid and 4 give 3; an element
        // with no valid contribution stays the null value.
        if (used > 0) storeDouble(j, sum / used);
    }
    stats_.current = false;
}

}  // namespace kyd::vitrum
