// The data array's null band, statistics, gaps, positions, time axis,
// attributes, labels, text import/export, search and transformations.
#include <gtest/gtest.h>

#include <cmath>

#include "common/darray/DArray.h"
#include "common/strings/DateTimeX.h"
#include "common/strings/StringX.h"
#include "platform/com/ComError.h"

using namespace kyd::vitrum;
using kyd::com::VarType;

namespace {
// Matches the default null value of a new Double array.
constexpr double N = -1.7e308;  // the default null value

std::shared_ptr<DArray> doubles(const std::vector<double>& values) {
    auto a = std::make_shared<DArray>();
    a->setCounts(static_cast<std::int32_t>(values.size()));
    for (std::size_t i = 0; i < values.size(); ++i) a->setValue1D(static_cast<std::int32_t>(i), values[i]);
    return a;
}

std::vector<double> valuesOf(DArray& a) {
    std::vector<double> out;
    for (std::int32_t i = 0; i < a.Count(-1); ++i) out.push_back(a.Value1D(i).toDouble());
    return out;
}

// A text array of the values; counts default to one dimension of their size, while {2, 2} lays
// four texts in two rows.
std::shared_ptr<DArray> strings(const std::vector<std::string>& values, std::vector<std::int32_t> counts = {}) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(8);
    if (counts.empty()) counts = {static_cast<std::int32_t>(values.size())};
    VariantList c(counts.begin(), counts.end());
    a->setCounts(PlainArray::fromValues(VarType::Long, c));
    for (std::size_t i = 0; i < values.size(); ++i) a->setValue1D(static_cast<std::int32_t>(i), values[i]);
    return a;
}
}  // namespace

TEST(DArrayValidity, NullBandSetters) {
    DArray a;
    a.setCounts(1);
    // An index outside the array counts as invalid.
    EXPECT_FALSE(a.isValidValue(-1));
    a.setValue1D(0, N);
    EXPECT_FALSE(a.isValidValue(0));
    a.setValue1D(0, 0.0);
    EXPECT_TRUE(a.isValidValue(0));

    a.setNullValue(-999);
    EXPECT_EQ(a.LowerNullValue(), -999);
    EXPECT_EQ(a.UpperNullValue(), -999);
    // The bounds widen the null value into a band from -1000 to -998, while NullValue still
    // reports -999.
    a.setLowerNullValue(-1000);
    a.setUpperNullValue(-998);
    EXPECT_EQ(a.NullValue().toDouble(), -999);
    struct Case {
        double v;
        bool valid;
    } cases[] = {{-998.5, false}, {-1000, false}, {-998, false}, {-997.9, true}, {-1000.1, true}};
    // Both band ends count as null, so -1000 and -998 are invalid while values just outside the
    // band are valid.
    for (const auto& c : cases) {
        a.setValue1D(0, c.v);
        EXPECT_EQ(a.isValidValue(0), c.valid) << c.v;
    }
    // The null value follows a band moved past it.
    a.setLowerNullValue(-500);
    EXPECT_EQ(a.NullValue().toDouble(), -500);
    a.setUpperNullValue(-600);
    EXPECT_EQ(a.NullValue().toDouble(), -600);
    // Validity limits.
    a.setNullValue(-1e300);
    a.setMinValidValue(0);
    a.setMaxValidValue(10);
    // 11 lies above the maximum valid value 10.
    a.setValue1D(0, 11.0);
    EXPECT_FALSE(a.isValidValue(0));
    auto s = strings({"x", ""});
    EXPECT_TRUE(s->isValidValue(0));
    // Text elements are invalid only when empty.
    EXPECT_FALSE(s->isValidValue(1));
}

TEST(DArrayValidity, StatisticsAndTheirCache) {
    auto a = doubles({1, N, 4, 7});
    // Statistics skip the null element: max 7, min 1, sum 1 + 4 + 7 = 12 over 3 valid values, mean
    // 4.
    EXPECT_EQ(a->Max(), 7);
    EXPECT_EQ(a->Min(), 1);
    EXPECT_EQ(a->Sum(), 12);
    EXPECT_EQ(a->Mean(), 4);
    EXPECT_EQ(a->ValidValuesCount(), 3);
    EXPECT_FALSE(a->NoGaps());
    EXPECT_EQ(a->FirstValidValue(), 1);
    EXPECT_EQ(a->LastValidValue(), 7);
    // A single write does not refresh the cache; a gap fill does.
    a->setValue1D(0, 100.0);
    EXPECT_EQ(a->Max(), 7);
    a->FillGaps(0);
    EXPECT_EQ(a->Max(), 100);
    EXPECT_TRUE(a->NoGaps());

    auto none = doubles({N, N});
    // With no valid value the mean is the null value, while max and min report -1e300 and 1e300.
    EXPECT_EQ(none->Mean(), N);
    EXPECT_EQ(none->Max(), -1e300);
    EXPECT_EQ(none->Min(), 1e300);
    EXPECT_EQ(none->FirstValidValue(), N);
}

