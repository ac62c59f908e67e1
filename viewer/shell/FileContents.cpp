// Merging the names of several data files into list rows.
#include "viewer/shell/FileContents.h"

#include <algorithm>
#include <cmath>
#include <unordered_map>
#include <unordered_set>

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/DebugLog.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/NameSort.h"
#include "viewer/shell/Reports.h"
#include "viewer/shell/Utilities.h"
#include "viewer/translation/clsDSSlng.h"

namespace rt = kyd::platform::runtime;
using kyd::platform::MessageRequest;
using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

namespace {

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

void readError(const char* prefix, kyd::dataset::KydError code) {
    kyd::dataset::clsKyd& kyd = kydInstance();
    std::string text = TranslateStr(prefix) + kyd.funErrInfo(code);
    if (!kyd.strLastError().empty()) text += " ( Error: " + kyd.strLastError() + ")";
    box(text, MsgIcon::Exclamation, 9980);
    kyd.ClearLastError();
    ++programState().inputProblems;
}

// Rows of one dimension: names in row order and, for merging, the first row
// of every name.
struct Rows {
    std::vector<std::string>& names;
    std::vector<std::vector<std::int32_t>>& table;  // [file][row]
    std::unordered_map<std::string, std::int32_t> rowOf;

    void addRow(const std::string& name, size_t file, std::int32_t code) {
        names.push_back(name);
        for (size_t f = 0; f < table.size(); ++f) table[f].push_back(f == file ? code : -1);
        rowOf.emplace(name, static_cast<std::int32_t>(names.size() - 1));
    }
};

// Merges a list of names of file f into the rows; returns the new rows' names.
std::vector<std::string> mergeNames(Rows& rows, size_t f, const kyd::dataset::StringList& names,
                                    const kyd::dataset::IntList& codes, const char* tooManyText,
                                    const std::string& fileName) {
    std::vector<std::string> added;
    const std::int64_t maxRows = programState().maxListLength;
    bool warned = false;
    for (std::int32_t i = names.lower; i <= names.upper(); ++i) {
        const std::string& name = names[i];
        const std::int32_t code = codes.contains(i) ? codes[i] : i;
        if (f > 0) {
            auto found = rows.rowOf.find(name);
            if (found != rows.rowOf.end()) {
                rows.table[f][found->second] = code;
                continue;
            }
        }
        if (static_cast<std::int64_t>(rows.names.size()) + 1 > maxRows) {
            if (!warned) tooMany(tooManyText, fileName);
            warned = true;
            break;
        }
        rows.addRow(name, f, code);
        added.push_back(name);
    }
    return added;
}

// A time text read back as a date value (or number), for ordering and checks.
double textValue(const std::string& text) {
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
            for (size_t f = 0; f < table_.size(); ++f)
                table_[f].push_back(f == 0 ? static_cast<std::int32_t>(i + 1) : -1);
        }
    }

    // A later file: equal texts are merged, new ones go to their chronological place.
    void mergeFile(size_t f, const std::vector<std::string>& texts, const std::vector<double>& values,
                   const std::string& fileName) {
        struct NewRow {
            std::string text;
            double value;
            std::int32_t index;
        };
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
        const std::int64_t room =
            static_cast<std::int64_t>(programState().maxListLength) - static_cast<std::int64_t>(texts_.size());
        if (static_cast<std::int64_t>(fresh.size()) > room) {
            tooMany("Too many timesteps in %1. Not all will be presented.", fileName);
            fresh.resize(static_cast<size_t>(std::max<std::int64_t>(room, 0)));
        }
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
                bool takeNew = n < fresh.size() && (r >= texts_.size() || values_[r] >= fresh[n].value);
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
        rowOf_.clear();  // rows moved: indexed again by the next file
    }

private:
    // The row of every text, made when a later file needs it.
    void indexRows() {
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

IndexTables& indexTables() {
    static IndexTables tables;
    return tables;
}

std::string timeStepText(double value) {
    const ProgramState& state = programState();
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
    auto done = [&] {
        if (afterDimension) afterDimension();
    };

    for (size_t f = 0; f < nFiles; ++f) {
        const std::string name = funShortPathName(files[f].FileName);
        const std::string type = kyd.funTypeOfFile(name);
        debugPrint("   File >>>" + files[f].FileName + "<<<");
        kyd.Dataset(type == "his" || type == "map" ? kyd::plt::OpenDataSet(name, 1) : nullptr);

        // Parameters
        kyd::dataset::StringList names;
        kyd::dataset::IntList codes;
        if (auto code = kyd.funGetPar(name, names, codes, options.useParameterDescriptions)) {
            readError("Error reading parameters: ", code);
        } else {
            mergeNames(parRows, f, names, codes,
                       "Too many parameters in %1. Not all will be presented.", files[f].FileName);
        }
        done();

        // Locations
        if (auto code = kyd.funGetLoc(name, names, codes, options.useLocationDescriptions)) {
            readError("Error reading location: ", code);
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
            for (const std::string& added :
                 mergeNames(locRows, f, names, codes,
                            "Too many locations in %1. Not all will be presented.",
                            files[f].FileName)) {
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
            readError("Error reading timestep: ", code);
        } else {
            files[f].Equidistant = equidistant;
            std::vector<double> values = times.items;
            if (static_cast<std::int64_t>(values.size()) > state.maxListLength) {
                tooMany("Too many timesteps in %1. Not all will be presented.", files[f].FileName);
                values.resize(static_cast<size_t>(state.maxListLength));
            }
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
                if (!state.t0Text.empty() && !values.empty()) {
                    std::string stamp = values[0] < 0 ? timeStepText(values[0])
                                                      : rt::formatDate(values[0], "YYYY-MM-DD HH:MM:SS");
                    state.t0Text = "T0: " + stamp + "  (scu=       1s)";
                }
            } else {
                timeRows.mergeFile(f, texts, values, files[f].FileName);
            }
        }
        done();
    }
    return contents;
}

}  // namespace kyd::shell
