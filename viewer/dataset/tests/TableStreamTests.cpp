// Export tables whose rows go straight into the file, slab by slab: the same
// dBase bytes and the same database rows as the table database writes when
// given the rows one by one (the way the export wrote them before), in every
// layout, with and without a time field and numeric location ids, in slabs of
// any size; values read from a bound source, with progress and cancelling; and
// dBase tables too large for a dBase file, refused before anything is written.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <cmath>
#include <filesystem>

#include "TableTestSupport.h"
#include "WriteTestSupport.h"
#include "platform/tabledb/SqliteSupport.h"
#include "viewer/dataset/ExportFieldNames.h"
#include "viewer/dataset/TableWriter.h"
#include "viewer/dataset/ValueBlocks.h"

namespace kyd::dataset::test {
namespace {

namespace fs = std::filesystem;

struct Options {
    std::string layout;
    bool timeField;
    bool numericIds;
};

ExportTable tableTarget(const std::string& file, const Options& o) {
    ExportTable target;
    target.layout = o.layout;
    const bool dBase = fs::path(file).extension() == ".dbf";
    target.database = dBase ? fs::path(file).parent_path().string() : file;
    target.table = dBase ? fs::path(file).stem().string() : "Kyd_Export";
    target.connect = dBase ? "dBase IV;" : ";";
    target.fieldPar = "SUBST";
    target.fieldLoc = "STAT";
    target.fieldDat = "DATE";
    target.fieldTim = o.timeField ? "TIME" : "";
    target.fieldVal = "VALUE";
    if (dBase) target.dbfFile = file;
    target.numericLocationIds = o.numericIds;
    return target;
}

// The table made through the table database a row at a time, as the export
// made it before: the definition of the layout (matrix columns named as in
// `written`, the table the export made), then AddNew, SetValue, Update per row.
void writeReference(db::Database& database, const ExportTable& target, const Selection& s,
                    const db::TableDef& written) {
    const bool dBase = target.connect != ";";
    const int maxWidth = dBase ? 254 : 255;
    const bool tabular = target.layout == "TABULAR", byPar = target.layout == "MATRIXPAR";
    db::TableDef def;
    def.name = target.table;
    if (!byPar)
        def.fields.push_back({target.fieldPar, db::FieldType::Text,
                              std::min(funTextFieldWidth(s.par.items), maxWidth)});
    if (tabular || byPar)
        def.fields.push_back(
            {target.fieldLoc, target.numericLocationIds ? db::FieldType::Long : db::FieldType::Text,
             target.numericLocationIds ? 0 : std::min(funTextFieldWidth(s.loc.items), maxWidth)});
    def.fields.push_back({target.fieldDat, db::FieldType::Date, 0});
    if (!target.fieldTim.empty())
        def.fields.push_back({target.fieldTim, db::FieldType::Integer, 0});
    const std::size_t fixed = def.fields.size();
    if (tabular)
        def.fields.push_back({target.fieldVal, db::FieldType::Single, 0});
    else
        for (std::size_t c = fixed; c < written.fields.size(); ++c)
            def.fields.push_back({written.fields[c].name, db::FieldType::Single, 0});
    database.appendTableDef(def);

    auto rows = database.openRecordset(target.table, db::RecordsetType::Dynaset);
    auto missing = [](float v) { return !std::isfinite(v) || std::fabs(v - kMissing) <= 0.0001; };
    auto keys = [&](int p, int l, int t) {  // from 1; 0 for the dimension of the columns
        if (p) rows->setValue(target.fieldPar, txt(s.par[p]));
        if (l)
            rows->setValue(target.fieldLoc, target.numericLocationIds
                                                ? num(std::nearbyint(std::stod(s.loc[l])))
                                                : txt(s.loc[l]));
        const double d = s.dates[t - 1];
        const double day = std::floor(d);
        const long minutes = std::lround((d - day) * 24 * 60);
        rows->setValue(target.fieldDat, date(target.fieldTim.empty() ? d : day));
        if (!target.fieldTim.empty())
            rows->setValue(target.fieldTim, num(minutes / 60 * 100 + minutes % 60));
    };
    const int nP = s.par.count(), nL = s.loc.count(), nT = s.tim.count();
    if (tabular) {
        for (int l = 1; l <= nL; ++l)
            for (int p = 1; p <= nP; ++p)
                for (int t = 1; t <= nT; ++t) {
                    if (missing(s.values.at(l, p, t))) continue;
                    rows->addNew();
                    keys(p, l, t);
                    rows->setValue(target.fieldVal, num(s.values.at(l, p, t)));
                    rows->update();
                }
    } else {
        const int nRow = byPar ? nL : nP, nColumn = byPar ? nP : nL;
        for (int r = 1; r <= nRow; ++r)
            for (int t = 1; t <= nT; ++t) {
                bool started = false;
                for (int c = 1; c <= nColumn; ++c) {
                    const float v = byPar ? s.values.at(r, c, t) : s.values.at(c, r, t);
                    if (missing(v)) continue;
                    if (!started) {
                        rows->addNew();
                        keys(byPar ? 0 : r, byPar ? r : 0, t);
                        started = true;
                    }
                    rows->setValue(def.fields[fixed + c - 1].name, num(v));
                }
                if (started) rows->update();
            }
    }
    rows->close();
}

db::TableDef tableDefOf(const std::string& database, const std::string& connect,
                        const std::string& table) {
    auto d = db::defaultEngine().openDatabase(database, false, true, connect);
    for (const db::TableDef& def : d->tableDefs())
        if (def.name == table) return def;
    ADD_FAILURE() << "no table " << table << " in " << database;
    return {};
}

// Every row of a statement, each value with its kind.
std::vector<std::string> rowsOf(const std::string& database, const std::string& statement) {
    auto d = db::defaultEngine().openDatabase(database, false, true, ";");
    auto rs = d->openRecordset(statement);
    std::vector<std::string> rows;
    for (; !rs->eof(); rs->moveNext()) {
        std::string row;
        for (std::size_t i = 0; i < rs->fields().size(); ++i) {
            const db::Value v = rs->value(i);
            row += std::to_string(static_cast<int>(v.kind)) + ":" + v.toText() + "|";
        }
        rows.push_back(row);
    }
    return rows;
}

class TableStreamTest : public WriteFixture {
  protected:
    void TearDown() override {
        setExportBlockValues(0);
        WriteFixture::TearDown();
    }

