// Collecting the selected values of all open files.
#include "viewer/shell/GatherData.h"

#include <algorithm>
#include <initializer_list>
#include <string_view>

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/plt/JulianTime.h"
#include "viewer/plt/PltLibrary.h"
#include "viewer/shell/FileContents.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;

namespace {

// The help button is shown only for a nonzero help context.
void warn(const std::string& text, int helpContext) {
    kyd::platform::MessageRequest request;
    request.text = text;
    request.title = programName();
    request.icon = MsgIcon::Exclamation;
    request.helpButton = helpContext != 0;
    request.helpFile = programState().helpFile;
    request.helpContext = helpContext;
    kyd::platform::showBox(request);
}

// An error text of "-" shows no message at all. Otherwise the text reads like "KYD error 24 :
// <text> (funGetVal).".
void kydError(kyd::dataset::KydError code, const char* where, int helpContext) {
    std::string text = kydInstance().funErrInfo(code);
    if (text == "-") return;
    warn(funFormatMsg(TranslateStr("KYD error %1 : "), {std::to_string(code)}) + text + " (" +
             where + ").",
         helpContext);
}

// Gives a list from 1, as long as rows, of each row's index in the given file. Rows outside the
// table, or a file the table lacks, give -1. Example: with table[file] = {7, 9, 3}, rows {3, 5}
// give {3, -1}.
kyd::dataset::IntList indicesIn(const std::vector<std::vector<std::int32_t>>& table, size_t file,
                                const std::vector<std::int32_t>& rows) {
    kyd::dataset::IntList result(1, std::vector<std::int32_t>(rows.size(), -1));
    if (file >= table.size()) return result;
    for (size_t i = 0; i < rows.size(); ++i) {
        const std::int32_t row = rows[i];
        if (row >= 1 && static_cast<size_t>(row) <= table[file].size())
            result.items[i] = table[file][static_cast<size_t>(row - 1)];
    }
    return result;
}

// A fixed 10-character column plus a blank: "Temperature" becomes "Temperatur ".
std::string cell(const std::string& text) {
    std::string t = text.substr(0, 10);
    t.resize(10, ' ');
    return t + " ";
}

// The product is taken in 64 bits so large selections do not overflow int.
std::uint64_t valueCount(const GatheredData& data) {
    return static_cast<std::uint64_t>(data.parCount()) *
           static_cast<std::uint64_t>(data.locCount()) *
           static_cast<std::uint64_t>(data.timCount());
}

// The selected names and time values of the three lists into data (no
// values yet). False, with the message shown, when a list has no selection.
bool gatherNames(const ListSelection& parameters, const ListSelection& locations,
                 const ListSelection& times, GatheredData& data) {
    ProgramState& state = programState();
    if (parameters.rows.empty() || locations.rows.empty() || times.rows.empty()) {
        kyd::platform::showMessage(
            TranslateStr("You have to select at least one item from each listbox!"), programName(),
            MsgIcon::Exclamation);
        return false;
    }
    // Resets every field, so nothing from an earlier gathering is left behind.
    data = GatheredData{};
    data.parNames = kyd::dataset::StringList(1, parameters.texts);
    data.locNames = kyd::dataset::StringList(1, locations.texts);
    data.timLabels = kyd::dataset::StringList(1, times.texts);
    const IndexTables& tables = indexTables();
    data.timValues = kyd::dataset::DoubleList(1, std::vector<double>(times.texts.size()));
    data.timDates.assign(times.texts.size(), 0.0);
    for (size_t i = 0; i < times.texts.size(); ++i) {
        // The row's own time value: its text may be rounded by the date format.
        const std::int32_t row = i < times.rows.size() ? times.rows[i] : 0;
        double value;
        if (row >= 1 && static_cast<size_t>(row) <= tables.timeValues.size()) {
            value = tables.timeValues[static_cast<size_t>(row - 1)];
        } else if (state.timeStepsAreDates) {
            std::string label = data.timLabels.items[i];
            value = kyd::plt::julianToDate(funDateToJulian(label));
        } else {
            value = kyd::platform::runtime::val(data.timLabels.items[i]);
        }
        data.timDates[i] = value;
        // timDates keeps the date value itself, while timValues holds its Julian form when time
        // steps are dates and the plain number otherwise.
        data.timValues.items[i] = state.timeStepsAreDates ? kyd::plt::dateToJulian(value) : value;
    }
    return true;
}

// The information text of the first open file into data; false with the
// message shown when it cannot be read. dataset, when given, is that file opened.
bool gatherInfo(GatheredData& data, std::shared_ptr<kyd::plt::TVOPLTDataSet> dataset) {
    ProgramState& state = programState();
    kyd::dataset::clsKyd& kyd = kydInstance();
    const std::string first = funShortPathName(state.files[0].FileName);
    const std::string type = kyd.funTypeOfFile(first);
    if (!dataset && (type == "his" || type == "map")) dataset = kyd::plt::OpenDataSet(first, 1);
    kyd.Dataset(type == "his" || type == "map" ? dataset : nullptr);
    kyd::dataset::KydError code = kyd.funGetInfo(first, data.fileInfo);
    kyd.Dataset(nullptr);
    if (code != 0) {
        kydError(code, "funGetInfo", 9924);
        return false;
    }
    return true;
}

}  // namespace

