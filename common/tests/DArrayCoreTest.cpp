// The data array's storage, counts, cursor and element access.
#include <gtest/gtest.h>

#include <cstring>

#include "common/darray/DArray.h"
#include "common/strings/NumberX.h"
#include "platform/com/ClassRegistry.h"
#include "platform/com/ComError.h"

using namespace kyd::vitrum;
using kyd::com::ComError;

namespace {
// Builds an array of the given type number whose dimension counts come from a Long plain array, so
// {3, 4} gives two dimensions of 3 and 4.
std::shared_ptr<DArray> makeArray(std::int32_t type, VariantList counts) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(type);
    a->setCounts(PlainArray::fromValues(kyd::com::VarType::Long, counts));
    return a;
}

// Runs f and returns the number of the ComError it throws, or 0 when it finishes without one;
// other exceptions pass through.
int errorOf(const std::function<void()>& f) {
    try {
        f();
    } catch (const ComError& e) {
        return e.number();
    }
    return 0;
}
}  // namespace

TEST(DArrayRegistry, CreatedByClassIdentifierThroughTheInterface) {
    // Creation goes through the class registry by identifier, so the test also checks that both
    // classes were registered under their identifiers.
    auto a = kyd::com::createInstance<_DArray>(CLSID_DArray);
    ASSERT_TRUE(a);
    a->setCounts(3);
    a->setValue1D(1, 2.5);
    EXPECT_EQ(a->Value1D(1).toDouble(), 2.5);
    auto block = kyd::com::createInstance<_DArrayBlock>(CLSID_DArrayBlock);
    EXPECT_TRUE(block);
    EXPECT_EQ(kyd::com::ClassRegistry::instance().nameOf(CLSID_DArray), "Vitrum10.DArray");
}

TEST(DArrayCore, NewArrayDefaults) {
    DArray a;
    EXPECT_EQ(a.TypeNumber(), 5);
    EXPECT_EQ(a.Count(-1), 0);
    EXPECT_EQ(a.DimensionCount(), 0);
    EXPECT_EQ(a.NullValue().toDouble(), -1.7e308);
    EXPECT_EQ(a.LowerNullValue(), -1.7e308);
    EXPECT_EQ(a.UpperNullValue(), -1.7e308);
    EXPECT_EQ(a.DateTimeDimension(), -1);
    EXPECT_TRUE(a.Unicode());
}

TEST(DArrayCore, TypeNamesAndCodes) {
    DArray a;
    struct Case {
        const char* name;
        std::int32_t code;
    } cases[] = {{"Single()", 4}, {"double", 5}, {"Long", 3}, {"INTEGER()", 2}, {"String()", 8},
                 {"Byte", 17},    {"Date()", 12}, {"Boolean()", 12}};
    // The cases show type names matched without regard to case and with or without a trailing
    // "()"; both Date and Boolean give code 12.
    for (const auto& c : cases) {
        a.setTypeName(c.name);
        EXPECT_EQ(a.TypeNumber(), c.code) << c.name;
    }
    a.setTypeNumber(4);
    EXPECT_EQ(a.TypeName(), "Single");
    // Code 6 is not accepted: the setter raises error 1 and keeps the former type 4.
    EXPECT_EQ(errorOf([&] { a.setTypeNumber(6); }), 1);
    EXPECT_EQ(a.TypeNumber(), 4);  // unchanged
    a.setTypeNumber(12);
    // Type 12 has no fixed element size, so both the size query and element reads raise error 1.
    EXPECT_EQ(errorOf([&] { a.ElementSize(); }), 1);
    EXPECT_EQ(errorOf([&] { a.Value1D(0); }), 1);
}

