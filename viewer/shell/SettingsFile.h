// Reading the viewer's settings file at start-up and the values it holds.
#pragma once

#include <string>

namespace kyd::shell {

// Window position and size in percent of the screen, and its state.
struct WindowPlacement {
    double leftPercent = 10.0;
    double topPercent = 10.0;
    double widthPercent = 80.0;
    double heightPercent = 20.0;
    int state = 0;  // 0 normal, 1 minimised, 2 maximised
};

// What the second reading step gives the main window.
struct WindowSettings {
    bool showGraph = true;
    bool showFindFile = true;
    bool showExport = false;
    WindowPlacement placement;
    bool parameterSort = false;
    bool useParameterDescriptions = false;
    bool locationSort = false;
    bool useLocationDescriptions = false;
    std::string fontName = "Courier New";
    int fontSize = 11;
    int fontCharset = 0;
};

// First step: language and number of lists (into the program state).
void subReadIniFile();

// Second step: everything else. Program-wide values go into the program state;
// what concerns the window is returned. `fatal` is set when the date format is
// unusable and the program has to end.
WindowSettings subReadIniFilePart2(bool& fatal);

// The missing value of the dataset layer (read and written by the settings).
// A new user's settings file: when `file` does not exist yet, it is made from
// the settings file shipped beside the program ("Kyd_View.default.ini"), if
// there is one. False when nothing was made.
bool seedSettingsFile(const std::string& file);

double datasetMissingValue();
void setDatasetMissingValue(double value);

}  // namespace kyd::shell
