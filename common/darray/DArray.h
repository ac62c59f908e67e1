// DArray: the typed n-dimensional data array (element types Integer, Long,
// Single, Double, String, Variant, Byte; the first index varies fastest).
// Numeric elements, fixed-length strings and bytes live in one contiguous
// block that external code may fill through Address().
//
// The implementation is spread over several sources by topic: storage and
// allocation (DArray.cpp), cursor, element access, validity and statistics,
// positions and time axis, attributes and labels, text, search,
// transformations, plain-array interchange, copies and blocks.
#pragma once

#include <array>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "common/darray/DArrayInterface.h"
#include "platform/com/ByteBuffer.h"

namespace kyd::vitrum {

// Declared ahead for the friend declaration and the block helpers below.
class DArrayBlock;

// Instances are meant to be owned by std::shared_ptr, because Show() calls shared_from_this; the
// registry's factory creates them that way.
class DArray final : public _DArray {
public:
    // Starts as an empty Double array with no dimensions and no storage, and a null value of
    // -1.7e308.
    DArray();
    ~DArray() override;

    // Answers IID__DArray with the _DArray view of this object and passes every other interface id
    // to the base Object.
    void* interfacePointer(const com::Guid& iid) noexcept override;

    // The function that shows an array in the grid window (installed by the
    // windowing library); Show() does nothing while none is installed.
    using GridViewer = std::function<void(const DArrayPtr&)>;
    // One viewer serves all arrays in the process, and replacing it affects every later Show().
    static void setGridViewer(GridViewer viewer);
    static const GridViewer& gridViewer();

    // --- type and string settings ---
    std::int32_t TypeNumber() override;
    // Throws for codes outside the seven supported types. Changing the type discards the elements
    // but keeps the capacity, and it moves the null value into the new type's range.
    void setTypeNumber(std::int32_t typeNumber) override;
    std::string TypeName() override;
    // Case-insensitive, accepts a trailing "()", and falls back to Variant for names it does not
    // know.
    void setTypeName(const std::string& typeName) override;
    std::int32_t MaxStringLength() override;
    // Only stores the length. The storage layout changes only when a later allocation changes the
    // capacity.
    void setMaxStringLength(std::int32_t length) override;
    bool isMaxStringLengthFixed() override;
    bool Unicode() override;
    void setUnicode(bool unicode) override;
    bool isNullTerminated() override;
    void setIsNullTerminated(bool nullTerminated) override;
    // Bytes per element: Integer 2, Long and Single 4, Double 8, Byte 1, fixed strings length
    // times 1 or 2. Variable strings report 0, and the Variant type throws.
    std::int32_t ElementSize() override;
    // Bytes of the allocated capacity, not of the used elements.
    std::int64_t Size() override;

    // --- dimensions and allocation ---
    std::int32_t DimensionCount() override;
    // Accepts up to 60 dimensions; counts of new dimensions start at 0.
    void setDimensionCount(std::int32_t count) override;
    // The default -1 asks for the total element count.
    std::int32_t Count(std::int32_t DimensionIndex = -1) override;
    // With the default -1 the total is set by rounding the last dimension up, and storage grows to
    // fit. With an index, only that count changes, without any allocation.
    void setCount(std::int32_t value, std::int32_t DimensionIndex = -1) override;
    Variant Counts() override;
    // Takes an array of per-dimension counts or one count for dimension 0, then grows storage if
    // needed.
    void setCounts(const Variant& counts) override;
    // -1 allocates for the current total, and any other value sets the capacity exactly, shrinking
    // too.
    void AllocateMemory(std::int32_t Count = -1) override;
    void AllocateMemoryIfNecessary() override;
    // Zeroes the last dimension and releases all storage.
    void FreeMemory() override;
    void FreeUnusedMemory() override;
    // The allocated capacity in elements, which may differ from Count() in either direction.
    std::int32_t MaxCount() override;
    void setMaxCount(std::int32_t maxCount) override;
    // Element stride of a dimension in the linear order, e.g. 3 for dimension 1 when dimension 0
    // holds 3.
    std::int32_t DimensionWeight(std::int32_t DimensionIndex) override;

