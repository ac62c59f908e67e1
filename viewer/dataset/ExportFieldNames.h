// Names and widths of the fields an export table is made of: matrix columns
// named after parameters or locations (cut and cleaned for dBase tables, made
// unique with a number), and the width of the text fields.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::dataset {

// The field name of a column. Outside dBase mode the name as it is. In dBase
// mode: upper case, from the first letter A-Z on, at most 10 characters
// without trailing blanks, every character but A-Z, 0-9 and "_" after the
// first made "_"; "FIELD" (with count + 1 when a count is given) when the name
// has no letter. With a count the name is made unique among strUsed by a
// number 1, 2, ... appended, the name being cut to keep 10 characters.
std::string funFieldName(bool blnDBase, std::string_view strName,
                         const std::vector<std::string>& strUsed, std::optional<int> intCount);

// The width of a text field holding the names: the longest name's number of
// characters, at least 20, rounded up to a multiple of 5.
int funTextFieldWidth(const std::vector<std::string>& strNames);

// The number of characters (not bytes) of a UTF-8 text.
std::size_t characterCount(std::string_view text);

}  // namespace kyd::dataset