// Reads the files from last to first, passing f and lastFile to funGetVal, which fills
// data.values. Each file's dataset is set before its read and replaced by the next one. A file
// with code 24 is counted and skipped; an error is shown only when every file gives it. Any other
// error stops the gathering.
bool funGatherData(const ListSelection& parameters, const ListSelection& locations,
                   const ListSelection& times, GatheredData& data) {
    ProgramState& state = programState();
    kyd::dataset::clsKyd& kyd = kydInstance();
    if (!gatherNames(parameters, locations, times, data)) return false;
    const IndexTables& tables = indexTables();

    const std::int32_t lastFile = static_cast<std::int32_t>(state.files.size()) - 1;
    int noData = 0;
    for (std::int32_t f = lastFile; f >= 0; --f) {
        const std::string name = funShortPathName(state.files[f].FileName);
        const std::string type = kyd.funTypeOfFile(name);
        kyd.Dataset(type == "his" || type == "map" ? kyd::plt::OpenDataSet(name, 1) : nullptr);
        auto parIdx = indicesIn(tables.parameters, static_cast<size_t>(f), parameters.rows);
        auto locIdx = indicesIn(tables.locations, static_cast<size_t>(f), locations.rows);
        auto timIdx = indicesIn(tables.times, static_cast<size_t>(f), times.rows);
        // Overwritten for each file, so after the loop it holds the indices of file 0, the last
        // one read.
        data.locIndices = locIdx;
        kyd::dataset::KydError code = kyd.funGetVal(
            name, data.parNames, parIdx, data.locNames, locIdx, data.timLabels, data.timValues,
            timIdx, data.values, f, lastFile, parameters.all, locations.all, times.all);
        if (state.debugOn) subDebugPrintData(f, name, data);
        if (code == 24) {
            ++noData;
            continue;
        }
        // The memory failure is recognised by kyd's last error text and tested before the general
        // error branch.
        if (code != 0 && kyd.strLastError() == kyd::dataset::kNotEnoughMemory) {
            // Said as what it is, not as the code every unexpected failure gets.
            kyd.ClearLastError();
            kyd.Dataset(nullptr);
            // The size counts 4 bytes a value: 1000 parameters × 500 locations × 2000 times is 1e9
            // values, shown as 4000 MB.
            warn(funFormatMsg(
                     TranslateStr("Not enough memory to read the %1 selected values (%2 "
                                  "MB, held more than once while reading). Select fewer values, "
                                  "or export to a separated text, history or map file, "
                                  "which reads them a block at a time."),
                     {std::to_string(valueCount(data)),
                      std::to_string(valueCount(data) * 4 / 1000000)}),
                 9923);
            return false;
        }
        if (code != 0) {
            kydError(code, "funGetVal", 9923);
            kyd.Dataset(nullptr);
            return false;
        }
    }
    kyd.Dataset(nullptr);
    // lastFile < 0 means no files are open, which is treated the same as every file having no
    // data.
    if (lastFile < 0 || noData == lastFile + 1) {
        kydError(24, "funGetVal", 9923);
        return false;
    }
    // gatherInfo is given no dataset, so it opens the first file itself when that is HIS or MAP.
    return gatherInfo(data, nullptr);
}

