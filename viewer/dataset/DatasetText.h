// Text helpers of the dataset layer: blank trimming, ASCII case, the list split
// of interface-file keys (double-quoted items may hold the separator), the
// folder and name parts of a path, and strict number reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::dataset {

// Without leading and trailing blanks (spaces only).
std::string trimText(std::string_view text);
std::string upperText(std::string text);

// Splits text at separator (a blank when empty) honouring double quotes: an
// item that starts with a double quote runs to the next one and loses both;
// with trimItems the blanks around items are dropped. An empty text gives no
// items.
std::vector<std::string> splitList(std::string_view text, std::string_view separator,
                                   bool trimItems);

// The folder part of a path, ending with a separator ("/" or "\"); the current
// folder when the path has none.
std::string folderOf(const std::string& path);
// The part after the last separator.
std::string fileNameOf(const std::string& path);

// The number a whole text spells (blanks around it allowed, point as decimal
// separator, optional sign and exponent); nullopt for anything else.
std::optional<double> strictNumber(std::string_view text);

}  // namespace kyd::dataset
