// File helpers of the dataset layer: existence, bounded line reading and the
// settings-file read that interface files use.
#pragma once

#include <cstddef>
#include <istream>
#include <optional>
#include <string>

namespace kyd::dataset {

// True when the path names an existing file or folder; an empty or blank path
// is false without touching the disk.
bool FileExists(const std::string& path);

// The next line of a text stream, ended by LF, CR LF or CR, without its end;
// nullopt at the end of the stream. A line longer than maxLength bytes is
// returned cut to maxLength; the rest of it is skipped.
std::optional<std::string> readTextLine(std::istream& in, std::size_t maxLength = 1 << 20);

// A value of a settings file as the program's settings reads do: read with a
// growing buffer (100 up to 1000000 characters); an empty or missing value,
// or one that does not fit, gives the default.
std::string GetIniString(const std::string& section, const std::string& key,
                         const std::string& defaultValue, const std::string& file);

}  // namespace kyd::dataset
