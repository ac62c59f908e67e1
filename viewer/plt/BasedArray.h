// Arrays of the history/map binding: every array runs from a lower bound
// (the data set's Base, 0 or 1) to lower + count - 1. Value blocks of two or
// three dimensions are stored contiguously with the first index fastest, the
// layout in which the I/O library reads and writes them.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <new>
#include <stdexcept>
#include <utility>
#include <vector>

namespace kyd::plt {

template <class T>
struct BasedArray {
    std::int32_t lower = 0;
    std::vector<T> items;

    BasedArray() = default;
    BasedArray(std::int32_t lowerBound, std::vector<T> values)
        : lower(lowerBound), items(std::move(values)) {}
    BasedArray(std::int32_t lowerBound, std::initializer_list<T> values)
        : lower(lowerBound), items(values) {}

    std::int32_t count() const { return static_cast<std::int32_t>(items.size()); }
    bool empty() const { return items.empty(); }
    // Last valid index value; lower - 1 when empty.
    std::int32_t upper() const { return lower + count() - 1; }
    bool contains(std::int64_t index) const {
        return index >= lower && index < std::int64_t(lower) + count();
    }

    // Element at an index value; throws std::out_of_range outside the bounds.
    const T& at(std::int64_t index) const {
        if (!contains(index)) throw std::out_of_range("Subscript out of range");
        return items[static_cast<std::size_t>(index - lower)];
    }
    T& at(std::int64_t index) {
        if (!contains(index)) throw std::out_of_range("Subscript out of range");
        return items[static_cast<std::size_t>(index - lower)];
    }
    const T& operator[](std::int64_t index) const { return at(index); }
    T& operator[](std::int64_t index) { return at(index); }

    bool operator==(const BasedArray&) const = default;
};

// A block of 32-bit floats of N dimensions, first index fastest.
template <std::size_t N>
struct FloatArray {
    std::array<std::int32_t, N> lower{};
    std::array<std::int32_t, N> count{};
    std::vector<float> values;

    FloatArray() = default;
    // A zero-filled block; throws std::length_error for negative or too large counts.
    FloatArray(std::array<std::int32_t, N> lowerBounds, std::array<std::int32_t, N> counts)
        : lower(lowerBounds), count(counts) {
        values.assign(elementCount(counts), 0.0f);
    }

    // Number of elements the counts describe.
    static std::size_t elementCount(const std::array<std::int32_t, N>& counts) {
        std::size_t total = 1;
        for (std::int32_t c : counts) {
            if (c < 0) throw std::length_error("Negative array dimension");
            const auto n = static_cast<std::size_t>(c);
            if (n != 0 && total > std::numeric_limits<std::size_t>::max() / sizeof(float) / n)
                throw std::length_error("Array too large");
            total *= n;
        }
        return total;
    }

    bool empty() const { return values.empty(); }
    std::int32_t upper(std::size_t dim) const { return lower[dim] + count[dim] - 1; }
    // True when the values match the counts (a block built by hand may not).
    bool consistent() const {
        for (std::int32_t c : count)
            if (c < 0) return false;
        for (std::int32_t c : count)
            if (c == 0) return values.empty();
        std::size_t total = 1;
        for (std::int32_t c : count) {
            const auto n = static_cast<std::size_t>(c);
            if (total > values.size() / n) return false;
            total *= n;
        }
        return total == values.size();
    }

    template <class... I>
    float& at(I... index) {
        return values[offset({static_cast<std::int64_t>(index)...})];
    }
    template <class... I>
    float at(I... index) const {
        return values[offset({static_cast<std::int64_t>(index)...})];
    }

    // Position of an element in values; throws std::out_of_range outside the bounds.
    std::size_t offset(const std::array<std::int64_t, N>& index) const {
        std::size_t pos = 0;
        std::size_t stride = 1;
        for (std::size_t d = 0; d < N; ++d) {
            const std::int64_t rel = index[d] - lower[d];
            if (rel < 0 || rel >= count[d]) throw std::out_of_range("Subscript out of range");
            pos += static_cast<std::size_t>(rel) * stride;
            stride *= static_cast<std::size_t>(count[d]);
        }
        if (pos >= values.size()) throw std::out_of_range("Subscript out of range");
        return pos;
    }
};

using FloatArray2 = FloatArray<2>;  // [parameter, location]
using FloatArray3 = FloatArray<3>;  // [parameter, location, time]

}  // namespace kyd::plt