    // --- cursor ---
    void MoveFirst() override;
    void MoveNext() override;
    void MovePrevious() override;
    void MoveLast() override;
    void Move(const VariantList& counts = {}) override;
    std::int32_t Index(std::int32_t DimensionIndex = -1) override;
    void setIndex(std::int32_t value, std::int32_t DimensionIndex = -1) override;
    Variant Indices() override;
    void setIndices(const Variant& indices) override;
    void SetIndices(const VariantList& indices) override;
    bool ValidCursorPosition() override;
    bool CursorBeyondEnd() override;
    bool CursorBeforeBegin() override;
    bool CursorAtLastValue() override;
    bool CursorAtOrBeyondLastValue() override;

    // --- element access ---
    Variant Value1D(std::int32_t Index) override;
    void setValue1D(std::int32_t Index, const Variant& value) override;
    Variant Value(const VariantList& indices = {}) override;
    void setValue(const Variant& value, const VariantList& indices = {}) override;
    std::string ValueAsString(const VariantList& indices = {}) override;
    void setValueAsString(const std::string& value, const VariantList& indices = {}) override;
    std::shared_ptr<NumberX> ValueAsNumberX(const VariantList& indices = {}) override;
    Variant ValueAtCursor(bool MoveForwardAfterOperation = false) override;
    void setValueAtCursor(const Variant& value, bool MoveForwardAfterOperation = false) override;
    std::string ValueAtCursorAsString(bool MoveForwardAfterOperation = false) override;
    void setValueAtCursorAsString(const std::string& value,
                                          bool MoveForwardAfterOperation = false) override;
    std::shared_ptr<NumberX> ValueAtCursorAsNumberX(bool MoveForwardAfterOperation = false) override;
    std::shared_ptr<StringX> ValueAtCursorAsStringX() override;
    std::shared_ptr<DateTimeX> ValueAtCursorAsDateTimeX() override;
    std::shared_ptr<DateTimeX> ValueAsDateTimeX(std::int32_t Index) override;
    float ValueAsSingle(std::int32_t Index) override;
    void setValueAsSingle(std::int32_t Index, float value) override;
    double ValueAsDouble(std::int32_t Index) override;
    void setValueAsDouble(std::int32_t Index, double value) override;
    std::int16_t ValueAsInteger(std::int32_t Index) override;
    void setValueAsInteger(std::int32_t Index, std::int16_t value) override;
    std::int32_t ValueAsLong(std::int32_t Index) override;
    void setValueAsLong(std::int32_t Index, std::int32_t value) override;
    std::uint8_t ValueAsByte(std::int32_t Index) override;
    void setValueAsByte(std::int32_t Index, std::uint8_t value) override;
    Variant LastValue() override;
    void setLastValue(const Variant& value) override;
    void* Address(std::int32_t Index = 0) override;
    void* AddressAtCursor() override;
    std::int64_t BlockSizeAtCursor(std::int32_t Length = 1000000) override;

    // --- object references held for others ---
    com::ObjectPtr Grid() override;
    void setGrid(com::ObjectPtr grid) override;
    com::ObjectPtr Chart() override;
    void setChart(com::ObjectPtr chart) override;
    com::ObjectPtr Storage() override;
    void setStorage(com::ObjectPtr storage) override;

    // --- null value and validity ---
    Variant NullValue() override;
    void setNullValue(const Variant& value) override;
    double LowerNullValue() override;
    void setLowerNullValue(double value) override;
    double UpperNullValue() override;
    void setUpperNullValue(double value) override;
    double MinValidValue() override;
    void setMinValidValue(double value) override;
    double MaxValidValue() override;
    void setMaxValidValue(double value) override;
    bool isValidValue(std::int32_t Index) override;
    bool isValidValueAtCursor() override;
    void FillWithNullValue() override;

    // --- statistics ---
    double Max() override;
    double Min() override;
    double Mean() override;
    double Sum() override;
    std::int32_t ValidValuesCount() override;
    void CalculateStatistics() override;
    double FirstValidValue() override;
    double LastValidValue() override;
    bool NoGaps() override;

    // --- gaps ---
    void FillGaps(double value) override;
    void FillGapsToFirstValidValue(double value) override;
    void FillGapsFromLastValidValue(double value) override;
    void FillGapsByInterpolation() override;

