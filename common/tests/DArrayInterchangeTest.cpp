// Plain-array interchange, loading, clones and blocks.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "common/darray/DArray.h"
#include "common/darray/DArrayBlock.h"
#include "common/files/File.h"
#include "common/strings/DateTimeX.h"
#include "platform/com/ComError.h"

using namespace kyd::vitrum;
using kyd::com::ArrayBound;
using kyd::com::VarType;

namespace {
// Builds an array of the given counts and type with element i holding i, so tests can trace where
// values move.
std::shared_ptr<DArray> sequence(std::vector<std::int32_t> counts, std::int32_t type = 5) {
    auto a = std::make_shared<DArray>();
    a->setTypeNumber(type);
    VariantList c(counts.begin(), counts.end());
    a->setCounts(PlainArray::fromValues(VarType::Long, c));
    for (std::int32_t i = 0; i < a->Count(-1); ++i) a->setValue1D(i, i);
    return a;
}
std::vector<double> valuesOf(DArray& a) {
    std::vector<double> out;
    for (std::int32_t i = 0; i < a.Count(-1); ++i) out.push_back(a.Value1D(i).toDouble());
    return out;
}
}  // namespace

TEST(DArrayInterchange, TypedAssignAndGetKeepLayoutAndBounds) {
    // Bounds 1..3 and 0..2 give a 3 x 2 Single array holding 1..6 in storage order.
    PlainArray p(VarType::Single, {{1, 3}, {0, 2}});
    for (int i = 0; i < 6; ++i) p.dataAs<float>()[i] = static_cast<float>(i + 1);
    auto a = sequence({7, 7, 7});  // a former shape is replaced entirely
    a->AssignSingleArray(p);
    EXPECT_EQ(a->TypeNumber(), 4);
    EXPECT_EQ(a->DimensionCount(), 2);
    EXPECT_EQ(a->Count(0), 3);
    EXPECT_EQ(a->Count(1), 2);
    // {2, 1} is 2 + 1 * 3 = 5, the sixth stored value, 6.
    EXPECT_EQ(a->Value({2, 1}).toDouble(), 6.0);  // column-major order kept

    PlainArray out;
    // The second argument sets the lower bound of every dimension of the new target, so (3, 2)
    // addresses the same last element.
    a->GetSingleArray(out, 1);
    EXPECT_EQ(out.lowerBound(0), 1);
    EXPECT_EQ(out.upperBound(0), 3);
    EXPECT_EQ(out.lowerBound(1), 1);
    EXPECT_EQ(out.upperBound(1), 2);
    EXPECT_EQ(out.get({3, 2}).toDouble(), 6.0);

    PlainArray untouched(VarType::Double, {{0, 1}});
    untouched.set({0}, 9.0);
    // The Double target is left as it was because the array holds Singles.
    a->GetDoubleArray(untouched);
    EXPECT_EQ(untouched.get({0}).toDouble(), 9.0);
    // A target of the right size keeps its own bounds.
    PlainArray sameSize(VarType::Single, {{5, 6}});
    // A 1-D Single target of six elements, bounds 5..10, is filled in storage order without being
    // reshaped, so index 10 holds the last value 6.
    a->GetSingleArray(sameSize);
    EXPECT_EQ(sameSize.lowerBound(0), 5);
    EXPECT_EQ(sameSize.get({10}).toDouble(), 6.0);
    // Mismatched element types are refused.
    EXPECT_THROW(a->AssignDoubleArray(p), kyd::com::ComError);
    PlainArray empty(VarType::Single, {{0, 2}});
    DArray none;
    none.setTypeNumber(4);
    none.GetSingleArray(empty);
    EXPECT_EQ(empty.dimensionCount(), 0);  // an empty array empties the target
}

TEST(DArrayInterchange, VBArraysAdoptTypesAndStringsGoElementByElement) {
    DArray a;
    // The source has lower bound 1; the DArray takes String type and three elements, and VBArray
    // returns them with lower bound 0.
    a.AssignVBArray(PlainArray::fromValues(VarType::String, {"x", "y", "z"}, 1));
    EXPECT_EQ(a.TypeNumber(), 8);
    EXPECT_EQ(a.Count(-1), 3);
    EXPECT_EQ(a.Value1D(2).toString(), "z");
    kyd::com::Variant v = a.VBArray();
    EXPECT_EQ(v.array().typeName(), "String()");
    EXPECT_EQ(v.array().lowerBound(0), 0);
    EXPECT_EQ(v.array().get({1}).toString(), "y");
    // A plain number is no array, so the array ends empty.
    a.AssignVBArray(5);  // not an array: left empty
    EXPECT_EQ(a.Count(-1), 0);
    a.setVBArray(PlainArray::fromValues(VarType::Long, {4, 5}));
    EXPECT_EQ(a.TypeNumber(), 3);
    EXPECT_EQ(a.Value1D(1).toLong(), 5);
    DArray d;
    // With false, a Single source is stored as Double.
    d.AssignVBArray(PlainArray::fromValues(VarType::Single, {1.5f}), false);  // converted to Double
    EXPECT_EQ(d.TypeNumber(), 5);
    EXPECT_EQ(d.Value1D(0).toDouble(), 1.5);
    // Fixed-length string arrays keep their settings.
    DArray f;
    f.setTypeNumber(8);
    f.setMaxStringLength(3);
    // The maximum length of 3 cuts "abcdef" on assignment, and GetStringArray returns the cut
    // text.
    f.AssignStringArray(PlainArray::fromValues(VarType::String, {"abcdef"}));
    EXPECT_EQ(f.Value1D(0).toString(), "abc");
    PlainArray strings;
    f.GetStringArray(strings, 1);
    EXPECT_EQ(strings.get({1}).toString(), "abc");
    DArray variants;
    variants.AssignVariantArray(PlainArray::fromValues(VarType::Variant, {1, "two"}));
    PlainArray back;
    variants.GetVariantArray(back);
    EXPECT_EQ(back.get({1}).toString(), "two");
    variants.setIndex(1);
    EXPECT_EQ(variants.VariantArray().toString(), "two");
}

