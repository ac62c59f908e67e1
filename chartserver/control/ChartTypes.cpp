// Chart control: kind mapping, date values and patterns, colour numbers.
#include "chartserver/control/ChartTypes.h"

#include <QFileInfo>
#include <QTimeZone>
#include <array>
#include <cmath>

namespace kyd::chartctl {

namespace {

struct KindInfo {
    const char* name;
    DrawnKind drawn;
    bool itself;  // false: `drawn` stands in
};

// The drawn kind of every stored kind (how each is drawn: ChartSeriesKinds.cpp and the
// table in chartserver/README.md). Gantt is drawn as horizontal bars, its own look with a
// single value list. The kinds without a drawing of their own take the drawn kind that
// shows the same values most faithfully on a flat x/y chart:
//   3-D point -> Point; 3-D bar, image bar -> Bar (there is no depth, and no image to fill
//   bars with).
constexpr std::array<KindInfo, kSeriesTypeCount> kKinds{{
    {"Line", DrawnKind::Line, true},                // 0
    {"Bar", DrawnKind::Bar, true},                  // 1
    {"Horizontal bar", DrawnKind::HorizBar, true},  // 2
    {"Area", DrawnKind::Area, true},                // 3
    {"Point", DrawnKind::Point, true},              // 4
    {"Pie", DrawnKind::Pie, true},                  // 5
    {"Fast line", DrawnKind::FastLine, true},       // 6
    {"Shape", DrawnKind::Shape, true},              // 7
    {"Gantt", DrawnKind::HorizBar, true},           // 8
    {"Bubble", DrawnKind::Bubble, true},            // 9
    {"Arrow", DrawnKind::Arrow, true},              // 10
    {"Candle", DrawnKind::Candle, true},            // 11
    {"Polar", DrawnKind::Polar, true},              // 12
    {"Surface", DrawnKind::Surface, true},          // 13
    {"Volume", DrawnKind::Volume, true},            // 14
    {"Error bar", DrawnKind::ErrorBar, true},       // 15
    {"Bezier", DrawnKind::Bezier, true},            // 16
    {"Contour", DrawnKind::Contour, true},          // 17
    {"Error", DrawnKind::Error, true},              // 18
    {"3-D point", DrawnKind::Point, false},         // 19
    {"Radar", DrawnKind::Radar, true},              // 20
    {"Clock", DrawnKind::Clock, true},              // 21
    {"Wind rose", DrawnKind::WindRose, true},       // 22
    {"3-D bar", DrawnKind::Bar, false},             // 23
    {"Image bar", DrawnKind::Bar, false},           // 24
}};

// Row of the table for a stored kind. A number outside 0..24, such as one cast from a damaged
// stored value, reads row 0, so drawnKind, isDrawnAsItself and seriesTypeName answer as for Line
// and never read past the array.
int kindIndex(SeriesType type) {
    int i = static_cast<int>(type);
    return (i >= 0 && i < kSeriesTypeCount) ? i : 0;
}

// 1899-12-30 00:00 UTC as milliseconds since 1970-01-01.
constexpr double kDateValueEpochDays = 25569.0;
// Milliseconds in a day. Date values count days, so milliseconds since 1970 are divided by this
// and then shifted by kDateValueEpochDays, which makes that constant the date value of 1970-01-01
// 00:00 UTC.
constexpr double kMsPerDay = 86400000.0;

}  // namespace

// The table's rows follow the SeriesType numbers, so a kind is found by its number alone; a new
// kind needs its row placed at its own number.
DrawnKind drawnKind(SeriesType type) { return kKinds[kindIndex(type)].drawn; }

bool isDrawnAsItself(SeriesType type) { return kKinds[kindIndex(type)].itself; }

// Stored numbers come from templates and layouts. Any number out of range, for example 99 or -5,
// becomes Line, so later table lookups stay inside the table.
SeriesType seriesTypeFromInt(int value) {
    return (value >= 0 && value < kSeriesTypeCount) ? static_cast<SeriesType>(value)
                                                    : SeriesType::Line;
}

// The table's names are plain ASCII, so a Latin-1 conversion gives them unchanged.
QString seriesTypeName(SeriesType type) {
    return QString::fromLatin1(kKinds[kindIndex(type)].name);
}

// The names match the table's for the kinds drawn as themselves; Gantt and the 3-D and image kinds
// have no drawn kind of their own and so no entry here. The return after the switch covers a value
// outside the enumerators.
QString drawnKindName(DrawnKind kind) {
    switch (kind) {
        case DrawnKind::Line:
            return QStringLiteral("Line");
        case DrawnKind::FastLine:
            return QStringLiteral("Fast line");
        case DrawnKind::Point:
            return QStringLiteral("Point");
        case DrawnKind::Bar:
            return QStringLiteral("Bar");
        case DrawnKind::HorizBar:
            return QStringLiteral("Horizontal bar");
        case DrawnKind::Area:
            return QStringLiteral("Area");
        case DrawnKind::Pie:
            return QStringLiteral("Pie");
        case DrawnKind::Shape:
            return QStringLiteral("Shape");
        case DrawnKind::Bubble:
            return QStringLiteral("Bubble");
        case DrawnKind::Arrow:
            return QStringLiteral("Arrow");
        case DrawnKind::Candle:
            return QStringLiteral("Candle");
        case DrawnKind::Polar:
            return QStringLiteral("Polar");
        case DrawnKind::Surface:
            return QStringLiteral("Surface");
        case DrawnKind::Volume:
            return QStringLiteral("Volume");
        case DrawnKind::ErrorBar:
            return QStringLiteral("Error bar");
        case DrawnKind::Bezier:
            return QStringLiteral("Bezier");
        case DrawnKind::Contour:
            return QStringLiteral("Contour");
        case DrawnKind::Error:
            return QStringLiteral("Error");
        case DrawnKind::Radar:
            return QStringLiteral("Radar");
        case DrawnKind::Clock:
            return QStringLiteral("Clock");
        case DrawnKind::WindRose:
            return QStringLiteral("Wind rose");
    }
    return QStringLiteral("Line");
}

// Only the last extension counts and case is ignored: "c.tar.PNG" gives Png, while "x" or "c.tif"
// gives Auto and leaves the format to the caller.
PictureFormat pictureFormatFromPath(const QString& path) {
    const QString ext = QFileInfo(path).suffix().toLower();
    if (ext == QLatin1String("png")) return PictureFormat::Png;
    if (ext == QLatin1String("jpg") || ext == QLatin1String("jpeg")) return PictureFormat::Jpeg;
    if (ext == QLatin1String("bmp")) return PictureFormat::Bmp;
    if (ext == QLatin1String("svg")) return PictureFormat::Svg;
    if (ext == QLatin1String("pdf")) return PictureFormat::Pdf;
    return PictureFormat::Auto;
}

// Fixed lengths, not calendar steps: a month is 30 days and a year 365. For example FiveMinutes is
// 300 / 86400, about 0.00347 of a day.
double dateTimeStepDays(DateTimeStep step) {
    constexpr double s = 1.0 / 86400.0;
    switch (step) {
        case DateTimeStep::OneSecond:
            return s;
        case DateTimeStep::FiveSeconds:
            return 5 * s;
        case DateTimeStep::TenSeconds:
            return 10 * s;
        case DateTimeStep::FifteenSeconds:
            return 15 * s;
        case DateTimeStep::ThirtySeconds:
            return 30 * s;
        case DateTimeStep::OneMinute:
            return 60 * s;
        case DateTimeStep::FiveMinutes:
            return 300 * s;
        case DateTimeStep::TenMinutes:
            return 600 * s;
        case DateTimeStep::FifteenMinutes:
            return 900 * s;
        case DateTimeStep::ThirtyMinutes:
            return 1800 * s;
        case DateTimeStep::OneHour:
            return 1.0 / 24;
        case DateTimeStep::TwoHours:
            return 2.0 / 24;
        case DateTimeStep::SixHours:
            return 6.0 / 24;
        case DateTimeStep::TwelveHours:
            return 0.5;
        case DateTimeStep::OneDay:
            return 1;
        case DateTimeStep::TwoDays:
            return 2;
        case DateTimeStep::ThreeDays:
            return 3;
        case DateTimeStep::OneWeek:
            return 7;
        case DateTimeStep::HalfMonth:
            return 15;
        case DateTimeStep::OneMonth:
            return 30;
        case DateTimeStep::TwoMonths:
            return 60;
        case DateTimeStep::SixMonths:
            return 180;
        case DateTimeStep::OneYear:
            return 365;
    }
    return 0;
}

// The check comes before the cast, so only the declared steps 0 (OneSecond) to 22 (OneYear) reach
// the switch; any other number gives 0.
double dateTimeStepDays(int step) {
    if (step < 0 || step > static_cast<int>(DateTimeStep::OneYear)) return 0;
    return dateTimeStepDays(static_cast<DateTimeStep>(step));
}

// An invalid date gives NaN, the value that dateTimeFromDateValue and formatDateValue treat as
// having no date.
double dateValueFromDateTime(const QDateTime& dateTime) {
    if (!dateTime.isValid()) return std::nan("");
    // Date values carry no zone: a local or zoned time counts by its wall clock.
    QDateTime wall(dateTime.date(), dateTime.time(), Qt::UTC);
    // Example: 1970-01-02 12:00 in any zone is read as that wall clock in UTC, 129600000 ms, which
    // is 1.5 days and so the date value 25570.5.
    return static_cast<double>(wall.toMSecsSinceEpoch()) / kMsPerDay + kDateValueEpochDays;
}

// Inverse of dateValueFromDateTime. The result is in UTC, so a round trip gives back the wall
// clock that went in.
QDateTime dateTimeFromDateValue(double dateValue) {
    // Beyond about ±5 million years Qt has no dates; NaN has none either.
    if (!std::isfinite(dateValue) || std::fabs(dateValue) > 1.0e9) return {};
    // Rounding to whole milliseconds makes 25570.5 return exactly 1970-01-02 12:00, so a small
    // floating error cannot drop a millisecond.
    const double ms = std::round((dateValue - kDateValueEpochDays) * kMsPerDay);
    return QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(ms), Qt::UTC);
}

