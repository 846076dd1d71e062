/*
 * Checks date and number conversion under TFormatSettings. TDateTime is a day count from 30
 * December 1899 with the time of day as the fraction, and EncodeDate, DateOf, SplitDateTime and
 * ToQDateTime move between it and calendar values. Formatting and reading follow the settings'
 * separators and short date format; the default-settings cases show a dot between dd.mm.yyyy parts
 * and a decimal comma. Readers return false or a default on bad text, StrToDate throws, and a fuzz
 * case ties readers to writers by reading back what they write.
 */
#include "platform/text/Exception.h"
#include "platform/text/FormatSettings.h"

#include <gtest/gtest.h>

#include <random>

namespace {

// TryEncodeTime must accept each time given here; the date comes from EncodeDate, which throws on
// an impossible date, and the two add because the time is a fraction of a day.
TDateTime At(int y, int m, int d, int h = 0, int n = 0, int s = 0, int ms = 0)
{
    TDateTime time = 0;
    EXPECT_TRUE(TryEncodeTime(h, n, s, ms, time));
    return EncodeDate(y, m, d) + time;
}

TFormatSettings Slashes()
{
    TFormatSettings settings;
    settings.DateSeparator = u'/';
    // Day, month, year with slashes, used to show that both the printed and the accepted separator
    // follow the settings.
    settings.ShortDateFormat = QStringLiteral("dd/mm/yyyy");
    return settings;
}

}  // namespace

TEST(DateTimeValue, DayCountsFrom1899)
{
    EXPECT_EQ(EncodeDate(1899, 12, 30), 0.0);
    EXPECT_EQ(EncodeDate(2000, 1, 1), Jan1st2000);
    // 8845 days: 8766 from 1 January 2000 to 1 January 2024 (24 years, six of them leap years)
    // plus 79 to 20 March in a leap year.
    EXPECT_EQ(EncodeDate(2024, 3, 20), Jan1st2000 + 8845);
    EXPECT_THROW(EncodeDate(2023, 2, 29), EConvertError);
    // -1.25 is day -1 plus a quarter day: the sign applies to the day only, so the time is 06:00
    // of 29 December, not 18:00 of the day before.
    EXPECT_EQ(DateOf(-1.25), QDate(1899, 12, 29));
    EXPECT_EQ(SplitDateTime(-1.25).MSecOfDay, 6 * 3'600'000);
    EXPECT_EQ(ToQDateTime(At(2024, 3, 20, 11, 0, 0, 400)), QDateTime(QDate(2024, 3, 20), QTime(11, 0, 0, 400)));
    // 23:59:59.9996 rounds to the next midnight, not to 23:59:59.999.
    EXPECT_EQ(ToQDateTime(At(2024, 3, 20) + (MSecsPerDay - 0.4) / MSecsPerDay),
              QDateTime(QDate(2024, 3, 21), QTime(0, 0)));
    // A value far outside any calendar gives an invalid QDate rather than a wrapped one.
    EXPECT_FALSE(DateOf(1e300).isValid());
}

TEST(FormatSettings, FormatsWithTheTokens)
{
    // 45 ms so "zzz" must pad to three digits.
    const TDateTime value = At(2024, 3, 5, 9, 7, 3, 45);
    const struct {
        QString format;
        QString text;
    } cases[] = {
        {"dd.mm.yyyy", "05.03.2024"}, {"d/m/yy", "5.3.24"},          {"hh:mm", "09:07"},
        {"h:n:s", "9:7:3"},           {"hh:nn:ss.zzz", "09:07:03.045"}, {"yyyy-mm-dd", "2024-03-05"},
        {"'mm' dd \"yyyy\"", "mm 05 yyyy"}, {"DD.MM.YYYY HH:MM", "05.03.2024 09:07"},
    };
    // The cases show "mm" after an hour means minutes, "n" always means minutes, letter case does
    // not matter, text in single or double quotes is copied as is, and "/" in a format prints the
    // settings' date separator.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.format.toStdString());
        EXPECT_EQ(FormatDateTime(c.format, value, TFormatSettings{}), c.text);
    }
    // Under Slashes the same format prints slashes.
    EXPECT_EQ(FormatDateTime(QStringLiteral("dd/mm/yyyy"), value, Slashes()), QStringLiteral("05/03/2024"));
}

