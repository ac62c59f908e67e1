// Merging the names of several data files into list rows.
#include "viewer/shell/FileContents.h"

#include <algorithm>
#include <cmath>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/Utilities.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/NameSort.h"
#include "viewer/shell/Reports.h"
#include "viewer/translation/clsDSSlng.h"

namespace rt = kyd::platform::runtime;
using kyd::platform::MessageRequest;
using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;

namespace {

// Every message from reading files carries the help file from the program state.
void box(const std::string& text, MsgIcon icon, int helpContext) {
    MessageRequest request;
    request.text = text;
    request.title = programName();
    request.icon = icon;
    request.helpButton = true;
    request.helpFile = programState().helpFile;
    request.helpContext = helpContext;
    kyd::platform::showBox(request);
}

void tooMany(const char* templ, const std::string& file) {
    box(funFormatMsg(TranslateStr(templ), {file}), MsgIcon::Exclamation, 9710);
}

// The library's last error text is added to the message and then cleared, so it cannot appear
// again in a later message; each call also counts one input problem.
void readError(const char* prefix, kyd::dataset::KydError code) {
    kyd::dataset::clsKyd& kyd = kydInstance();
    std::string text = TranslateStr(prefix) + kyd.funErrInfo(code);
    if (!kyd.strLastError().empty()) text += " ( Error: " + kyd.strLastError() + ")";
    box(text, MsgIcon::Exclamation, 9980);
    kyd.ClearLastError();
    ++programState().inputProblems;
}

// The first row of every name, for merging: an open-addressing table of row
// numbers with their names' hashes, so that no name is copied and a probe
// rarely has to look at a name that does not match.
class NameIndex {
  public:
    // The table stays empty until build is called, which is how Rows knows whether to keep it up
    // to date.
    bool built() const { return !slots_.empty(); }

    // The size is a power of two of at least 16, and at least twice the number of names. For
    // example, 20 names give 16, then 32, then 64 slots. The table is therefore at most half full,
    // so a probe always reaches an empty slot and ends.
    void build(const std::vector<std::string>& names) {
        std::size_t size = 16;
        while (size < names.size() * 2) size *= 2;
        slots_.assign(size, Slot{});
        used_ = 0;
        // The slots are far apart: each is fetched a few names ahead.
        constexpr std::size_t kAhead = 16;
        std::vector<std::size_t> hashes;
        hashes.reserve(names.size());
        // All hashes are computed first, so that the slot of the name kAhead rows later can be
        // prefetched before it is inserted.
        for (const std::string& name : names) hashes.push_back(hashOf(name));
        for (std::size_t row = 0; row < names.size(); ++row) {
            if (row + kAhead < names.size()) prefetch(hashes[row + kAhead]);
            insert(names, static_cast<std::int32_t>(row), hashes[row]);
        }
    }

    static std::size_t hashOf(std::string_view name) { return std::hash<std::string_view>{}(name); }

    // Asks the processor for the slot of a name to be looked up soon.
    void prefetch(std::size_t hash) const {
        // The mask works because the size is a power of two; this only reads, and the table is not
        // changed.
        __builtin_prefetch(&slots_[hash & (slots_.size() - 1)]);
    }

    // The first row named name (whose hash is given), -1 when there is none.
    std::int32_t find(const std::vector<std::string>& names, std::string_view name,
                      std::size_t hash) const {
        const std::size_t mask = slots_.size() - 1;
        // Linear probing without deletions: the first empty slot proves that the name is absent.
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            const Slot& slot = slots_[i];
            if (slot.row < 0) return -1;
            // Only the low 32 bits of the hash are stored, so a match on them is confirmed by
            // comparing the name.
            if (slot.hash == static_cast<std::uint32_t>(hash) &&
                names[static_cast<std::size_t>(slot.row)] == name)
                return slot.row;
        }
    }

    // Adds row unless an earlier row has its name.
    void add(const std::vector<std::string>& names, std::int32_t row) {
        // The caller has already appended the name, so a rebuild over all names includes the new
        // row; the rebuild doubles the table as needed to keep the load at or below half.
        if ((used_ + 1) * 2 > slots_.size()) return build(names);
        insert(names, row, hashOf(names[static_cast<std::size_t>(row)]));
    }

  private:
    struct Slot {
        std::uint32_t hash = 0;
        // A row of -1 marks an empty slot.
        std::int32_t row = -1;
    };

