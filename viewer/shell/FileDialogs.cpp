// The toolkit-free side of the viewer's file dialogs.
#include "viewer/shell/FileDialogs.h"

#include <filesystem>
#include <system_error>

#include "viewer/base/IniAccess.h"
#include "viewer/base/Utilities.h"
#include "viewer/translation/clsDSSlng.h"

namespace fs = std::filesystem;

namespace kyd::shell {

using namespace kyd::base;

const char* const kOpenFilterList =
    "Kyd Files (*.map,*.his,*.dbf,*.kyd)|*.map;*.his;*.dbf;*.kyd|"
    "KESTRA Files (*.map,*.his)|*.map;*.his|"
    "KESTRA HIS Files (*.his)|*.his|"
    "KESTRA MAP Files (*.map)|*.map|"
    "Kyd Interface Files (*.kyd)|*.kyd|"
    "dBase Files (*.dbf)|*.dbf|"
    "MS Access Files (*.mdb)|*.mdb|"
    "Fixed Format text files (*.fix)|*.fix|"
    "All Files (*.*)|*.*";

const char* const kExportFilterList =
    "KESTRA HIS Files (*.his)|*.his|"
    "KESTRA MAP Files (*.map)|*.map|"
    "Kyd Interface Files (*.kyd)|*.kyd|"
    "dBase Files (*.dbf)|*.dbf|"
    "MS Access Files (*.mdb)|*.mdb|"
    "Comma seperated value Files (*.csv)|*.csv|"
    "netCDF Files (*.nc)|*.nc|"
    "Excel Workbooks (*.xlsx)|*.xlsx";

const char* const kInterfaceFilter = "Kyd Interface Files (*.kyd)|*.kyd";

namespace {

// Splits at every separator and always returns at least one part: empty text gives one empty part,
// and "a|b|" gives "a", "b" and "". On the last part the unfound position is passed to substr as
// the length, which takes the rest of the text.
std::vector<std::string> splitOn(std::string_view text, char separator) {
    std::vector<std::string> parts;
    size_t start = 0;
    while (true) {
        size_t pos = text.find(separator, start);
        parts.emplace_back(text.substr(start, pos == std::string_view::npos ? pos : pos - start));
        if (pos == std::string_view::npos) break;
        start = pos + 1;
    }
    return parts;
}

// Keeps the first-seen order and drops repeats, so a pattern whose upper-case form is the same,
// such as "*", is listed only once.
void addPattern(std::vector<std::string>& patterns, const std::string& pattern) {
    for (const std::string& known : patterns)
        if (known == pattern) return;
    patterns.push_back(pattern);
}

}  // namespace

// Walks the parts two at a time. A trailing description with no pattern part fails the loop test
// and is dropped. Example: "dBase Files (*.dbf)|*.dbf" gives description "dBase Files" and
// patterns "*.dbf" and "*.DBF", so the result is "dBase Files (*.dbf *.DBF)".
std::vector<std::string> convertFilterList(std::string_view classicFilter) {
    std::vector<std::string> parts = splitOn(classicFilter, '|');
    std::vector<std::string> result;
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        std::string description = trim(parts[i]);
        // Only a group that closes the description is cut, from its last "(". A text like "A (x)
        // B" is kept whole.
        if (!description.empty() && description.back() == ')') {
            size_t open = description.rfind('(');
            if (open != std::string::npos) description = trim(description.substr(0, open));
        }
        std::vector<std::string> patterns;
        for (const std::string& raw : splitOn(parts[i + 1], ';')) {
            std::string pattern = trim(raw);
            if (pattern.empty()) continue;
            if (pattern == "*.*") pattern = "*";
            addPattern(patterns, pattern);
            addPattern(patterns, toUpper(pattern));
        }
        // A pair whose patterns are all blank gives no filter, so the filters after it move up one
        // place.
        if (patterns.empty()) continue;
        std::string filter = description + " (";
        for (size_t p = 0; p < patterns.size(); ++p) filter += (p ? " " : "") + patterns[p];
        result.push_back(filter + ")");
    }
    return result;
}

// Searches for the lower-case name part as a substring of each whole "description|patterns" pair.
// For "*.dbf" the first hit is the dBase pair at part 6, giving 6/2+1 = 4. The count is of classic
// pairs, so it matches the converted list only while convertFilterList drops none.
int exportFilterIndex(const std::string& proposedName) {
    const std::string name = toLower(funFileNameOf(proposedName));
    std::vector<std::string> parts = splitOn(kExportFilterList, '|');
    for (size_t i = 0; i + 1 < parts.size(); i += 2) {
        if ((parts[i] + "|" + parts[i + 1]).find(name) != std::string::npos)
            return static_cast<int>(i / 2) + 1;
    }
    return 1;
}

// The function-local static starts empty on first use. planOpenKyd and rememberDialogFolder change
// it through this reference.
std::string& fileDialogInitDir() {
    static std::string initDir;
    return initDir;
}

