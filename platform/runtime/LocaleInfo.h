// What the program takes from the user's locale: the decimal separator and
// the short date pattern. Both are read from the process's current C locale
// (LC_NUMERIC, LC_TIME), which a program sets from the environment with
// setlocale(LC_ALL, "") (the GUI toolkit does so when it starts).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace kyd::platform::runtime {

// The locale's decimal separator; '.' for the C locale or a separator that is
// not a single byte.
char decimalSeparator();

// The locale's short date pattern in the formatter's codes (formatDate);
// "yyyy-MM-dd" for the C locale or when nothing sensible can be derived.
std::string shortDateFormat();

// The same, without the defaults: nullopt for the C/POSIX locale.
std::optional<std::string> localeDecimalSeparator();
std::optional<std::string> localeShortDatePattern();

// Keeps the locale's decimal separator for the functions above, then sets the
// process's numeric locale to "C": every number the program or a library
// writes or reads through the C library (printf, strtod) then uses a point,
// as files require, while the separator the user chose stays known where a
// text is meant for the user. Call once, after the locale was taken from the
// environment.
void pinNumericLocale();

// Converts a strftime date format (as nl_langinfo(D_FMT) gives it) into the
// formatter's codes: %d -> dd, %e -> d, %m -> MM, %Y -> yyyy, %y -> yy,
// %b/%h -> MMM, %B -> MMMM, %D -> MM/dd/yy, %F -> yyyy-MM-dd, %% -> %; letters
// in the literal text are quoted. Nullopt for other conversions or when day,
// month or year is missing.
std::optional<std::string> datePatternFromStrftime(std::string_view format);

}  // namespace kyd::platform::runtime
