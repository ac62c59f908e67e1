// Whole-section access for the settings-file objects, built on the platform's
// key-level profile routines (which have no section read or write of their own).
#pragma once

#include <cstddef>
#include <string>

namespace kyd::vitrum {

// The section's entries as "key=value" texts, each followed by a zero
// character, cut to bufferSize - 1 characters; empty when there are none.
std::string readSection(const std::string& file, const std::string& section, std::size_t bufferSize);

// Replaces the section by the entries (texts "key=value" separated by zero
// characters); entries without "=" are left out. No entries: the section goes.
void writeSection(const std::string& file, const std::string& section, const std::string& entries);

}  // namespace kyd::vitrum
