// Reading an axis limit typed into a limit box: on a date axis the box's own
// format ("2026 Jun 04 00:00"), the program's time-step format
// ("2026-06-04 00:00:00") and the other date texts the date reader takes; on
// other axes a number with either "." or "," as decimal separator.
#pragma once

#include <optional>
#include <string_view>

namespace kyd::chart {

// The value of `text` (a date value in days since 1899-12-30 on a date axis),
// or nullopt when the whole text does not read as one.
std::optional<double> readLimitText(std::string_view text, bool dateAxis);

}  // namespace kyd::chart
