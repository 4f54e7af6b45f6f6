/*
 * Checks the conversion between TDateTime and text both ways: formatting by picture, parsing of
 * dates, times and the two together, and ISO 8601. Formats and separators come from a
 * TFormatSettings, which the tests mostly create locally and adjust before the call. The Try
 * functions report bad text by returning false, while their counterparts raise EConvertError.
 * Sample has a one-digit day and month and an hour after noon, so padding and the 12-hour clock
 * both show in the output.
 */
#include "vcl/DateTimeFormat.h"
#include "vcl/Exceptions.h"
#include "vcl/Rounding.h"

#include <gtest/gtest.h>

namespace {

// Tuesday 05/03/2024 14:07:09.045
const TDateTime Sample = EncodeDateTime(2024, 3, 5, 14, 7, 9, 45);

} // namespace

TEST(DateTimeFormat, DelphiPictures)
{
    struct Case
    {
        const char* picture;
        // TDateTime converts to and from double, so the table can mix encoded values with plain
        // day counts.
        double value;
        const char* expected;
    };
    // A marker anywhere in the picture switches the hours to the 12-hour clock, and the spelling
    // of am/pm or a/p sets the case of the result. Hour 0 is then shown as 12 am and hour 12 as 12
    // pm. An empty picture acts like c, which leaves out a time of zero. In -1.25 the whole part
    // counts one day back from 30/12/1899 and the fraction still counts forward from midnight,
    // giving 29/12/1899 06:00.
    const Case cases[] = {
        {"dd/mm/yyyy", Sample, "05/03/2024"},
        {"d/m/yy", Sample, "5/3/24"},
        {"yyyymmdd_hhnnss", Sample, "20240305_140709"},
        {"hh:nn:ss", Sample, "14:07:09"},
        {"h:m", Sample, "14:7"},          // m right after h is minutes
        {"hh 'h' mm", Sample, "14 h 07"}, // literals between do not break it
        {"yyyy-mm-dd hh:mm", Sample, "2024-03-05 14:07"},
        {"mm", Sample, "03"},
        {"DD/MM/YYYY HH:NN", Sample, "05/03/2024 14:07"},
        {"hh:mm am/pm", Sample, "02:07 pm"},
        {"h:nn AM/PM", Sample, "2:07 PM"},
        {"h:nn a/p", Sample, "2:07 p"},
        {"h:nn ampm", Sample, "2:07 PM"},
        {"h:nn am/pm", EncodeTime(0, 5, 0, 0), "12:05 am"},
        {"h:nn am/pm", EncodeTime(12, 0, 0, 0), "12:00 pm"},
        {"ddd dddd mmm mmmm", Sample, "Tue Tuesday Mar March"},
        {"ddddd", Sample, "05/03/2024"},
        {"dddddd", Sample, "05 March 2024"},
        {"c", Sample, "05/03/2024 14:07:09"},
        {"c", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"", EncodeDate(2024, 3, 5), "05/03/2024"},
        {"t tt", Sample, "14:07 14:07:09"},
        {"z zzz s", Sample, "45 045 9"},
        {"\"dd is\" dd", Sample, "dd is 05"},
        {"'at' hh:nn", Sample, "at 14:07"},
        {"yy", EncodeDate(2005, 1, 1), "05"},
        {"dd/mm/yyyy hh:nn", 0.0, "30/12/1899 00:00"},
        {"dd/mm/yyyy", 1.0, "31/12/1899"},
        {"dd/mm/yyyy hh:nn", -1.25, "29/12/1899 06:00"},
        {"x", Sample, "x"},
    };
    for (const Case& c : cases)
        EXPECT_EQ(FormatDateTime(QString::fromLatin1(c.picture), c.value), QString::fromLatin1(c.expected))
            << c.picture;
}

TEST(DateTimeFormat, SeparatorsComeFromTheSettings)
{
    TFormatSettings fs;
    // The / and : in a picture are placeholders for these two settings, not literal characters.
    fs.DateSeparator = QLatin1Char('-');
    fs.TimeSeparator = QLatin1Char('.');
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy hh:nn"), Sample, fs), QStringLiteral("05-03-2024 14.07"));
    // Inside quotes the slash is literal, so the configured '-' does not replace it.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd'/'mm"), Sample, fs), QStringLiteral("05/03"));
}

