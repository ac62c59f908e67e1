// Parsing the command line.
//
// Options are found anywhere in the text, but only as whole items: an option
// starts the text or follows a blank, outside double quotes, and an option
// without a value is followed by a blank. So a data file such as
// /home/user/debug files/run.his is never taken for an option. Option names
// are case-insensitive; values and file names keep their case.
#include "viewer/shell/CommandLine.h"

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <optional>
#include <system_error>

#include "platform/system/ProgramPaths.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/Reports.h"
#include "viewer/translation/clsDSSlng.h"

namespace fs = std::filesystem;
using kyd::platform::MsgButtons;
using kyd::platform::MsgIcon;
using kyd::platform::MsgResult;

namespace kyd::shell {

using namespace kyd::base;

namespace {

// joinArguments uses this list to put quotes around the value alone, after the colon, so that
// findOption can still recognise the option's name.
const char* const kValueOptions[] = {"/INI:", "/KYDINI:", "/DIR:", "/CONVERT:", "/CONVSEL:"};

// The bounds check comes first, so a prefix that would run past the end of the text is a mismatch
// rather than a read past it.
bool startsWithNoCase(const std::string& text, size_t pos, std::string_view prefix) {
    if (pos + prefix.size() > text.size()) return false;
    return iequals(std::string_view(text).substr(pos, prefix.size()), prefix);
}

// An option together with its value, as a span of the text, so that cut can remove exactly that
// span.
struct Found {
    size_t begin;
    size_t end;  // one past the option and its value
    std::string value;
};

// Finds the first occurrence of an option as a whole item.
std::optional<Found> findOption(const std::string& text, std::string_view name, bool hasValue) {
    // Each double quote flips the state, so an option-like word inside a quoted file name is
    // skipped; an unclosed quote hides the rest of the text.
    bool inQuotes = false;
    for (size_t i = 0; i < text.size(); ++i) {
        if (text[i] == '"') {
            inQuotes = !inQuotes;
            continue;
        }
        // A match may begin only at position 0 or right after a blank. For example, the "/DIR:"
        // inside "a/DIR:x" is not an option.
        if (inQuotes || (i > 0 && text[i - 1] != ' ')) continue;
        if (!startsWithNoCase(text, i, name)) continue;
        size_t after = i + name.size();
        if (!hasValue) {
            // A flag must end at a blank or at the text's end, so "/DEBUGX" is not taken for
            // "/DEBUG". The caller appends a blank, so a flag that is last in the text still
            // matches.
            if (after < text.size() && text[after] != ' ') continue;
            return Found{i, after, {}};
        }
        Found f{i, after, {}};
        // A quoted value is returned without its quotes, and the span ends after the closing
        // quote. With no closing quote, the value runs to the end of the text.
        if (after < text.size() && text[after] == '"') {
            size_t close = text.find('"', after + 1);
            if (close == std::string::npos) {
                f.value = text.substr(after + 1);
                f.end = text.size();
            } else {
                f.value = text.substr(after + 1, close - after - 1);
                f.end = close + 1;
            }
        } else {
            // An unquoted value runs up to the next blank. It may be empty: "/DIR: x" gives the
            // value "" and leaves "x" behind as a separate item.
            size_t blank = text.find(' ', after);
            if (blank == std::string::npos) blank = text.size();
            f.value = text.substr(after, blank - after);
            f.end = blank;
        }
        return f;
    }
    return std::nullopt;
}

// Only the span itself is erased; the blanks on both sides stay, and the empty items they may
// leave are skipped in the file loop.
void cut(std::string& text, const Found& f) { text.erase(f.begin, f.end - f.begin); }

std::string currentDirectory() {
    std::error_code ec;
    return fs::current_path(ec).string();
}

void printRemaining(const std::string& working) {
    debugPrint("   Commandline     >>>" + working + "<<<");
}

// Changes the current folder for "/DIR:", with the parser's own error reports.
// Returns false when the parser is to be left.
bool changeDirectory(const std::string& value) {
    // An empty value means the program's own folder.
    std::string target = value.empty() ? kyd::platform::programDirectory() : value;
    for (;;) {
        std::error_code ec;
        fs::current_path(fs::path(target), ec);
        if (!ec) return true;
        MsgResult answer;
        std::string text;
        // A missing path or a non-folder is reported with the path the user gave. An I/O error is
        // reported with the first character of that value. Any other error goes to the standard
        // error report.
        if (ec == std::errc::no_such_file_or_directory || ec == std::errc::not_a_directory) {
            text = funFormatMsg(kyd::translation::TranslateStr("Path %1 not found"), {value});
        } else if (ec == std::errc::io_error) {
            text = funFormatMsg(kyd::translation::TranslateStr("Device IO error on %1:"),
                                {value.substr(0, 1)});
        } else {
            ErrorInfo info{ec.value(), ec.message(), programName()};
            answer = standardErrorReport(info, "funParseCommandline");
            if (answer == MsgResult::Abort) subEndProgram();
            // Retry tries the same folder again; Abort ends the program; any other answer leaves
            // the parser.
            if (answer == MsgResult::Retry) continue;
            return false;
        }
        kyd::platform::MessageRequest request;
        request.text = text;
        request.title = programName();
        request.icon = MsgIcon::Critical;
        request.buttons = MsgButtons::AbortRetryIgnore;
        request.helpButton = true;
        request.helpFile = programHelpFile();
        request.helpContext = 9999;
        answer = kyd::platform::showBox(request);
        if (answer == MsgResult::Abort) {
            subEndProgram();
            return false;
        }
        if (answer == MsgResult::Retry) continue;
        return false;
    }
}

std::string flagText(bool flag) { return flag ? "True" : "False"; }

}  // namespace

// An argument is quoted only when it has a blank and no quote of its own. For example, `my
// run.his` becomes `"my run.his"`, and `/DIR:my dir` becomes `/DIR:"my dir"`.
std::string joinArguments(const std::vector<std::string>& arguments) {
    std::string text;
    for (const std::string& arg : arguments) {
        if (!text.empty()) text += ' ';
        std::string item = arg;
        if (arg.find(' ') != std::string::npos && arg.find('"') == std::string::npos) {
            item = "\"" + arg + "\"";
            for (const char* option : kValueOptions) {
                if (startsWithNoCase(arg, 0, option)) {
                    size_t n = std::strlen(option);
                    item = arg.substr(0, n) + "\"" + arg.substr(n) + "\"";
                    break;
                }
            }
        }
        text += item;
    }
    return text;
}

bool subParseCommandline(const std::string& commandLine, bool optionsOnly) {
    ProgramState& state = programState();
    // The trailing blank gives a flag at the very end something to end on, as findOption requires.
    std::string working = commandLine + " ";

    // /DEBUG is handled first so that the options after it are traced. Each option found is cut
    // out, so the text that remains holds only per-file items and data files.
    if (auto f = findOption(working, "/DEBUG", false)) {
        cut(working, *f);
        state.debugOn = true;
    }
    if (state.debugOn) {
        debugPrint("subParseCommandline");
        debugPrint("   Debugging turned on");
        printRemaining(working);
    }
    // Only the first occurrence of each option is taken. Giving a chart settings file turns off
    // the viewer's own templates.
    if (auto f = findOption(working, "/INI:", true)) {
        cut(working, *f);
        state.chartIniFile = f->value;
        state.useViewerTemplates = false;
        debugPrint("   Graph ini file  >>>" + f->value + "<<<");
        debugPrint("   Using Kyd_View templates : " + flagText(state.useViewerTemplates));
        printRemaining(working);
    }
    if (auto f = findOption(working, "/KYDINI:", true)) {
        cut(working, *f);
        state.settingsFile = f->value;
        debugPrint("   Ini file        >>>" + f->value + "<<<");
        printRemaining(working);
    }
    if (auto f = findOption(working, "/DRIVE", false)) {
        cut(working, *f);
        // There are no drives here: the current folder stays where it is.
        debugPrint("   Option /DRIVE, path was " + currentDirectory());
        debugPrint("   Option /DRIVE, path is  " + currentDirectory());
    }
    if (auto f = findOption(working, "/NUMID", false)) {
        cut(working, *f);
        state.numericLocationIds = true;
        debugPrint("   Export to HIS file uses value of location string as index.");
    }
    if (auto f = findOption(working, "/DIR:", true)) {
        cut(working, *f);
        debugPrint("   Option /DIR: to >>>" + f->value);
        debugPrint("   Path was        >>>" + currentDirectory());
        bool ok = changeDirectory(f->value);
        debugPrint("   Option /DIR:");
        debugPrint("   Path is         >>>" + currentDirectory());
        // A failed change of folder leaves the parser at once, before the export options are reset
        // or the data files are read.
        if (!ok) return false;
    }
    // The export target is cleared on every parse, so a parse without /CONVERT: or /CONVSEL: drops
    // an earlier target. When both options are given, /CONVSEL: is read second and wins.
    state.exportTarget.clear();
    if (auto f = findOption(working, "/CONVERT:", true)) {
        cut(working, *f);
        state.exportTarget = f->value;
        state.directAction = "Export";
        debugPrint("   Option /CONVERT >>>" + f->value);
        debugPrint("   Direct action   >>>" + state.directAction);
    }
    if (auto f = findOption(working, "/CONVSEL:", true)) {
        cut(working, *f);
        state.exportTarget = f->value;
        state.directAction = "ExportSome";
        debugPrint("   Option /CONVSEL >>>" + f->value);
        debugPrint("   Direct action   >>>" + state.directAction);
    }
    debugPrint("   Residual commandline >>>" + working);

    if (optionsOnly) {
        // With optionsOnly, the file list holds one empty record rather than none, and true is
        // returned whether or not any data file was named.
        state.files.assign(1, FileRec{});
        state.filesEverFilled = true;
        return true;
    }

    state.files.clear();
    state.filesEverFilled = true;
    // The line option, alias and link persist across items: each applies to every data file after
    // it until it is given again. For example, "/l a.his /m b.his" gives a.his option 1 and b.his
    // option 2.
    std::int32_t lineOption = 0;
    std::string alias;
    std::string link;
    std::vector<std::string> items;
    int upper = funSplit(working, " ", true, items);
    debugPrint("   Nr of items on commandline " + strNumber(static_cast<long long>(upper + 1)));
    bool found = false;
    for (size_t i = 0; i < items.size(); ++i) {
        const std::string& item = items[i];
        std::string lower = toLower(item);
        debugPrint("   Item " + strNumber(static_cast<long long>(i)) + " >>>" + item + "<<<");
        // Only the item names are compared in lower case. The values after "/ali:" and "/lnk:" are
        // taken from the original item, so they keep their case.
        if (lower == "/l") {
            lineOption = 1;
            debugPrint("      File option LINES ");
        } else if (lower == "/m") {
            lineOption = 2;
            debugPrint("      File option MARKERS ");
        } else if (lower == "/lm" || lower == "/ml") {
            lineOption = 3;
            debugPrint("      File option LINE+MARKERS ");
        } else if (lower.rfind("/ali:", 0) == 0) {
            alias = item.substr(5);
            debugPrint("      Alias file >>>" + alias);
        } else if (lower.rfind("/lnk:", 0) == 0) {
            link = item.substr(5);
            debugPrint("      Link file  >>>" + link);
            showTranslated("Linkfile not functioning yet", {}, MsgIcon::Information);
        } else if (!item.empty()) {
            FileRec rec;
            rec.FileName = item;
            rec.LineOption = lineOption;
            rec.AliasFile = alias;
            rec.LinkFile = link;
            state.files.push_back(rec);
            found = true;
            debugPrint("      Data file  >>>" + item);
        }
    }
    // Returns true when at least one data file was found; a line with only options gives false.
    return found;
}

}  // namespace kyd::shell
