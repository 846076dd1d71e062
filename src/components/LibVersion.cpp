/*
 * Implements the version number classes. TVerInt64x4 keeps four 16-bit parts in a TVerInt64x4Rec
 * and builds its packed 32-bit forms and its text from them. TFileVerInt64 adds date modes that
 * move a date and time into the parts and back, as a day count from 2000-01-01 plus the time of
 * day in minutes or two-second steps. The packing helpers below serve both classes; the derived
 * readers pick one by the active date mode and otherwise fall back to the base's plain form.
 */
#include "LibVersion.h"

#include "platform/text/FormatSettings.h"

#include <QStringList>

#include <array>
#include <initializer_list>

namespace {

constexpr int VersionParts = 4;
constexpr int MSecsPerMinute = 60'000;
// A day holds 86,400,000 / 2,000 = 43,200 two-second steps, or 1,440 minutes, both within a 16-bit
// build part.
constexpr int MSecsPerBuildStep = 2'000;  // two-second steps
constexpr int Year2000 = 2000;

quint32 LowByte(quint16 value) { return value & 0xFFu; }

// Only the low 8 bits of each part are kept: 1.1.1.8845 (8845 = 0x228D) packs to 0x0101018D.
quint32 FourByteForm(quint16 major, quint16 minor, quint16 release, quint16 build)
{
    return LowByte(major) << 24 | LowByte(minor) << 16 | LowByte(release) << 8 | LowByte(build);
}

quint32 ProgramForm(quint16 major, quint16 minor, quint16 release)
{
    // Major keeps all 16 bits, so a year fits: 2024.3.5 packs to 0x07E80305.
    return quint32{major} << 16 | LowByte(minor) << 8 | LowByte(release);
}

quint32 DateBuildForm(quint16 major, quint16 minor, quint16 release)
{
    // Release keeps all 16 bits to hold a day count such as 8830, while Major and Minor are cut to
    // 8 bits.
    return LowByte(major) << 24 | LowByte(minor) << 16 | release;
}

QString JoinNumbers(std::initializer_list<quint32> numbers)
{
    QStringList parts;
    for (const quint32 number : numbers)
        parts.append(QString::number(number));
    return parts.join(u'.');
}

// The day count from 2000-01-01, kept modulo 65536, and the milliseconds of
// the day.
struct TVersionDate {
    quint16 DayCount = 0;
    int MSecOfDay = 0;
};

TVersionDate SplitVersionDate(TDateTime dateTime)
{
    const TDayAndTime split = SplitDateTime(dateTime);
    // The difference is cut to 16 bits, so 2024-03-05 gives 8830, and a date before 2000 wraps:
    // 1999-12-31 gives 65535.
    return {static_cast<quint16>(split.Day - static_cast<qint64>(Jan1st2000)), split.MSecOfDay};
}

}  // namespace

// ---------------------------------------------------------------------------
// TVerInt64x4

TVerInt64x4::TVerInt64x4() { FVersionNo.SetMajorNo(1); }

void TVerInt64x4::Assign(const TVerInt64x4& source) { FVersionNo = source.FVersionNo; }

void TVerInt64x4::GetVersion(quint16& majorVer, quint16& minorVer, quint16& release, quint16& buildVer) const
{
    majorVer = MajorVer();
    minorVer = MinorVer();
    release = Release();
    buildVer = BuildVer();
}

void TVerInt64x4::SetVersion(quint16 majorVer, quint16 minorVer, quint16 release, quint16 buildVer)
{
    SetMajorVer(majorVer);
    SetMinorVer(minorVer);
    SetRelease(release);
    SetBuildVer(buildVer);
}

quint32 TVerInt64x4::VerInteger() const { return FourByteForm(MajorVer(), MinorVer(), Release(), BuildVer()); }

void TVerInt64x4::SetVerInteger(quint32 value)
{
    SetVersion(static_cast<quint16>(value >> 24 & 0xFF), static_cast<quint16>(value >> 16 & 0xFF),
               static_cast<quint16>(value >> 8 & 0xFF), static_cast<quint16>(value & 0xFF));
}

QString TVerInt64x4::VersionStr() const { return JoinNumbers({MajorVer(), MinorVer(), Release(), BuildVer()}); }

void TVerInt64x4::SetVersionStr(const QString& text)
{
    std::array<quint16, VersionParts> parts{};
    qsizetype position = 0;
    for (quint16& part : parts) {
        if (position >= text.size())
            break;
        qsizetype dot = text.indexOf(u'.', position);
        if (dot < 0)
            dot = text.size();
        part = static_cast<quint16>(StrToIntDef(text.mid(position, dot - position), 0));
        position = dot + 1;
    }
    SetVersion(parts[0], parts[1], parts[2], parts[3]);
}

quint32 TVerInt64x4::ProgVerInt() const { return ProgramForm(MajorVer(), MinorVer(), Release()); }

QString TVerInt64x4::ProgVerStr() const
{
    const quint32 packed = ProgVerInt();
    // Major fills bits 16-31 whole, so it is read back unmasked.
    return JoinNumbers({packed >> 16, packed >> 8 & 0xFF, packed & 0xFF});
}

// ---------------------------------------------------------------------------
// TFileVerInt64

void TFileVerInt64::Assign(const TVerInt64x4& source)
{
    TVerInt64x4::Assign(source);
    // Date modes are copied only from a TFileVerInt64; a plain TVerInt64x4 source leaves this
    // number's own modes unchanged.
    if (const auto* dated = dynamic_cast<const TFileVerInt64*>(&source)) {
        FAllFromDate = dated->FAllFromDate;
        FBuildFromDate = dated->FBuildFromDate;
        FBuildFromMinute = dated->FBuildFromMinute;
        FBuildNoFromDate = dated->FBuildNoFromDate;
    }
}

