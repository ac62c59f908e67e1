// _DArray: the interface of the typed n-dimensional data array, and
// _DArrayBlock: a rectangular part of one. Other components create a DArray
// by class identifier and use it through these interfaces only.
//
// Conventions: property get is the plain name, property let/set is "set" +
// name with the value first and the property's own arguments after it.
// Variable argument lists ("indices...") are VariantLists; an argument left
// out is Variant::missing(). Error code 1 (unsupported element type) and the
// other failures are raised as com::ComError.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "common/darray/Identifiers.h"
#include "platform/com/Object.h"
#include "platform/com/PlainArray.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

// Forward declarations only; the pointer aliases below need no complete types.
class StringX;
class NumberX;
class DateTimeX;
class _DArray;
class _DArrayBlock;
using DArrayPtr = std::shared_ptr<_DArray>;
using DArrayBlockPtr = std::shared_ptr<_DArrayBlock>;
using com::PlainArray;
using com::Variant;
using com::VariantList;

// Element type codes (TypeNumber).
enum DArrayType : std::int32_t {
    daInteger = 2,
    daLong = 3,
    daSingle = 4,
    daDouble = 5,
    daString = 8,
    // Variant arrays hold Variants in their own list rather than in raw bytes, and Clone's Size
    // call raises for them.
    daVariant = 12,
    daByte = 17,
};

// DArray implements this interface. Copies and blocks cast back to DArray for raw storage access
// and fall back to these methods for other implementations.
class _DArray : public virtual com::Object {
public:
    static constexpr com::Guid IID = IID__DArray;

    // --- type and string settings ---
    virtual std::int32_t TypeNumber() = 0;
    // A copy of attributes sets the type first, because the null-value rule depends on it.
    virtual void setTypeNumber(std::int32_t typeNumber) = 0;
    virtual std::string TypeName() = 0;
    virtual void setTypeName(const std::string& typeName) = 0;
    virtual std::int32_t MaxStringLength() = 0;
    virtual void setMaxStringLength(std::int32_t length) = 0;
    virtual bool isMaxStringLengthFixed() = 0;
    virtual bool Unicode() = 0;
    virtual void setUnicode(bool unicode) = 0;
    virtual bool isNullTerminated() = 0;
    virtual void setIsNullTerminated(bool nullTerminated) = 0;
    // The per-element byte stride used by the raw copies in fills, block copies and exports.
    virtual std::int32_t ElementSize() = 0;
    virtual std::int64_t Size() = 0;

    // --- dimensions and allocation ---
    virtual std::int32_t DimensionCount() = 0;
    virtual void setDimensionCount(std::int32_t count) = 0;
    // DimensionIndex -1 gives the total element count.
    virtual std::int32_t Count(std::int32_t DimensionIndex = -1) = 0;
    virtual void setCount(std::int32_t value, std::int32_t DimensionIndex = -1) = 0;
    virtual Variant Counts() = 0;
    virtual void setCounts(const Variant& counts) = 0;
    virtual void AllocateMemory(std::int32_t Count = -1) = 0;
    virtual void AllocateMemoryIfNecessary() = 0;
    virtual void FreeMemory() = 0;
    virtual void FreeUnusedMemory() = 0;
    // The allocated capacity in elements. It can be below Count when counts were set without
    // allocating, and cursor validity checks both.
    virtual std::int32_t MaxCount() = 0;
    virtual void setMaxCount(std::int32_t maxCount) = 0;
    // The step in the linear index for one unit of this dimension. linearIndex and setIndex
    // multiply by it.
    virtual std::int32_t DimensionWeight(std::int32_t DimensionIndex) = 0;

    // --- cursor ---
    virtual void MoveFirst() = 0;
    virtual void MoveNext() = 0;
    virtual void MovePrevious() = 0;
    virtual void MoveLast() = 0;
    // Moves the cursor by a linear offset relative to its current position.
    virtual void Move(const VariantList& counts = {}) = 0;
    // -1, or 0 on a one-dimensional array, gives the linear cursor. A dimension past the last
    // gives -1.
    virtual std::int32_t Index(std::int32_t DimensionIndex = -1) = 0;
    // Setting a dimension's index keeps the other dimensions' parts and also moves every position
    // array.
    virtual void setIndex(std::int32_t value, std::int32_t DimensionIndex = -1) = 0;
    // The linear cursor as a Variant.
    virtual Variant Indices() = 0;
    // One Variant that is either an array of per-dimension indices or a linear index. Nothing is
    // ignored.
    virtual void setIndices(const Variant& indices) = 0;
    // A list of per-dimension indices, or one linear index. An empty list is ignored.
    virtual void SetIndices(const VariantList& indices) = 0;
    virtual bool ValidCursorPosition() = 0;
    virtual bool CursorBeyondEnd() = 0;
    virtual bool CursorBeforeBegin() = 0;
    virtual bool CursorAtLastValue() = 0;
    virtual bool CursorAtOrBeyondLastValue() = 0;

