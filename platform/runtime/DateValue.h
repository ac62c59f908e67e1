// Date values as the program stores and exchanges them: a double counting days
// since 1899-12-30 00:00, the fraction being the time of day. Before
// 1899-12-30 the whole part counts days back while the fraction still counts
// the time forward: -1.25 is 1899-12-29 06:00. Calendar dates are proleptic
// Gregorian, years 100 to 9999.
#pragma once

namespace kyd::platform::runtime {

struct DateParts {
    int year = 1899;
    int month = 12;
    int day = 30;
    int hour = 0;
    int minute = 0;
    int second = 0;
};

// The date value of a calendar date (a whole number). Months and days out of
// range carry over (month 13 is January of the next year, day 0 the last day
// of the previous month); years 0 to 99 mean 2000 to 2029 and 1930 to 1999.
double dateSerial(int year, int month, int day);

// A time of day as a fraction of a day; out-of-range parts carry over.
double timeSerial(int hour, int minute, int second);

// The date value of a date and time; correct for dates before 1899-12-30 too,
// where adding dateSerial and timeSerial would count the time backwards.
double dateTimeSerial(int year, int month, int day, int hour, int minute, double second);

// The calendar parts of a date value, rounded to the nearest second (23:59:59.6
// becomes 00:00:00 of the next day). Values outside years 100 to 9999, and
// values that are not finite, give the nearest end of that range.
DateParts splitDate(double dateValue);

// Day of the week: 1 = Sunday ... 7 = Saturday.
int weekDay(double dateValue);

// Date values mapped onto a straight time line (days since 1899-12-30 where the
// fraction always moves forward), and back. Use these for date arithmetic.
double toLinearDays(double dateValue);
double fromLinearDays(double linearDays);

// The local date and time, to the second.
double now();

}  // namespace kyd::platform::runtime