TEST(DArrayValidity, GapFilling) {
    struct Case {
        std::vector<double> in;
        int how;  // 0 interpolate, 1 to first valid, 2 from last valid, 3 all gaps
        std::vector<double> out;
    } cases[] = {
        {{1, N, N, 4}, 0, {1, 2, 3, 4}},
        {{N, 2, N}, 0, {N, 2, N}},
        {{0, N, 10, N, N, N, 18}, 0, {0, 5, 10, 12, 14, 16, 18}},
        {{N, N, 3, N}, 1, {-1, -1, 3, N}},
        {{N, 3, N, N}, 2, {N, 3, -1, -1}},
        {{N, 3, N}, 3, {-1, 3, -1}},
    };
    // Interpolation runs only between valid values: from 10 to 18 over four steps each gap grows
    // by 2, giving 12, 14, 16, while gaps at the ends stay null. Mode 1 fills only before the
    // first valid value, mode 2 only after the last, mode 3 every gap.
    for (const auto& c : cases) {
        auto a = doubles(c.in);
        switch (c.how) {
            case 0: a->FillGapsByInterpolation(); break;
            case 1: a->FillGapsToFirstValidValue(-1); break;
            case 2: a->FillGapsFromLastValidValue(-1); break;
            default: a->FillGaps(-1); break;
        }
        EXPECT_EQ(valuesOf(*a), c.out) << "case " << c.how;
    }
    auto f = doubles({1, 2, 3});
    f->FillWithNullValue();
    EXPECT_EQ(valuesOf(*f), (std::vector<double>{N, N, N}));
    auto s = strings({"a", "b"});
    s->FillWithNullValue();
    // Text arrays take empty text, which counts as invalid.
    EXPECT_FALSE(s->isValidValue(0));  // text arrays are filled with empty text
}

TEST(DArrayPositions, RegularAxesAndValuesAtPositions) {
    auto a = doubles({10, 20, N, 40});
    a->setStepSize(0, 0);
    // A step of 0 is stored as 1, and dimension 5, beyond the array, also reports 1.
    EXPECT_EQ(a->StepSize(0), 1);  // a step of 0 is impossible
    EXPECT_EQ(a->StepSize(5), 1);
    a->setBeginPosition(100, 0);
    a->setStepSize(2, 0);
    // Begin 100 and step 2 give 100 + 3 * 2 = 106 for element 3 and a length of 4 * 2 = 8.
    EXPECT_EQ(a->Position(3, 0), 106);
    EXPECT_EQ(a->EndPosition(), 106);
    EXPECT_EQ(a->Length(0), 8);
    // Position 101 lies halfway between 10 at 100 and 20 at 102; position 103 lies next to the
    // null element 2, so it reads null.
    EXPECT_EQ(a->ValueAtPosition(101).toDouble(), 15);  // interpolated
    EXPECT_EQ(a->ValueAtPosition(102).toDouble(), 20);  // on an element
    EXPECT_EQ(a->ValueAtPosition(103).toDouble(), N);   // a missing neighbour
    EXPECT_EQ(a->ValueAtPosition(200).toDouble(), N);   // outside
    // (104.4 - 100) / 2 = 2.2 puts the cursor on element 2, where the write at position 104 also
    // lands.
    a->setPositionAtCursor(104.4, 0);
    EXPECT_EQ(a->Index(-1), 2);
    a->setValueAtPosition(104, 30.0);
    EXPECT_EQ(a->Value1D(2).toDouble(), 30);
    EXPECT_DOUBLE_EQ(a->RelativePosition(), 0.5);

    auto positions = doubles({0, 1, 5, 9});
    positions->setUnit("m", -1);
    // The position array replaces the regular axis: element 2 sits at 5, and the unit of dimension
    // 0 is the position array's own.
    a->setPositionArray(positions, 0);
    EXPECT_EQ(a->Position(2, 0), 5);
    EXPECT_EQ(a->Unit(0), "m");  // the axis is described by the position array
    a->setIndex(3, 0);
    // Moving a's cursor along dimension 0 moves the position array's cursor with it.
    EXPECT_EQ(positions->Index(-1), 3);  // position arrays follow the cursor
    a->AllocateMemory(8);
    // Growing a's capacity leaves the position array's capacity at 4.
    EXPECT_EQ(positions->MaxCount(), 4);
}

