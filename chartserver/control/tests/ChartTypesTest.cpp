// Chart control: kind mapping, date values and patterns, colour numbers.
#include <gtest/gtest.h>

#include <cmath>

#include "chartserver/control/ChartTypes.h"

namespace kyd::chartctl {
namespace {

// Each row pairs a stored kind with the kind it is drawn as. In this table `itself` is false only
// where a kind borrows another kind's drawing: Bar3D and ImageBar draw as Bar, and Point3D draws
// as Point. Gantt also draws as HorizBar but still counts as itself.
TEST(ChartKinds, EveryStoredKindHasADrawnKind) {
    struct Case {
        SeriesType type;
        DrawnKind drawn;
        bool itself;
    };
    const Case cases[] = {
        {SeriesType::Line, DrawnKind::Line, true},
        {SeriesType::Bar, DrawnKind::Bar, true},
        {SeriesType::HorizBar, DrawnKind::HorizBar, true},
        {SeriesType::Area, DrawnKind::Area, true},
        {SeriesType::Point, DrawnKind::Point, true},
        {SeriesType::FastLine, DrawnKind::FastLine, true},
        {SeriesType::Pie, DrawnKind::Pie, true},
        {SeriesType::Gantt, DrawnKind::HorizBar, true},
        {SeriesType::Bubble, DrawnKind::Bubble, true},
        {SeriesType::Candle, DrawnKind::Candle, true},
        {SeriesType::Polar, DrawnKind::Polar, true},
        {SeriesType::Surface, DrawnKind::Surface, true},
        {SeriesType::Bezier, DrawnKind::Bezier, true},
        {SeriesType::Bar3D, DrawnKind::Bar, false},
        {SeriesType::Point3D, DrawnKind::Point, false},
        {SeriesType::WindRose, DrawnKind::WindRose, true},
        {SeriesType::ImageBar, DrawnKind::Bar, false},
    };
    for (const Case& c : cases) {
        // The trace carries the kind's number, so a failing row shows which kind it was.
        SCOPED_TRACE(int(c.type));
        EXPECT_EQ(drawnKind(c.type), c.drawn);
        EXPECT_EQ(isDrawnAsItself(c.type), c.itself);
    }
    // Every index below kSeriesTypeCount must have a non-empty name, so a kind added to the enum
    // without a name fails here.
    for (int i = 0; i < kSeriesTypeCount; ++i)
        EXPECT_FALSE(seriesTypeName(SeriesType(i)).isEmpty());
    // 24 is the last kind (ImageBar). Numbers outside the range, here 25 and -1, read as Line
    // instead of failing.
    EXPECT_EQ(seriesTypeFromInt(24), SeriesType::ImageBar);
    EXPECT_EQ(seriesTypeFromInt(25), SeriesType::Line);
    EXPECT_EQ(seriesTypeFromInt(-1), SeriesType::Line);
}

// A date value is the number of days since 1899-12-30 00:00 UTC, with the time of day as the
// fraction. 1970-01-01 is 25569 days on, and 1900-01-01 18:00 is 2 days plus 18/24 = 2.75.
TEST(ChartDates, DateValuesCountDaysFromTheEndOf1899InUtc) {
    EXPECT_DOUBLE_EQ(dateValueFromDateTime(QDateTime(QDate(1899, 12, 30), QTime(0, 0), Qt::UTC)),
                     0.0);
    EXPECT_DOUBLE_EQ(dateValueFromDateTime(QDateTime(QDate(1970, 1, 1), QTime(0, 0), Qt::UTC)),
                     25569.0);
    EXPECT_DOUBLE_EQ(dateValueFromDateTime(QDateTime(QDate(1900, 1, 1), QTime(18, 0), Qt::UTC)),
                     2.75);
    // A local wall-clock time counts as it reads, without a zone shift.
    EXPECT_DOUBLE_EQ(
        dateValueFromDateTime(QDateTime(QDate(1970, 1, 1), QTime(6, 0), Qt::LocalTime)), 25569.25);
    // Going back, 45292.5 is noon on 2024-01-01, and the result carries the UTC spec.
    const QDateTime back = dateTimeFromDateValue(45292.5);
    EXPECT_EQ(back.timeSpec(), Qt::UTC);
    EXPECT_EQ(back, QDateTime(QDate(2024, 1, 1), QTime(12, 0), Qt::UTC));
    // NaN and a value far past any date both give an invalid QDateTime.
    EXPECT_FALSE(dateTimeFromDateValue(std::nan("")).isValid());
    EXPECT_FALSE(dateTimeFromDateValue(1e300).isValid());
}

// The given patterns use lowercase letters for both months and minutes. The cases expect mm to
// become months (MM) in a date part such as dd-mm-yyyy. It stays minutes after hh or before ss, nn
// is also minutes, and hh becomes the 24-hour HH.
TEST(ChartDates, PatternsConvertWithMonthsAndMinutesTellApart) {
    const struct {
        const char* given;
        const char* qt;
    } cases[] = {
        {"yyyy mmm dd hh:mm:ss", "yyyy MMM dd HH:mm:ss"},
        {"yyyy mmm dd", "yyyy MMM dd"},
        {"dd mmm yy hh:mm", "dd MMM yy HH:mm"},
        {"dd-mm-yyyy", "dd-MM-yyyy"},
        {"hh:nn", "HH:mm"},
        {"mm:ss", "mm:ss"},
        {"yyyy mmmm", "yyyy MMMM"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(qtDateTimePattern(QString::fromLatin1(c.given)), QLatin1String(c.qt));
    // Five minutes is 5/1440 of a day, so 45292.5 plus that formats as 2024 Jan 01 12:05. A NaN
    // value formats as an empty string.
    EXPECT_EQ(formatDateValue(45292.5 + 1.0 / 1440 * 5, QStringLiteral("yyyy mmm dd hh:mm")),
              QStringLiteral("2024 Jan 01 12:05"));
    EXPECT_EQ(formatDateValue(std::nan(""), QStringLiteral("yyyy")), QString());
}

// Red is the low byte, then green, then blue. 65535 sets red and green, and 16711680 (0xFF0000) is
// blue alone. In the other direction (18, 52, 86) gives 0x12, 0x34 and 0x56 in reverse, which is
// 0x563412.
TEST(ChartColors, NumbersAreBlueGreenRed) {
    EXPECT_EQ(colorFromBgr(255), QColor(255, 0, 0));
    EXPECT_EQ(colorFromBgr(65535), QColor(255, 255, 0));
    EXPECT_EQ(colorFromBgr(16711680), QColor(0, 0, 255));
    EXPECT_EQ(colorFromBgr(16776960), QColor(0, 255, 255));
    EXPECT_EQ(bgrFromColor(QColor(0, 0, 255)), 16711680u);
    EXPECT_EQ(bgrFromColor(QColor(18, 52, 86)), 0x563412u);
}

// The extension matches whatever its case (.PNG gives Png). An extension it does not know, such as
// .tif, gives Auto.
TEST(ChartFormats, PictureFormatFollowsTheExtension) {
    EXPECT_EQ(pictureFormatFromPath("a/b.PNG"), PictureFormat::Png);
    EXPECT_EQ(pictureFormatFromPath("x.jpeg"), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFormatFromPath("x.jpg"), PictureFormat::Jpeg);
    EXPECT_EQ(pictureFormatFromPath("x.bmp"), PictureFormat::Bmp);
    EXPECT_EQ(pictureFormatFromPath("x.svg"), PictureFormat::Svg);
    EXPECT_EQ(pictureFormatFromPath("x.pdf"), PictureFormat::Pdf);
    EXPECT_EQ(pictureFormatFromPath("x.tif"), PictureFormat::Auto);
    // A step's length in days: one hour is 1/24. An unknown step number such as 99 gives 0.
    EXPECT_DOUBLE_EQ(dateTimeStepDays(DateTimeStep::OneHour), 1.0 / 24);
    EXPECT_DOUBLE_EQ(dateTimeStepDays(99), 0.0);
}

}  // namespace
}  // namespace kyd::chartctl