TEST(DateTimeFormat, DateTimeToStrLeavesOutAZeroTime)
{
    TFormatSettings fs;
    EXPECT_EQ(DateTimeToStr(EncodeDate(2024, 3, 5), fs), QStringLiteral("05/03/2024"));
    EXPECT_EQ(DateTimeToStr(Sample, fs), QStringLiteral("05/03/2024 14:07:09"));
    EXPECT_EQ(DateToStr(Sample, fs), QStringLiteral("05/03/2024"));
    EXPECT_EQ(TimeToStr(Sample, fs), QStringLiteral("14:07:09"));
    // From here on the time is written without seconds, and the ampm marker yields nothing for the
    // afternoon sample, which leaves only the blank that stood before it.
    ApplySystemDateTimeFormats(fs);
    EXPECT_EQ(DateTimeToStr(Sample, fs), QStringLiteral("05/03/2024 14:07"));
    EXPECT_EQ(TimeToStr(EncodeTime(23, 15, 0, 0), fs), QStringLiteral("23:15"));
    EXPECT_EQ(FormatDateTime(QStringLiteral("h:nn ampm"), Sample, fs), QStringLiteral("2:07 "));
}

TEST(DateTimeFormat, StrToDateFollowsTheShortDateOrder)
{
    struct Case
    {
        const char* format;
        QChar separator;
        const char* text;
        int y, m, d;
    };
    // A text without a year takes the current one, so the expected year cannot be a constant.
    const int thisYear = QDate::currentDate().year();
    // The order of the parts follows the short date format: 5/3 under dd/mm and 3/5 under mm/dd
    // are both 5 March. Blanks around the parts are ignored.
    const Case cases[] = {
        {"dd/mm/yyyy", '/', "05/03/2024", 2024, 3, 5},
        {"dd/mm/yyyy", '/', " 5 / 3 / 2024 ", 2024, 3, 5},
        {"dd/mm/yyyy", '/', "5/3/24", 2024, 3, 5}, // two-digit years in the window
        {"dd/mm/yyyy", '/', "5/3/99", 1999, 3, 5},
        {"dd/mm/yyyy", '/', "5/3/0024", 24, 3, 5}, // four digits are taken as written
        {"dd/mm/yyyy", '/', "5/3", thisYear, 3, 5},
        {"mm/dd/yyyy", '/', "03/05/2024", 2024, 3, 5},
        {"mm/dd/yyyy", '/', "3/5", thisYear, 3, 5},
        {"yyyy-mm-dd", '-', "2024-03-05", 2024, 3, 5},
    };
    for (const Case& c : cases) {
        TFormatSettings fs;
        fs.ShortDateFormat = QString::fromLatin1(c.format);
        fs.DateSeparator = c.separator;
        const TDateTime value = StrToDate(QString::fromLatin1(c.text), fs);
        int y, m, d;
        DecodeDate(value, y, m, d);
        EXPECT_EQ(y, c.y) << c.text;
        EXPECT_EQ(m, c.m) << c.text;
        EXPECT_EQ(d, c.d) << c.text;
        // A parsed date must be a whole number of days, with no time left in the fraction.
        EXPECT_EQ(Frac(value.Value()), 0.0);
    }
}

TEST(DateTimeFormat, InvalidTextsRaiseWithTheText)
{
    TFormatSettings fs;
    // 31/02/2024 has the right shape but names no real day, and 05/13/2024 is not retried with the
    // month first. An empty text is an error too, not day zero.
    for (const char* text : {"31/02/2024", "05-03-2024", "", "05/03/2024x", "05/13/2024", "a/b/c"}) {
        TDateTime value;
        EXPECT_FALSE(TryStrToDate(QString::fromLatin1(text), value, fs)) << text;
        try {
            StrToDate(QString::fromLatin1(text), fs);
            ADD_FAILURE() << text;
        } catch (const EConvertError& e) {
            EXPECT_EQ(e.Message(), QStringLiteral("'%1' is not a valid date").arg(QLatin1String(text)));
        }
    }
    try {
        StrToTime(QStringLiteral("25:00"), fs);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'25:00' is not a valid time"));
    }
    try {
        // The date half is valid here, but the message quotes the whole text and not just the part
        // that failed.
        StrToDateTime(QStringLiteral("05/03/2024 25:00"), fs);
        ADD_FAILURE();
    } catch (const EConvertError& e) {
        EXPECT_EQ(e.Message(), QStringLiteral("'05/03/2024 25:00' is not a valid date and time"));
    }
    EXPECT_EQ(StrToDateDef(QStringLiteral("nonsense"), 7.0).Value(), 7.0);
}

