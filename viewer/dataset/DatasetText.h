// Text helpers of the dataset layer that the viewer's shared helpers lack: the
// list split of interface-file keys and strict number reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace kyd::dataset {

// Splits text at separator (a blank when empty) as funSplit does: an item that
// starts with a double quote runs to the next one and loses both. With
// trimItems the blanks around every item are dropped as well (funSplit keeps
// those before a separator). An empty text gives no items.
std::vector<std::string> splitList(std::string_view text, std::string_view separator,
                                   bool trimItems);

// The number a whole text spells (blanks around it allowed, point as decimal
// separator, optional sign and exponent); nullopt for anything else.
std::optional<double> strictNumber(std::string_view text);

}  // namespace kyd::dataset
