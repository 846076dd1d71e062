/*
 * Tests the four-part version number TVerInt64x4 and its date-aware subclass TFileVerInt64. The
 * base keeps major, minor, release and build as 16-bit parts of one 64-bit value, and offers text,
 * 32-bit and three-part short forms. The subclass adds three mutually exclusive modes that fill
 * release and build, build alone, or all four parts from a date and time, and it reshapes the text
 * and packed forms to match. Helpers read the parts back as one array and set a mode together with
 * the minute or two-second build unit.
 */
#include "VersionTestSupport.h"

#include "components/LibVersion.h"
#include "platform/text/Exception.h"

#include <gtest/gtest.h>

#include <array>
#include <vector>

namespace {

using TParts = std::array<quint16, 4>;

// Reads all four parts through GetVersion, so each case can compare a whole array.
TParts PartsOf(const TVerInt64x4& number)
{
    TParts parts{};
    number.GetVersion(parts[0], parts[1], parts[2], parts[3]);
    return parts;
}

enum class TMode { None, BuildNoFromDate, BuildFromDate, AllFromDate };

// Sets every mode flag, so a mode left on by an earlier call is cleared; None turns all three off.
void SetMode(TFileVerInt64& number, TMode mode, bool fromMinute)
{
    number.SetBuildFromMinute(fromMinute);
    number.SetBuildNoFromDate(mode == TMode::BuildNoFromDate);
    number.SetBuildFromDate(mode == TMode::BuildFromDate);
    number.SetAllFromDate(mode == TMode::AllFromDate);
}

TEST(TVerInt64x4Test, ParsesTextPartByPart)
{
    struct Case {
        QString text;
        TParts parts;
    };
    const std::vector<Case> cases = {
        {"1.2", {1, 2, 0, 0}},
        {"", {0, 0, 0, 0}},
        {"1..3", {1, 0, 3, 0}},
        {"1.2.3.4.5", {1, 2, 3, 4}},
        {"x.2", {0, 2, 0, 0}},
        {"70000.1", {4464, 1, 0, 0}},
        {"1.1.1.8845", {1, 1, 1, 8845}},
        {"9.8.7.", {9, 8, 7, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.text.toStdString());
        TVerInt64x4 number;
        number.SetVersion(9, 9, 9, 9);
        number.SetVersionStr(c.text);
        EXPECT_EQ(PartsOf(number), c.parts);
    }
}

TEST(TVerInt64x4Test, NewNumberReadsOneZeroZeroZero)
{
    const TVerInt64x4 number;
    // A major of 1 gives 1 << 48 in the 64-bit value, 1 << 24 in the four-byte form and 1 << 16 in
    // the three-part form.
    EXPECT_EQ(number.VersionStr(), "1.0.0.0");
    EXPECT_EQ(number.VersionInt(), quint64{1} << 48);
    EXPECT_EQ(number.VerInteger(), 16777216u);
    EXPECT_EQ(number.ProgVerInt(), 65536u);
    EXPECT_EQ(number.ProgVerStr(), "1.0.0");
}

TEST(TVerInt64x4Test, FourByteFormKeepsTheLowByteOfEachPart)
{
    TVerInt64x4 number;
    number.SetVersionStr("1.2.3.300");
    // Only the low byte of each part is packed: 300 keeps 44, giving 0x0102032C = 16909100.
    EXPECT_EQ(number.VerInteger(), 16909100u);

    // 16909060 is 0x01020304, one byte per part.
    number.SetVerInteger(16909060);
    EXPECT_EQ(PartsOf(number), (TParts{1, 2, 3, 4}));
    EXPECT_EQ(number.VersionStr(), "1.2.3.4");
}

TEST(TVerInt64x4Test, WordsAreThoseOfAFixedFileInformation)
{
    TVerInt64x4Rec rec;
    // The high word holds major and minor, the low word release and build; 0x228D is 8845.
    rec.SetHiVerNo(0x0001'0002);
    rec.SetLoVerNo(0x0003'228D);
    EXPECT_EQ(rec.MajorNo(), 1);
    EXPECT_EQ(rec.MinorNo(), 2);
    EXPECT_EQ(rec.Release(), 3);
    EXPECT_EQ(rec.BuildNo(), 8845);
    EXPECT_EQ(rec.Value(), 0x0001'0002'0003'228Dull);

    // Setting minor changes only its 16 bits of the high word.
    rec.SetMinorNo(0xFFFF);
    EXPECT_EQ(rec.HiVerNo(), 0x0001'FFFFu);
    EXPECT_EQ(rec.LoVerNo(), 0x0003'228Du);
}

TEST(TVerInt64x4Test, AssignCopiesTheValueOnly)
{
    TFileVerInt64 dated;
    dated.SetAllFromDate(true);
    dated.SetVersionStr("2024.3.5.660");

    TVerInt64x4 plain;
    // The base takes the value only and prints it without the date mode's zero padding.
    plain.Assign(dated);
    EXPECT_EQ(plain.VersionStr(), "2024.3.5.660");

    TFileVerInt64 target;
    // Assigning from a base leaves the mode flags unset, while assigning from another
    // TFileVerInt64 carries its AllFromDate flag as well.
    target.Assign(plain);
    EXPECT_EQ(target.VersionInt(), dated.VersionInt());
    EXPECT_FALSE(target.AllFromDate());

    target.Assign(dated);
    EXPECT_TRUE(target.AllFromDate());
}

TEST(TFileVerInt64Test, DateModesExcludeEachOther)
{
    using Setter = void (TFileVerInt64::*)(bool);
    using Getter = bool (TFileVerInt64::*)() const;
    struct Mode {
        const char* name;
        Setter set;
        Getter get;
    };
    const std::vector<Mode> modes = {
        {"AllFromDate", &TFileVerInt64::SetAllFromDate, &TFileVerInt64::AllFromDate},
        {"BuildFromDate", &TFileVerInt64::SetBuildFromDate, &TFileVerInt64::BuildFromDate},
        {"BuildNoFromDate", &TFileVerInt64::SetBuildNoFromDate, &TFileVerInt64::BuildNoFromDate},
    };
    for (const Mode& chosen : modes) {
        SCOPED_TRACE(chosen.name);
        for (const Mode& before : modes) {
            TFileVerInt64 number;
            // BuildFromMinute is set first to show that no mode setter touches it.
            number.SetBuildFromMinute(true);
            (number.*before.set)(true);
            (number.*chosen.set)(true);
            // Whatever mode was on before, setting the chosen one leaves it as the only one on.
            for (const Mode& other : modes)
                EXPECT_EQ((number.*other.get)(), &other == &chosen) << other.name;
            EXPECT_TRUE(number.BuildFromMinute());

            // Clearing a mode leaves the others as they are.
            (number.*before.set)(false);
            // Clearing a different mode keeps the chosen one on; clearing the chosen mode itself
            // turns it off.
            EXPECT_EQ((number.*chosen.get)(), &before != &chosen);
        }
    }
}

TEST(TFileVerInt64Test, BuildFollowsTheTimeOfDay)
{
    struct Case {
        const char* name;
        TDateTime when;
        bool fromMinute;
        quint16 release;
        quint16 build;
    };
    // Release counts days from 1 January 2000, so 2024-03-20 is 24·365 + 6 leap days + 79 = 8845.
    // Build counts minutes since midnight (11:00 gives 660) or two-second steps (11:00 gives
    // 19800, and 23:59:59 gives 43199 by truncation).
    const std::vector<Case> cases = {
        {"11:00 in minutes", At(2024, 3, 20, 11), true, 8845, 660},
        {"11:00 in two seconds", At(2024, 3, 20, 11), false, 8845, 19800},
        {"23:59:59 in minutes", At(2024, 3, 20, 23, 59, 59), true, 8845, 1439},
        {"23:59:59 in two seconds", At(2024, 3, 20, 23, 59, 59), false, 8845, 43199},
        {"rounded to whole milliseconds", At(2024, 3, 20, 11, 0, 59, 999) + 0.6 / MSecsPerDay, true, 8845, 661},
        {"first day", At(2000, 1, 1), true, 0, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInt64 number;
        number.SetVersion(7, 8, 9, 10);
        SetMode(number, TMode::BuildFromDate, c.fromMinute);
        // The time is first rounded to whole milliseconds: 11:00:59.999 plus 0.6 ms becomes
        // 11:01:00.000, giving 661 instead of 660. Major and minor stay 7.8.
        number.DateTimeToVersionNo(c.when);
        EXPECT_EQ(PartsOf(number), (TParts{7, 8, c.release, c.build}));
    }
}

TEST(TFileVerInt64Test, AllFromDateReadsAsADate)
{
    TFileVerInt64 number;
    SetMode(number, TMode::AllFromDate, true);
    // AllFromDate sets all four parts: year, month, day and the build within the day.
    number.DateTimeToVersionNo(At(2024, 3, 5, 11));

    EXPECT_EQ(PartsOf(number), (TParts{2024, 3, 5, 660}));
    // This mode's text pads month and day to two digits; NormVerStr does not.
    EXPECT_EQ(number.VersionStr(), "2024.03.05.660");
    EXPECT_EQ(number.NormVerStr(), "2024.3.5.660");
    // Packed as year << 16 | month << 8 | day: 0x07E80305 = 132645637.
    EXPECT_EQ(number.VerInteger(), 132645637u);
    // The short form uses year − 2000: 24 << 16 | 3 << 8 | 5 = 1573637.
    EXPECT_EQ(number.ProgVerInt(), 1573637u);
    EXPECT_EQ(number.ProgVerStr(), "2024.3.5");

    // The redefinitions are not virtual: a base reference reads plainly.
    const TVerInt64x4& plain = number;
    EXPECT_EQ(plain.VersionStr(), "2024.3.5.660");
    EXPECT_EQ(plain.VerInteger(), 0xE803'0594u);  // the low bytes of 2024, 3, 5, 660

    // Moving to day 20 changes only the low byte: 24 << 16 | 3 << 8 | 20 = 1573652.
    number.DateTimeToVersionNo(At(2024, 3, 20, 11));
    EXPECT_EQ(number.ProgVerInt(), 1573652u);
    EXPECT_EQ(number.ProgVerStr(), "2024.3.20");
}

TEST(TFileVerInt64Test, ShortFormsByMode)
{
    struct Case {
        const char* name;
        TMode mode;
        quint32 verInteger;
        quint32 progVerInt;
        QString progVerStr;
    };
    // Without BuildFromDate the four low bytes are packed, with 8845 leaving 0x8D, and the short
    // form is major.minor.release. With BuildFromDate, release fills the low 16 bits instead, so a
    // release of 1 packs as 0x0001.
    const std::vector<Case> cases = {
        {"no mode", TMode::None, 0x0101'018D, 65793, "1.1.1"},
        {"BuildNoFromDate", TMode::BuildNoFromDate, 0x0101'018D, 65793, "1.1.1"},
        {"BuildFromDate", TMode::BuildFromDate, 0x0101'0001, 0x0101'0001, "1.1.1"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInt64 number;
        SetMode(number, c.mode, true);
        number.SetVersionStr("1.1.1.8845");
        EXPECT_EQ(number.VersionStr(), "1.1.1.8845");
        EXPECT_EQ(number.VerInteger(), c.verInteger);
        EXPECT_EQ(number.ProgVerInt(), c.progVerInt);
        EXPECT_EQ(number.ProgVerStr(), c.progVerStr);
    }
}

TEST(TFileVerInt64Test, PackingsUnpackByMode)
{
    struct Case {
        const char* name;
        TMode mode;
        quint32 packed;
        TParts parts;  // from 9.9.9.9
    };
    const std::vector<Case> cases = {
        {"AllFromDate: year, month, day", TMode::AllFromDate, 132645637, {2024, 3, 5, 9}},
        {"BuildFromDate: date-build form", TMode::BuildFromDate, 0x0102'228D, {1, 2, 8845, 9}},
        {"BuildNoFromDate: four bytes", TMode::BuildNoFromDate, 16909060, {1, 2, 3, 4}},
        {"no mode: four bytes", TMode::None, 16909060, {1, 2, 3, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInt64 number;
        SetMode(number, c.mode, true);
        number.SetVersion(9, 9, 9, 9);
        // Each mode unpacks the integer its own way. The date-based packings hold no build, so
        // build 9 survives, and packing again returns the same integer.
        number.SetVerInteger(c.packed);
        EXPECT_EQ(PartsOf(number), c.parts);
        EXPECT_EQ(number.VerInteger(), c.packed);
    }
}

TEST(TFileVerInt64Test, BuildFromDateShortFormConvertsBackWithoutLoss)
{
    TFileVerInt64 number;
    SetMode(number, TMode::BuildFromDate, true);
    number.SetVersion(3, 12, 0, 0);
    // Release becomes 8845, too large for a byte, and this mode's short form keeps it whole in 16
    // bits.
    number.DateTimeToVersionNo(At(2024, 3, 20, 11));

    EXPECT_EQ(number.ProgVerStr(), "3.12.8845");
    TFileVerInt64 fromInteger;
    SetMode(fromInteger, TMode::BuildFromDate, true);
    fromInteger.SetVerInteger(number.ProgVerInt());
    EXPECT_EQ(fromInteger.ProgVerStr(), number.ProgVerStr());
    TVerInt64x4 fromText;
    // Reading the short text as a plain number puts 8845 in release, the third part.
    fromText.SetVersionStr(number.ProgVerStr());
    EXPECT_EQ(fromText.MajorVer(), 3);
    EXPECT_EQ(fromText.MinorVer(), 12);
    EXPECT_EQ(fromText.Release(), 8845);
}

TEST(TFileVerInt64Test, DateTimeRoundTrips)
{
    struct Case {
        const char* name;
        TMode mode;
        bool fromMinute;
        TDateTime written;
        TDateTime read;
        TParts parts;  // from 7.8.9.10
    };
    const std::vector<Case> cases = {
        {"BuildNoFromDate keeps the date", TMode::BuildNoFromDate, true, At(2024, 3, 20, 11, 30), At(2024, 3, 20),
         {7, 8, 9, 8845}},
        {"BuildFromDate in minutes", TMode::BuildFromDate, true, At(2024, 3, 20, 11, 0, 59), At(2024, 3, 20, 11),
         {7, 8, 8845, 660}},
        {"BuildFromDate in two seconds", TMode::BuildFromDate, false, At(2024, 3, 20, 11, 0, 3),
         At(2024, 3, 20, 11, 0, 2), {7, 8, 8845, 19801}},
        {"AllFromDate", TMode::AllFromDate, true, At(2024, 3, 5, 11, 0, 30), At(2024, 3, 5, 11), {2024, 3, 5, 660}},
        {"AllFromDate in two seconds", TMode::AllFromDate, false, At(1999, 12, 31, 23, 59, 59),
         At(1999, 12, 31, 23, 59, 58), {1999, 12, 31, 43199}},
        {"before 2000 wraps into the window", TMode::BuildNoFromDate, true, At(1999, 12, 31), At(2179, 6, 6),
         {7, 8, 9, 65535}},
        {"no mode changes nothing and reads 0", TMode::None, true, At(2024, 3, 20, 11), 0, {7, 8, 9, 10}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        TFileVerInt64 number;
        number.SetVersion(7, 8, 9, 10);
        SetMode(number, c.mode, c.fromMinute);
        // BuildNoFromDate stores only the day count in build, so the time of day is lost; the
        // other modes truncate to the minute or to the even second. 1999-12-31 is day −1, stored
        // as 65535 and read back as 65535 days after 2000-01-01. With no mode nothing changes and
        // the date reads 0.
        number.SetVerDateTime(c.written);
        EXPECT_EQ(PartsOf(number), c.parts);
        EXPECT_EQ(number.VerDateTime(), c.read);
        // VerDateTime and VersionNoToDateTime must agree for every mode.
        EXPECT_EQ(number.VersionNoToDateTime(), c.read);
    }
}

TEST(TFileVerInt64Test, AllFromDateWithoutACalendarDateThrows)
{
    // February 30, month 13, year 0 and day 0 give no calendar date, so converting them back must
    // throw EConvertError.
    const std::vector<QString> versions = {"2024.2.30.0", "2024.13.1.0", "0.1.1.0", "2024.3.0.0"};
    for (const QString& version : versions) {
        SCOPED_TRACE(version.toStdString());
        TFileVerInt64 number;
        number.SetAllFromDate(true);
        number.SetVersionStr(version);
        EXPECT_THROW(number.VersionNoToDateTime(), EConvertError);
    }
}

}  // namespace