TEST(DateTimeFormat, StrToTimeReadsMarkersAndOptionalParts)
{
    struct Case
    {
        const char* text;
        bool valid;
        int h, n, s, z;
    };
    // A marker may stand before or after the time in either case, and it limits the hour to 1 to
    // 12, so 13:00 pm and 0:10 am are refused. 12:00 AM becomes hour 0. The digits after the point
    // count milliseconds: .5 is 5 ms, not half a second.
    const Case cases[] = {
        {"14:07", true, 14, 7, 0, 0},      {"14", true, 14, 0, 0, 0},        {"14:07:09", true, 14, 7, 9, 0},
        {"14:07:09.5", true, 14, 7, 9, 5}, {"2:07 pm", true, 14, 7, 0, 0},   {"2:07 PM", true, 14, 7, 0, 0},
        {"12:00 AM", true, 0, 0, 0, 0},    {"12:30 pm", true, 12, 30, 0, 0}, {"pm 2:07", true, 14, 7, 0, 0},
        {"13:00 pm", false, 0, 0, 0, 0},   {"0:10 am", false, 0, 0, 0, 0},   {"24:00", false, 0, 0, 0, 0},
        {"14:60", false, 0, 0, 0, 0},      {"14:", false, 0, 0, 0, 0},       {"14:07x", false, 0, 0, 0, 0},
    };
    TFormatSettings fs;
    for (const Case& c : cases) {
        TDateTime value;
        // ASSERT leaves the test on a mismatch, so a value that was not parsed is never decoded
        // below.
        ASSERT_EQ(TryStrToTime(QString::fromLatin1(c.text), value, fs), c.valid) << c.text;
        if (!c.valid)
            continue;
        int h, n, s, z;
        DecodeTime(value, h, n, s, z);
        EXPECT_EQ(h, c.h) << c.text;
        EXPECT_EQ(n, c.n) << c.text;
        EXPECT_EQ(s, c.s) << c.text;
        EXPECT_EQ(z, c.z) << c.text;
    }
}

TEST(DateTimeFormat, StrToDateTimeTakesDateTimeOrEither)
{
    TFormatSettings fs;
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024 14:07"), fs).Value(),
              EncodeDateTime(2024, 3, 5, 14, 7, 0, 0).Value());
    EXPECT_EQ(StrToDateTime(QStringLiteral("05/03/2024"), fs).Value(), EncodeDate(2024, 3, 5).Value());
    // A time alone lands on day zero, so the value is just the fraction of the day.
    EXPECT_EQ(StrToDateTime(QStringLiteral("14:07"), fs).Value(), EncodeTime(14, 7, 0, 0).Value());
    // Before day zero the time is taken away from the day number: day -1 and a quarter day make
    // -1.25, where plain addition would give -0.75.
    EXPECT_EQ(StrToDateTime(QStringLiteral("29/12/1899 06:00"), fs).Value(), -1.25);
    // What the system writes it reads back.
    EXPECT_EQ(StrToDateTime(DateTimeToStr(Sample, fs), fs).Value(), EncodeDateTime(2024, 3, 5, 14, 7, 9, 0).Value());
}

TEST(DateTimeFormat, Iso8601)
{
    const TDateTime t = EncodeDateTime(2024, 3, 5, 9, 30, 0, 0);
    // By default the value is taken as UTC already and is written with Z, without any shift.
    EXPECT_EQ(DateToISO8601(t), QStringLiteral("2024-03-05T09:30:00.000Z"));
    struct Case
    {
        const char* text;
        double expected;
    };
    // An offset is removed to reach UTC: 10:30+01:00 and 04:00-05:30 are both 09:30. Without an
    // offset the text is read as UTC. Here .5 is a true fraction of a second, 500 ms, unlike in
    // StrToTime.
    const Case cases[] = {
        {"2024-03-05T09:30:00.000Z", t},
        {"2024-03-05T10:30:00+01:00", t},
        {"2024-03-05T04:00-05:30", t},
        {"20240305T0930", t},
        {"2024-03-05 09:30:00", t},
        {"2024-03-05", EncodeDate(2024, 3, 5)},
        {"2024-03-05T09:30:00.5Z", EncodeDateTime(2024, 3, 5, 9, 30, 0, 500)},
    };
    for (const Case& c : cases)
        EXPECT_EQ(ISO8601ToDate(QString::fromLatin1(c.text)).Value(), c.expected) << c.text;
    for (const char* bad : {"2024-13-05", "2024-03-05T25:00", "05/03/2024", "2024-03-05T09:30Zx", ""}) {
        TDateTime value;
        EXPECT_FALSE(TryISO8601ToDate(QString::fromLatin1(bad), value)) << bad;
    }
    EXPECT_THROW(ISO8601ToDate(QStringLiteral("x")), EConvertError);
    // A local value written with its offset reads back as the same local value.
    const TDateTime summer = EncodeDateTime(2024, 7, 1, 12, 0, 0, 0);
    EXPECT_EQ(ISO8601ToDate(DateToISO8601(summer, false), false).Value(), summer.Value());
}
