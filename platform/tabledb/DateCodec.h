// Dates of the table database: conversions between the program's date values, the time line the
// stores keep, calendar parts, and the date texts of statements and dBase files.
//
// Storage number: a number of days since 1899-12-30 00:00 on a straight time line (before that
// day the fraction still moves forward, so 1899-12-29 06:00 is -0.75), rounded to whole
// milliseconds. The in-memory stores and the SQLite files written by earlier versions keep dates
// as such REAL numbers; the SQLite files this program creates keep them as ISO texts
// "yyyy-mm-dd hh:mm:ss.fff" (four-digit year, always with milliseconds, so that text order is
// time order), which other programs read as dates. Either way the column's declared type is
// DATETIME, stored dates sort in time order and a date literal compares equal to a stored date of
// the same millisecond.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace kyd::platform::tabledb::dates {

struct CivilTime {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
    int millisecond = 0;
};

// (The straight time line of program date values is platform/runtime's
// toLinearDays / fromLinearDays.)

// The storage number of a program date value, rounded to the millisecond.
double toStorage(double dateValue);
// The program date value of a storage number.
double fromStorage(double storage);

// Whole milliseconds since 1899-12-30 00:00 of a straight-line day count.
std::int64_t linearToMilliseconds(double linearDays);
double millisecondsToLinear(std::int64_t ms);

// Days since 1899-12-30 of a proleptic Gregorian date (no range check).
std::int64_t daysFromCivil(int year, int month, int day);
CivilTime civilFromMilliseconds(std::int64_t ms);

// Storage number of calendar parts; nullopt when a part is out of range (years 1 to 9999).
std::optional<double> storageFromCivil(const CivilTime& t);

// The text of a date value: "yyyy/mm/dd", followed by " hh:mm:ss" when the time of day, rounded
// to the second, is not midnight. The last second of 9999 does not round into the year 10000.
std::string formatDateValue(double dateValue);

// Parses the inside of a date literal or a date text: "yyyy/mm/dd", "yyyy-mm-dd", "mm/dd/yyyy"
// (a year of three or four digits, first or last; one- and two-digit parts otherwise),
// each optionally followed by "hh:mm" or "hh:mm:ss" (and AM/PM), or a time alone. Returns the
// storage number, or nullopt when the text is no valid date.
std::optional<double> parseDateText(std::string_view text);

// The ISO text "yyyy-mm-dd hh:mm:ss.fff" of a storage number; nullopt outside the years 1 to
// 9999 (and for numbers that are not finite), where the text would not sort in time order.
std::optional<std::string> isoTextFromStorage(double storage);

// The storage number of an ISO date text: "yyyy-mm-dd", optionally followed by a blank or "T" and
// "hh:mm", "hh:mm:ss" or "hh:mm:ss.f..." (any number of fraction digits, rounded to the
// millisecond). Nothing else may follow; nullopt for any other text or an invalid date, also
// when the rounding carries the date past 9999-12-31 23:59:59.999.
std::optional<double> storageFromIsoText(std::string_view text);

}  // namespace kyd::platform::tabledb::dates