    void insert(const std::vector<std::string>& names, std::int32_t row, std::size_t hash) {
        const std::string& name = names[static_cast<std::size_t>(row)];
        const std::size_t mask = slots_.size() - 1;
        for (std::size_t i = hash & mask;; i = (i + 1) & mask) {
            Slot& slot = slots_[i];
            if (slot.row < 0) {
                slot = {static_cast<std::uint32_t>(hash), row};
                ++used_;
                return;
            }
            // A name already present keeps its earlier row, so duplicate names resolve to their
            // first row.
            if (slot.hash == static_cast<std::uint32_t>(hash) &&
                names[static_cast<std::size_t>(slot.row)] == name)
                return;
        }
    }

    std::vector<Slot> slots_;
    std::size_t used_ = 0;
};

// Rows of one dimension: names in row order and their index, made when a
// later file is merged (the first file's names are never looked up).
struct Rows {
    std::vector<std::string>& names;
    std::vector<std::vector<std::int32_t>>& table;  // [file][row]
    NameIndex index;

    // Every file's column grows by one row: the given file's column gets the code, and every other
    // column gets -1, which means the file does not have this name.
    void addRow(const std::string& name, size_t file, std::int32_t code) {
        names.push_back(name);
        for (size_t f = 0; f < table.size(); ++f) table[f].push_back(f == file ? code : -1);
        // The index is only kept current once a later file has caused it to be built.
        if (index.built()) index.add(names, static_cast<std::int32_t>(names.size() - 1));
    }
};

// Merges a list of names of file f into the rows; returns the first new row
// (the new rows are the last ones).
std::size_t mergeNames(Rows& rows, size_t f, const kyd::dataset::StringList& names,
                       const kyd::dataset::IntList& codes, const char* tooManyText,
                       const std::string& fileName) {
    const std::size_t firstNew = rows.names.size();
    const std::int64_t maxRows = programState().maxListLength;
    const std::size_t count = names.items.size();
    // The first file's names are not looked up, so each of its names becomes a row, duplicates
    // included. Room is reserved for them, capped at the list limit; a negative limit counts as 0.
    if (f == 0) {
        // Every name of the first file is a row.
        const std::size_t rowsAhead = std::min<std::size_t>(
            count, static_cast<std::size_t>(std::max<std::int64_t>(maxRows, 0)));
        rows.names.reserve(rowsAhead);
        for (auto& fileRows : rows.table) fileRows.reserve(rowsAhead);
    }
    // A later file's names are looked up with their slots fetched ahead.
    constexpr std::size_t kAhead = 16;
    std::vector<std::size_t> hashes;
    if (f > 0) {
        if (!rows.index.built()) rows.index.build(rows.names);
        hashes.reserve(count);
        for (const std::string& name : names.items) hashes.push_back(NameIndex::hashOf(name));
    }
    bool warned = false;
    for (std::size_t k = 0; k < count; ++k) {
        const std::int32_t i = names.lower + static_cast<std::int32_t>(k);
        const std::string& name = names.items[k];
        // A name's code is the one the file gave for its position, counted from names.lower; when
        // the file gave none, the position itself is used.
        const std::int32_t code = codes.contains(i) ? codes[i] : i;
        if (f > 0) {
            if (k + kAhead < count) rows.index.prefetch(hashes[k + kAhead]);
            // A name that is already a row only fills this file's column for that row; no new row
            // is added.
            if (const std::int32_t row = rows.index.find(rows.names, name, hashes[k]); row >= 0) {
                rows.table[f][static_cast<size_t>(row)] = code;
                continue;
            }
        }
        // At the list limit, one warning is shown and the loop stops. Later names of this file are
        // then not matched, even those that already exist as rows.
        if (static_cast<std::int64_t>(rows.names.size()) + 1 > maxRows) {
            if (!warned) tooMany(tooManyText, fileName);
            warned = true;
            break;
        }
        rows.addRow(name, f, code);
    }
    return firstNew;
}

// A time text read back as a date value (or number), for ordering and checks.
double textValue(const std::string& text) {
    // Without dates, the text is read as a number. With dates, a leading "D " is dropped, and a
    // text that does not parse as a date falls back to a number.
    if (!programState().timeStepsAreDates) return rt::val(text);
    std::string t = text;
    if (t.rfind("D ", 0) == 0) t = t.substr(2);
    auto d = rt::parseDate(t);
    return d ? *d : rt::val(t);
}

