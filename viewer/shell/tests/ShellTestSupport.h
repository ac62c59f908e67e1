// Shared set-up of the shell tests: a Qt application, a scripted message
// service, a program end that throws instead of ending the process, and
// temporary folders.
#pragma once

#include <QApplication>
#include <filesystem>
#include <fstream>
#include <memory>
#include <string>

#include "platform/messages/MessageService.h"
#include "viewer/base/EndProgram.h"
#include "viewer/base/ProgramState.h"
#include "viewer/base/Session.h"
#include "viewer/translation/clsDSSlng.h"

namespace kyd::shell::test {

using namespace kyd::base;

// Thrown by the terminator that resetShell installs, so a test can catch a program end and check
// its exit status.
struct ProgramEnded {
    int status;
};

// One application object per test process, made on the first call with the offscreen platform so
// tests need no display; argc and argv are static because QApplication keeps references to them.
inline QApplication& qtApp() {
    static int argc = 1;
    static char name[] = "shell_tests";
    static char* argv[] = {name, nullptr};
    static QApplication* app = [] {
        qputenv("QT_QPA_PLATFORM", "offscreen");
        return new QApplication(argc, argv);
    }();
    return *app;
}

// Fresh program state, scripted boxes and a throwing program end.
inline std::shared_ptr<kyd::platform::ScriptedMessageService> resetShell() {
    programState() = ProgramState{};
    kyd::translation::languageClass() = kyd::translation::clsDSSlng{};
    setUnattended(false);
    // Clearing the end work keeps a program end in this test from running work that an earlier
    // test registered.
    setEndProgramWork(nullptr);
    clearEndRequest();
    setProgramTerminator([](int status) { throw ProgramEnded{status}; });
    auto boxes = std::make_shared<kyd::platform::ScriptedMessageService>();
    kyd::platform::setMessageService(boxes);
    return boxes;
}

class TempDir {
public:
    TempDir() {
        // The process id and a per-process counter keep folders of parallel test processes, and of
        // several TempDirs in one process, apart.
        path_ = std::filesystem::temp_directory_path() /
                ("kyd_shell_" + std::to_string(::getpid()) + "_" + std::to_string(counter()++));
        std::filesystem::create_directories(path_);
    }
    ~TempDir() {
        std::error_code ec;
        // The error_code overload keeps a failing removal from throwing out of the destructor.
        std::filesystem::remove_all(path_, ec);
    }
    std::string file(const std::string& name) const { return (path_ / name).string(); }
    std::string write(const std::string& name, const std::string& content) const {
        // Binary mode writes the content byte for byte; the full path is returned for use as an
        // argument.
        std::ofstream(path_ / name, std::ios::binary) << content;
        return file(name);
    }
    const std::filesystem::path& path() const { return path_; }

private:
    static int& counter() {
        static int c = 0;
        return c;
    }
    std::filesystem::path path_;
};

}  // namespace kyd::shell::test
