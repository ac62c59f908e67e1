// The problem report dialog.
#include "viewer/shell/ui/frmProblemReport.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QVBoxLayout>

#include "viewer/shell/ProblemReport.h"
#include "viewer/translation/FormTranslation.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::shell {

namespace {

QString q(const std::string& text) { return QString::fromStdString(text); }

QLabel* makeLabel(QWidget* parent, const char* text, QWidget* buddy) {
    auto* label = new QLabel(text, parent);
    label->setObjectName("lblLabels");
    label->setBuddy(buddy);
    return label;
}

}  // namespace

// The window title is set here from the untranslated caption and replaced with its translation
// once the controls have been translated below.
frmMail::frmMail(QWidget* parent) : QDialog(parent) {
    setObjectName("frmMail");
    setWindowTitle(problemReportText::caption);
    setModal(true);

    optType[0] = new QRadioButton("Problem report", this);
    optType[1] = new QRadioButton("Change request", this);
    for (QRadioButton* option : optType) option->setObjectName("optType");
    // Both options have the dialog as parent, so Qt keeps them mutually exclusive; the problem
    // report starts checked.
    optType[0]->setChecked(true);

    txtProblem = new QPlainTextEdit(this);
    txtProblem->setObjectName("txtProblem");
    txtProblem->setToolTip(
        "Enter the problem/change request here. The name of the program and the version will be "
        "added automatically.");
    txtServer = new QLineEdit(this);
    txtServer->setObjectName("txtServer");
    txtServer->setToolTip("The name of the SMTP (POP3) mail server.");
    txtFrom = new QLineEdit(this);
    txtFrom->setObjectName("txtFrom");

    lblLabels[0] = makeLabel(this, "&Description :", txtProblem);
    lblLabels[1] = makeLabel(this, "SMTP Ser&ver :", txtServer);
    lblLabels[2] = makeLabel(this, "&Your e-mail address :", txtFrom);

    cmdSend = new QPushButton("&Send", this);
    cmdSend->setObjectName("cmdSend");
    // As the default button, Send is pressed by Enter in the single-line fields.
    cmdSend->setDefault(true);
    cmdCancel = new QPushButton("&Cancel", this);
    cmdCancel->setObjectName("cmdCancel");
    // The lambdas forward to the private handlers, which stay callable without going through the
    // clicked signals.
    connect(cmdSend, &QPushButton::clicked, this, [this] { cmdSend_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    stbStatus = new QStatusBar(this);
    stbStatus->setObjectName("stbStatus");
    stbStatus->setSizeGripEnabled(false);

    auto* types = new QHBoxLayout;
    types->addWidget(optType[0]);
    types->addWidget(optType[1]);
    types->addStretch(1);

    auto* fields = new QGridLayout;
    // The server and address labels sit in column 0 beside their fields; the description label
    // goes above txtProblem in the body instead.
    fields->addWidget(lblLabels[1], 0, 0);
    fields->addWidget(txtServer, 0, 1);
    fields->addWidget(lblLabels[2], 1, 0);
    fields->addWidget(txtFrom, 1, 1);

    auto* buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(cmdSend);
    buttons->addWidget(cmdCancel);

    auto* body = new QVBoxLayout;
    body->addLayout(types);
    body->addWidget(lblLabels[0]);
    // Stretch factor 1 gives the description all extra height when the dialog is resized.
    body->addWidget(txtProblem, 1);
    body->addLayout(fields);
    body->addLayout(buttons);

    auto* layout = new QVBoxLayout(this);
    // The outer layout has no margins so the status bar reaches the window edges; only the body
    // gets margins (set below).
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addLayout(body, 1);
    body->setContentsMargins(11, 11, 11, 6);
    layout->addWidget(stbStatus);
    resize(460, 360);

    // TranslateForm handles the children's captions; the title, the status text and the default
    // description are then filled from problemReportText through TranslateStr, so the description
    // box opens with translated text.
    kyd::translation::TranslateForm(this);
    setWindowTitle(q(kyd::translation::TranslateStr(problemReportText::caption)));
    stbStatus->showMessage(q(kyd::translation::TranslateStr(problemReportText::status)));
    txtProblem->setPlainText(q(kyd::translation::TranslateStr(problemReportText::description)));
}

// The stored value is what MailServer() returns unless Send replaces it.
void frmMail::setMailServer(const std::string& server) {
    mailServer_ = server;
    txtServer->setText(q(server));
}

void frmMail::setMailFrom(const std::string& from) {
    mailFrom_ = from;
    txtFrom->setText(q(from));
}

// Nothing is sent; the server and address the user entered are kept so that
// the opener remembers them.
void frmMail::cmdSend_Click() {
    // Both fields pass through flattenLineBreaks before being stored; accept() then ends exec()
    // with Accepted.
    mailServer_ = flattenLineBreaks(txtServer->text().toStdString());
    mailFrom_ = flattenLineBreaks(txtFrom->text().toStdString());
    accept();
}

// The values set by the opener stay as they were.
void frmMail::cmdCancel_Click() { reject(); }

// The settings are written back however the dialog closes; after Cancel or closing the frame the
// stored values are still those read from the file. A custom show replaces exec(), and whatever
// the dialog holds afterwards is written.
void runProblemReport(QWidget* parent, const std::string& settingsFile, const ProblemReportShow& show) {
    frmMail dialog(parent);
    const MailSettings before = readMailSettings(settingsFile);
    dialog.setMailServer(before.server);
    dialog.setMailFrom(before.from);
    if (show) {
        show(dialog);
    } else {
        dialog.exec();
    }
    writeMailSettings(settingsFile, {dialog.MailServer(), dialog.MailFrom()});
}

}  // namespace kyd::shell
