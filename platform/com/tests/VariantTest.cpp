// Variant conversions and the plain array's shape and layout.
#include <gtest/gtest.h>

#include <cmath>

#include "platform/com/ComError.h"
#include "platform/com/PlainArray.h"

using namespace kyd::com;

TEST(Variant, KindsAndMissingArguments) {
    EXPECT_TRUE(Variant().isEmpty());
    EXPECT_TRUE(Variant::missing().isMissing());
    EXPECT_TRUE(Variant::missing().isNothing());
    EXPECT_TRUE(Variant::null().isNull());
    EXPECT_EQ(Variant(std::int16_t(3)).type(), VarType::Integer);
    // A plain int literal is int32_t here, so it makes a Long.
    EXPECT_EQ(Variant(3).type(), VarType::Long);
    EXPECT_EQ(Variant(3.f).type(), VarType::Single);
    EXPECT_EQ(Variant::date(1.5).type(), VarType::Date);
    EXPECT_EQ(Variant("x").type(), VarType::String);
    EXPECT_FALSE(Variant(0).isNothing());
}

TEST(Variant, TextOfNumbers) {
    struct Case {
        Variant v;
        const char* text;
    } cases[] = {
        {0.1 + 0.2, "0.3"},      {1.5, "1.5"},          {-2.0, "-2"},        {1e15, "1E+15"},
        {123456789012345.0, "123456789012345"},        {0.0001, "0.0001"}, {0.00001, "1E-05"},
        {1.7e308, "1.7E+308"},   {3.4e38f, "3.4E+38"},  {0.1f, "0.1"},       {true, "True"},
        {std::int16_t(-7), "-7"}, {Variant::date(36224.5), "1999-03-05 12:00:00"},
        {Variant::date(36224), "1999-03-05"}, {Variant::date(0.25), "06:00:00"},
        {Variant::date(-1.25), "1899-12-29 06:00:00"}, {Variant(), ""},
    };
    for (const auto& c : cases) EXPECT_EQ(c.v.toString(), c.text);
}

TEST(Variant, NumericConversionsRoundAndCheckRange) {
    EXPECT_EQ(Variant(2.5).toLong(), 2);   // half to even
    EXPECT_EQ(Variant(3.5).toLong(), 4);
    EXPECT_EQ(Variant(-2.5).toInteger(), -2);
    EXPECT_EQ(Variant(" 12.5e1 ").toDouble(), 125.0);
    EXPECT_EQ(Variant("&HFF").toLong(), 255);
    // Four hex digits are read as signed 16-bit, hence -1.
    EXPECT_EQ(Variant("&HFFFF").toLong(), -1);
    EXPECT_EQ(Variant("true").toDouble(), -1.0);
    EXPECT_EQ(Variant(true).toLong(), -1);
    // Each case names the conversion that must fail. 40000 exceeds 16 bits, 3e9 exceeds 32 bits,
    // 1e39 exceeds float, -1 is below Byte, "12 cm" has trailing text, and "1e999" is beyond
    // double's range, so it is no number at all.
    struct Bad {
        Variant v;
        int error;
        int which;  // 0 integer, 1 long, 2 single, 3 byte, 4 double
    } bad[] = {
        {40000, errors::Overflow, 0},     {3e9, errors::Overflow, 1},   {1e39, errors::Overflow, 2},
        {-1, errors::Overflow, 3},        {"12 cm", errors::TypeMismatch, 4},
        {"", errors::TypeMismatch, 4},    {Variant::null(), 94, 4},     {"1e999", errors::TypeMismatch, 4},
    };
    for (const auto& b : bad) {
        try {
            switch (b.which) {
                case 0: b.v.toInteger(); break;
                case 1: b.v.toLong(); break;
                case 2: b.v.toSingle(); break;
                case 3: b.v.toByte(); break;
                default: b.v.toDouble(); break;
            }
            ADD_FAILURE() << "no error for case " << b.which;
        } catch (const ComError& e) {
            EXPECT_EQ(e.number(), b.error);
        }
    }
}

