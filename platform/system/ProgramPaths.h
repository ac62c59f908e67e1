// Where the program lives and where it keeps the files it writes.
#pragma once

#include <string>

namespace kyd::platform {

// Folder of the running executable (no trailing separator).
std::string programDirectory();

// File name of the running executable, without folder.
std::string programFileName();

// The user's configuration folder for this program: $XDG_CONFIG_HOME/Kyd_View,
// default ~/.config/Kyd_View. Not created here.
std::string userConfigDirectory();

// The place for a file the program writes that ships with a default beside the
// program: the copy beside the program when it exists and is writable (a
// portable installation), otherwise the same name in the user's configuration folder.
std::string writableProgramFile(const std::string& fileName);

}  // namespace kyd::platform