TEST(DArrayCore, CountsWeightsAndLinearIndex) {
    // Single elements in a 3 x 4 array: 12 elements of 4 bytes give Size 48, and dimension 1 has
    // weight 3.
    auto a = makeArray(4, {3, 4});
    EXPECT_EQ(a->Count(-1), 12);
    EXPECT_EQ(a->MaxCount(), 12);
    EXPECT_EQ(a->DimensionWeight(1), 3);
    EXPECT_EQ(a->Size(), 48);
    // Indices {2, 1} map to 2 + 1 * 3 = 5, the first dimension varying fastest.
    a->setValue(7.0, {2, 1});
    EXPECT_EQ(a->Value1D(5).toDouble(), 7.0);
    EXPECT_EQ(a->Count(2), 1);  // beyond the dimensions
    // The total sets only the last dimension, rounded up.
    a->setCount(10, -1);
    EXPECT_EQ(a->Count(1), 4);
    EXPECT_EQ(a->Count(-1), 12);
    a->setCount(13, -1);
    EXPECT_EQ(a->Count(1), 5);
    EXPECT_EQ(a->MaxCount(), 15);  // allocated as needed
    // Setting the last count to 0 empties the array while Count still reports 1 for that
    // dimension, and the first count in Counts keeps its 3.
    a->setCount(0, 1);
    EXPECT_EQ(a->Count(1), 1);  // a stored 0 reads as 1
    EXPECT_EQ(a->Count(-1), 0);
    EXPECT_EQ(a->Counts().array().get({0}).toLong(), 3);
}

TEST(DArrayCore, AllocationKeepsElementsAndFreeMemoryReleases) {
    auto a = makeArray(5, {3});
    a->setValue1D(2, 4.5);
    // Growing the capacity to 10 keeps the three existing elements, the written 4.5 among them.
    a->AllocateMemory(10);
    EXPECT_EQ(a->MaxCount(), 10);
    EXPECT_EQ(a->Value1D(2).toDouble(), 4.5);
    a->FreeMemory();
    EXPECT_EQ(a->MaxCount(), 0);
    EXPECT_EQ(a->Count(-1), 0);
    DArray fresh;
    fresh.AllocateMemory(4);  // no dimensions: becomes one empty dimension
    EXPECT_EQ(fresh.DimensionCount(), 1);
    EXPECT_EQ(fresh.MaxCount(), 4);
    // 100000 * 100000 * 1000 is 1e13, far past a 32-bit count; the call raises nothing and the
    // array ends with no elements.
    EXPECT_EQ(errorOf([&] { fresh.setCounts(PlainArray::fromValues(kyd::com::VarType::Long, {100000, 100000, 1000})); }),
              0);  // a total beyond 32 bits counts as no elements, nothing allocated
    EXPECT_EQ(fresh.Count(-1), 0);
}

TEST(DArrayCore, CursorMovesAndDecomposition) {
    auto a = makeArray(5, {3, 4});
    // MoveLast leaves the cursor past the end, not on the last element; one step back reaches
    // element 11.
    a->MoveLast();
    EXPECT_FALSE(a->ValidCursorPosition());
    EXPECT_TRUE(a->CursorBeyondEnd());
    a->MovePrevious();
    EXPECT_TRUE(a->CursorAtLastValue());
    EXPECT_TRUE(a->CursorAtOrBeyondLastValue());
    a->MoveFirst();
    a->MovePrevious();
    EXPECT_TRUE(a->CursorBeforeBegin());
    // {2, 3} is 2 + 3 * 3 = 11; dimension 2 of a two-dimensional array reads -1.
    a->SetIndices({2, 3});
    EXPECT_EQ(a->Index(-1), 11);
    EXPECT_EQ(a->Index(0), 2);
    EXPECT_EQ(a->Index(1), 3);
    EXPECT_EQ(a->Index(2), -1);
    // From (2, 3), setting dimension 1 to 1 gives (2, 1), linear 2 + 1 * 3 = 5.
    a->setIndex(1, 1);  // moves along dimension 1 only
    EXPECT_EQ(a->Index(-1), 5);
    EXPECT_EQ(a->Index(0), 2);
    // Move adds a linear offset of 1 + 1 * 3 = 4 to 5, landing on 9; Move({2}) then adds 2 to
    // reach 11.
    a->Move({1, 1});
    EXPECT_EQ(a->Index(-1), 9);
    a->Move({2});
    EXPECT_EQ(a->Index(-1), 11);
    // Indices {1, 2} give 1 + 2 * 3 = 7, which Indices also returns as a single number.
    a->setIndices(PlainArray::fromValues(kyd::com::VarType::Long, {1, 2}));
    EXPECT_EQ(a->Index(-1), 7);
    EXPECT_EQ(a->Indices().toLong(), 7);
}

