// Formatting date values with the classic date pattern codes.
#pragma once

#include <string>
#include <string_view>

namespace kyd::platform::runtime {

// Formats a date value (rounded to the nearest second). Codes, in any case:
//   yyyy year (4 digits)    yy year (2 digits)
//   m / mm  month (1 / 2 digits), or minutes when the nearest code before it is
//           h/hh or the nearest code after it is s/ss (other characters may stand
//           between, as in "hh:mm" and "mm:ss")
//   mmm     month abbreviation "Jan" .. "Dec"   mmmm  month name "January" ..
//   d / dd  day (1 / 2 digits)   ddd  weekday "Sun" .. "Sat"   dddd  "Sunday" ..
//   h / hh  hour, 24-hour clock  n / nn  minutes    s / ss  seconds
// Text in double quotes and the character after a backslash are copied
// literally; every other character is copied as it is.
// Examples: "yyyy-MM-dd hh:mm:ss", "dd-mm-yyyy hh:nn", "yyyy mmm dd hh:mm".
std::string formatDate(double dateValue, std::string_view pattern);

}  // namespace kyd::platform::runtime