// Looks only after the last "(" for the first "*." and reads up to the next blank or ")". For
// "dBase Files (*.dbf *.DBF)", "(" is at 12 and the pattern starts at 13. The blank is at 18, so
// substr(15, 3) gives "dbf". "*.*" would leave "*", which the wildcard test turns into "".
std::string defaultSuffixOf(const std::string& filter) {
    const std::size_t open = filter.rfind('(');
    if (open == std::string::npos) return {};
    const std::size_t start = filter.find("*.", open);
    if (start == std::string::npos) return {};
    const std::size_t end = filter.find_first_of(" )", start);
    std::string suffix = filter.substr(start + 2, end == std::string::npos ? end : end - start - 2);
    if (suffix.find_first_of("*?") != std::string::npos) return {};
    return suffix;
}

// Only the four listed actions give a dialog. Add differs from Open only in not allowing several
// files. Export alone preselects a filter from the proposed name.
std::optional<FileDialogRequest> planOpenKyd(std::int16_t action, const std::string& proposedName,
                                             const std::string& startFolder) {
    using kyd::translation::TranslateStr;
    FileDialogRequest request;
    switch (action) {
        case kOpenKydOpen:
            request.title = TranslateStr("Open");
            request.filters = convertFilterList(kOpenFilterList);
            request.mustExist = true;
            request.multiSelect = true;
            break;
        case kOpenKydAdd:
            request.title = TranslateStr("Add file");
            request.filters = convertFilterList(kOpenFilterList);
            request.mustExist = true;
            break;
        case kOpenKydExport:
            request.title = TranslateStr("Save as");
            request.filters = convertFilterList(kExportFilterList);
            request.filterIndex = exportFilterIndex(proposedName);
            request.save = true;
            request.confirmOverwrite = true;
            break;
        case kOpenKydInterface:
            request.title = TranslateStr("Save as");
            request.filters = convertFilterList(kInterfaceFilter);
            request.save = true;
            request.confirmOverwrite = true;
            break;
        default:
            return std::nullopt;
    }
    // A reference, so the folder chosen here stays for later dialogs. Once set, only
    // rememberDialogFolder replaces it.
    std::string& initDir = fileDialogInitDir();
    // Only a name with a folder part gives the folder; funPathOf would give the current
    // folder for a bare name.
    if (initDir.empty() && proposedName.find_first_of("/\\") != std::string::npos)
        initDir = funPathOf(proposedName);
    // If startFolder is empty too, the remembered folder stays empty and the next call tries
    // again.
    if (initDir.empty()) initDir = startFolder;
    request.fileName = proposedName;
    request.initDir = initDir;
    return request;
}

// Blank entries are skipped, so no doubled separators appear between names.
std::string chosenFilesToCommandLine(const std::vector<std::string>& files) {
    std::string result;
    for (const std::string& file : files) {
        if (trim(file).empty()) continue;
        if (!result.empty()) result += ' ';
        result += funQuoteIfNeeded(file);
    }
    return result;
}

// The first blank-separated item of the text is taken as the first file, and the remembered folder
// becomes its folder part as funPathOf gives it.
void rememberDialogFolder(const std::string& commandLine) {
    if (trim(commandLine).empty()) return;
    std::vector<std::string> items;
    funSplit(commandLine, " ", true, items);
    if (items.empty()) return;
    fileDialogInitDir() = funPathOf(items.front());
}

// replace_extension swaps only the last extension, or adds one when there is none: "a.b.mdb" gives
// "a.b.kyd" and "river" gives "river.kyd".
std::string proposedInterfaceFileName(const std::string& database) {
    fs::path path(database);
    path.replace_extension(".kyd");
    return path.string();
}

// The keys go into a file beside the target, named with ".tmp~" added. A leftover file of that
// name is deleted first, so no key of an earlier run, such as an old TimField, can survive into
// the new file.
bool writeInterfaceFile(const std::string& file, const InterfaceFileSpec& spec) {
    const fs::path target(file);
    fs::path temp = target;
    temp += ".tmp~";
    std::error_code ec;
    fs::remove(temp, ec);
    // Keys are written in this order, each by its own INI write.
    std::vector<std::pair<const char*, std::string>> keys = {
        {"Type", spec.type},
        {"Database", spec.database},
        {"Source", ";"},
        {"Table", spec.table},
        {"ValField", spec.valField},
        {"LocField", spec.locField},
        {"ParField", spec.parField},
        {"DateField", spec.dateField},
        {"Info", trim(spec.description).empty() ? spec.database : spec.description},
    };
    if (!spec.timField.empty()) keys.emplace_back("TimField", spec.timField);
    for (const auto& [key, value] : keys) {
        // On the first failed write the side file is deleted and the target is never touched.
        if (!WriteIniString("General", key, value, temp.string())) {
            fs::remove(temp, ec);
            return false;
        }
    }
    // The error_code overload reports failure without throwing. On failure the side file is
    // removed and the target keeps its old contents.
    fs::rename(temp, target, ec);
    if (ec) {
        fs::remove(temp, ec);
        return false;
    }
    return true;
}

}  // namespace kyd::shell
