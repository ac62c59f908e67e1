// The export options dialog: CSV separator, regional or US settings, the T0
// text of history files, and the table layout and field names of database exports.
#pragma once

#include <QComboBox>
#include <QDialog>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRadioButton>

namespace kyd::shell {

class frmExportOptions : public QDialog {
    Q_OBJECT
public:
    explicit frmExportOptions(QWidget* parent = nullptr);

    // OK: takes the entries; false (dialog stays open) for a T0 text that is
    // not in the expected form.
    bool cmdOK_Click();

    QGroupBox* fraText;
    QRadioButton* optFollow;
    QRadioButton* optEnglish;
    QLabel* lblCSVSeperator;
    QComboBox* cboCSVSeparator;
    QLabel* lblT0String;
    QLineEdit* txtT0String;
    QGroupBox* fraDatabase;
    QLabel* lblExportType;
    QListWidget* lstExportTypes;
    QLabel* lblTable;
    QLineEdit* txtTable;
    QLabel *lblFieldPar, *lblFieldLoc, *lblFieldDat, *lblFieldTim, *lblFieldVal;
    QLineEdit *txtFieldPar, *txtFieldLoc, *txtFieldDat, *txtFieldTim, *txtFieldVal;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;
    QPushButton* cmdHelp;
};

}  // namespace kyd::shell