// The time rows: texts, their values for ordering, and the table.
class TimeRows {
  public:
    TimeRows(std::vector<std::string>& texts, std::vector<double>& values,
             std::vector<std::vector<std::int32_t>>& table)
        : texts_(texts), values_(values), table_(table) {}

    // The values are those the texts were made from: formatting keeps their
    // order, so they order the rows as the texts read back would.
    void addFirstFile(const std::vector<std::string>& texts, const std::vector<double>& values) {
        for (size_t i = 0; i < texts.size(); ++i) {
            texts_.push_back(texts[i]);
            values_.push_back(values[i]);
            // Indices are 1-based within the file, and the other files' columns get -1.
            for (size_t f = 0; f < table_.size(); ++f)
                table_[f].push_back(f == 0 ? static_cast<std::int32_t>(i + 1) : -1);
        }
    }

    // A later file: equal texts are merged, new ones go to their chronological place.
    void mergeFile(size_t f, const std::vector<std::string>& texts,
                   const std::vector<double>& values, const std::string& fileName) {
        struct NewRow {
            std::string text;
            double value;
            std::int32_t index;
        };
        // A file with the same text twice fills that row with the later index. The same holds for
        // a new text that is repeated: it becomes one new row, with the later index.
        indexRows();
        std::vector<NewRow> fresh;
        std::unordered_map<std::string, size_t> freshOf;
        for (size_t i = 0; i < texts.size(); ++i) {
            const std::int32_t index = static_cast<std::int32_t>(i + 1);
            if (auto found = rowOf_.find(texts[i]); found != rowOf_.end()) {
                table_[f][found->second] = index;
            } else if (auto again = freshOf.find(texts[i]); again != freshOf.end()) {
                fresh[again->second].index = index;
            } else {
                freshOf.emplace(texts[i], fresh.size());
                fresh.push_back({texts[i], values[i], index});
            }
        }
        if (fresh.empty()) return;
        // When there is not room for all new rows, the ones kept are the first in file order, and
        // the cut happens before they are sorted.
        const std::int64_t room = static_cast<std::int64_t>(programState().maxListLength) -
                                  static_cast<std::int64_t>(texts_.size());
        if (static_cast<std::int64_t>(fresh.size()) > room) {
            tooMany("Too many timesteps in %1. Not all will be presented.", fileName);
            fresh.resize(static_cast<size_t>(std::max<std::int64_t>(room, 0)));
        }
        // The merge needs ordered rows. When the existing rows are out of order, each new row is
        // placed by insertOne instead.
        if (std::is_sorted(values_.begin(), values_.end())) {
            // Each new row goes before the first row that is not earlier: with
            // ordered rows that is one merge.
            std::stable_sort(fresh.begin(), fresh.end(),
                             [](const NewRow& a, const NewRow& b) { return a.value < b.value; });
            std::vector<std::string> texts2;
            std::vector<double> values2;
            std::vector<std::vector<std::int32_t>> table2(table_.size());
            const size_t total = texts_.size() + fresh.size();
            texts2.reserve(total);
            values2.reserve(total);
            for (auto& t : table2) t.reserve(total);
            size_t r = 0, n = 0;
            while (r < texts_.size() || n < fresh.size()) {
                // A new row goes before existing rows of equal value. For example, existing values
                // 1 and 3 merged with new values 2 and 3 give 1, 2, 3 (new), 3 (old).
                bool takeNew =
                    n < fresh.size() && (r >= texts_.size() || values_[r] >= fresh[n].value);
                if (takeNew) {
                    texts2.push_back(fresh[n].text);
                    values2.push_back(fresh[n].value);
                    for (size_t g = 0; g < table_.size(); ++g)
                        table2[g].push_back(g == f ? fresh[n].index : -1);
                    ++n;
                } else {
                    texts2.push_back(std::move(texts_[r]));
                    values2.push_back(values_[r]);
                    for (size_t g = 0; g < table_.size(); ++g) table2[g].push_back(table_[g][r]);
                    ++r;
                }
            }
            texts_ = std::move(texts2);
            values_ = std::move(values2);
            table_ = std::move(table2);
        } else {
            for (const NewRow& row : fresh) insertOne(f, row.text, row.value, row.index);
        }
        // New rows shift row numbers, so the index is dropped. The early return for no new rows
        // keeps it, since the rows are then unchanged.
        rowOf_.clear();  // rows moved: indexed again by the next file
    }

