// The table selection wizard.
#include "viewer/shell/ui/TableWizard.h"

#include <QApplication>
#include <memory>
#include <optional>

#include "platform/messages/MessageService.h"
#include "platform/tabledb/TableDatabase.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/FileDialogs.h"
#include "viewer/shell/ui/OpenKyd.h"
#include "viewer/shell/ui/frmListSelection.h"
#include "viewer/translation/clsDSSlng.h"

namespace db = kyd::platform::tabledb;
using kyd::platform::MsgIcon;
using kyd::translation::TranslateStr;

namespace kyd::shell {

using namespace kyd::base;

namespace {

// Every wizard warning uses an exclamation icon with the program name as its title.
void warn(const std::string& text) {
    kyd::platform::showMessage(text, programName(), MsgIcon::Exclamation);
}

// The fields of the chosen table, or a message and nothing when the table cannot be used.
// The fields of a table, and those that can hold a time of day as hours x 100
// + minutes (integer fields).
struct TableFields {
    // These are all field names of the table, in recordset order.
    std::vector<std::string> names;
    // These are the Integer and Long fields, the only ones offered on the time page.
    std::vector<std::string> timeCandidates;
};

// Only the first table definition with exactly this name is examined. Its Description property
// (name matched ignoring case) fills description, which is cleared first so a table without one
// leaves it empty. A Connect value starting with ";DATABASE=" must name an existing file, and
// other Connect values are skipped. The fields then come from a snapshot recordset; a DbError is
// reported and gives nullopt.
std::optional<TableFields> checkTable(db::Database& database,
                                      const std::vector<db::TableDef>& defs,
                                      const std::string& table, std::string& description) {
    description.clear();
    for (const db::TableDef& def : defs) {
        if (def.name != table) continue;
        for (const db::Property& property : def.properties) {
            if (iequals(property.name, "Description")) {
                description = property.value;
            } else if (iequals(property.name, "Connect")) {
                const std::string prefix = ";DATABASE=";
                // The rfind with position 0 is a starts-with test, made on the upper-cased value
                // so the prefix matches in any case.
                if (toUpper(property.value).rfind(prefix, 0) != 0) continue;
                // File names keep their case here.
                const std::string linked = property.value.substr(prefix.size());
                if (!FileExists(linked)) {
                    warn(funFormatMsg(TranslateStr("This table is connected to a non-existant "
                                                   "file (%1). Try another table."),
                                      {linked}));
                    return std::nullopt;
                }
            }
        }
        break;
    }
    try {
        std::unique_ptr<db::Recordset> rows =
            database.openRecordset(table, db::RecordsetType::Snapshot);
        TableFields fields;
        fields.names = rows->fieldNames();
        for (const db::FieldDef& field : rows->fields())
            if (field.type == db::FieldType::Integer || field.type == db::FieldType::Long)
                fields.timeCandidates.push_back(field.name);
        // The recordset is closed before the field lists are returned.
        rows->close();
        return fields;
    } catch (const db::DbError& error) {
        warn(funFormatMsg(TranslateStr("The table %1 cannot be read: %2"), {table, error.text()}));
        return std::nullopt;
    }
}

// Every field page can go back; only the caption, selection rules, items and Next caption differ.
WizardPage fieldPage(const char* caption, bool multiSelect, bool atLeastOne,
                     const std::vector<std::string>& fields, const char* next = "&Next >") {
    WizardPage page;
    page.caption = TranslateStr(caption);
    page.backEnabled = true;
    page.nextCaption = TranslateStr(next);
    page.multiSelect = multiSelect;
    page.atLeastOne = atLeastOne;
    page.items = fields;
    return page;
}

// The function-local static holds the test override; while it is empty, funCreateInterfaceFile
// uses the real dialog.
WizardPageAsker& pageAskerOverride() {
    static WizardPageAsker asker;
    return asker;
}

}  // namespace

// The pages form a state machine over page 1 to 6, and 7 ends it. Direction 0 returns "" at once,
// -1 goes back a page, and 1 goes on. A Next with an empty selection shows the same page again,
// since continue leaves page unchanged.
std::string runTableWizard(db::Database& database, const std::string& databasePath,
                           const WizardPageAsker& askPage, const WizardNameAsker& askName) {
    InterfaceFileSpec spec;
    spec.database = databasePath;
    std::vector<std::string> fields;
    std::vector<std::string> timeCandidates;
    // Integer fields not chosen already: a time field that the date field needs
    // beside it to give the time of day.
    auto timeFields = [&] {
        std::vector<std::string> free;
        for (const std::string& name : timeCandidates) {
            const bool used = name == spec.locField || name == spec.parField ||
                              name == spec.dateField ||
                              ("," + spec.valField + ",").find("," + name + ",") != std::string::npos;
            if (!used) free.push_back(name);
        }
        return free;
    };
    int page = 1;
    while (page <= 6) {
        WizardAnswer answer;
        switch (page) {
            case 1: {
                WizardPage p;
                p.caption = TranslateStr("Select table");
                p.backEnabled = false;
                p.nextCaption = TranslateStr("&Next >");
                p.multiSelect = false;
                p.atLeastOne = true;
                std::vector<db::TableDef> defs = database.tableDefs();
                for (const db::TableDef& def : defs)
                    if (def.name.compare(0, 4, "MSys") != 0) p.items.push_back(def.name);
                answer = askPage(p);
                // Back is disabled on this page, so anything but Next ends the wizard.
                if (answer.direction != 1) return {};
                spec.table = trim(answer.selected);
                if (spec.table.empty()) continue;
                auto tableFields = checkTable(database, defs, spec.table, spec.description);
                // checkTable has already shown its warning; the table page is shown again.
                if (!tableFields) continue;
                fields = std::move(tableFields->names);
                timeCandidates = std::move(tableFields->timeCandidates);
                page = 2;
                continue;
            }
            case 2:
                answer = askPage(fieldPage("Select value field(s)", true, true, fields));
                if (answer.direction == 0) return {};
                if (answer.direction < 0) {
                    page = 1;
                    continue;
                }
                spec.valField = trim(answer.selected);
                if (spec.valField.empty()) continue;
                // Several value fields make a "Matrix" export and one makes "TABULAR": "Q,H" gives
                // Matrix.
                spec.type = spec.valField.find(',') != std::string::npos ? "Matrix" : "TABULAR";
                page = 3;
                continue;
            case 3:
            // The location and parameter pages share this code. For Matrix, the field may be left
            // empty, and that narrows the type. For example, value "Q,H" with no location gives
            // MATRIXLOC, after which the parameter page requires a choice because the type is no
            // longer "Matrix". For TABULAR, an empty answer repeats the page.
            case 4: {
                const bool location = page == 3;
                answer = askPage(fieldPage(location ? "Select location field"
                                                    : "Select parameter field",
                                           false, spec.type != "Matrix", fields));
                if (answer.direction == 0) return {};
                if (answer.direction < 0) {
                    // Back goes from 3 to 2 and from 4 to 3.
                    --page;
                    continue;
                }
                std::string& field = location ? spec.locField : spec.parField;
                field = trim(answer.selected);
                if (field.empty()) {
                    if (spec.type != "Matrix") continue;
                    spec.type = location ? "MATRIXLOC" : "MATRIXPAR";
                }
                ++page;
                continue;
            }
            case 5: {
                // With an integer field left, a page for the time field follows.
                spec.dateField.clear();
                const bool timePage = !timeFields().empty();
                answer = askPage(fieldPage("Select date field", false, true, fields,
                                           timePage ? "&Next >" : "&Finish"));
                if (answer.direction == 0) return {};
                if (answer.direction < 0) {
                    page = 4;
                    continue;
                }
                spec.dateField = trim(answer.selected);
                if (spec.dateField.empty()) continue;
                spec.timField.clear();
                // The check is repeated after the choice. If "T" is the only integer field, the
                // page says Next, but choosing T as the date leaves none, so the wizard finishes
                // at page 7 without the time page.
                page = timeFields().empty() ? 7 : 6;
                continue;
            }
            case 6:
                answer = askPage(
                    fieldPage("Select time field (none: the date holds the time of day)", false,
                              false, timeFields(), "&Finish"));
                if (answer.direction == 0) return {};
                if (answer.direction < 0) {
                    page = 5;
                    continue;
                }
                spec.timField = trim(answer.selected);
                page = 7;
                continue;
        }
    }
    // A blank name cancels. The file is written under the unquoted name, but the name is returned
    // as the asker gave it.
    const std::string name = askName(proposedInterfaceFileName(databasePath));
    if (trim(name).empty()) return {};
    const std::string file = funUnquote(name);
    if (!writeInterfaceFile(file, spec)) {
        warn(funFormatMsg(TranslateStr("The interface file %1 could not be written."), {file}));
        return {};
    }
    return name;
}

// Assigning an empty asker brings the real dialog back.
void setWizardPageAsker(WizardPageAsker asker) { pageAskerOverride() = std::move(asker); }

std::string funCreateInterfaceFile(QWidget* parent, const std::string& database) {
    // RestoreCursor undoes the override on every return path, including the early one after a
    // failed open.
    QApplication::setOverrideCursor(Qt::ArrowCursor);
    struct RestoreCursor {
        ~RestoreCursor() { QApplication::restoreOverrideCursor(); }
    } restoreCursor;

    std::unique_ptr<db::Database> opened;
    try {
        opened = db::defaultEngine().openDatabase(database, false, true, ";");
    } catch (const db::DbError& error) {
        warn(funFormatMsg(TranslateStr("The database %1 cannot be opened: %2"),
                          {database, error.text()}));
        return {};
    }
    // CloseDatabase is declared after opened, so it is destroyed first and closes the database
    // before the unique_ptr frees it. Exceptions from close are swallowed because a destructor
    // must not throw.
    struct CloseDatabase {
        db::Database& database;
        ~CloseDatabase() {
            try {
                database.close();
            } catch (...) {
            }
        }
    } closeDatabase{*opened};

    std::unique_ptr<frmListSelection> form;
    // A test override is used as it is. Otherwise one frmListSelection is built and reused for
    // every page; the lambda holds form by reference, and form lives until runTableWizard has
    // returned.
    WizardPageAsker askPage = pageAskerOverride();
    if (!askPage) {
        form = std::make_unique<frmListSelection>(parent);
        askPage = [&form](const WizardPage& page) {
            frmListSelection& dialog = *form;
            dialog.setWindowTitle(QString::fromStdString(page.caption));
            dialog.cmdBack->setEnabled(page.backEnabled);
            dialog.cmdNext->setText(QString::fromStdString(page.nextCaption));
            dialog.setMultiSelect(page.multiSelect);
            // The list and the previous answer are cleared so items and selections of the last
            // page do not carry over.
            dialog.lstRef->clear();
            dialog.setAtLeastOne(page.atLeastOne);
            dialog.strSelected.clear();
            for (const std::string& item : page.items) dialog.addItem(item);
            dialog.exec();
            return WizardAnswer{dialog.funDirection(), dialog.strSelected};
        };
    }
    // The name is asked with OpenKyd's interface-file action, proposing the name built from the
    // database path.
    WizardNameAsker askName = [parent](const std::string& proposal) {
        return OpenKyd(parent, kOpenKydInterface, proposal);
    };
    return runTableWizard(*opened, database, askPage, askName);
}

}  // namespace kyd::shell