    // --- positions ---
    double BeginPosition(std::int32_t DimensionIndex = 0) override;
    void setBeginPosition(double value, std::int32_t DimensionIndex = 0) override;
    double StepSize(std::int32_t DimensionIndex = 0) override;
    void setStepSize(double value, std::int32_t DimensionIndex = 0) override;
    double Length(std::int32_t DimensionIndex = 0) override;
    double Position(std::int32_t Index, std::int32_t DimensionIndex = 0) override;
    double EndPosition() override;
    double PositionAtCursor(std::int32_t DimensionIndex = 0) override;
    void setPositionAtCursor(double position, std::int32_t DimensionIndex = 0) override;
    DArrayPtr PositionArray(std::int32_t DimensionIndex = 0) override;
    void setPositionArray(DArrayPtr positions, std::int32_t DimensionIndex = 0) override;
    Variant ValueAtPosition(double Position) override;
    void setValueAtPosition(double Position, const Variant& value) override;
    double RelativePosition() override;

    // --- date/time axis ---
    std::shared_ptr<DateTimeX> DateTime0() override;
    void setDateTime0(const Variant& value) override;
    std::int32_t DateTimeDimension() override;
    void setDateTimeDimension(std::int32_t dimension) override;
    bool IsDateTime() override;
    void setIsDateTime(bool isDateTime) override;
    std::shared_ptr<DateTimeX> DateTime(std::int32_t Index = 0) override;
    std::shared_ptr<DateTimeX> BeginDateTime() override;
    std::shared_ptr<DateTimeX> EndDateTime() override;
    std::shared_ptr<DateTimeX> DateTimeAtCursor() override;
    void setDateTimeAtCursor(const Variant& value) override;
    double PeriodLength() override;

    // --- attributes (DimensionIndex -1: the values themselves) ---
    std::string Unit(std::int32_t DimensionIndex = -1) override;
    void setUnit(const std::string& value, std::int32_t DimensionIndex = -1) override;
    std::string Attrib(std::int32_t DimensionIndex = -1) override;
    void setAttrib(const std::string& value, std::int32_t DimensionIndex = -1) override;
    std::string Caption(std::int32_t DimensionIndex = -1) override;
    void setCaption(const std::string& value, std::int32_t DimensionIndex = -1) override;
    std::string Quantity(std::int32_t DimensionIndex = -1) override;
    void setQuantity(const std::string& value, std::int32_t DimensionIndex = -1) override;
    std::string Description(std::int32_t DimensionIndex = -1) override;
    void setDescription(const std::string& value, std::int32_t DimensionIndex = -1) override;
    std::string QuantityAndUnit(std::int32_t DimensionIndex = -1) override;
    // A value (let) or an object reference (set) held in a Variant.
    Variant Tag(std::int32_t DimensionIndex = -1) override;
    void setTag(const Variant& value, std::int32_t DimensionIndex = -1) override;
    std::string Name() override;
    void setName(const std::string& name) override;

    // --- labels ---
    DArrayPtr Labels(std::int32_t Level = 0, std::int32_t DimensionIndex = 0) override;
    void setLabels(DArrayPtr labels, std::int32_t Level = 0, std::int32_t DimensionIndex = 0) override;
    std::string Label(std::int32_t Index, std::int32_t Level = 0,
                              std::int32_t DimensionIndex = 0) override;
    std::string LabelAtCursor(std::int32_t Level = 0, std::int32_t DimensionIndex = 0) override;

    // --- text export and import ---
    std::shared_ptr<StringX> ConcatenatedElements(const VariantList& Seperators = {}) override;
    void setConcatenatedElements(const Variant& text, const VariantList& Seperators = {}) override;
    std::shared_ptr<StringX> ConcatenatedElementsAtCursor(
        std::int32_t ValueCount = 2000000, const Variant& Seperators = Variant::missing(),
        bool MoveForwardAfterOperation = false) override;
    void setConcatenatedElementsAtCursor(const Variant& text, std::int32_t ValueCount = 2000000,
                                                 const Variant& Seperators = Variant::missing(),
                                                 bool MoveForwardAfterOperation = false) override;