TEST(FormatSettings, DateTimeTextLeavesOutMidnight)
{
    const TFormatSettings settings;
    // Midnight has no time part, so only the date is shown; any other time adds hh:nn:ss.
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 20), settings), QStringLiteral("20.03.2024"));
    EXPECT_EQ(DateTimeToStr(At(2024, 3, 20, 11), settings), QStringLiteral("20.03.2024 11:00:00"));
}

TEST(FormatSettings, ReadsDatesInTheOrderOfTheFormat)
{
    TFormatSettings yearFirst;
    yearFirst.DateSeparator = u'-';
    yearFirst.ShortDateFormat = QStringLiteral("yyyy-mm-dd");
    // Text without a year takes the current year, read at run time so the case holds in any year.
    const int thisYear = QDate::currentDate().year();
    const struct {
        const char* text;
        TFormatSettings settings;
        QDate date;  // invalid: refused
    } cases[] = {
        {"15.09.2023", {}, {2023, 9, 15}},
        {" 5.9.23 ", {}, {2023, 9, 5}},
        {"15.09", {}, {thisYear, 9, 15}},
        {"29.02.2024", {}, {2024, 2, 29}},
        {"29.02.2023", {}, {}},
        {"15/09/2023", {}, {}},
        {"15/09/2023", Slashes(), {2023, 9, 15}},
        {"2023-09-15", yearFirst, {2023, 9, 15}},
        {"15.09.2023x", {}, {}},
        {"", {}, {}},
        {"15", {}, {}},
        {"00.01.2023", {}, {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime value = -1;
        // Each text must be accepted exactly when its expected date is valid: blanks around it are
        // trimmed, "23" becomes 2023, while trailing text, day zero, a missing month or a
        // separator other than the settings' one is refused.
        EXPECT_EQ(TryStrToDate(QString::fromUtf8(c.text), value, c.settings), c.date.isValid());
        if (c.date.isValid()) {
            EXPECT_EQ(DateOf(value), c.date);
        }
    }
    // StrToDateDef returns the default on bad text, where StrToDate throws EConvertError.
    EXPECT_EQ(StrToDateDef(QStringLiteral("yok"), 42.0, TFormatSettings{}), 42.0);
    EXPECT_THROW(StrToDate(QStringLiteral("yok"), TFormatSettings{}), EConvertError);
}

TEST(FormatSettings, ReadsDateTimes)
{
    const struct {
        const char* text;
        QDateTime expected;  // invalid: refused
    } cases[] = {
        {"20.03.2024 11:00", {{2024, 3, 20}, {11, 0}}},
        {"20.03.2024   11:00:30.250", {{2024, 3, 20}, {11, 0, 30, 250}}},
        {"20.03.2024", {{2024, 3, 20}, {0, 0}}},
        {"20.03.2024 25:00", {}},
        {"20.03.2024 11", {}},
        {"11:00 20.03.2024", {}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        TDateTime value = 0;
        // Any run of blanks may sit between date and time; an hour alone, hour 25 or a time before
        // the date is refused, and a date alone reads as midnight.
        EXPECT_EQ(TryStrToDateTime(QString::fromUtf8(c.text), value, TFormatSettings{}), c.expected.isValid());
        if (c.expected.isValid()) {
            EXPECT_EQ(ToQDateTime(value), c.expected);
        }
    }
    TDateTime timeOnly = -1;
    ASSERT_TRUE(TryStrToDateTime(QStringLiteral("11:30"), timeOnly, TFormatSettings{}));
    // A time with no date reads as a fraction of day zero: 11:30 is 11.5 hours of 24, about 0.479.
    EXPECT_DOUBLE_EQ(timeOnly, 11.5 / 24);
}

TEST(FormatSettings, NumbersUseTheSeparators)
{
    const TFormatSettings comma;
    TFormatSettings point;
    point.DecimalSeparator = u'.';
    point.ThousandSeparator = u',';

    // FloatToStr uses the decimal separator but no thousands separator, and switches to exponent
    // form for very large or small values, with no plus sign after the E.
    EXPECT_EQ(FloatToStr(1234.5, comma), QStringLiteral("1234,5"));
    EXPECT_EQ(FloatToStr(1e20, comma), QStringLiteral("1E20"));
    EXPECT_EQ(FloatToStr(-2.5e-7, comma), QStringLiteral("-2,5E-7"));
    // FormatNumber groups thousands and rounds to the given decimals: -1234567.891 to one place is
    // -1,234,567.9, and -0.001 to two places loses its minus sign because it rounds to zero.
    EXPECT_EQ(FormatNumber(1234.5, 2, comma), QStringLiteral("1.234,50"));
    EXPECT_EQ(FormatNumber(-1234567.891, 1, point), QStringLiteral("-1,234,567.9"));
    EXPECT_EQ(FormatNumber(-0.001, 2, comma), QStringLiteral("0,00"));
    EXPECT_EQ(FormatNumber(999, 0, comma), QStringLiteral("999"));

    const struct {
        const char* text;
        const TFormatSettings& settings;
        bool valid;
        double value;
    } cases[] = {
        {"1234,5", comma, true, 1234.5}, {" -0,25 ", comma, true, -0.25}, {"1e3", comma, true, 1000},
        {"1234.5", comma, false, 0},     {"1.234,5", comma, false, 0},    {"1234.5", point, true, 1234.5},
        {"", comma, false, 0},           {"abc", comma, false, 0},        {"1e999", comma, false, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.text);
        double value = 0;
        // TryStrToFloat trims blanks and takes exponents, but accepts only the settings' decimal
        // separator with no grouping, and refuses a value that overflows such as 1e999.
        EXPECT_EQ(TryStrToFloat(QString::fromUtf8(c.text), value, c.settings), c.valid);
        if (c.valid) {
            EXPECT_DOUBLE_EQ(value, c.value);
        }
    }
    EXPECT_EQ(StrToIntDef(QStringLiteral(" 12 "), 0), 12);
    EXPECT_EQ(StrToIntDef(QStringLiteral("12a"), 7), 7);
    // StrToIntDef trims blanks but returns the default on trailing letters or on a value past the
    // integer range.
    EXPECT_EQ(StrToIntDef(QStringLiteral("99999999999"), 7), 7);
}

TEST(FormatSettings, RandomTextNeverBreaksTheReaders)
{
    // A fixed seed makes every run check the same 20000 texts, so a failure repeats; SCOPED_TRACE
    // shows the text that broke it.
    std::mt19937 random(20240320);
    const QString alphabet = QStringLiteral("0123456789.:/ ,-e+aAğ\t");
    const TFormatSettings settings;
    for (int round = 0; round < 20000; ++round) {
        QString text;
        const int length = static_cast<int>(random() % 24);
        for (int i = 0; i < length; ++i)
            text += alphabet.at(static_cast<qsizetype>(random() % alphabet.size()));
        SCOPED_TRACE(text.toStdString());

        TDateTime value = 0;
        if (TryStrToDateTime(text, value, settings)) {
            // Whatever was accepted is a real date-time that reads back the same.
            TDateTime again = 0;
            ASSERT_TRUE(ToQDateTime(value).isValid());
            // Formatting with milliseconds and reading back must give the same value, so anything
            // the reader accepts survives a round trip through the writer.
            ASSERT_TRUE(TryStrToDateTime(FormatDateTime(QStringLiteral("dd.mm.yyyy hh:nn:ss.zzz"), value, settings),
                                         again, settings));
            ASSERT_DOUBLE_EQ(again, value);
        }
        double number = 0;
        if (TryStrToFloat(text, number, settings)) {
            // The text of a number reads back as the same text (15 digits).
            const QString shown = FloatToStr(number, settings);
            double again = 0;
            ASSERT_TRUE(TryStrToFloat(shown, again, settings));
            // The printed texts are compared rather than the doubles, so FloatToStr may round, but
            // its output must be stable after one more round.
            ASSERT_EQ(FloatToStr(again, settings), shown);
        }
    }
}
