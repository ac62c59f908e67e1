// Running programs with QProcess.
#include "common/qt/Exe.h"

#include <QCoreApplication>
#include <QThread>

#include "common/files/File.h"

namespace kyd::vitrum {

Exe::Exe() : file_(std::make_shared<vitrum::File>()) {}

Exe::~Exe() {
    // A program still running goes on by itself.
    if (process_ && process_->state() != QProcess::NotRunning) {
        // Destroying a running QProcess ends the program, so the process is detached from its
        // parent and the pointer released, leaving the program to run on.
        process_->setParent(nullptr);
        process_.release();
    }
}

std::string Exe::Path() const { return file_->Path(); }
void Exe::setPath(const std::string& path) { file_->setPath(path); }

void Exe::Shell() {
    process_ = std::make_unique<QProcess>();
    failed_ = false;
    const std::string folder = file_->Dir()->Path();
    if (!folder.empty()) process_->setWorkingDirectory(QString::fromStdString(folder));
    // Window style 0 sends the program's standard output to the null device.
    if (windowStyle_ == 0) process_->setStandardOutputFile(QProcess::nullDevice());
    process_->setProgram(QString::fromStdString(file_->Path()));
    process_->setArguments(QProcess::splitCommand(QString::fromStdString(parameters_)));
    process_->start();
    // A start not reported within 10 seconds marks the run as failed, so ExitCode gives -1.
    if (!process_->waitForStarted(10000)) failed_ = true;
}

std::int64_t Exe::ProcessHandle() const { return process_ ? process_->processId() : 0; }

std::int32_t Exe::ExitCode() {
    if (!process_ || failed_) return -1;
    if (process_->state() != QProcess::NotRunning) {
        // A zero wait lets the process state catch up without blocking.
        process_->waitForFinished(0);
        if (process_->state() != QProcess::NotRunning) return StillActive;
    }
    // A crashed program reports -1, not its exit code.
    if (process_->exitStatus() == QProcess::CrashExit) return -1;
    return process_->exitCode();
}

void Exe::Wait() {
    while (IsStillActive()) {
        // Pending events run between waits so windows stay responsive while the program runs.
        if (QCoreApplication::instance()) QCoreApplication::processEvents();
        process_->waitForFinished(100);
    }
}

void Exe::ShellAndWaite() {
    Shell();
    Wait();
}

}  // namespace kyd::vitrum