TEST(Variant, LooseEquality) {
    EXPECT_TRUE(valuesEqual(Variant(2), Variant(2.0)));
    EXPECT_TRUE(valuesEqual(Variant("2"), Variant(2.0f)));
    EXPECT_FALSE(valuesEqual(Variant("a"), Variant(0)));
    EXPECT_FALSE(valuesEqual(Variant::null(), Variant::null()));
    // operator== is strict, unlike valuesEqual.
    EXPECT_FALSE(Variant(2) == Variant(2.0));  // strict: kinds differ
}

TEST(PlainArray, ShapeAndColumnMajorLayout) {
    // Each bound is {lower, count}, so indices run 1..3 by 0..1, six elements.
    PlainArray a(VarType::Single, {{1, 3}, {0, 2}});
    EXPECT_EQ(a.dimensionCount(), 2);
    EXPECT_EQ(a.elementCount(), 6u);
    EXPECT_EQ(a.lowerBound(0), 1);
    EXPECT_EQ(a.upperBound(0), 3);
    EXPECT_EQ(a.upperBound(1), 1);
    EXPECT_EQ(a.typeName(), "Single()");
    // In column-major order, index (2,1) lies at (2-1) + 3*(1-0) = 4 in storage.
    a.set({2, 1}, 7.5f);
    EXPECT_EQ(a.dataAs<float>()[1 + 3 * 1], 7.5f);  // first index fastest
    // 4 is past the upper bound 3, and a single index for a two-dimensional array is refused too.
    EXPECT_THROW(a.get({4, 0}), ComError);
    EXPECT_THROW(a.get({1}), ComError);
    EXPECT_THROW(a.lowerBound(2), ComError);
}

TEST(PlainArray, RefusesHostileShapesWithoutAllocating) {
    // 100000 by 100000 is ten billion elements, beyond MaxElements, so the constructor raises
    // before allocating.
    EXPECT_THROW(PlainArray(VarType::Double, {{0, 100000}, {0, 100000}}), ComError);
    EXPECT_THROW(PlainArray(VarType::Double, {{0, -1}}), ComError);
    EXPECT_THROW(PlainArray(VarType::Object, {{0, 1}}), ComError);
    // 61 dimensions exceeds MaxDimensions, which is 60.
    EXPECT_THROW(PlainArray(VarType::Byte, std::vector<ArrayBound>(61, ArrayBound{0, 1})), ComError);
    PlainArray a(VarType::Long, {{0, 2}});
    try {
        // A lower bound of 0x7FFFFFFF with count 2 gives an upper bound that does not fit in
        // int32_t.
        a.redim(VarType::Long, {{0x7FFFFFFF, 2}});
    } catch (const ComError&) {
    }
    EXPECT_EQ(a.elementCount(), 2u);  // a refused re-dimension changes nothing
}

TEST(PlainArray, VariantCopiesShareUntilWritten) {
    Variant a(PlainArray(VarType::Long, {{0, 3}}));
    Variant b = a;
    // Copying the Variant shares the one array instance.
    EXPECT_EQ(&a.array(), &b.array());
    // Writing through b first gives b a private copy, so a keeps its zeros and the two no longer
    // compare equal.
    b.mutableArray().set({0}, 5);
    EXPECT_EQ(a.array().get({0}).toLong(), 0);
    EXPECT_EQ(b.array().get({0}).toLong(), 5);
    EXPECT_FALSE(a == b);
    // fromValues converts each value to the element type. With lower bound 1, the second value,
    // 2.5, is index 2 and reads back as text.
    PlainArray s = PlainArray::fromValues(VarType::String, {"x", 2.5}, 1);
    EXPECT_EQ(s.get({2}).toString(), "2.5");
    EXPECT_EQ(s.typeName(), "String()");
}
