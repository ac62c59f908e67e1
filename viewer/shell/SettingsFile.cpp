// Reading the settings file.
#include "viewer/shell/SettingsFile.h"

#include <cstdio>
#include <filesystem>

#include "platform/runtime/Runtime.h"
#include "platform/system/ProgramPaths.h"
#include "viewer/base/DebugLog.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/IniAccess.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/ChartSettings.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/Reports.h"
#include "viewer/translation/clsDSSlng.h"

using kyd::platform::MessageRequest;
using kyd::platform::MsgIcon;
namespace rt = kyd::platform::runtime;

namespace kyd::shell {

using namespace kyd::base;

namespace {
// The texts used in the button lines of the debug log.
std::string flagText(bool flag) { return flag ? "True" : "False"; }

// Up to 15 significant digits are written, so the current missing value survives as the default
// when the key is absent.
std::string numberText(double value) {
    char buf[64];
    std::snprintf(buf, sizeof buf, "%.15g", value);
    return buf;
}

// Date-format messages share help context 8012. The answer is not used.
void dateFormatBox(const std::string& text, MsgIcon icon) {
    MessageRequest request;
    request.text = text;
    request.title = programName();
    request.icon = icon;
    request.helpButton = true;
    request.helpFile = programHelpFile();
    request.helpContext = 8012;
    kyd::platform::showBox(request);
}

// A format counts as usable when the current time, formatted with it, reads back as a date.
bool formatGivesDate(const std::string& format) {
    return rt::isDate(rt::formatDate(rt::now(), format));
}
}  // namespace

// The missing value is held by the program's one dataset access object, not by the program state.
double datasetMissingValue() { return kydInstance().dblMisVal(); }
void setDatasetMissingValue(double value) { kydInstance().dblMisVal(value); }

// ListBoxes other than 2 or 3 are reported and replaced. Example: 4 gives the warning with "( 4 )"
// and a count of 3.
void subReadIniFile() {
    ProgramState& state = programState();
    const std::string& file = state.settingsFile;
    state.languageIndex = GetIniInt("General", "Language", 0, file);
    state.languageFile = GetIniString("General", "LanguageFile", "Kyd_View.lng", file);
    debugPrint(funFormatMsg("   Language %1 file %2",
                            {std::to_string(state.languageIndex), state.languageFile}));
    int count = GetIniInt("ShowButtons", "ListBoxes", 3, file);
    if (count != 2 && count != 3) {
        showWarning("Invalid number of listboxes ( %1 ), assuming 3", {std::to_string(count)});
        count = 3;
    }
    state.listBoxCount = count;
}

// fatal is true only when no usable date format can be found. The function then returns at once
// with default window settings and reads none of the later keys, so callers must check fatal
// first.
WindowSettings subReadIniFilePart2(bool& fatal) {
    fatal = false;
    ProgramState& state = programState();
    const std::string& file = state.settingsFile;
    WindowSettings ws;
    debugPrint("subReadIniFilePart2");

    // Date format of the time-step texts
    std::string systemFormat = GetWinIniString("intl", "sShortDate", "YYYY-MM-DD HH:MM:SS");
    // The default is the system's short date format, or the given text when the system has none.
    state.dateFormat = GetIniString("General", "DateFormat", systemFormat, file);
    state.timeStepsAreDates = true;
    // A format beginning with "0.0" shows time steps as numbers, and the date check is skipped.
    if (state.dateFormat.rfind("0.0", 0) == 0) {
        state.timeStepsAreDates = false;
    } else if (!formatGivesDate(state.dateFormat)) {
        dateFormatBox(funFormatMsg(kyd::translation::TranslateStr(
                                       "Warning: date format not useable (%1) ! Defaulting to ISO."),
                                   {state.dateFormat}),
                      MsgIcon::Exclamation);
        // An unusable configured format falls back to this ISO-like format, which is then checked
        // itself.
        state.dateFormat = "yyyy-MM-dd hh:mm:ss";
        if (!formatGivesDate(state.dateFormat) && !formatGivesDate(state.dateFormat)) {
            dateFormatBox(kyd::translation::TranslateStr(
                              "Fatal error: ISO date format not useable! Change 'regional "
                              "settings' or enter valid date format in INI file."),
                          MsgIcon::Critical);
            fatal = true;
            return ws;
        }
    }

    // Buttons
    ws.showGraph = GetIniBool("ShowButtons", "Graph", true, file);
    ws.showFindFile = GetIniBool("ShowButtons", "FindFile", true, file);
    ws.showExport = GetIniBool("ShowButtons", "Export", false, file);
    debugPrint("   Button 'Graph'      visible " + flagText(ws.showGraph));
    debugPrint("   Button 'Find File'  visible " + flagText(ws.showFindFile));
    debugPrint("   Button 'Export'     visible " + flagText(ws.showExport));

    // Window: numbers with a point as decimal separator, whatever the locale
    ws.placement.leftPercent = rt::val(GetIniString("Window", "Left", "10.0", file));
    ws.placement.widthPercent = rt::val(GetIniString("Window", "Width", "80.0", file));
    ws.placement.topPercent = rt::val(GetIniString("Window", "Top", "10.0", file));
    ws.placement.heightPercent = rt::val(GetIniString("Window", "Height", "20.0", file));
    // A missing State key gives 0; the percentages default to 10, 80, 10 and 20.
    ws.placement.state = GetIniInt("Window", "State", 0, file);

    // Missing value of the dataset layer
    setDatasetMissingValue(
        rt::val(GetIniString("General", "MissingValue", numberText(datasetMissingValue()), file)));

    // Longitudinal profile
    state.separatorChar = GetIniString("Longitudinal profile", "SeparatorChar", "", file);
    // Both feed the longitudinal profile names. A non-empty separator character takes precedence
    // over the column when names are sorted or shortened.
    state.separatorColumn = GetIniInt("Longitudinal profile", "SeparatorColumn", 0, file);

    // A false or missing DirectGraph leaves directAction as it was.
    if (GetIniBool("Options", "DirectGraph", false, file)) state.directAction = "Graph";

    // Both chart settings keep their current values when the keys are missing.
    state.chartIniFile = GetIniString("General", "RuRuveviIni", state.chartIniFile, file);
    state.chartHelpFile = GetIniString("General", "RuRuveviHlp", state.chartHelpFile, file);

    ws.parameterSort = GetIniBool("Options", "ParameterSort", false, file);
    ws.useParameterDescriptions = GetIniBool("Options", "UseParameterDescriptions", false, file);
    state.timeNonEquiWarning = GetIniBool("Options", "TimeNonEquiWarning", true, file);
    state.longAddToSelection = GetIniBool("Options", "LongAddToSelection", true, file);
    state.numericSort = GetIniBool("Options", "NumericSort", true, file);
    ws.locationSort = GetIniBool("Options", "LocationSort", false, file);
    ws.useLocationDescriptions = GetIniBool("Options", "UseLocationDescriptions", false, file);

    state.exportMask = GetIniString("General", "ExportMask", "*.*", file);

    ws.fontName = GetIniString("ListFont", "Name", "Courier New", file);
    ws.fontSize = GetIniInt("ListFont", "Size", 11, file);
    // Only lower bounds apply: the font size is at least 4 and the charset at least 0.
    if (ws.fontSize < 4) ws.fontSize = 4;
    ws.fontCharset = GetIniInt("ListFont", "Charset", 0, file);
    if (ws.fontCharset < 0) ws.fontCharset = 0;
    return ws;
}

// Copies the default settings file shipped in the program directory to file. The result is
// copyWhenMissing's.
bool seedSettingsFile(const std::string& file) {
    const std::filesystem::path shipped =
        std::filesystem::path(kyd::platform::programDirectory()) / "Kyd_View.default.ini";
    return copyWhenMissing(shipped.string(), file);
}

}  // namespace kyd::shell
