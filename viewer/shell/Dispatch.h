// The commands of the main window that other parts of the program provide:
// filling the lists from the data files, the graph and the export. Each is
// installed when its part is present; a missing one reports that it is not
// available.
#pragma once

#include <functional>
#include <string>

namespace kyd::shell {

class frmKyd_View;

struct ShellDispatch {
    // Fills the current lists from the data files of the program state.
    std::function<void(frmKyd_View&)> loadFileContents;
    // The graph command; returns whether a chart was made.
    std::function<bool(frmKyd_View&, bool returnAtOnce)> graph;
    // The export command; returns whether the export was written.
    std::function<bool(frmKyd_View&)> exportSelection;
    // The export options dialog.
    std::function<void(frmKyd_View&)> exportOptions;
    // The information text of a data file: error code (0 = success) and text.
    std::function<int(const std::string& file, std::string& info)> fileInfo;
    // The type of a data file ("his", "map", "mdb", ...).
    std::function<std::string(const std::string& file)> fileType;
    // The table selection wizard for a database: the interface file, or "".
    std::function<std::string(frmKyd_View&, const std::string& database)> createInterfaceFile;
    // Start-up: prepares the history/map library; false ends the program.
    std::function<bool()> initDataLibrary;
    // The about box, for a language code.
    std::function<void(frmKyd_View&, const std::string& languageCode)> about;
};

ShellDispatch& shellDispatch();

}  // namespace kyd::shell