namespace {

// True when there are data files and each is of one of the types.
bool allFilesOfType(std::initializer_list<std::string_view> types) {
    // With no files open the answer is false, so callers never take the by-file paths for an empty
    // list.
    const ProgramState& state = programState();
    if (state.files.empty()) return false;
    for (const FileRec& file : state.files) {
        const std::string type = kydInstance().funTypeOfFile(funShortPathName(file.FileName));
        if (std::find(types.begin(), types.end(), type) == types.end()) return false;
    }
    return true;
}

}  // namespace

bool allFilesStreamable() { return allFilesOfType({"his", "map"}); }

bool allFilesAreMaps() { return allFilesOfType({"map"}); }

// Reads no values. It opens each file's dataset together with its three index lists, for reading
// later. It stops at the first file that cannot be opened; files then holds only the files opened
// before it.
bool funGatherSelection(const ListSelection& parameters, const ListSelection& locations,
                        const ListSelection& times, GatheredData& data,
                        std::vector<kyd::dataset::SourceFile>& files) {
    ProgramState& state = programState();
    if (!gatherNames(parameters, locations, times, data)) return false;
    if (state.files.empty()) {
        kydError(24, "funGetVal", 9923);
        return false;
    }
    const IndexTables& tables = indexTables();
    files.clear();
    for (size_t f = 0; f < state.files.size(); ++f) {
        kyd::dataset::SourceFile file;
        file.path = funShortPathName(state.files[f].FileName);
        file.parIndex = indicesIn(tables.parameters, f, parameters.rows).items;
        file.locIndex = indicesIn(tables.locations, f, locations.rows).items;
        file.timIndex = indicesIn(tables.times, f, times.rows).items;
        // Opened whatever the file type. The dataset stays in the SourceFile, and gatherInfo
        // reuses the first one.
        file.dataset = kyd::plt::OpenDataSet(file.path, 1);
        if (!file.dataset) {
            kydError(kyd::plt::LastErrorCode() != 0 ? kyd::plt::LastErrorCode() : 21, "funGetVal",
                     9923);
            return false;
        }
        files.push_back(std::move(file));
    }
    // As the gathering leaves them: the location indices of the first file.
    data.locIndices = kyd::dataset::IntList(1, files.front().locIndex);
    return gatherInfo(data, files.front().dataset);
}

// A choice of 1 to 3 is used as given. Otherwise the axis is time (3) for more than one time step,
// else parameters (1) for fewer than two locations, else locations (2). For example, 1 time step
// and 5 locations give 2.
int xAxisDimension(int choice, const GatheredData& data) {
    if (choice >= 1 && choice <= 3) return choice;
    if (data.timCount() > 1) return 3;
    if (data.locCount() < 2) return 1;
    return 2;
}

// Prints one table per time step, with parameters across and locations down. Cells outside the
// values' counts are left blank.
void subDebugPrintData(int fileNumber, const std::string& title, const GatheredData& data) {
    debugPrint("");
    debugPrint(TranslateStr("subDebugPrintData for file ") +
               strNumber(static_cast<long long>(fileNumber + 1)) + " (" + title + ")");
    debugPrint("");
    debugPrint(TranslateStr("   Data to process:"));
    debugPrint("");
    const auto& v = data.values;
    for (std::int32_t t = 1; t <= data.timCount(); ++t) {
        debugPrint("      " + TranslateStr("Time:") + " " + data.timLabels[t]);
        std::string header = "      " + TranslateStr("Param:    ");
        for (std::int32_t p = 1; p <= data.parCount(); ++p) header += cell(data.parNames[p]);
        debugPrint(header);
        for (std::int32_t l = 1; l <= data.locCount(); ++l) {
            std::string line = "      " + cell(data.locNames[l]);
            for (std::int32_t p = 1; p <= data.parCount(); ++p) {
                // The value counts are ordered location, parameter, time, the same order as v.at.
                bool inside = l <= v.count[0] && p <= v.count[1] && t <= v.count[2];
                line += cell(inside ? kyd::platform::runtime::formatNumber(v.at(l, p, t), "0.00")
                                    : std::string());
            }
            debugPrint(line);
        }
    }
}

}  // namespace kyd::shell
