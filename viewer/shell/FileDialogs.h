// The toolkit-free side of the viewer's file dialogs: what each dialog action asks for
// (title, filters, options), the filter texts converted to the toolkit's form, the chosen
// files turned into command-line text, the folder the next dialog opens in, and writing
// the interface file that the table wizard produces.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::shell {

// Dialog actions of OpenKyd.
enum : std::int16_t {
    kOpenKydOpen = 1,       // open data files, several at once
    kOpenKydExport = 2,     // choose an export target
    kOpenKydInterface = 3,  // choose the name of a new interface file
    kOpenKydAdd = 6,        // add one data file
};

// Filter lists in the classic form: "description|patterns|description|patterns...".
extern const char* const kOpenFilterList;
extern const char* const kExportFilterList;
extern const char* const kInterfaceFilter;

// One file dialog to show.
struct FileDialogRequest {
    bool save = false;            // save dialog (else open)
    bool multiSelect = false;     // open: several files may be chosen
    bool mustExist = false;       // open: only existing files
    bool confirmOverwrite = false;  // save: ask before replacing a file
    std::string title;            // already translated
    std::vector<std::string> filters;  // in the toolkit's form (see convertFilterList)
    int filterIndex = 1;          // preselected filter, from 1
    std::string fileName;         // proposed name or pattern
    std::string initDir;          // folder the dialog opens in
};

// "desc|*.a;*.b|desc2|*.c" -> {"desc (*.a *.A *.b *.B)", "desc2 (*.c *.C)"}. A trailing
// "(...)" in a description is replaced by the pattern list; "*.*" becomes "*"; every
// pattern is also offered in upper case, since file names here are case-sensitive.
// A description without patterns is dropped.
std::vector<std::string> convertFilterList(std::string_view classicFilter);

// The export filter preselected for a proposed name: the first of the export filters whose
// text (description and patterns) contains the proposed file-name part in lower case; 1
// when none does.
int exportFilterIndex(const std::string& proposedName);

// The folder the next file dialog opens in; kept for the program run.
std::string& fileDialogInitDir();

// The dialog for an action, or nothing for an invalid action. Sets the remembered folder
// from the proposed name (or `startFolder`, the current folder) when there is none yet.
std::optional<FileDialogRequest> planOpenKyd(std::int16_t action, const std::string& proposedName,
                                             const std::string& startFolder);

// The extension a save dialog adds to a name typed without one: that of the
// filter's first pattern ("dBase Files (*.dbf *.DBF)" → "dbf"); "" for "*".
std::string defaultSuffixOf(const std::string& filter);

// The chosen files (full paths) as command-line text: file names separated by one blank,
// each quoted when it holds a blank; "" for none.
std::string chosenFilesToCommandLine(const std::vector<std::string>& files);

// After a choice: the remembered folder becomes the folder of the first file named in the
// command-line text (ending with a separator). Nothing changes for an empty text.
void rememberDialogFolder(const std::string& commandLine);

// The contents of an interface file.
struct InterfaceFileSpec {
    std::string type;
    std::string database;
    std::string table;
    std::string valField;
    std::string locField;
    std::string parField;
    std::string dateField;
    std::string description;
    std::string timField;  // none when empty
};

// The name proposed for the interface file of a database: its path with the extension
// "kyd" (river.mdb -> river.kyd).
std::string proposedInterfaceFileName(const std::string& database);

// Writes the interface file, section "General": Type, Database, Source (";"), Table,
// ValField, LocField, ParField, DateField and Info (the description, or the database path
// when it is blank). The file is built aside and then put in place, so a file that stood
// there before is either replaced whole or left as it was. False when it cannot be written.
bool writeInterfaceFile(const std::string& file, const InterfaceFileSpec& spec);

}  // namespace kyd::shell