    KydError write(const std::string& file, const Options& o, const Selection& s,
                   TableLeftOut* leftOut = nullptr) {
        const ExportSelection data{s.par, s.loc, s.ids, s.tim, s.values, kMissing, &s.dates};
        return writeExportTable(tableTarget(file, o), data, lastError_, db::defaultEngine(),
                                leftOut);
    }

    // The reference table beside the written one, in folder "reference".
    std::string reference(const std::string& file, const Options& o, const Selection& s) {
        const fs::path folder = folder_ / "reference";
        fs::remove_all(folder);
        fs::create_directories(folder);
        const ExportTable target = tableTarget(file, o);
        const std::string connect = target.connect;
        const fs::path made = folder / fs::path(file).filename();
        auto database = connect == ";"
                            ? db::defaultEngine().createDatabase(made, kCreateLocale + connect)
                            : db::defaultEngine().createDatabase(folder, kCreateLocale + connect);
        writeReference(*database, target, s, tableDefOf(target.database, connect, target.table));
        database->close();
        return made.string();
    }

    std::string lastError_;
};

Selection numericLocations(Selection s) {
    std::vector<std::string> loc;
    for (int l = 1; l <= s.loc.count(); ++l) loc.push_back(std::to_string(l * 11 - 30) + ".4");
    s.loc = names(loc);
    return s;
}

// nPar x nLoc x nTim values at half-hour steps, every seventh one missing:
// enough rows that the database gets them many at a time.
Selection generated(int nPar, int nLoc, int nTim) {
    Selection s;
    std::vector<std::string> par, loc, tim;
    for (int p = 1; p <= nPar; ++p) par.push_back("Parameter " + std::to_string(p));
    for (int l = 1; l <= nLoc; ++l) loc.push_back("Location " + std::to_string(l));
    s.dates.clear();
    for (int t = 0; t < nTim; ++t) {
        tim.push_back("step " + std::to_string(t));
        s.dates.push_back(kJan1 + t / 48.0);
    }
    s.par = names(par), s.loc = names(loc), s.tim = names(tim);
    s.ids = allIndices(nLoc);
    s.values = makeValueArray(nLoc, nPar, nTim, 0.0f);
    int k = 0;
    for (float& v : s.values.values) v = ++k % 7 == 0 ? kMissing : static_cast<float>(k) / 8;
    return s;
}

TEST_F(TableStreamTest, RowsAreThoseTheTableDatabaseWritesRowByRow) {
    const Options options[] = {{"TABULAR", true, false},   {"TABULAR", false, true},
                               {"MATRIXPAR", true, true},  {"MATRIXPAR", false, false},
                               {"MATRIXLOC", true, false}, {"MATRIXLOC", false, false}};
    // Small and awkward values, rows in long runs of a parameter and location,
    // rows of many locations with few steps.
    const Selection selections[] = {awkwardSelection(0.375f), generated(2, 3, 300),
                                    generated(3, 90, 2)};
    for (std::size_t block : {0, 1, 7, 500}) {
        setExportBlockValues(block);
        for (const Selection& selection : selections) {
            if (block == 1 && &selection != &selections[0]) continue;  // slow, and no different
            for (const Options& o : options) {
                SCOPED_TRACE(o.layout + (o.timeField ? " time" : "") +
                             (o.numericIds ? " ids" : "") + " block " + std::to_string(block) +
                             " " + std::to_string(selection.values.values.size()) + " values");
                const Selection s = o.numericIds ? numericLocations(selection) : selection;

                const std::string dbf = path("table.dbf");
                ASSERT_EQ(write(dbf, o, s), 0) << lastError_;
                EXPECT_EQ(content(dbf), content(reference(dbf, o, s)));

                const std::string mdb = path("table.mdb");
                fs::remove(mdb);
                ASSERT_EQ(write(mdb, o, s), 0) << lastError_;
                const std::string ref = reference(mdb, o, s);
                const std::string all = "SELECT * FROM [Kyd_Export];";
                EXPECT_EQ(rowsOf(mdb, all), rowsOf(ref, all));
                const std::string dates = "SELECT DISTINCT typeof([DATE]) FROM [Kyd_Export];";
                EXPECT_EQ(rowsOf(mdb, dates), rowsOf(ref, dates));
            }
        }
    }
}

TEST_F(TableStreamTest, EmptyAndMissingTablesAreThoseOfTheTableDatabase) {
    Selection s;
    s.values = makeValueArray(s.loc.count(), s.par.count(), s.tim.count(), kMissing);
    for (const char* layout : {"TABULAR", "MATRIXLOC"}) {
        const Options o{layout, true, false};
        ASSERT_EQ(write(path("empty.dbf"), o, s), 0) << lastError_;
        EXPECT_EQ(content(path("empty.dbf")), content(reference(path("empty.dbf"), o, s)));
    }
}

TEST_F(TableStreamTest, DatesStayNumbersInADatabaseThatKeepsThemSo) {
    // A file of an earlier version: its dates are day numbers.
    const std::string mdb = path("old.mdb");
    sqlite3* older = db::sqlite::open(mdb, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE);
    db::sqlite::exec(older, "CREATE TABLE Older (D DATETIME); INSERT INTO Older VALUES (36892.5)");
    db::sqlite::close(older);
    const std::string ref = path("ref.mdb");
    fs::copy_file(mdb, ref);

    const Options o{"TABULAR", true, false};
    const Selection s;
    ASSERT_EQ(write(mdb, o, s), 0) << lastError_;
    {
        auto d = db::defaultEngine().openDatabase(ref, false, false, ";");
        ExportTable target = tableTarget(ref, o);
        writeReference(*d, target, s, tableDefOf(mdb, ";", "Kyd_Export"));
        d->close();
    }
    const std::string all = "SELECT * FROM [Kyd_Export];";
    EXPECT_EQ(rowsOf(mdb, all), rowsOf(ref, all));
    const std::string dates = "SELECT DISTINCT typeof([DATE]) FROM [Kyd_Export];";
    // Whole days as day numbers: integers in a DATETIME column.
    EXPECT_EQ(rowsOf(mdb, dates), (std::vector<std::string>{"2:integer|"}));
    EXPECT_EQ(rowsOf(ref, dates), rowsOf(mdb, dates));
}

// The values of a selection as a bound source: counts the blocks read.
class CountingBlocks : public ArrayBlocks {
  public:
    using ArrayBlocks::ArrayBlocks;
    void read(Range par, Range loc, Range tim, float* out) override {
        ++reads;
        ArrayBlocks::read(par, loc, tim, out);
    }
    int reads = 0;
};

class Progress : public ExportProgress {
  public:
    explicit Progress(int stopAt) : stopAt_(stopAt) {}
    bool update(std::uint64_t done, std::uint64_t total, std::uint64_t bytes) override {
        last = done;
        return ++calls != stopAt_;
    }
    int calls = 0;
    std::uint64_t last = 0;