  private:
    // The row of every text, made when a later file needs it.
    void indexRows() {
        // The index is built at most once between merges that add rows.
        if (!rowOf_.empty() || texts_.empty()) return;
        rowOf_.reserve(texts_.size());
        for (size_t i = 0; i < texts_.size(); ++i)
            rowOf_.emplace(texts_[i], static_cast<std::int32_t>(i));
    }

    void insertOne(size_t f, const std::string& text, double value, std::int32_t index) {
        size_t k = 0;
        while (k < values_.size() && values_[k] < value) ++k;
        texts_.insert(texts_.begin() + static_cast<std::ptrdiff_t>(k), text);
        values_.insert(values_.begin() + static_cast<std::ptrdiff_t>(k), value);
        for (size_t g = 0; g < table_.size(); ++g)
            table_[g].insert(table_[g].begin() + static_cast<std::ptrdiff_t>(k),
                             g == f ? index : -1);
    }

    std::vector<std::string>& texts_;
    std::vector<double>& values_;
    std::vector<std::vector<std::int32_t>>& table_;
    std::unordered_map<std::string, std::int32_t> rowOf_;
};

}  // namespace

// One shared set of tables, created on the first call.
IndexTables& indexTables() {
    static IndexTables tables;
    return tables;
}

std::string timeStepText(double value) {
    const ProgramState& state = programState();
    // A negative value is split into its whole day and the fraction's magnitude, each formatted on
    // its own. For example, -1.5 gives day -1 and fraction 0.5.
    if (value < 0) {
        double day = std::trunc(value);
        double fraction = std::fabs(value - day);
        return rt::formatDate(day, "yyyy-mm-dd") + " " + rt::formatDate(fraction, "hh:mm:ss");
    }
    if (!state.timeStepsAreDates) return rt::formatNumber(value, state.dateFormat);
    return rt::formatDate(value, state.dateFormat);
}

