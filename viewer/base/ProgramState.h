// Program-wide state of the viewer: paths, options from the command line and
// the settings file, and the list of data files.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace kyd::base {

// One data file named on the command line.
struct FileRec {
    std::string FileName;
    bool Equidistant = false;
    std::int32_t LineOption = 0;  // 0 none, 1 lines, 2 markers, 3 both
    std::string AliasFile;
    std::string LinkFile;
};

struct ProgramState {
    // Paths
    std::string settingsFile;        // Kyd_View.ini
    std::string chartIniFile;        // chart-server settings
    std::string chartHelpFile;
    std::string helpFile;            // the program's help file

    // Options
    bool useViewerTemplates = true;
    bool debugOn = false;
    bool numericLocationIds = false;
    std::string exportTarget;
    std::string directAction;        // "", "Export", "ExportSome", "Graph"
    bool loading = true;
    std::int32_t maxListLength = 2147483647;

    // Data files
    std::vector<FileRec> files;
    bool filesEverFilled = false;

    // Values derived from the settings file
    int languageIndex = 0;
    std::string languageFile = "Kyd_View.lng";
    std::string dateFormat;
    bool timeStepsAreDates = true;
    int listBoxCount = 3;
    std::string exportMask = "*.*";
    std::string separatorChar;
    int separatorColumn = 0;
    bool timeNonEquiWarning = true;
    bool longAddToSelection = true;
    bool numericSort = true;

    // Export options, kept for the run: the reference start time (T0) text of
    // history files, and whether the dialog follows the regional settings.
    std::string t0Text;
    bool followRegionalSettings = true;

    // Outcome of the run, for the exit status of unattended runs.
    bool directActionRan = false;
    bool directActionSucceeded = false;
    int inputProblems = 0;  // data files named but not found or not readable

    bool longitudinalProfileConfigured() const {
        return !separatorChar.empty() || separatorColumn >= 1;
    }
};

// The one instance of the program.
ProgramState& programState();

// The program's name, used as the title of its message boxes.
const std::string& programName();

}  // namespace kyd::base