TEST(DArrayPositions, DateTimeAxis) {
    auto a = doubles({1, 2, 3, 4, 5});
    // Setting an origin makes dimension 0 the time axis.
    a->setDateTime0("2000-jan-01 00:00:00");
    EXPECT_EQ(a->DateTimeDimension(), 0);
    // A step of 1/24 day is one hour: element 3 falls at 03:00, the last element, 4, at 04:00, and
    // the period covers 5 hours.
    a->setStepSize(1.0 / 24, 0);
    EXPECT_EQ(a->DateTime(3)->Value(), "2000-Jan-01 03:00:00");
    EXPECT_EQ(a->EndDateTime()->Value(), "2000-Jan-01 04:00:00");
    EXPECT_NEAR(a->PeriodLength(), 5.0 / 24, 1e-12);
    // Two hours after the origin is element 2.
    a->setDateTimeAtCursor(kyd::com::Variant::date(36526.0 + 2.0 / 24));
    EXPECT_EQ(a->Index(-1), 2);
    EXPECT_EQ(a->DateTimeAtCursor()->Value(), "2000-Jan-01 02:00:00");
    // Explicit times without an origin are date values themselves.
    auto times = doubles({36526.5, 36527.5, 36528.5});
    auto b = doubles({1, 2, 3});
    b->setDateTimeDimension(0);
    // With no origin the position values are dates themselves: 36527.5 is noon on 2000-01-02.
    b->setPositionArray(times, 0);
    EXPECT_EQ(b->DateTime(1)->Value("yyyy-mm-dd hh:nn"), "2000-01-02 12:00");
    EXPECT_EQ(b->EndDateTime()->Value("yyyy-mm-dd"), "2000-01-03");
}

TEST(DArrayAttributes, AttributesTagsAndLabels) {
    DArray a;
    a.setCounts(PlainArray::fromValues(VarType::Long, {2, 2}));
    a.setQuantity("Level");
    // Without a unit QuantityAndUnit is the quantity alone; with one, the unit follows in
    // parentheses.
    EXPECT_EQ(a.QuantityAndUnit(), "Level");
    a.setUnit("m");
    EXPECT_EQ(a.QuantityAndUnit(), "Level (m)");
    a.setCaption("Time", 1);
    EXPECT_EQ(a.Caption(1), "Time");
    // Captions of dimensions that do not exist read empty.
    EXPECT_EQ(a.Caption(7), "");
    a.setTag(5, 0);
    EXPECT_EQ(a.Tag(0).toLong(), 5);
    auto names = strings({"north", "south"});
    a.setTag(names, 1);
    // An array given as tag is kept as an object.
    EXPECT_TRUE(a.Tag(1).isObject());
    a.setLabels(names, 0, 1);
    EXPECT_EQ(a.Label(1, 0, 1), "south");
    // Label index 2 lies past the two names and reads empty.
    EXPECT_EQ(a.Label(1, 2, 1), "");
    a.SetIndices({1, 1});
    EXPECT_EQ(a.LabelAtCursor(0, 1), "south");
}

TEST(DArrayText, ExportWithSeparators) {
    auto s = strings({"a", "b", "c", "d"}, {2, 2});
    // The first separator joins elements along dimension 0, the second joins rows; with none given
    // a space is used.
    EXPECT_EQ(s->ConcatenatedElements({",", ";"})->Value(), "a,b;c,d");
    EXPECT_EQ(s->ConcatenatedElements()->Value(), "a b c d");
    s->setIndex(1);
    // Two elements from the cursor at 1 are joined by "|", and true leaves the cursor after them,
    // at 3.
    auto part = s->ConcatenatedElementsAtCursor(2, "|", true);
    EXPECT_EQ(part->Value(), "b|c");
    EXPECT_EQ(s->Index(-1), 3);
    // A count past the end stops at the last element; without true the cursor returns to 3.
    EXPECT_EQ(s->ConcatenatedElementsAtCursor(100)->Value(), "d");
    EXPECT_EQ(s->Index(-1), 3);  // restored
    auto d = doubles({1.5, -2, 1e20});
    // Numbers use their shortest text, large ones in exponent form.
    EXPECT_EQ(d->ConcatenatedElements({"\t"})->Value(), "1.5\t-2\t1E+20");
}

