// DateTimeX: a date/time value (days since 1899-12-30, time as fraction; 0 is
// empty) that reads many written forms (month words of several languages,
// compact yyyymmddhhnnss stamps, Julian day numbers) and writes with a fixed,
// language-independent month abbreviation ("Mrt" for March).
#pragma once

#include <cstdint>
#include <string>

#include "platform/com/Object.h"
#include "platform/com/Variant.h"

namespace kyd::vitrum {

class DateTimeX : public com::Object {
public:
    DateTimeX() = default;
    explicit DateTimeX(double serial) : serial_(serial) {}

    // Formatted (default "yyyy-mmm-dd hh:mm:ss") with the fixed month table.
    std::string Value(const std::string& format = {});
    // Reads a date value, a number or a text (see the reading rules); never
    // raises: unreadable input leaves the value empty.
    void setValue(const com::Variant& value, const std::string& format = {});
    std::string Text();
    std::string Regional(const std::string& format = "yyyy-mmm-dd hh:mm:ss");
    std::string SQL();

    double DaysFrom1899dec30() const { return serial_; }
    void setDaysFrom1899dec30(double serial) { serial_ = serial; }
    double vbDate() const { return serial_; }
    void setvbDate(double serial) { serial_ = serial; }
    double JulianDate() const { return serial_ + 2415018.5; }
    void setJulianDate(double julian) { serial_ = julian - 2415018.5; }

    bool isEmpty() const { return serial_ == 0; }
    void Clear() { serial_ = 0; }

    int Year() const;
    int Month() const;
    int Quarter() const;
    int Day() const;
    int DayOfYear() const;
    int Hour() const;
    int Minute() const;
    int Second() const;
    // 1 to 7 counted from FirstDayOfWeek (1 = Sunday ... 7 = Saturday).
    int WeekDay(int FirstDayOfWeek = 1) const;
    // Week number, weeks starting on Sunday; FirstWeekOfYear 1 = the week of
    // January 1, 2 = the first week with four days, 3 = the first full week.
    int Week(int FirstWeekOfYear = 1) const;

    void SetSerial(int Year, int Month, int Day, int Hour = 0, int Minute = 0, int Second = 0);
    void SetDateSerial(int Year, int Month, int Day);
    void SetTimeSerial(int Hour, int Minute = 0, int Second = 0);

    // The error number the last setValue left (100: unknown month word; 0: none).
    int LastErrorNumber() const { return lastError_; }

private:
    void readNumber(double number);
    void readText(const std::string& text);
    void readWithFormat(const std::string& text, const std::string& format);

    double serial_ = 0;
    int lastError_ = 0;
};

}  // namespace kyd::vitrum