FileContents readFileContents(std::vector<FileRec>& files, const ContentsOptions& options,
                              const std::function<void()>& afterDimension) {
    ProgramState& state = programState();
    kyd::dataset::clsKyd& kyd = kydInstance();
    debugPrint("GetKydFileContents");
    FileContents contents;
    const size_t nFiles = files.size();
    contents.tables.parameters.assign(nFiles, {});
    contents.tables.locations.assign(nFiles, {});
    contents.tables.times.assign(nFiles, {});
    Rows parRows{contents.parameters, contents.tables.parameters, {}};
    Rows locRows{contents.locations, contents.tables.locations, {}};
    TimeRows timeRows(contents.timeTexts, contents.tables.timeValues, contents.tables.times);
    std::unordered_set<std::string> comboSeen;
    // The callback runs after each of the three dimensions of every file, including a file that is
    // skipped after its parameters.
    auto done = [&] {
        if (afterDimension) afterDimension();
    };

    for (size_t f = 0; f < nFiles; ++f) {
        const std::string name = funShortPathName(files[f].FileName);
        const std::string type = kyd.funTypeOfFile(name);
        debugPrint("   File >>>" + files[f].FileName + "<<<");
        // Only history and map files open a dataset; for any other type, the dataset is cleared
        // before reading.
        kyd.Dataset(type == "his" || type == "map" ? kyd::plt::OpenDataSet(name, 1) : nullptr);

        // One message a file: the first failure names the cause; a file that is
        // not of its type at all is not read further.
        bool reported = false;
        // Only the first error of a file is shown. Later ones are still cleared from the library
        // and counted as input problems.
        auto reportOnce = [&](const char* prefix, kyd::dataset::KydError code) {
            if (reported) {
                kyd.ClearLastError();
                ++programState().inputProblems;
                return;
            }
            reported = true;
            readError(prefix, code);
        };

        // Parameters
        kyd::dataset::StringList names;
        kyd::dataset::IntList codes;
        if (auto code = kyd.funGetPar(name, names, codes, options.useParameterDescriptions)) {
            reportOnce("Error reading parameters: ", code);
            // A file that is missing or not of its type is skipped entirely, so its locations and
            // time steps are not read.
            if (code == kyd::dataset::kydNotOfIndicatedType ||
                code == kyd::dataset::kydFileDoesNotExist) {
                done();
                continue;
            }
        } else {
            mergeNames(parRows, f, names, codes,
                       "Too many parameters in %1. Not all will be presented.", files[f].FileName);
        }
        done();

        // Locations
        if (auto code = kyd.funGetLoc(name, names, codes, options.useLocationDescriptions)) {
            // The parameter lists are reused and filled again with the locations.
            reportOnce("Error reading location: ", code);
        } else {
            // Names of later files cannot be put in order among the first file's
            // rows; say so when the name-and-distance order is in effect.
            const bool numericOrder = options.locationsSorted && state.numericSort;
            if (f == 0 && numericOrder) {
                subSortNames(names.items, codes.items, state.separatorChar, state.separatorColumn);
            } else if (f > 0 && numericOrder) {
                kyd::platform::showMessage(
                    "Numeric sort may produce unexpected results when using multiple files!",
                    programName(), MsgIcon::Exclamation);
            }
            const std::size_t firstNew = mergeNames(
                locRows, f, names, codes, "Too many locations in %1. Not all will be presented.",
                files[f].FileName);
            // A location's key is its text before the last separator character, which must not be
            // at position 0, or else its first separatorColumn characters. Keys are collected only
            // from rows this file added, and are deduplicated ignoring case, keeping the first
            // spelling.
            const bool keyed = !state.separatorChar.empty() || state.separatorColumn > 0;
            for (std::size_t row = firstNew; keyed && row < contents.locations.size(); ++row) {
                const std::string& added = contents.locations[row];
                std::string key;
                if (!state.separatorChar.empty()) {
                    size_t p = added.rfind(state.separatorChar);
                    if (p != std::string::npos && p > 0) key = added.substr(0, p);
                } else if (state.separatorColumn > 0) {
                    key = added.substr(0, static_cast<size_t>(state.separatorColumn));
                }
                if (!key.empty() && comboSeen.insert(toLower(key)).second)
                    contents.comboKeys.push_back(key);
            }
        }
        done();

        // Time steps
        kyd::dataset::DoubleList times;
        bool equidistant = true;
        if (auto code = kyd.funGetTim(name, times, equidistant, state.timeStepsAreDates)) {
            reportOnce("Error reading timestep: ", code);
        } else {
            files[f].Equidistant = equidistant;
            std::vector<double> values = times.items;
            // A file's time steps are cut to the list limit before they are merged.
            if (static_cast<std::int64_t>(values.size()) > state.maxListLength) {
                tooMany("Too many timesteps in %1. Not all will be presented.", files[f].FileName);
                values.resize(static_cast<size_t>(state.maxListLength));
            }
            // The non-equidistant notice is not shown during a direct export.
            if (!equidistant && state.timeNonEquiWarning && state.directAction != "Export" &&
                state.directAction != "ExportSome")
                box(funFormatMsg(TranslateStr("File '%1' contains non-equidistant timesteps."),
                                 {files[f].FileName}),
                    MsgIcon::Information, 9720);
            std::vector<std::string> texts;
            texts.reserve(values.size());
            bool checking = true;
            for (size_t i = 0; i < values.size(); ++i) {
                texts.push_back(timeStepText(values[i]));
                // Only the first file is checked, and only until a negative value, the first
                // mismatch, or 1000 values. Each check formats a value, reads the text back, and
                // compares it with the original within the tolerance.
                if (f != 0 || !checking) continue;
                if (values[i] < 0) {
                    checking = false;
                    continue;
                }
                if (std::fabs(textValue(texts.back()) - values[i]) > 1.15e-5) {
                    box(funFormatMsg(TranslateStr("The format '%1' is not exact enough to "
                                                  "represent all available dates. This may lead "
                                                  "to non-displayed data"),
                                     {state.dateFormat}),
                        MsgIcon::Exclamation, 10002);
                    checking = false;
                }
                if (i + 1 > 1000) checking = false;
            }
            if (f == 0) {
                timeRows.addFirstFile(texts, values);
                // The T0 text is replaced only when it is already set; a negative first value is
                // formatted the same way the time steps are.
                if (!state.t0Text.empty() && !values.empty()) {
                    std::string stamp = values[0] < 0
                                            ? timeStepText(values[0])
                                            : rt::formatDate(values[0], "YYYY-MM-DD HH:MM:SS");
                    state.t0Text = "T0: " + stamp + "  (scu=       1s)";
                }
            } else {
                timeRows.mergeFile(f, texts, values, files[f].FileName);
            }
        }
        done();
    }
    // Every later use opens the file it needs; none is held open meanwhile.
    kyd.Dataset(nullptr);
    return contents;
}

}  // namespace kyd::shell
