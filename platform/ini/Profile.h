// Reading and writing settings files ("[Section]" headers, "key=value" lines)
// with the observable behaviour of the classic private-profile routines that
// existing settings, interface and template files rely on:
// - section and key names match without regard to ASCII case; blanks around
//   names, "=" and values are ignored; "[ Name ]" is the section Name;
// - a value wholly in double or single quotes is returned without them;
// - the first section and the first key of a name win;
// - a key with an empty value reads as empty; a missing key or section reads
//   as the default without its trailing blanks; a line without "=" is no key;
// - CR LF and LF line ends are both read, and so is a CR that ends the file;
//   written lines follow the file's style.
// Every call reads the file anew (nothing is cached). Writes replace the file
// atomically and leave the lines they do not concern byte for byte.
// Names and values are cut at an embedded NUL, as the classic routines would.
#pragma once

#include <cstddef>
#include <filesystem>
#include <optional>
#include <string>

namespace kyd::platform::profile {

// Like GetPrivateProfileString.
// - section and key given: the value (or the default) is copied into `out`,
//   cut to bufferSize - 1 characters; returns the number of characters copied.
// - section given, key nullopt: the key names of the section.
// - section nullopt: the section names of the file.
// A list holds each name followed by a NUL; `out` receives the first
// `returned` characters of the list followed by one more NUL, so a list that
// fits ends in a double NUL ("A\0B\0\0", returns 4). A list that does not fit
// in bufferSize characters (names, NULs and the final NUL) returns
// bufferSize - 2. A missing file or section gives an empty list ("\0", 0).
// bufferSize 0 (or below 2 for lists) copies nothing and returns 0.
std::size_t getString(const std::filesystem::path& file, const std::optional<std::string>& section,
                      const std::optional<std::string>& key, const std::string& defaultValue,
                      std::string& out, std::size_t bufferSize);

// The value of the section's first key of that name as the file holds it:
// blanks around it removed, but enclosing quotes kept, so that a list of quoted
// items ("a","b") can be split before its items are unquoted. Nullopt for a
// missing key or section.
std::optional<std::string> getRawValue(const std::filesystem::path& file,
                                       const std::string& section, const std::string& key);

// Like GetPrivateProfileInt: the leading whole number of the value (blanks and
// a sign allowed; reading stops at the first other character; text without a
// number gives 0; numbers beyond the int range are clamped). A missing key or
// an empty value gives the default.
int getInt(const std::filesystem::path& file, const std::string& section, const std::string& key,
           int defaultValue);

// Like WritePrivateProfileString.
// - key and value given: replaces the value of the section's first key of that
//   name in place, or adds "key=value" after the section's last key line, or
//   appends "[section]" and "key=value" at the end of the file.
// - value nullopt: deletes the key from the section.
// - key nullopt: deletes every section of that name (header and all its lines).
// Creates a missing file, but not its folder. Returns true on success.
// Refused (false, file unchanged): an empty key, a key holding "=" or starting
// with "[", a section holding "]", or any name or value holding a line break,
// since those would change the file's structure. A write never changes how any
// other key reads, and a value written reads back as the routines read it
// (blanks around it removed, enclosing quotes removed). Blanks after "=" of a
// replaced value stay unless the new value starts with blanks of its own, so
// writing the same value again leaves the file as it is.
bool writeString(const std::filesystem::path& file, const std::string& section,
                 const std::optional<std::string>& key, const std::optional<std::string>& value);

}  // namespace kyd::platform::profile