TEST(DArrayInterchange, DateArraysOnlyFromMarkedDoubles) {
    auto a = sequence({2});
    PlainArray dates;
    // Without the date-time mark the target gets no dimensions; once marked, element 1 (value 1)
    // comes back as date 1.0.
    a->GetVBDateArray(dates);
    EXPECT_EQ(dates.dimensionCount(), 0);
    a->setIsDateTime(true);
    a->GetVBDateArray(dates);
    EXPECT_EQ(dates.elementType(), VarType::Date);
    EXPECT_EQ(dates.get({1}).toDate(), 1.0);
}

TEST(DArrayInterchange, LoadFillsTheStorageFromAFile) {
    const auto path = std::filesystem::temp_directory_path() / "vitrum_load_test.bin";
    {
        std::ofstream out(path, std::ios::binary);
        const float values[] = {1.5f, 2.5f, 3.5f};
        out.write(reinterpret_cast<const char*>(values), sizeof values);
        // After the three floats (12 bytes) come the bytes the text array reads back as "hi" and
        // "x".
        out.write("\x02\x00hi\x01\x00x", 7);
    }
    const auto shortPath = path.string() + ".short";
    std::filesystem::copy_file(path, shortPath);
    // Cut to 12 bytes the file holds exactly the three floats, so Load overwrites elements 0..2
    // and element 3 keeps its value 3.
    std::filesystem::resize_file(shortPath, 12);
    auto a = sequence({4}, 4);
    a->Load(shortPath);  // a short file leaves the rest as it was
    EXPECT_EQ(valuesOf(*a), (std::vector<double>{1.5, 2.5, 3.5, 3}));
    std::filesystem::remove(shortPath);

    auto file = std::make_shared<File>(path.string());
    file->OpenBinaryInputFile();
    auto first = sequence({2}, 4);
    // Load from an open file reads two floats from its current position and leaves the file open.
    first->Load(file);
    auto texts = std::make_shared<DArray>();
    texts->setTypeNumber(8);
    texts->setCounts(3);
    // Sets the file's index to 12, past the floats, so the text array reads from there; its third
    // element finds no data and reads empty.
    file->setIndex(12);
    texts->Load(file);  // the same file goes on from where it is
    EXPECT_TRUE(file->isOpen());
    EXPECT_EQ(first->Value1D(1).toDouble(), 2.5);
    EXPECT_EQ(texts->Value1D(0).toString(), "hi");
    EXPECT_EQ(texts->Value1D(1).toString(), "x");
    EXPECT_EQ(texts->Value1D(2).toString(), "");
    file->CloseFile();
    DArray missing;
    missing.setCounts(2);
    // A path that cannot be opened raises nothing and leaves the elements at 0.
    missing.Load("/nonexistent/file.bin");
    EXPECT_EQ(missing.Value1D(0).toDouble(), 0.0);
    std::filesystem::remove(path);
}

TEST(DArrayCopies, ClonesAndAttributeCopies) {
    auto a = sequence({2, 3});
    a->setUnit("m");
    a->setQuantity("Depth", 1);
    a->setStepSize(0.5, 1);
    a->setNullValue(-999);
    a->setName("depths");
    a->setDateTime0(kyd::com::Variant::date(36526));
    a->setDateTimeDimension(1);
    a->setTag(7, 0);
    // Clone copies the values and every attribute set above, and isClone then holds; the origin
    // 36526 shows as 2000-01-01.
    auto c = a->Clone();
    EXPECT_TRUE(a->isClone(c));
    EXPECT_EQ(c->Unit(), "m");
    EXPECT_EQ(c->Quantity(1), "Depth");
    EXPECT_EQ(c->StepSize(1), 0.5);
    EXPECT_EQ(c->NullValue().toDouble(), -999);
    EXPECT_EQ(c->Name(), "depths");
    EXPECT_EQ(c->DateTimeDimension(), 1);
    EXPECT_EQ(c->Tag(0).toLong(), 7);
    EXPECT_EQ(c->DateTime0()->Value("yyyy-mm-dd"), "2000-01-01");
    // EmptyClone keeps the shape of 6 elements, but isClone is false for it.
    auto e = a->EmptyClone();
    EXPECT_EQ(e->Count(-1), 6);
    EXPECT_FALSE(a->isClone(e));
    c->setValue1D(0, 100.0);
    EXPECT_EQ(a->Value1D(0).toDouble(), 0);  // independent storage

    auto s = std::make_shared<DArray>();
    s->setTypeNumber(8);
    s->setCounts(2);
    s->setValue1D(1, "kept");
    // Text elements survive cloning, while cloning a type-12 array raises a ComError.
    EXPECT_EQ(s->Clone()->Value1D(1).toString(), "kept");
    auto v = std::make_shared<DArray>();
    v->setTypeNumber(12);
    EXPECT_THROW(v->Clone(), kyd::com::ComError);

    DArray target;
    target.setCounts(PlainArray::fromValues(VarType::Long, {4, 4}));
    // Copies attributes such as the unit but not the name or the counts, so the 4 x 4 shape stays.
    target.CopyAttributesFormDArray(a);
    EXPECT_EQ(target.Unit(), "m");
    EXPECT_EQ(target.Name(), "");
    EXPECT_EQ(target.Count(-1), 16);  // counts are not copied
}