  private:
    int stopAt_;
};

TEST_F(TableStreamTest, ValuesOfABoundSourceAreStreamedWithProgressAndCancel) {
    const Selection s = awkwardSelection(0.25f);
    setExportBlockValues(8);
    for (const char* name : {"streamed.dbf", "streamed.mdb"}) {
        SCOPED_TRACE(name);
        const Options o{"TABULAR", true, false};
        ASSERT_EQ(write(path(std::string("whole") + fs::path(name).extension().string()), o, s), 0)
            << lastError_;

        CountingBlocks source(s.values);
        Progress progress(0);
        TableLeftOut leftOut;
        // Bound to the placeholder that the export is given.
        Selection streamed = s;
        streamed.values = ValueArray();
        const ExportSelection data{streamed.par,    streamed.loc, streamed.ids,   streamed.tim,
                                   streamed.values, kMissing,     &streamed.dates};
        {
            const StreamedValues binding(streamed.values, source, &progress);
            ASSERT_EQ(writeExportTable(tableTarget(path(name), o), data, lastError_,
                                       db::defaultEngine(), &leftOut),
                      0)
                << lastError_;
        }
        EXPECT_GT(source.reads, 1);
        EXPECT_EQ(progress.last, 60u);  // every value of 3 x 4 x 5
        EXPECT_EQ(leftOut.missing, 3);  // the missing value, a NaN and an infinity
        EXPECT_EQ(leftOut.nonFinite, 2);
        if (fs::path(name).extension() == ".dbf")
            EXPECT_EQ(content(path(name)), content(path("whole.dbf")));
        else
            EXPECT_EQ(rowsOf(path(name), "SELECT * FROM [Kyd_Export];"),
                      rowsOf(path("whole.mdb"), "SELECT * FROM [Kyd_Export];"));

        // Cancelled after the first slab: the earlier table stays, nothing is left behind.
        const std::string before = content(path(name));
        Progress stop(1);
        {
            const StreamedValues binding(streamed.values, source, &stop);
            EXPECT_EQ(
                writeExportTable(tableTarget(path(name), o), data, lastError_, db::defaultEngine()),
                18);
        }
        EXPECT_NE(lastError_.find("cancelled"), std::string::npos) << lastError_;
        lastError_.clear();
        EXPECT_EQ(content(path(name)), before);
    }
    std::size_t files = 0;
    for ([[maybe_unused]] const auto& entry : fs::directory_iterator(folder_)) ++files;
    EXPECT_EQ(files, 4u);  // whole and streamed of each kind
}

// A thousand parameters and locations, thirty steps: a tabular dBase table of
// 30 million records of 75 bytes, beyond a dBase file's 2 GB. Only the
// locations from `present` on have values.
class LargeSource : public ValueBlocks {
  public:
    explicit LargeSource(std::int32_t present) : present_(present) {}
    std::int32_t nPar() const override { return 1000; }
    std::int32_t nLoc() const override { return 1000; }
    std::int32_t nTim() const override { return 30; }
    void read(Range par, Range loc, Range tim, float* out) override {
        for (std::int32_t t = 0; t < tim.count; ++t)
            for (std::int32_t l = 0; l < loc.count; ++l)
                for (std::int32_t p = 0; p < par.count; ++p)
                    *out++ = loc.first + l >= present_ ? 1.5f : kMissing;
    }

