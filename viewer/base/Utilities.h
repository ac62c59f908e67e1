// Small shared helpers of the viewer: message formatting, paths, quoting,
// splitting and searching.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::base {

// Fills "%1", "%2", ... with the arguments; only the first occurrence of each
// marker is replaced, markers without an argument stay.
std::string funFormatMsg(std::string_view templ, const std::vector<std::string>& args);

// Number as the old runtime's Str(): a leading blank for values >= 0.
std::string strNumber(long long value);
std::string strNumber(double value);

// True when the path names an existing file or folder; an empty or blank path
// is false without touching the disk.
bool FileExists(const std::string& path);

// Absolute path. Paths keep their case on this platform.
std::string funFullPathName(const std::string& path);
// There are no short names here: the path itself.
std::string funShortPathName(const std::string& path);
// Folder part, ending with a separator; the current folder when the path has none.
std::string funPathOf(const std::string& path);
// The part after the last separator.
std::string funFileNameOf(const std::string& path);

std::string funQuoteIfNeeded(std::string_view text);
std::string funUnquote(std::string_view text);

// Splits honouring double quotes; returns the number of items minus one.
int funSplit(std::string_view text, std::string_view separator, bool trim,
             std::vector<std::string>& items);
// Splits a list of numbers into 16-bit integers; returns the number of items minus one.
int funSplitIndices(std::string_view text, std::string_view separator,
                    std::vector<std::int16_t>& items);

// A multi-file dialog result (NUL-separated: folder, then names) as command-line text.
std::string funSelectedToCommandLine(std::string_view dialogResult);

// Julian day number of a date text; a date before 1899-12-30 also changes the
// text to "D " followed by the text. Returns 0 when the text is no date.
double funDateToJulian(std::string& dateText);

// Binary searches in ascending arrays; linear searches; all give the index or -1.
int funFindSortedNumber(std::string_view key, const std::vector<std::string>& items);
int funFindSortedText(std::string_view key, const std::vector<std::string>& items);
int funFindNumber(double key, const std::vector<double>& items);
int funFindText(std::string_view key, const std::vector<std::string>& items);

// Position (from 1) of the last occurrence, 0 when none.
int funInStrRev(std::string_view text, std::string_view search);

// Text helpers used across the shell.
std::string trim(std::string_view text);
std::string toLower(std::string_view text);
std::string toUpper(std::string_view text);
bool iequals(std::string_view a, std::string_view b);

}  // namespace kyd::base
