// The export options dialog.
#include "viewer/shell/ui/frmExportOptions.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "platform/messages/MessageService.h"
#include "platform/runtime/Runtime.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Utilities.h"
#include "viewer/shell/KydInstance.h"
#include "viewer/shell/ui/HelpViewer.h"
#include "viewer/translation/clsDSSlng.h"

namespace rt = kyd::platform::runtime;

namespace kyd::shell {

using namespace kyd::base;

namespace {
// Separator items: the separator and its text in the list.
const std::pair<const char*, const char*> kSeparators[] = {
    {",", ", (COMMA)"}, {".", ". (DOT)"}, {" ", "  (SPACE)"}, {"\t", "(TAB)"}, {"|", "|"}, {";", ";"}};
// An item is matched with the stored export type by its upper-cased name, so "MatrixPar" matches
// "MATRIXPAR".
const char* const kExportTypes[] = {"Tabular", "MatrixPar", "MatrixLoc"};

QString q(const std::string& s) { return QString::fromStdString(s); }

// The help context number is kept as the widget property "helpContext".
void setHelp(QWidget* w, int context) { w->setProperty("helpContext", context); }
}  // namespace

// The dialog is filled from the program state and the kyd instance; nothing is written back until
// OK succeeds.
frmExportOptions::frmExportOptions(QWidget* parent) : QDialog(parent) {
    setObjectName("frmExportOptions");
    kyd::dataset::clsKyd& kyd = kydInstance();
    ProgramState& state = programState();

    fraText = new QGroupBox("Non-database options", this);
    fraText->setObjectName("fraText");
    optFollow = new QRadioButton("Follow &regional settings", fraText);
    optEnglish = new QRadioButton("Use &US settings", fraText);
    lblCSVSeperator = new QLabel("Seperator in CSV file :", fraText);
    cboCSVSeparator = new QComboBox(fraText);
    lblT0String = new QLabel("Reference start time (T0) :", fraText);
    txtT0String = new QLineEdit(fraText);
    // Wide enough for the text the dialog proposes itself.
    txtT0String->setMinimumWidth(
        txtT0String->fontMetrics().horizontalAdvance("T0: 2026-06-01 12:00:00  (scu=       1s)") +
        16);
    auto* textGrid = new QGridLayout(fraText);
    textGrid->addWidget(optFollow, 0, 0, 1, 2);
    textGrid->addWidget(optEnglish, 1, 0, 1, 2);
    textGrid->addWidget(lblCSVSeperator, 2, 0);
    textGrid->addWidget(cboCSVSeparator, 2, 1);
    textGrid->addWidget(lblT0String, 3, 0);
    textGrid->addWidget(txtT0String, 3, 1);

    fraDatabase = new QGroupBox(" Database options", this);
    fraDatabase->setObjectName("fraDatabase");
    lblExportType = new QLabel("Export Type :", fraDatabase);
    lstExportTypes = new QListWidget(fraDatabase);
    lstExportTypes->setMaximumHeight(70);
    // Each call creates a label and its box inside the database frame and stores them in the
    // member pointers passed by reference.
    auto field = [this](const char* caption, QLabel*& label, QLineEdit*& box) {
        label = new QLabel(caption, fraDatabase);
        box = new QLineEdit(fraDatabase);
    };
    field("Table (Access) :", lblTable, txtTable);
    field("Parameter field :", lblFieldPar, txtFieldPar);
    field("Location field :", lblFieldLoc, txtFieldLoc);
    field("Date field :", lblFieldDat, txtFieldDat);
    field("Time field :", lblFieldTim, txtFieldTim);
    field("Value field :", lblFieldVal, txtFieldVal);
    auto* dbGrid = new QGridLayout(fraDatabase);
    dbGrid->addWidget(lblExportType, 0, 0);
    dbGrid->addWidget(lstExportTypes, 0, 1);
    int row = 1;
    // The six fields fill grid rows 1 to 6 in this order, below the export type list.
    for (auto [label, box] : {std::pair{lblTable, txtTable}, {lblFieldPar, txtFieldPar},
                              {lblFieldLoc, txtFieldLoc}, {lblFieldDat, txtFieldDat},
                              {lblFieldTim, txtFieldTim}, {lblFieldVal, txtFieldVal}}) {
        dbGrid->addWidget(label, row, 0);
        dbGrid->addWidget(box, row, 1);
        ++row;
    }

    cmdOK = new QPushButton("&OK", this);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdHelp = new QPushButton("&Help", this);
    cmdOK->setDefault(true);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    buttons->addWidget(cmdHelp);
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(fraText);
    layout->addWidget(fraDatabase);
    layout->addLayout(buttons);

    // Help contexts
    setHelp(fraText, 8001);
    setHelp(optFollow, 8012);
    setHelp(optEnglish, 8012);
    setHelp(cboCSVSeparator, 8010);
    setHelp(txtT0String, 8011);
    setHelp(fraDatabase, 8002);
    setHelp(lstExportTypes, 8026);
    setHelp(txtTable, 8020);
    setHelp(txtFieldPar, 8021);
    setHelp(txtFieldLoc, 8022);
    setHelp(txtFieldDat, 8023);
    setHelp(txtFieldTim, 8024);
    setHelp(txtFieldVal, 8025);
    setHelp(cmdOK, 8008);
    setHelp(cmdCancel, 8009);
    setHelp(cmdHelp, 8007);

    // Current values
    (state.followRegionalSettings ? optFollow : optEnglish)->setChecked(true);
    txtT0String->setText(q(state.t0Text));
    // The comma (item 0) is the default when the stored separator is empty or not in the list. The
    // match uses only the first character: a stored "\t" selects item 3, TAB.
    int separator = 0;
    for (int i = 0; i < 6; ++i) {
        cboCSVSeparator->addItem(QString::fromUtf8(kSeparators[i].second),
                                 QString::fromUtf8(kSeparators[i].first));
        if (!kyd.strCSVSeparator().empty() && kyd.strCSVSeparator()[0] == kSeparators[i].first[0])
            separator = i;
    }
    cboCSVSeparator->setCurrentIndex(separator);
    // When no name matches the stored type, no row is current.
    for (const char* type : kExportTypes) {
        lstExportTypes->addItem(type);
        if (toUpper(type) == kyd.strDBType())
            lstExportTypes->setCurrentRow(lstExportTypes->count() - 1);
    }
    txtTable->setText(q(kyd.strDBTable()));
    txtFieldPar->setText(q(kyd.strDBFieldPar()));
    txtFieldLoc->setText(q(kyd.strDBFieldLoc()));
    txtFieldDat->setText(q(kyd.strDBFieldDat()));
    txtFieldTim->setText(q(kyd.strDBFieldTim()));
    txtFieldVal->setText(q(kyd.strDBFieldVal()));

    // OK closes the dialog only when cmdOK_Click accepts the input; otherwise the dialog stays
    // open for another try.
    connect(cmdOK, &QPushButton::clicked, this, [this] {
        if (cmdOK_Click()) accept();
    });
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
    // The Help button opens the help file at context 8000.
    connect(cmdHelp, &QPushButton::clicked, this,
            [] { showHelp(programState().helpFile, helpAnchor(8000)); });
}

bool frmExportOptions::cmdOK_Click() {
    ProgramState& state = programState();
    kyd::dataset::clsKyd& kyd = kydInstance();
    // The regional choice and the trimmed T0 text go into the program state before the check, so
    // they are kept even when the check fails.
    state.followRegionalSettings = optFollow->isChecked();
    state.t0Text = trim(txtT0String->text().toStdString());
    // The T0 text must be empty or start with "T0:". Any other text is rejected. If rt::parseDate
    // reads it, the box first gets the proposed form, "T0: " plus the date as YYYY-MM-DD HH:MM:SS
    // plus the scu suffix, ready for the retry. The message, with a help button for context 8011,
    // appears in both cases.
    if (!state.t0Text.empty() && state.t0Text.rfind("T0:", 0) != 0) {
        if (auto date = rt::parseDate(state.t0Text))
            txtT0String->setText(
                q("T0: " + rt::formatDate(*date, "YYYY-MM-DD HH:MM:SS") + "  (scu=       1s)"));
        kyd::platform::MessageRequest request;
        request.text = kyd::translation::TranslateStr(
            "Timestamp did not conform to KESTRA format. Please retry.");
        request.title = programName();
        request.icon = kyd::platform::MsgIcon::Exclamation;
        request.helpButton = true;
        request.helpFile = state.helpFile;
        request.helpContext = 8011;
        kyd::platform::showBox(request);
        return false;
    }
    // The separator is the item's data, the character itself, not its display text such as
    // "(TAB)".
    kyd.strCSVSeparator(cboCSVSeparator->currentData().toString().toStdString());
    QListWidgetItem* type = lstExportTypes->currentItem();
    // Without a current export type, the stored type is left as it was.
    if (type) kyd.strDBType(toUpper(trim(type->text().toStdString())));
    // Table and field names are stored as typed, without trimming.
    kyd.strDBTable(txtTable->text().toStdString());
    kyd.strDBFieldPar(txtFieldPar->text().toStdString());
    kyd.strDBFieldLoc(txtFieldLoc->text().toStdString());
    kyd.strDBFieldDat(txtFieldDat->text().toStdString());
    kyd.strDBFieldTim(txtFieldTim->text().toStdString());
    kyd.strDBFieldVal(txtFieldVal->text().toStdString());
    return true;
}

}  // namespace kyd::shell
