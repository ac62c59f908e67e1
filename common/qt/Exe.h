// Exe: a program to run (in its own folder), with its exit code and waiting.
#pragma once

#include <QProcess>
#include <memory>
#include <string>

#include "platform/com/Object.h"

namespace kyd::vitrum {

class File;

class Exe : public com::Object {
public:
    static constexpr std::int32_t StillActive = 259;

    Exe();
    ~Exe() override;
    std::string Path() const;
    void setPath(const std::string& path);
    std::shared_ptr<vitrum::File> File_() { return file_; }
    std::string Parameters() const { return parameters_; }
    void setParameters(const std::string& parameters) { parameters_ = parameters; }
    // 1: a normal window with focus; 0: hidden (output discarded).
    std::int32_t WindowStyle() const { return windowStyle_; }
    void setWindowStyle(std::int32_t style) { windowStyle_ = style; }

    // Starts the program in its own folder; the parameters are split as a
    // command line (blanks, double quotes).
    void Shell();
    std::int64_t ProcessHandle() const;
    // The exit code; 259 while the program runs (and when it could not start: -1).
    std::int32_t ExitCode();
    bool IsStillActive() { return ExitCode() == StillActive; }
    // Polls every 100 ms until the program has ended.
    void Wait();
    void ShellAndWaite();

private:
    std::shared_ptr<vitrum::File> file_;
    std::string parameters_;
    std::int32_t windowStyle_ = 1;
    std::unique_ptr<QProcess> process_;
    bool failed_ = false;
};

}  // namespace kyd::vitrum
