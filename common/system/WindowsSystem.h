// WindowsSystem: the global object for system folders, the program's module
// path and sleeping.
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Object.h"

namespace kyd::vitrum {

class WindowsSystem : public com::Object {
public:
    // The temporary folder, without a trailing separator.
    std::string TempDir() const;
    // The folder of the system's shared libraries.
    std::string SystemDir() const;
    // The full file name of the program (hWndMain 0; other handles give the
    // same), at most 256 characters.
    std::string ModulePath(std::int64_t hWndMain = 0) const;
    void Sleep(std::int32_t MilliSeconds) const;
    // Nothing to do here: libraries are not registered with the system.
    void DllUnregister(const std::string& Path) const {}
};

WindowsSystem& windowsSystem();

}  // namespace kyd::vitrum