TEST(DArrayText, ImportSeparatorsQuotesAndMissingValues) {
    struct Case {
        const char* text;
        std::vector<double> values;
    } cases[] = {
        {"1, 2,,4", {1, 2, N, 4}},
        {"1 2\r\n3", {1, 2, 3}},
        {"  1\t\t2 ", {1, N, 2}},
        {"\"1,5\",2", {1, 2}},  // quotes keep the comma in the field; 1,5 reads as 1
        {"x,2", {N, 2}},
        {"1e3 +4 -.5", {1000, 4, -0.5}},
        {"1 2 3 4 5 6 7 8 9 10 11 12", {1, 2, 3, 4, 5, 6, 7, 8, 9, 10}},  // capacity 10
    };
    // Each case parses into a Double array of capacity 10: an empty field between commas or a
    // second tab becomes null, text that is no number becomes null, quotes keep a comma inside one
    // field, and values past the capacity are dropped.
    for (const auto& c : cases) {
        DArray a;
        a.setMaxCount(10);
        a.setConcatenatedElements(c.text);
        EXPECT_EQ(valuesOf(a), c.values) << c.text;
    }
    auto s = std::make_shared<DArray>();
    s->setTypeNumber(8);
    s->setMaxCount(5);
    // Both ';' and ',' separate fields here, and the quotes keep the space inside "a b".
    s->setConcatenatedElements("\"a b\", c;d", {";,"});
    ASSERT_EQ(s->Count(-1), 3);
    EXPECT_EQ(s->Value1D(0).toString(), "a b");
    EXPECT_EQ(s->Value1D(1).toString(), "c");
    EXPECT_EQ(s->Value1D(2).toString(), "d");
    // At the cursor, within the count and a value count.
    auto c = doubles({0, 0, 0, 0});
    c->setIndex(1);
    // From the cursor at 1 at most 2 values are written, and the cursor stays.
    c->setConcatenatedElementsAtCursor("7 8 9 10", 2);
    EXPECT_EQ(valuesOf(*c), (std::vector<double>{0, 7, 8, 0}));
    EXPECT_EQ(c->Index(-1), 1);
    // The count is limited by the three remaining elements, so 8 is dropped; true leaves the
    // cursor after the last write, at 4.
    c->setConcatenatedElementsAtCursor("5 6 7 8", 2000000, kyd::com::Variant::missing(), true);
    EXPECT_EQ(valuesOf(*c), (std::vector<double>{0, 5, 6, 7}));
    EXPECT_EQ(c->Index(-1), 4);
}

TEST(DArraySearch, WildcardPatterns) {
    auto s = strings({"Alpha", "beta12", "Gamma", "delta", "b3"});
    struct Case {
        const char* pattern;
        int first;
        int last;
    } cases[] = {{"a*", 0, 0},     {"*A", 0, 3},      {"beta##", 1, 1}, {"b#", 4, 4}, {"?amma", 2, 2},
                 {"[bd]*", 1, 4},  {"[!a-c]*", 2, 3}, {"*ta*", 1, 3},   {"zeta", -1, -1}};
    // Matching ignores case: "a*" finds only "Alpha" and "[!a-c]*" rules out "Alpha" and "beta12";
    // '#' matches one digit, '?' one character and brackets one of a set or range.
    for (const auto& c : cases) {
        s->FindFirst({c.pattern});
        EXPECT_EQ(s->NoMatch() ? -1 : s->Index(-1), c.first) << c.pattern;
        s->FindLast({c.pattern});
        EXPECT_EQ(s->NoMatch() ? -1 : s->Index(-1), c.last) << c.pattern;
    }
    // With several patterns any one may match: "zeta" never does, while "*a" matches Alpha and
    // then Gamma.
    s->FindFirst({"zeta", "*a"});
    EXPECT_EQ(s->Index(-1), 0);
    s->FindNext({"zeta", "*a"});
    EXPECT_EQ(s->Index(-1), 2);
    // FindPrevious from 2 finds Alpha at 0; a second search finds nothing before it.
    s->FindPrevious({"*A"});
    EXPECT_EQ(s->Index(-1), 0);
    s->FindPrevious({"*A"});
    EXPECT_TRUE(s->NoMatch());
}

