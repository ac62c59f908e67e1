// DArray: descriptive attributes per dimension (and of the values, index -1),
// tags, the name, and label arrays.
#include "common/darray/DArray.h"
#include "platform/com/ComError.h"

namespace kyd::vitrum {

DArray::DimensionAttributes* DArray::attributes(std::int32_t d, bool create) {
    // Slot 0 holds the value attributes (d = -1), and slot d + 1 holds dimension d, so d must lie
    // between -1 and 59. With create, the vector grows to reach the slot: d = 2 resizes it to 4.
    // Without create, a slot not yet made gives nullptr.
    if (d < -1 || d >= 60) return nullptr;
    const auto slot = static_cast<std::size_t>(d + 1);
    if (slot >= attributes_.size()) {
        if (!create) return nullptr;
        attributes_.resize(slot + 1);
    }
    return &attributes_[slot];
}

// A dimension with a position array describes its axis by that array's own
// value attributes.
std::string DArray::getAttribute(std::int32_t d, std::string DimensionAttributes::*field) {
    // field selects which string member is read. A dimension whose position array is a DArray
    // reads that array's value attributes instead. Otherwise the own slot is read, and a slot that
    // does not exist gives an empty string.
    if (d >= 0) {
        if (auto pa = PositionArray(d)) {
            if (auto impl = std::dynamic_pointer_cast<DArray>(pa)) return impl->getAttribute(-1, field);
        }
    }
    auto a = attributes(d, false);
    return a ? a->*field : std::string();
}

void DArray::setAttribute(std::int32_t d, const std::string& v, std::string DimensionAttributes::*field) {
    // Writes are redirected to the position array in the same way as reads. Otherwise the slot is
    // created on demand; a d outside -1 to 59 is ignored.
    if (d >= 0) {
        if (auto pa = PositionArray(d)) {
            if (auto impl = std::dynamic_pointer_cast<DArray>(pa)) {
                impl->setAttribute(-1, v, field);
                return;
            }
        }
    }
    if (auto a = attributes(d, true)) a->*field = v;
}

std::string DArray::Unit(std::int32_t d) { return getAttribute(d, &DimensionAttributes::unit); }
void DArray::setUnit(const std::string& v, std::int32_t d) { setAttribute(d, v, &DimensionAttributes::unit); }
std::string DArray::Attrib(std::int32_t d) { return getAttribute(d, &DimensionAttributes::attrib); }
void DArray::setAttrib(const std::string& v, std::int32_t d) { setAttribute(d, v, &DimensionAttributes::attrib); }
std::string DArray::Caption(std::int32_t d) { return getAttribute(d, &DimensionAttributes::caption); }
void DArray::setCaption(const std::string& v, std::int32_t d) { setAttribute(d, v, &DimensionAttributes::caption); }
std::string DArray::Quantity(std::int32_t d) { return getAttribute(d, &DimensionAttributes::quantity); }
void DArray::setQuantity(const std::string& v, std::int32_t d) {
    setAttribute(d, v, &DimensionAttributes::quantity);
}
std::string DArray::Description(std::int32_t d) { return getAttribute(d, &DimensionAttributes::description); }
void DArray::setDescription(const std::string& v, std::int32_t d) {
    setAttribute(d, v, &DimensionAttributes::description);
}

std::string DArray::QuantityAndUnit(std::int32_t d) {
    // For example, quantity "Length" with unit "m" gives "Length (m)"; an empty unit gives the
    // quantity alone.
    const std::string unit = Unit(d);
    return unit.empty() ? Quantity(d) : Quantity(d) + " (" + unit + ")";
}

Variant DArray::Tag(std::int32_t d) {
    // Unlike the string attributes, tags are never redirected to a position array. A slot that
    // does not exist gives an empty Variant.
    auto a = attributes(d, false);
    return a ? a->tag : Variant();
}

void DArray::setTag(const Variant& value, std::int32_t d) {
    if (auto a = attributes(d, true)) a->tag = value;
}

std::string DArray::Name() { return name_; }
void DArray::setName(const std::string& name) { name_ = name; }

DArrayPtr DArray::Labels(std::int32_t Level, std::int32_t DimensionIndex) {
    // Label arrays are keyed by the pair (dimension, level); a missing pair gives a null pointer.
    auto it = labels_.find({DimensionIndex, Level});
    return it == labels_.end() ? DArrayPtr() : it->second;
}

void DArray::setLabels(DArrayPtr labels, std::int32_t Level, std::int32_t DimensionIndex) {
    // Levels outside 0 to 3 and dimensions outside 0 to 59 are ignored. Passing a null pointer
    // removes the entry.
    if (Level < 0 || Level > 3 || DimensionIndex < 0 || DimensionIndex >= 60) return;
    if (labels)
        labels_[{DimensionIndex, Level}] = std::move(labels);
    else
        labels_.erase({DimensionIndex, Level});
}

std::string DArray::Label(std::int32_t Index, std::int32_t Level, std::int32_t DimensionIndex) {
    auto la = Labels(Level, DimensionIndex);
    if (!la) return {};
    // Errors raised while reading the label array give an empty label instead.
    try {
        return la->ValueAsString({Index});
    } catch (const com::ComError&) {
        return {};
    }
}

std::string DArray::LabelAtCursor(std::int32_t Level, std::int32_t DimensionIndex) {
    auto la = Labels(Level, DimensionIndex);
    if (!la) return {};
    // A label array with as many dimensions as this array is read at the linear cursor. Otherwise
    // it is read at the cursor's component in DimensionIndex.
    const std::int32_t index = la->DimensionCount() == DimensionCount() ? cursor_ : Index(DimensionIndex);
    try {
        return la->ValueAsString({index});
    } catch (const com::ComError&) {
        return {};
    }
}

}  // namespace kyd::vitrum