    // --- element access ---
    virtual Variant Value1D(std::int32_t Index) = 0;
    virtual void setValue1D(std::int32_t Index, const Variant& value) = 0;
    virtual Variant Value(const VariantList& indices = {}) = 0;
    virtual void setValue(const Variant& value, const VariantList& indices = {}) = 0;
    virtual std::string ValueAsString(const VariantList& indices = {}) = 0;
    virtual void setValueAsString(const std::string& value, const VariantList& indices = {}) = 0;
    virtual std::shared_ptr<NumberX> ValueAsNumberX(const VariantList& indices = {}) = 0;
    virtual Variant ValueAtCursor(bool MoveForwardAfterOperation = false) = 0;
    virtual void setValueAtCursor(const Variant& value, bool MoveForwardAfterOperation = false) = 0;
    virtual std::string ValueAtCursorAsString(bool MoveForwardAfterOperation = false) = 0;
    virtual void setValueAtCursorAsString(const std::string& value,
                                          bool MoveForwardAfterOperation = false) = 0;
    virtual std::shared_ptr<NumberX> ValueAtCursorAsNumberX(bool MoveForwardAfterOperation = false) = 0;
    virtual std::shared_ptr<StringX> ValueAtCursorAsStringX() = 0;
    virtual std::shared_ptr<DateTimeX> ValueAtCursorAsDateTimeX() = 0;
    virtual std::shared_ptr<DateTimeX> ValueAsDateTimeX(std::int32_t Index) = 0;
    virtual float ValueAsSingle(std::int32_t Index) = 0;
    virtual void setValueAsSingle(std::int32_t Index, float value) = 0;
    virtual double ValueAsDouble(std::int32_t Index) = 0;
    virtual void setValueAsDouble(std::int32_t Index, double value) = 0;
    virtual std::int16_t ValueAsInteger(std::int32_t Index) = 0;
    virtual void setValueAsInteger(std::int32_t Index, std::int16_t value) = 0;
    virtual std::int32_t ValueAsLong(std::int32_t Index) = 0;
    virtual void setValueAsLong(std::int32_t Index, std::int32_t value) = 0;
    virtual std::uint8_t ValueAsByte(std::int32_t Index) = 0;
    // Block fills and copies into byte arrays go through this setter and ignore its failures.
    virtual void setValueAsByte(std::int32_t Index, std::uint8_t value) = 0;
    virtual Variant LastValue() = 0;
    virtual void setLastValue(const Variant& value) = 0;
    virtual void* Address(std::int32_t Index = 0) = 0;
    virtual void* AddressAtCursor() = 0;
    virtual std::int64_t BlockSizeAtCursor(std::int32_t Length = 1000000) = 0;

    // --- object references held for others ---
    virtual com::ObjectPtr Grid() = 0;
    virtual void setGrid(com::ObjectPtr grid) = 0;
    virtual com::ObjectPtr Chart() = 0;
    virtual void setChart(com::ObjectPtr chart) = 0;
    virtual com::ObjectPtr Storage() = 0;
    virtual void setStorage(com::ObjectPtr storage) = 0;

    // --- null value and validity ---
    virtual Variant NullValue() = 0;
    // Attribute copies leave it unchanged on string and variant arrays.
    virtual void setNullValue(const Variant& value) = 0;
    virtual double LowerNullValue() = 0;
    virtual void setLowerNullValue(double value) = 0;
    virtual double UpperNullValue() = 0;
    virtual void setUpperNullValue(double value) = 0;
    virtual double MinValidValue() = 0;
    virtual void setMinValidValue(double value) = 0;
    virtual double MaxValidValue() = 0;
    virtual void setMaxValidValue(double value) = 0;
    virtual bool isValidValue(std::int32_t Index) = 0;
    virtual bool isValidValueAtCursor() = 0;
    virtual void FillWithNullValue() = 0;

    // --- statistics ---
    virtual double Max() = 0;
    virtual double Min() = 0;
    virtual double Mean() = 0;
    virtual double Sum() = 0;
    virtual std::int32_t ValidValuesCount() = 0;
    // Any block write marks the cached statistics as not current.
    virtual void CalculateStatistics() = 0;
    virtual double FirstValidValue() = 0;
    virtual double LastValidValue() = 0;
    virtual bool NoGaps() = 0;

    // --- gaps ---
    virtual void FillGaps(double value) = 0;
    virtual void FillGapsToFirstValidValue(double value) = 0;
    virtual void FillGapsFromLastValidValue(double value) = 0;
    virtual void FillGapsByInterpolation() = 0;

