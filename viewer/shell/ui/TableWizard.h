// The table selection wizard: builds an interface file for a table of a database, page by
// page on the list-selection dialog (table, value fields, location field, parameter field,
// date field), then asks for the interface file's name and writes it.
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

class QWidget;

namespace kyd::platform::tabledb {
class Database;
}

namespace kyd::shell {

// One page as the list-selection dialog shows it (texts already translated). The list
// starts without a selection.
struct WizardPage {
    std::string caption;
    bool backEnabled = true;
    std::string nextCaption;
    bool multiSelect = false;
    bool atLeastOne = true;
    std::vector<std::string> items;
};

// How the user left a page: direction 1 Next, -1 Back, 0 Cancel; the chosen items joined
// by "," (Next only).
struct WizardAnswer {
    std::int16_t direction = 0;
    std::string selected;
};

using WizardPageAsker = std::function<WizardAnswer(const WizardPage& page)>;
// Asks for the interface file's name given the proposal: command-line text, "" to cancel.
using WizardNameAsker = std::function<std::string(const std::string& proposal)>;

// The wizard on an open database: the interface file's name as the name asker gave it
// (quoted when it holds a blank), or "" when the user cancelled or the file could not be
// written.
std::string runTableWizard(kyd::platform::tabledb::Database& db, const std::string& database,
                           const WizardPageAsker& askPage, const WizardNameAsker& askName);

// Opens the database read-only, runs the wizard on the list-selection dialog and asks for
// the name with OpenKyd (action 3). Returns the interface file's name (quoted when it holds
// a blank) or "" when cancelled or when the database cannot be opened.
std::string funCreateInterfaceFile(QWidget* parent, const std::string& database);

// Replaces the list-selection dialog of funCreateInterfaceFile (for tests); nullptr
// restores it.
void setWizardPageAsker(WizardPageAsker asker);

}  // namespace kyd::shell