TEST(DArrayCore, OutOfRangeReadsGiveTheNullValueAndWritesAreIgnored) {
    auto a = makeArray(5, {3});
    // Reads at -1 and at the count 3 give the null value; the two writes outside 0..2 leave
    // element 0 at 0.
    EXPECT_EQ(a->Value1D(-1).toDouble(), -1.7e308);
    EXPECT_EQ(a->Value1D(3).toDouble(), -1.7e308);
    a->setValue1D(3, 1.0);
    a->setValue1D(-1, 1.0);
    EXPECT_EQ(a->Value1D(0).toDouble(), 0.0);
    // Typed access never leaves the storage.
    EXPECT_EQ(a->ValueAsDouble(1000000), 0.0);
    a->setValueAsDouble(1000000, 1.0);
    // Address accepts indices up to the count, 3 here, and raises error 9 beyond it.
    EXPECT_EQ(errorOf([&] { a->Address(4); }), 9);
    EXPECT_NE(a->Address(3), nullptr);  // one past the end is allowed
}

TEST(DArrayCore, ConversionFailuresStoreTheNullValue) {
    // For type 2 the null value becomes -32768; 40000 lies outside the 16-bit range and "abc" is
    // no number, so both are stored as that null value.
    auto a = makeArray(2, {2});  // Integer: null value becomes -32768
    EXPECT_EQ(a->NullValue().toDouble(), -32768);
    a->setValue1D(0, 40000);
    EXPECT_EQ(a->Value1D(0).toLong(), -32768);
    a->setValue1D(1, "abc");
    EXPECT_EQ(a->Value1D(1).toLong(), -32768);
    a->setValue1D(1, 2.5);
    EXPECT_EQ(a->Value1D(1).toLong(), 2);  // rounded half to even
}

TEST(DArrayCore, TypeChangeKeepsCapacityButNotElementsAndAdjustsTheNullValue) {
    struct Case {
        std::int32_t type;
        double nullValue;
    } cases[] = {{2, -32768}, {3, -2147483648.0}, {4, static_cast<double>(static_cast<float>(-3.4e38))},
                 {17, 255}};
    for (const auto& c : cases) {
        auto a = makeArray(5, {4});
        a->setValue1D(1, 9.0);
        a->setTypeNumber(c.type);
        EXPECT_EQ(a->MaxCount(), 4);
        EXPECT_EQ(a->NullValue().toDouble(), c.nullValue) << c.type;
        if (c.type != 17) {
            EXPECT_EQ(a->Value1D(1).toDouble(), 0.0);
        }
    }
    auto s = makeArray(5, {2});
    s->setTypeNumber(8);
    // Text arrays get an empty null value, type 12 a null one.
    EXPECT_TRUE(s->NullValue().isEmpty());
    s->setTypeNumber(12);
    EXPECT_TRUE(s->NullValue().isNull());
    // A null value inside the new range is kept.
    auto k = makeArray(5, {2});
    // -999 fits in a 16-bit integer, so the change to type 2 keeps it.
    k->setNullValue(-999);
    k->setTypeNumber(2);
    EXPECT_EQ(k->NullValue().toDouble(), -999);
}

TEST(DArrayCore, FixedLengthStringsNarrowAndWide) {
    struct Case {
        bool unicode;
        bool nullTerminated;
        const char* written;
        const char* readBack;
        std::vector<unsigned char> bytes;  // the stored element
    } cases[] = {
        {false, false, "abc", "abc", {'a', 'b', 'c', ' ', ' '}},
        {false, false, "abcdefg", "abcde", {'a', 'b', 'c', 'd', 'e'}},
        {false, true, "abcdefg", "abcd", {'a', 'b', 'c', 'd', 0}},
        {true, false, "ab", "ab", {'a', 0, 'b', 0, ' ', 0, ' ', 0, ' ', 0}},
        {false, false, "\xc3\xa9t\xc3\xa9", "\xc3\xa9t\xc3\xa9", {0xE9, 't', 0xE9, ' ', ' '}},
        {true, false, "\xe2\x82\xac", "\xe2\x82\xac", {0xAC, 0x20, ' ', 0, ' ', 0, ' ', 0, ' ', 0}},
    };
    // Each case writes element 1 of a two-element array with a maximum length of 5 and compares
    // the raw bytes; narrow elements take 5 bytes, wide ones 10 with two bytes per character.
    for (const auto& c : cases) {
        DArray a;
        a.setTypeNumber(8);
        a.setUnicode(c.unicode);
        a.setIsNullTerminated(c.nullTerminated);
        a.setMaxStringLength(5);
        a.setCounts(2);
        EXPECT_EQ(a.ElementSize(), c.unicode ? 10 : 5);
        a.setValue1D(1, c.written);
        EXPECT_EQ(a.Value1D(1).toString(), c.readBack) << c.written;
        const auto* p = static_cast<const unsigned char*>(a.Address(1));
        // Short text is padded with spaces, long text is cut at 5 characters, null termination
        // leaves room for only 4 before the zero, and multi-byte written text takes one stored
        // character per written character.
        EXPECT_EQ(std::vector<unsigned char>(p, p + c.bytes.size()), c.bytes) << c.written;
    }
    // Null-terminated writes leave the rest of the element as it was.
    DArray t;
    t.setTypeNumber(8);
    t.setUnicode(false);
    t.setMaxStringLength(5);
    t.setCounts(1);
    t.setValue1D(0, "vwxyz");
    t.setIsNullTerminated(true);
    // With null termination on, writing "a" stores 'a' and a zero and leaves "xyz" from the
    // earlier "vwxyz" in place; reading stops at the zero.
    t.setValue1D(0, "a");
    const auto* p = static_cast<const char*>(t.Address(0));
    EXPECT_EQ(std::string(p, 5), std::string("a\0xyz", 5));
    EXPECT_EQ(t.Value1D(0).toString(), "a");
    DArray v;
    v.setTypeNumber(8);
    v.setCounts(1);
    // Without a maximum string length the elements have no fixed size, and Address raises error 1.
    EXPECT_EQ(errorOf([&] { v.Address(0); }), 1);  // variable-length strings have no address
}