void TFileVerInt64::SetAllFromDate(bool value)
{
    // Turning a mode on clears the other two, and turning it off leaves them as they are, so all
    // three can be off; BuildFromMinute stays outside this exclusion.
    FAllFromDate = value;
    if (value)
        FBuildFromDate = FBuildNoFromDate = false;
}

void TFileVerInt64::SetBuildFromDate(bool value)
{
    FBuildFromDate = value;
    if (value)
        FAllFromDate = FBuildNoFromDate = false;
}

void TFileVerInt64::SetBuildNoFromDate(bool value)
{
    FBuildNoFromDate = value;
    if (value)
        FAllFromDate = FBuildFromDate = false;
}

void TFileVerInt64::DateTimeToVersionNo(TDateTime dateTime)
{
    const TVersionDate date = SplitVersionDate(dateTime);
    // BuildNoFromDate puts only the day count into the build; the modes exclude each other, so the
    // check below then returns.
    if (FBuildNoFromDate)
        SetBuildVer(date.DayCount);
    if (!FAllFromDate && !FBuildFromDate)
        return;
    if (FAllFromDate) {
        const QDate calendar = DateOf(dateTime);
        // AllFromDate writes year, month and day into Major, Minor and Release, while
        // BuildFromDate keeps Major and Minor and writes the day count to Release. For 2024-03-05
        // 06:00 this gives 2024.3.5.10800 in two-second steps, or build 360 in minutes.
        SetVersion(static_cast<quint16>(calendar.year()), static_cast<quint16>(calendar.month()),
                   static_cast<quint16>(calendar.day()), 0);
    } else {
        SetRelease(date.DayCount);
    }
    const int step = FBuildFromMinute ? MSecsPerMinute : MSecsPerBuildStep;
    SetBuildVer(static_cast<quint16>(date.MSecOfDay / step));
}

TDateTime TFileVerInt64::VersionNoToDateTime() const
{
    // BuildNoFromDate holds no time of day, so the result is midnight of that day.
    if (FBuildNoFromDate)
        return Jan1st2000 + BuildVer();
    TDateTime date = 0;
    if (FAllFromDate)
        date = EncodeDate(MajorVer(), MinorVer(), Release());
    else if (FBuildFromDate)
        date = Jan1st2000 + Release();
    else
        return 0;
    const int step = FBuildFromMinute ? MSecsPerMinute : MSecsPerBuildStep;
    // The build turns back into milliseconds of the day: build 10800 in two-second steps is
    // 21,600,000 ms, which is 06:00.
    return JoinDateTime(static_cast<qint64>(date), BuildVer() * step);
}

quint32 TFileVerInt64::VerInteger() const
{
    // The full year is kept (2024.3.5 gives 0x07E80305); both date packings leave out the build.
    if (FAllFromDate)
        return ProgramForm(MajorVer(), MinorVer(), Release());
    if (FBuildFromDate)
        return DateBuildForm(MajorVer(), MinorVer(), Release());
    return TVerInt64x4::VerInteger();
}

void TFileVerInt64::SetVerInteger(quint32 value)
{
    // Each branch unpacks the packing that VerInteger produces for that mode and leaves the build
    // as it is.
    if (FAllFromDate) {
        SetMajorVer(static_cast<quint16>(value >> 16));
        SetMinorVer(static_cast<quint16>(value >> 8 & 0xFF));
        SetRelease(static_cast<quint16>(value & 0xFF));
    } else if (FBuildFromDate) {
        SetMajorVer(static_cast<quint16>(value >> 24 & 0xFF));
        SetMinorVer(static_cast<quint16>(value >> 16 & 0xFF));
        SetRelease(static_cast<quint16>(value & 0xFFFF));
    } else {
        TVerInt64x4::SetVerInteger(value);
    }
}

QString TFileVerInt64::VersionStr() const
{
    if (!FAllFromDate)
        return TVerInt64x4::VersionStr();
    // Month and day are padded to two digits, so 2024.3.5.660 reads "2024.03.05.660".
    return QStringLiteral("%1.%2.%3.%4")
        .arg(MajorVer())
        .arg(MinorVer(), 2, 10, QChar(u'0'))
        .arg(Release(), 2, 10, QChar(u'0'))
        .arg(BuildVer());
}

quint32 TFileVerInt64::ProgVerInt() const
{
    // Subtracting 2000 from the year turns 2024-03-05 into 24.3.5, packed as 0x00180305.
    if (FAllFromDate)
        return ProgramForm(static_cast<quint16>(MajorVer() - Year2000), MinorVer(), Release());
    if (FBuildFromDate)
        return DateBuildForm(MajorVer(), MinorVer(), Release());
    return TVerInt64x4::ProgVerInt();
}

QString TFileVerInt64::ProgVerStr() const
{
    // In AllFromDate the base text calls the base's ProgVerInt, which is not virtual, so it shows
    // "2024.3.5" while ProgVerInt holds 24.
    if (!FBuildFromDate)
        return TVerInt64x4::ProgVerStr();
    const quint32 packed = ProgVerInt();
    // The release is read with all 16 bits, where the base would cut it to 8: 1.2 with day count
    // 8830 gives "1.2.8830".
    return JoinNumbers({packed >> 24, packed >> 16 & 0xFF, packed & 0xFFFF});
}