    // --- search ---
    void FindFirst(const VariantList& patterns) override;
    void FindLast(const VariantList& patterns) override;
    void FindNext(const VariantList& patterns) override;
    void FindPrevious(const VariantList& patterns) override;
    bool NoMatch() override;

    // --- transformations ---
    void Compress(std::int32_t Step, std::int32_t StartIndex = 0) override;
    void Round(std::int32_t DecimalCount = 0) override;
    void Magnify(double Factor) override;
    void Increase(const Variant& value) override;
    void Convert(const DArrayPtr& Relation) override;
    DArrayPtr ReversedRelation(double Accuration = 10.0) override;
    void AssignArray(const DArrayPtr& array, double Delay) override;
    void AssignMeanOfArrayCollection(const std::vector<DArrayPtr>& Collection) override;

    // --- plain-array interchange ---
    void AssignSingleArray(const PlainArray& a) override;
    void AssignDoubleArray(const PlainArray& a) override;
    void AssignIntegerArray(const PlainArray& a) override;
    void AssignLongArray(const PlainArray& a) override;
    void AssignByteArray(const PlainArray& a) override;
    void AssignStringArray(const PlainArray& a) override;
    void AssignVariantArray(const PlainArray& a, bool AssignType = true) override;
    void AssignVBArray(const Variant& a, bool AssignType = true) override;
    void GetSingleArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetDoubleArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetIntegerArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetLongArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetByteArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetVBDateArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetStringArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetVariantArray(PlainArray& a, std::int32_t Base = 0) override;
    void GetVBArray(Variant& a, std::int32_t Base = 0) override;
    Variant VariantArray() override;
    Variant VBArray() override;
    void setVBArray(const Variant& a) override;
    // A File object or a path.
    void Load(const Variant& source) override;

    // --- copies and blocks ---
    DArrayPtr EmptyClone() override;
    DArrayPtr Clone() override;
    void CopyAttributesFormDArray(const DArrayPtr& a) override;
    bool isClone(const DArrayPtr& da) override;
    DArrayBlockPtr Block(const VariantList& indices = {}) override;
    void setBlock(const Variant& value, const VariantList& indices = {}) override;
    DArrayBlockPtr BlockAtCursor(const VariantList& counts = {}) override;
    void setBlockAtCursor(const Variant& value, const VariantList& counts = {}) override;
    // Shows the array in the grid window and returns when it is closed.
    void Show() override;

private:
    // Text attributes and a tag, kept for each dimension and for the values themselves.
    struct DimensionAttributes {
        std::string unit, attrib, caption, quantity, description;
        Variant tag;
    };
    // Starts with max below and min above any ordinary value, sum and count at zero, and not
    // current.
    struct Statistics {
        double max = -1e300, min = 1e300, sum = 0;
        std::int32_t count = 0;
        bool current = false;
    };

    // storage and allocation
    static bool isSupportedType(std::int32_t type);
    [[noreturn]] static void raiseTypeError();
    void allocate(std::int32_t n, bool zeroNew);
    void recomputeCount();
    std::size_t fixedStringBytes() const;  // bytes per fixed-length string element
    // An index must lie below both the count and the capacity, since either can be the smaller
    // after setCount or setMaxCount.
    bool inRange(std::int32_t i) const { return i >= 0 && i < count_ && i < maxCount_; }

    // element access helpers
    Variant readElement(std::int32_t i);
    void writeElement(std::int32_t i, const Variant& value);
    void storeDouble(std::int32_t i, double value);  // non-finite values store the null value
    bool readAsDouble(std::int32_t i, double& out);   // false when not readable as a number
    std::string elementText(std::int32_t i);
    std::int32_t linearIndex(const VariantList& indices);
    void storeTextAt(std::int32_t i, const std::string& text, bool numericTest);
    double nullAsDouble() const;
    template <class T>
    T* typed(std::int32_t i);

    // cursor helpers
    void invalidateCursorParts() { cursorPartsFor_ = -1; cursorPartsValid_ = false; }
    void movePositionArrays(std::int32_t value);