    // --- positions ---
    virtual double BeginPosition(std::int32_t DimensionIndex = 0) = 0;
    // Attribute copies take it only for dimensions 0 and up.
    virtual void setBeginPosition(double value, std::int32_t DimensionIndex = 0) = 0;
    virtual double StepSize(std::int32_t DimensionIndex = 0) = 0;
    virtual void setStepSize(double value, std::int32_t DimensionIndex = 0) = 0;
    virtual double Length(std::int32_t DimensionIndex = 0) = 0;
    virtual double Position(std::int32_t Index, std::int32_t DimensionIndex = 0) = 0;
    virtual double EndPosition() = 0;
    virtual double PositionAtCursor(std::int32_t DimensionIndex = 0) = 0;
    virtual void setPositionAtCursor(double position, std::int32_t DimensionIndex = 0) = 0;
    // Setting the array's index moves the linear index of each position array.
    virtual DArrayPtr PositionArray(std::int32_t DimensionIndex = 0) = 0;
    virtual void setPositionArray(DArrayPtr positions, std::int32_t DimensionIndex = 0) = 0;
    virtual Variant ValueAtPosition(double Position) = 0;
    virtual void setValueAtPosition(double Position, const Variant& value) = 0;
    virtual double RelativePosition() = 0;

    // --- date/time axis ---
    virtual std::shared_ptr<DateTimeX> DateTime0() = 0;
    // An attribute copy sets it only when the source origin is nonzero.
    virtual void setDateTime0(const Variant& value) = 0;
    virtual std::int32_t DateTimeDimension() = 0;
    virtual void setDateTimeDimension(std::int32_t dimension) = 0;
    virtual bool IsDateTime() = 0;
    virtual void setIsDateTime(bool isDateTime) = 0;
    virtual std::shared_ptr<DateTimeX> DateTime(std::int32_t Index = 0) = 0;
    virtual std::shared_ptr<DateTimeX> BeginDateTime() = 0;
    virtual std::shared_ptr<DateTimeX> EndDateTime() = 0;
    virtual std::shared_ptr<DateTimeX> DateTimeAtCursor() = 0;
    virtual void setDateTimeAtCursor(const Variant& value) = 0;
    virtual double PeriodLength() = 0;

