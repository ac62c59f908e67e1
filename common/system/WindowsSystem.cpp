// System folders, module path and sleep.
#include "common/system/WindowsSystem.h"

#include <chrono>
#include <filesystem>
#include <thread>

#include "platform/system/ProgramPaths.h"

namespace kyd::vitrum {

// The instance is created on first use and shared by every later call.
WindowsSystem& windowsSystem() {
    static WindowsSystem instance;
    return instance;
}

std::string WindowsSystem::TempDir() const {
    std::error_code ec;
    std::string dir = std::filesystem::temp_directory_path(ec).string();
    // A failed lookup or an empty result falls back to "/tmp". The loop below strips trailing
    // separators but stops at one character, so a root "/" survives.
    if (ec || dir.empty()) dir = "/tmp";
    while (dir.size() > 1 && (dir.back() == '/' || dir.back() == '\\')) dir.pop_back();
    return dir;
}

std::string WindowsSystem::SystemDir() const { return "/usr/lib"; }

std::string WindowsSystem::ModulePath(std::int64_t) const {
    std::string path = platform::programDirectory() + "/" + platform::programFileName();
    // The handle argument is ignored. The joined path is cut to 256 characters.
    if (path.size() > 256) path.resize(256);
    return path;
}

void WindowsSystem::Sleep(std::int32_t MilliSeconds) const {
    // Zero or negative durations return at once.
    if (MilliSeconds > 0) std::this_thread::sleep_for(std::chrono::milliseconds(MilliSeconds));
}

}  // namespace kyd::vitrum