    // attributes
    DimensionAttributes* attributes(std::int32_t d, bool create);
    std::string getAttribute(std::int32_t d, std::string DimensionAttributes::*field);
    void setAttribute(std::int32_t d, const std::string& v, std::string DimensionAttributes::*field);
    // Makes entries for dimension d exist in the step-size and begin-position tables, with zero
    // steps turned into 1.
    void ensureStepEntry(std::int32_t d);
    // Helper objects created on first use and shared across calls.
    DateTimeX& sharedDateTime();
    NumberX& sharedNumber();

    // text and search
    void parseText(const std::string& text, std::int32_t valueCount, const Variant& seps);
    std::string joinElements(std::int32_t from, std::int32_t n, const Variant& seps);
    bool matchesAt(std::int32_t i, const std::vector<std::string>& patterns);

    // interchange
    void assignTyped(const PlainArray& a, std::int32_t type, com::VarType plainType);
    void getTyped(PlainArray& a, std::int32_t base, std::int32_t type, com::VarType plainType);
    bool prepareTarget(PlainArray& a, std::int32_t base, com::VarType plainType);
    void shapeFrom(const PlainArray& a);
    Variant elementVariant(std::int32_t i);  // any element type, null value outside
    PlainArray storageCopy(std::int32_t n);    // the first n elements as a 1-D plain array

    // blocks
    friend class DArrayBlock;
    void copyBlock(DArrayBlock& target, _DArrayBlock& source);
    void fillBlock(DArrayBlock& target, const Variant& value);
    std::shared_ptr<DArray> self();
    std::shared_ptr<DArray> cloneShape(bool zeroStorage);
    void copyAttributesFrom(_DArray& a, bool withName);

    // The default Double matches the constructor's null value.
    std::int32_t typeNumber_ = daDouble;
    // Positive selects fixed-length strings in bytes_; each character takes 2 bytes when unicode_
    // is set, otherwise 1.
    std::int32_t maxStringLength_ = 0;
    bool unicode_ = true;
    bool nullTerminated_ = false;

    com::ByteBuffer bytes_;  // numeric, fixed-length string and byte elements
    // Which store holds the elements follows the type. Variable-length strings use strings_,
    // Variants use variants_, and every other type uses bytes_. A change of type or string layout
    // empties the store no longer in use.
    std::vector<std::string> strings_;
    std::vector<Variant> variants_;

    // One count per dimension, at most 60. A count may be 0, which makes the total 0.
    std::vector<std::int32_t> counts_;
    // Strides per dimension, rebuilt at every allocation, with weights_[0] always 1.
    std::vector<std::int32_t> weights_;
    // Product of counts_; 0 with no dimensions or when the product exceeds the int32 range.
    std::int32_t count_ = 0;
    // Elements the stores are sized for; changed only through allocate.
    std::int32_t maxCount_ = 0;

    std::int32_t cursor_ = 0;
    std::vector<std::int32_t> cursorParts_;
    std::int32_t cursorPartsFor_ = -1;
    bool cursorPartsValid_ = false;

    // Rewritten by setTypeNumber so it fits the current type: a number for numeric types, empty
    // for String, null for Variant.
    Variant nullValue_;
    double lowerNull_ = 0, upperNull_ = 0;
    // Defaults just inside the double range.
    double minValid_ = -1.797e308, maxValid_ = 1.797e308;
    Statistics stats_;

    std::vector<DimensionAttributes> attributes_;  // index d + 1
    // Step sizes per dimension, where zero entries are replaced by 1 whenever a dimension's count
    // is set; begin positions start at 0.
    std::vector<double> stepSizes_;
    std::vector<double> beginPositions_;
    std::vector<DArrayPtr> positionArrays_;
    // When set, every held position array is reallocated with this array.
    bool hasPositionArrays_ = false;
    std::map<std::pair<std::int32_t, std::int32_t>, DArrayPtr> labels_;  // (dimension, level)

    std::string name_;
    double dateTime0_ = 0;
    // -1 is the starting value, before any dimension is set.
    std::int32_t dateTimeDimension_ = -1;
    bool isDateTime_ = false;

    // References stored only for other objects; the code shown here does not use them beyond
    // getting and setting them.
    com::ObjectPtr grid_, chart_, storage_;
    std::shared_ptr<NumberX> numberX_;
    std::shared_ptr<DateTimeX> dateTimeX_;
};

}  // namespace kyd::vitrum