TEST(DArrayCore, TextWritesAndCursorAccess) {
    auto a = makeArray(5, {4});
    a->setValueAsString("12.5", {0});
    // With an index, the text must be a whole number; "12 cm" and "apples" store the null value.
    a->setValueAsString("12 cm", {1});  // not numeric text: null value
    a->MoveFirst();
    a->Move({2});
    // Without an index the write goes to the cursor, element 2, and takes the leading number of
    // the text.
    a->setValueAsString("7 apples");  // no index: leading number, no test
    a->setValueAsString("apples", {3});
    EXPECT_EQ(a->Value1D(0).toDouble(), 12.5);
    EXPECT_EQ(a->Value1D(1).toDouble(), -1.7e308);
    EXPECT_EQ(a->Value1D(2).toDouble(), 7.0);
    EXPECT_EQ(a->Value1D(3).toDouble(), -1.7e308);
    EXPECT_EQ(a->ValueAsString(), "7");
    a->MoveFirst();
    // Writes at the cursor with true move the cursor on, so the two writes fill elements 0 and 1
    // and leave it at 2.
    a->setValueAtCursor(1.5, true);
    a->setValueAtCursorAsString("1e3", true);
    EXPECT_EQ(a->Index(-1), 2);
    EXPECT_EQ(a->Value1D(1).toDouble(), 1000.0);
    a->MoveFirst();
    EXPECT_EQ(a->ValueAtCursor(true).toDouble(), 1.5);
    // The NumberX text of 1000 comes with a leading space.
    EXPECT_EQ(a->ValueAtCursorAsNumberX()->Text(), " 1000");
    // LastValue reads element 3, which holds the null value.
    EXPECT_EQ(a->LastValue().toDouble(), -1.7e308);
    // Text arrays keep written text.
    auto s = makeArray(8, {1});
    s->setValueAsString("abc", {0});
    EXPECT_EQ(s->Value1D(0).toString(), "abc");
}

TEST(DArrayCore, ValueWithAnArrayReplacesTheWholeContent) {
    auto a = makeArray(5, {5});
    // An array passed to setValue replaces type, count and content; the index {3} plays no part.
    a->setValue(PlainArray::fromValues(kyd::com::VarType::Single, {1.f, 2.f}), {3});
    EXPECT_EQ(a->TypeNumber(), 4);
    EXPECT_EQ(a->Count(-1), 2);
    EXPECT_EQ(a->Value1D(1).toDouble(), 2.0);
}

TEST(DArrayCore, ByteArraysUseTheTypedPath) {
    auto b = makeArray(17, {3});
    b->setValueAsByte(1, 200);
    EXPECT_EQ(b->ValueAsByte(1), 200);
    EXPECT_EQ(b->ElementSize(), 1);
    // On a Byte array VariantArray returns the element at the cursor: 0 at index 0, 200 after
    // moving to 1.
    EXPECT_EQ(b->VariantArray().toLong(), 0);  // the byte at the cursor
    b->setIndex(1);
    EXPECT_EQ(b->VariantArray().toLong(), 200);
}