    // --- attributes (DimensionIndex -1: the values themselves) ---
    virtual std::string Unit(std::int32_t DimensionIndex = -1) = 0;
    virtual void setUnit(const std::string& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string Attrib(std::int32_t DimensionIndex = -1) = 0;
    virtual void setAttrib(const std::string& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string Caption(std::int32_t DimensionIndex = -1) = 0;
    virtual void setCaption(const std::string& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string Quantity(std::int32_t DimensionIndex = -1) = 0;
    virtual void setQuantity(const std::string& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string Description(std::int32_t DimensionIndex = -1) = 0;
    virtual void setDescription(const std::string& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string QuantityAndUnit(std::int32_t DimensionIndex = -1) = 0;
    // A value (let) or an object reference (set) held in a Variant.
    virtual Variant Tag(std::int32_t DimensionIndex = -1) = 0;
    // An attribute copy carries over only tags that are not object references.
    virtual void setTag(const Variant& value, std::int32_t DimensionIndex = -1) = 0;
    virtual std::string Name() = 0;
    // Copied by clones but not by CopyAttributesFormDArray.
    virtual void setName(const std::string& name) = 0;

    // --- labels ---
    virtual DArrayPtr Labels(std::int32_t Level = 0, std::int32_t DimensionIndex = 0) = 0;
    virtual void setLabels(DArrayPtr labels, std::int32_t Level = 0, std::int32_t DimensionIndex = 0) = 0;
    virtual std::string Label(std::int32_t Index, std::int32_t Level = 0,
                              std::int32_t DimensionIndex = 0) = 0;
    virtual std::string LabelAtCursor(std::int32_t Level = 0, std::int32_t DimensionIndex = 0) = 0;

    // --- text export and import ---
    virtual std::shared_ptr<StringX> ConcatenatedElements(const VariantList& Seperators = {}) = 0;
    virtual void setConcatenatedElements(const Variant& text, const VariantList& Seperators = {}) = 0;
    virtual std::shared_ptr<StringX> ConcatenatedElementsAtCursor(
        std::int32_t ValueCount = 2000000, const Variant& Seperators = Variant::missing(),
        bool MoveForwardAfterOperation = false) = 0;
    virtual void setConcatenatedElementsAtCursor(const Variant& text, std::int32_t ValueCount = 2000000,
                                                 const Variant& Seperators = Variant::missing(),
                                                 bool MoveForwardAfterOperation = false) = 0;

    // --- search ---
    virtual void FindFirst(const VariantList& patterns) = 0;
    virtual void FindLast(const VariantList& patterns) = 0;
    virtual void FindNext(const VariantList& patterns) = 0;
    virtual void FindPrevious(const VariantList& patterns) = 0;
    virtual bool NoMatch() = 0;

    // --- transformations ---
    virtual void Compress(std::int32_t Step, std::int32_t StartIndex = 0) = 0;
    virtual void Round(std::int32_t DecimalCount = 0) = 0;
    virtual void Magnify(double Factor) = 0;
    virtual void Increase(const Variant& value) = 0;
    virtual void Convert(const DArrayPtr& Relation) = 0;
    virtual DArrayPtr ReversedRelation(double Accuration = 10.0) = 0;
    virtual void AssignArray(const DArrayPtr& array, double Delay) = 0;
    virtual void AssignMeanOfArrayCollection(const std::vector<DArrayPtr>& Collection) = 0;

    // --- plain-array interchange ---
    virtual void AssignSingleArray(const PlainArray& a) = 0;
    virtual void AssignDoubleArray(const PlainArray& a) = 0;
    virtual void AssignIntegerArray(const PlainArray& a) = 0;
    virtual void AssignLongArray(const PlainArray& a) = 0;
    virtual void AssignByteArray(const PlainArray& a) = 0;
    virtual void AssignStringArray(const PlainArray& a) = 0;
    // The AssignType flag has no effect on this method.
    virtual void AssignVariantArray(const PlainArray& a, bool AssignType = true) = 0;
    // Converts element by element unless the types match on numeric storage. A value that is not
    // an array leaves the array empty.
    virtual void AssignVBArray(const Variant& a, bool AssignType = true) = 0;
    // Leaves the target unchanged when the array's type differs, and erases it when the array is
    // empty.
    virtual void GetSingleArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetDoubleArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetIntegerArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetLongArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetByteArray(PlainArray& a, std::int32_t Base = 0) = 0;
    // Works only on double arrays flagged as date/time.
    virtual void GetVBDateArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetStringArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetVariantArray(PlainArray& a, std::int32_t Base = 0) = 0;
    virtual void GetVBArray(Variant& a, std::int32_t Base = 0) = 0;
    // Numeric arrays give a one-dimensional copy of their storage. Variant and byte arrays give
    // only the element at the cursor.
    virtual Variant VariantArray() = 0;
    virtual Variant VBArray() = 0;
    virtual void setVBArray(const Variant& a) = 0;
    // A File object or a path.
    virtual void Load(const Variant& source) = 0;

    // --- copies and blocks ---
    virtual DArrayPtr EmptyClone() = 0;
    virtual DArrayPtr Clone() = 0;
    // Copies attributes but not the name, and ignores a null or identical argument.
    virtual void CopyAttributesFormDArray(const DArrayPtr& a) = 0;
    // Compares counts and values in linear order only.
    virtual bool isClone(const DArrayPtr& da) = 0;
    // Built at the given indices without moving the cursor.
    virtual DArrayBlockPtr Block(const VariantList& indices = {}) = 0;
    // Writes at the given indices. The value may be a block, a whole array, or one value written
    // into every element.
    virtual void setBlock(const Variant& value, const VariantList& indices = {}) = 0;
    // Starts at the cursor, with counts given as one array, one dimension-0 count, or one count
    // per dimension.
    virtual DArrayBlockPtr BlockAtCursor(const VariantList& counts = {}) = 0;
    // Writes nothing when the cursor is past the end.
    virtual void setBlockAtCursor(const Variant& value, const VariantList& counts = {}) = 0;
    // Shows the array in the grid window and returns when it is closed.
    virtual void Show() = 0;
};

class _DArrayBlock : public virtual com::Object {
public:
    static constexpr com::Guid IID = IID__DArrayBlock;

    // A block copy does nothing when the source block has no parent.
    virtual DArrayPtr Parent() = 0;
    virtual void setParent(DArrayPtr parent) = 0;
    // The linear index of the first element, in the parent's cursor form.
    virtual Variant Indices() = 0;
    virtual void setIndices(const Variant& indices) = 0;
    virtual std::int32_t Index(std::int32_t DimensionIndex = -1) = 0;
    virtual void setIndex(std::int32_t value, std::int32_t DimensionIndex = -1) = 0;
    // Block copies compare the total and dimension-0 counts to find single-row blocks.
    virtual std::int32_t Count(std::int32_t DimensionIndex = -1) = 0;
    virtual void setCount(std::int32_t value, std::int32_t DimensionIndex = -1) = 0;
    virtual Variant Counts() = 0;
    virtual void setCounts(const Variant& counts) = 0;
    virtual void* Address() = 0;
    virtual void FillWithValue(const Variant& value) = 0;
    virtual void FillWithNullValue() = 0;
    // A new array with the parent's attributes holding a copy of the block.
    virtual DArrayPtr DArray() = 0;
};

}  // namespace kyd::vitrum