  private:
    std::int32_t present_;
};

TEST_F(TableStreamTest, DbaseTablesBeyondTwoGigabytesAreRefusedBeforeAnythingIsWritten) {
    Selection s;
    std::vector<std::string> par, loc, tim;
    s.dates.clear();
    for (int i = 1; i <= 1000; ++i) par.push_back("P" + std::to_string(i));
    for (int i = 1; i <= 1000; ++i) loc.push_back("L" + std::to_string(i));
    for (int t = 0; t < 30; ++t) {
        tim.push_back("step " + std::to_string(t));
        s.dates.push_back(kJan1 + t);
    }
    s.par = names(par);
    s.loc = names(loc);
    s.tim = names(tim);
    s.ids = allIndices(1000);
    s.values = ValueArray();
    const ExportSelection data{s.par, s.loc, s.ids, s.tim, s.values, kMissing, &s.dates};
    const Options o{"TABULAR", true, false};

    LargeSource full(0);
    {
        const StreamedValues binding(s.values, full);
        EXPECT_EQ(writeExportTable(tableTarget(path("big.dbf"), o), data, lastError_,
                                   db::defaultEngine()),
                  18);
    }
    for (const char* said :
         {"30000000 records of 75 bytes", "2 GB", "MatrixPar or MatrixLoc fits", ".mdb", ".csv"})
        EXPECT_NE(lastError_.find(said), std::string::npos) << said << " in " << lastError_;
    EXPECT_TRUE(fs::is_empty(folder_));

    // Missing values make no records: a table that fits once they are left out is written.
    lastError_.clear();
    LargeSource sparse(998);
    const StreamedValues binding(s.values, sparse);
    ASSERT_EQ(
        writeExportTable(tableTarget(path("big.dbf"), o), data, lastError_, db::defaultEngine()), 0)
        << lastError_;
    // The header of five fields, two locations' records, the end mark.
    EXPECT_EQ(fs::file_size(path("big.dbf")), 32u + 5 * 32 + 1 + 2 * 1000 * 30 * 75 + 1);
}

}  // namespace
}  // namespace kyd::dataset::test
