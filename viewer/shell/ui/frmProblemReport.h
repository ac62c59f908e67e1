// The problem report dialog: the user describes a problem or a change request
// and enters a mail server and an own address. Nothing is sent from here; the
// dialog only keeps the server and sender, which its opener remembers.
#pragma once

#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QStatusBar>
#include <functional>
#include <string>

namespace kyd::shell {

class frmMail : public QDialog {
    Q_OBJECT
public:
    // Builds and translates the dialog; "Problem report" is selected.
    explicit frmMail(QWidget* parent = nullptr);

    // The SMTP server; setting it also fills txtServer.
    const std::string& MailServer() const { return mailServer_; }
    void setMailServer(const std::string& server);
    // The sender's address; setting it also fills txtFrom.
    const std::string& MailFrom() const { return mailFrom_; }
    void setMailFrom(const std::string& from);

    QStatusBar* stbStatus;
    QRadioButton* optType[2];  // 0: problem report, 1: change request
    QLabel* lblLabels[3];      // description, server, address
    QPlainTextEdit* txtProblem;
    QLineEdit* txtServer;
    QLineEdit* txtFrom;
    QPushButton* cmdSend;
    QPushButton* cmdCancel;

private:
    void cmdSend_Click();
    void cmdCancel_Click();

    std::string mailServer_;
    std::string mailFrom_;
};

// Shows the dialog; by default modally (exec). Tests pass their own.
using ProblemReportShow = std::function<void(frmMail&)>;

// The Help menu's problem report: fills the dialog's server and sender from
// the settings file, shows it and writes both back once it is closed.
void runProblemReport(QWidget* parent, const std::string& settingsFile,
                      const ProblemReportShow& show = {});

}  // namespace kyd::shell
