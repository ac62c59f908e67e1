// Chart control: the kinds, styles, positions and small conversions its interface
// speaks in. Series kinds keep the numbers the chart server stores in templates and
// settings; the few kinds without a drawing of their own (the 3-D ones and the image
// bar) are drawn as the nearest drawn kind (drawnKind below says which).
#pragma once

#include <QColor>
#include <QDateTime>
#include <QString>
#include <cstdint>

namespace kyd::chartctl {

// Series kinds, numbered as stored by the chart server.
enum class SeriesType : int {
    Line = 0,
    Bar = 1,
    HorizBar = 2,
    Area = 3,
    Point = 4,
    Pie = 5,
    FastLine = 6,
    Shape = 7,
    Gantt = 8,
    Bubble = 9,
    Arrow = 10,
    Candle = 11,
    Polar = 12,
    Surface = 13,
    Volume = 14,
    ErrorBar = 15,
    Bezier = 16,
    Contour = 17,
    Error = 18,
    Point3D = 19,
    Radar = 20,
    Clock = 21,
    WindRose = 22,
    Bar3D = 23,
    ImageBar = 24,
};
inline constexpr int kSeriesTypeCount = 25;

// The kinds the control actually draws. Every stored kind drawn as itself has its own
// drawn kind (Gantt shares the horizontal bar's); the rest have a stand-in.
enum class DrawnKind {
    Line,
    FastLine,
    Point,
    Bar,
    HorizBar,
    Area,
    Pie,
    Shape,
    Bubble,
    Arrow,
    Candle,
    Polar,
    Surface,
    Volume,
    ErrorBar,
    Bezier,
    Contour,
    Error,
    Radar,
    Clock,
    WindRose,
};

// The drawn kind that stands in for `type` (the mapping table is in ChartTypes.cpp).
DrawnKind drawnKind(SeriesType type);
// True when `type` is drawn as itself, false when another kind stands in for it.
bool isDrawnAsItself(SeriesType type);
// A number as a kind; numbers outside 0..24 give Line.
SeriesType seriesTypeFromInt(int value);
// English name of a kind ("Line", "Horizontal bar", ...), for editors and debug lines.
QString seriesTypeName(SeriesType type);
QString drawnKindName(DrawnKind kind);

// Marker drawn at each point (line series with points shown, point series).
enum class PointStyle : int {
    Rectangle = 0,
    Circle = 1,
    Triangle = 2,
    DownTriangle = 3,
    Cross = 4,
    DiagCross = 5,
    Star = 6,
    Diamond = 7,
    SmallDot = 8,
};

// The four sides of the plot; every axis sits on one of them.
enum class AxisSide : int { Left = 0, Top = 1, Right = 2, Bottom = 3 };

// What an axis writes at its ticks. The chart server uses Value (2) and Text (4).
enum class AxisLabelStyle : int {
    Auto = 0,   // the texts of the axis' first series when it has texts and no date x values, else
                // values
    None = 1,   // no tick labels
    Value = 2,  // numbers, or dates on a date axis
    Mark = 3,   // like Value (kept for stored settings)
    Text = 4,   // the point texts of the axis' first series, at their positions
};

enum class LegendPosition : int { Left = 0, Right = 1, Top = 2, Bottom = 3 };

enum class PictureFormat : int { Auto = 0, Png, Jpeg, Bmp, Svg, Pdf };

// Picture format from a file name's extension (case-insensitive); Auto when unknown.
PictureFormat pictureFormatFromPath(const QString& path);

// Fixed date-time steps, for label increments and scrolling.
enum class DateTimeStep : int {
    OneSecond = 0,
    FiveSeconds,
    TenSeconds,
    FifteenSeconds,
    ThirtySeconds,
    OneMinute,
    FiveMinutes,
    TenMinutes,
    FifteenMinutes,
    ThirtyMinutes,
    OneHour,
    TwoHours,
    SixHours,
    TwelveHours,
    OneDay,
    TwoDays,
    ThreeDays,
    OneWeek,
    HalfMonth,
    OneMonth,
    TwoMonths,
    SixMonths,
    OneYear,
};
// Length of a step in days (a month counts 30 days, a year 365); 0 for unknown steps.
double dateTimeStepDays(DateTimeStep step);
double dateTimeStepDays(int step);

// Dates: x values of date-time series and limits of date axes are date values,
// days since 1899-12-30 00:00 with the time of day as fraction, without time zone
// (shown as UTC).
double dateValueFromDateTime(const QDateTime& dateTime);
QDateTime dateTimeFromDateValue(double dateValue);  // UTC; invalid for NaN or out of range

// Date patterns as the chart server writes them ("yyyy mmm dd hh:mm:ss", "dd mmm yy"):
// yyyy/yy year, mmmm/mmm month name (English), mm/m month number or, right after
// an hour field or before a seconds field, minutes; nn/n minutes; dd/d day; hh/h hour
// (0-23); ss/s seconds; anything else is copied. Converted to a Qt pattern.
QString qtDateTimePattern(const QString& pattern);
// A date value formatted with such a pattern (English month names, UTC).
QString formatDateValue(double dateValue, const QString& pattern);

// Colours as 0x00BBGGRR numbers, the form stored in settings files (255 is red,
// 65535 yellow, 16711680 blue).
QColor colorFromBgr(std::uint32_t bgr);
std::uint32_t bgrFromColor(const QColor& color);

}  // namespace kyd::chartctl