TEST(DArrayBlocks, FillAndCopyPaths) {
    auto a = sequence({5});
    a->setIndex(1);
    // From index 1 a block of 2 elements is set to 9.
    a->setBlockAtCursor(9.0, {2});
    EXPECT_EQ(valuesOf(*a), (std::vector<double>{0, 9, 9, 3, 4}));

    // A sub-block of a 3 x 3 array is filled by its shape.
    auto g = sequence({3, 3});
    g->SetIndices({1, 1});
    // A 2 x 2 block at (1, 1) of a 3 x 3 array covers linear 4, 5, 7 and 8.
    g->setBlockAtCursor(-1.0, {2, 2});
    EXPECT_EQ(valuesOf(*g), (std::vector<double>{0, 1, 2, 3, -1, -1, 6, -1, -1}));

    // Contiguous copy between arrays (one memory copy).
    auto src = sequence({4});
    auto dst = sequence({6});
    dst->setIndex(2);
    // src->Block({1}) starts at source element 1, so values 1, 2, 3 land in dst elements 2, 3, 4.
    dst->setBlockAtCursor(src->Block({1}));
    EXPECT_EQ(valuesOf(*dst), (std::vector<double>{0, 1, 1, 2, 3, 5}));

    // A column of a 3 x 2 array into a row of another array (strided).
    auto m = sequence({3, 2});
    // The 3 x 1 block at (0, 1) is the second column of m, values 3, 4, 5.
    auto column = m->Block({0, 1});
    column->setCounts(PlainArray::fromValues(VarType::Long, {3, 1}));
    auto row = sequence({2, 3});
    auto rowBlock = row->Block({0, 0});
    rowBlock->setCounts(PlainArray::fromValues(VarType::Long, {1, 3}));
    row->setIndex(0);
    // The target shape {1, 3} in a 2 x 3 array steps by the first count, 2, so elements 0, 2 and 4
    // receive 3, 4 and 5.
    row->setBlockAtCursor(column, {PlainArray::fromValues(VarType::Long, {1, 3})});
    EXPECT_EQ(valuesOf(*row), (std::vector<double>{3, 1, 4, 3, 5, 5}));

    // A block turned into an array of its own.
    auto sub = g->Block({1, 1});
    sub->setCounts(PlainArray::fromValues(VarType::Long, {2, 2}));
    // DArray copies the block's four -1 values into a new 2 x 2 array.
    auto part = sub->DArray();
    EXPECT_EQ(part->Count(0), 2);
    EXPECT_EQ(part->Count(1), 2);
    EXPECT_EQ(valuesOf(static_cast<DArray&>(*part)), (std::vector<double>{-1, -1, -1, -1}));
    EXPECT_EQ(sub->Index(1), 1);
    sub->setIndex(0, 1);
    EXPECT_EQ(sub->Indices().toLong(), 1);
    // g's cursor stays at 4, set by SetIndices({1, 1}) as 1 + 1 * 3, although the block's own
    // index changed.
    EXPECT_EQ(g->Index(-1), 4);  // the parent's cursor is left as it was

    // Different element types are converted, not copied as bytes.
    auto singles = sequence({3}, 4);
    auto longs = sequence({3}, 3);
    singles->setValue1D(2, 2.75);
    // 2.75 arrives as 3 in the Long target.
    longs->setBlock(singles);
    EXPECT_EQ(longs->Value1D(2).toLong(), 3);
    // A copy running past the end of a target is refused for the fast path.
    auto small = sequence({2});
    small->setIndex(1);
    // From index 1 only one target element remains, so only source element 0, value 0, is written.
    small->setBlockAtCursor(sequence({3}));
    EXPECT_EQ(valuesOf(*small), (std::vector<double>{0, 0}));  // clipped to the target block

    auto block = g->Block();
    // A block over the whole array fills every element with the null value, leaving no valid
    // value.
    block->FillWithNullValue();
    EXPECT_EQ(g->ValidValuesCount(), 0);
}