TEST(DArrayTransform, CompressRoundMagnifyIncrease) {
    auto a = doubles({1, 2, 3, 4, 5});
    // Groups of two give 1.5 and 3.5, the fifth value takes no part, and the axis then starts at 1
    // with step 2.
    a->Compress(2);
    EXPECT_EQ(valuesOf(*a), (std::vector<double>{1.5, 3.5}));
    EXPECT_EQ(a->BeginPosition(0), 1);
    EXPECT_EQ(a->StepSize(0), 2);
    auto gaps = doubles({N, N, 2, N, 6});
    // Null elements do not enter the means.
    gaps->Compress(2, 1);
    EXPECT_EQ(valuesOf(*gaps), (std::vector<double>{2, 6}));
    auto neg = doubles({1, 2, 3});
    neg->Compress(1, -1);  // overlapping ranges: every mean from the original values
    EXPECT_EQ(neg->Value1D(1).toDouble(), 1);
    EXPECT_EQ(neg->Value1D(2).toDouble(), 2);
    // A factor of 0 raises a ComError.
    EXPECT_THROW(a->Compress(0), kyd::com::ComError);

    struct RoundCase {
        double v;
        int decimals;
        double out;
    } rounds[] = {{2.25, 1, 2.3}, {2.5, -1, 3}, {-2.5, 0, -2}, {1234.5678, 2, 1234.57}};
    // Each case is a one-element array rounded in place to the given number of decimals.
    for (const auto& c : rounds) {
        auto r = doubles({c.v});
        r->Round(c.decimals);
        EXPECT_DOUBLE_EQ(r->Value1D(0).toDouble(), c.out) << c.v;
    }
    auto withNull = doubles({N});
    withNull->Round(2);  // the null value overflows and stays the null value
    EXPECT_EQ(withNull->Value1D(0).toDouble(), N);

    auto m = doubles({1, N, 3});
    // Magnify leaves the null element alone; Increase with an array adds element by element, and
    // with a null variant it changes nothing.
    m->Magnify(2);
    EXPECT_EQ(valuesOf(*m), (std::vector<double>{2, N, 6}));
    m->Increase(1.0);
    EXPECT_EQ(m->Value1D(0).toDouble(), 3);
    m->Increase(doubles({10, 10, 10}));
    EXPECT_EQ(m->Value1D(2).toDouble(), 17);
    m->Increase(kyd::com::Variant::null());
    EXPECT_EQ(m->Value1D(2).toDouble(), 17);
}

TEST(DArrayTransform, RelationsResamplingAndMeans) {
    // relation: input 0..3 (positions) -> output 0, 10, 20, 30
    auto relation = doubles({0, 10, 20, 30});
    relation->setQuantity("Flow");
    relation->setUnit("m3/s");
    relation->setQuantity("Level", 0);
    auto levels = doubles({0.5, 2, N});
    // Levels are read as positions on the relation's axis: 0.5 interpolates to 5, 2 gives 20 and
    // null stays null; the result takes the relation's quantity and unit.
    levels->Convert(relation);
    EXPECT_EQ(valuesOf(*levels), (std::vector<double>{5, 20, N}));
    EXPECT_EQ(levels->Quantity(), "Flow");
    EXPECT_EQ(levels->Unit(), "m3/s");

    // The inverse runs on the output axis, begin 0 and step 10, and maps 20 back to 2; the
    // quantities of values and axis swap places.
    auto inverse = relation->ReversedRelation(1.0);
    ASSERT_TRUE(inverse);
    EXPECT_EQ(inverse->Count(-1), 4);
    EXPECT_EQ(inverse->BeginPosition(0), 0);
    EXPECT_EQ(inverse->StepSize(0), 10);
    EXPECT_NEAR(inverse->Value1D(2).toDouble(), 2, 1e-12);
    EXPECT_EQ(inverse->Quantity(-1), "Level");
    EXPECT_EQ(inverse->Quantity(0), "Flow");
    // A relation whose values are equal cannot be reversed.
    EXPECT_THROW(doubles({3, 3})->ReversedRelation(), kyd::com::ComError);

    auto target = doubles({0, 0, 0});
    // Positions 0, 1, 2 less the delay 0.5 are -0.5, 0.5 and 1.5: the first lies outside and reads
    // null, the others interpolate to 5 and 15.
    target->AssignArray(relation, 0.5);  // positions 0,1,2 shifted by the delay
    EXPECT_EQ(valuesOf(*target), (std::vector<double>{N, 5, 15}));

    auto mean = std::make_shared<DArray>();
    // Means are taken per element over the valid values: (1 + 3) / 2 = 2, two nulls give null, and
    // 3 alone gives 3.
    mean->AssignMeanOfArrayCollection({doubles({1, N, 3}), doubles({3, N, N})});
    EXPECT_EQ(valuesOf(*mean), (std::vector<double>{2, N, 3}));
}