// Scans the pattern one field at a time. Each run of one letter, in either case, becomes the Qt
// field of its length; other letters are quoted and separators are copied. lastWasHour survives
// separators and is reset only by another letter field. Example: "yyyy mmm dd hh:mm:ss" becomes
// "yyyy MMM dd HH:mm:ss", where mmm is a month name and the mm after hh (with ':' between) is
// minutes.
QString qtDateTimePattern(const QString& pattern) {
    QString out;
    const QString p = pattern;
    const qsizetype n = p.size();
    bool lastWasHour = false;
    // Length of the run of one letter starting at i, case ignored, so "Mmm" counts 3.
    auto run = [&](qsizetype i) {
        qsizetype j = i;
        while (j < n && p[j].toLower() == p[i].toLower()) ++j;
        return j - i;
    };
    // Next letter field after position i (skipping separators), lowercase; 0 at end.
    auto nextField = [&](qsizetype i) -> QChar {
        while (i < n && !p[i].isLetter()) ++i;
        return i < n ? p[i].toLower() : QChar();
    };
    for (qsizetype i = 0; i < n;) {
        const QChar c = p[i].toLower();
        // Three or more y give the four-digit year; one or two give the two-digit year.
        if (c == 'y') {
            qsizetype k = run(i);
            out += k >= 3 ? QStringLiteral("yyyy") : QStringLiteral("yy");
            i += k;
            lastWasHour = false;
        } else if (c == 'm') {
            qsizetype k = run(i);
            // Only one or two m can be minutes: right after an hour field, or when the next letter
            // field is seconds. So "mm:ss" on its own is minutes, while "dd mm yy" is a month
            // number.
            const bool minutes = k <= 2 && (lastWasHour || nextField(i + k) == 's');
            if (minutes)
                out += k == 2 ? QStringLiteral("mm") : QStringLiteral("m");
            else if (k >= 4)
                out += QStringLiteral("MMMM");
            else if (k == 3)
                out += QStringLiteral("MMM");
            else
                out += k == 2 ? QStringLiteral("MM") : QStringLiteral("M");
            i += k;
            lastWasHour = false;
        } else if (c == 'n') {
            qsizetype k = run(i);
            out += k >= 2 ? QStringLiteral("mm") : QStringLiteral("m");
            i += k;
            lastWasHour = false;
        } else if (c == 'd') {
            qsizetype k = run(i);
            out += k >= 4   ? QStringLiteral("dddd")
                   : k == 3 ? QStringLiteral("ddd")
                   : k == 2 ? QStringLiteral("dd")
                            : QStringLiteral("d");
            i += k;
            lastWasHour = false;
        } else if (c == 'h') {
            qsizetype k = run(i);
            out += k >= 2 ? QStringLiteral("HH") : QStringLiteral("H");
            i += k;
            lastWasHour = true;
        } else if (c == 's') {
            qsizetype k = run(i);
            out += k >= 2 ? QStringLiteral("ss") : QStringLiteral("s");
            i += k;
            lastWasHour = false;
        } else if (p[i].isLetter()) {
            out += QLatin1Char('\'') + p[i] + QLatin1Char('\'');
            ++i;
        } else {
            // A single quote is doubled, which is how Qt writes a literal quote inside a pattern.
            if (p[i] == QLatin1Char('\''))
                out += QStringLiteral("''");
            else
                out += p[i];
            ++i;
        }
    }
    return out;
}

// NaN and values out of range have no date, so they format as an empty string and not as a
// placeholder.
QString formatDateValue(double dateValue, const QString& pattern) {
    const QDateTime dt = dateTimeFromDateValue(dateValue);
    if (!dt.isValid()) return {};
    return dt.toString(qtDateTimePattern(pattern));
}

// The low byte is red, the next green and the third blue; the top byte is ignored. So 0x0000FF
// gives (255, 0, 0) and 65535 gives (255, 255, 0).
QColor colorFromBgr(std::uint32_t bgr) {
    return QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
}

// Converted to RGB first, so HSV or CMYK colours still give their components. Alpha is dropped and
// the top byte stays 0; a round trip keeps the RGB of any colour.
std::uint32_t bgrFromColor(const QColor& color) {
    const QColor c = color.toRgb();
    return std::uint32_t(c.red()) | (std::uint32_t(c.green()) << 8) |
           (std::uint32_t(c.blue()) << 16);
}

}  // namespace kyd::chartctl
