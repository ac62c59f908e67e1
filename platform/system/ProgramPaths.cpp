// Program and configuration folders on Linux.
#include "platform/system/ProgramPaths.h"

#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <system_error>

namespace fs = std::filesystem;

namespace kyd::platform {

namespace {
fs::path executablePath() {
    std::error_code ec;
    // /proc/self/exe links to the running executable. If it cannot be read, the current directory
    // is joined with the name Kyd_View, so programDirectory then names the working directory.
    fs::path p = fs::read_symlink("/proc/self/exe", ec);
    if (ec) return fs::current_path(ec) / "Kyd_View";
    return p;
}
}  // namespace

std::string programDirectory() { return executablePath().parent_path().string(); }

std::string programFileName() { return executablePath().filename().string(); }

std::string userConfigDirectory() {
    const char* xdg = std::getenv("XDG_CONFIG_HOME");
    // An empty XDG_CONFIG_HOME counts as unset, and so does an empty HOME below.
    if (xdg && *xdg) return (fs::path(xdg) / "Kyd_View").string();
    const char* home = std::getenv("HOME");
    // Without HOME the temporary directory becomes the base.
    fs::path base = (home && *home) ? fs::path(home) / ".config" : fs::temp_directory_path();
    return (base / "Kyd_View").string();
}

std::string writableProgramFile(const std::string& fileName) {
    fs::path beside = fs::path(programDirectory()) / fileName;
    // access also fails when the file does not exist, so only an existing, writable file beside
    // the program is chosen.
    if (::access(beside.c_str(), W_OK) == 0) return beside.string();
    return (fs::path(userConfigDirectory()) / fileName).string();
}

}  // namespace kyd::platform
