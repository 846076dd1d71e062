#pragma once

#include "platform/text/DateTime.h"

#include <QString>
#include <QtGlobal>

// One four-part version number held in a 64-bit value: Major in bits 48-63,
// Minor in 32-47, Release in 16-31 and Build in 0-15. HiVerNo and LoVerNo are
// the most and least significant 32-bit words, as a version resource's fixed
// file information stores them.
class TVerInt64x4Rec {
public:
    constexpr TVerInt64x4Rec() = default;
    constexpr explicit TVerInt64x4Rec(quint64 value) : value_(value) {}

    constexpr quint64 Value() const { return value_; }
    constexpr void SetValue(quint64 value) { value_ = value; }

    constexpr quint16 BuildNo() const { return Part(BuildShift); }
    constexpr quint16 Release() const { return Part(ReleaseShift); }
    constexpr quint16 MinorNo() const { return Part(MinorShift); }
    constexpr quint16 MajorNo() const { return Part(MajorShift); }
    constexpr void SetBuildNo(quint16 value) { SetPart(BuildShift, value); }
    constexpr void SetRelease(quint16 value) { SetPart(ReleaseShift, value); }
    constexpr void SetMinorNo(quint16 value) { SetPart(MinorShift, value); }
    constexpr void SetMajorNo(quint16 value) { SetPart(MajorShift, value); }

    constexpr quint32 LoVerNo() const { return static_cast<quint32>(value_); }
    constexpr quint32 HiVerNo() const { return static_cast<quint32>(value_ >> 32); }
    constexpr void SetLoVerNo(quint32 value) { value_ = (value_ & ~quint64{0xFFFF'FFFF}) | value; }
    constexpr void SetHiVerNo(quint32 value) { value_ = (quint64{value} << 32) | LoVerNo(); }

private:
    static constexpr int BuildShift = 0;
    static constexpr int ReleaseShift = 16;
    static constexpr int MinorShift = 32;
    static constexpr int MajorShift = 48;

    constexpr quint16 Part(int shift) const { return static_cast<quint16>(value_ >> shift); }
    constexpr void SetPart(int shift, quint16 part)
    {
        value_ = (value_ & ~(quint64{0xFFFF} << shift)) | (quint64{part} << shift);
    }

    quint64 value_ = 0;
};

// A version number with its packings into 32 bits and its text form
// "Major.Minor.Release.Build". Assign copies the number between instances;
// copying otherwise is not offered, as a derived number carries more state
// that a plain copy would slice off.
class TVerInt64x4 {
public:
    TVerInt64x4();  // 1.0.0.0
    virtual ~TVerInt64x4() = default;
    TVerInt64x4(const TVerInt64x4&) = delete;
    TVerInt64x4& operator=(const TVerInt64x4&) = delete;

    virtual void Assign(const TVerInt64x4& source);

    void GetVersion(quint16& majorVer, quint16& minorVer, quint16& release, quint16& buildVer) const;
    void SetVersion(quint16 majorVer, quint16 minorVer, quint16 release, quint16 buildVer);

    quint16 MajorVer() const { return FVersionNo.MajorNo(); }
    quint16 MinorVer() const { return FVersionNo.MinorNo(); }
    quint16 Release() const { return FVersionNo.Release(); }
    quint16 BuildVer() const { return FVersionNo.BuildNo(); }
    void SetMajorVer(quint16 value) { FVersionNo.SetMajorNo(value); }
    void SetMinorVer(quint16 value) { FVersionNo.SetMinorNo(value); }
    void SetRelease(quint16 value) { FVersionNo.SetRelease(value); }
    void SetBuildVer(quint16 value) { FVersionNo.SetBuildNo(value); }

    quint64 VersionInt() const { return FVersionNo.Value(); }
    void SetVersionInt(quint64 value) { FVersionNo.SetValue(value); }

    // Four-byte form: the low 8 bits of Major, Minor, Release and Build.
    quint32 VerInteger() const;
    void SetVerInteger(quint32 value);

    // "1.1.1.8845". Parsing takes up to four "."-separated decimal parts;
    // a missing or unreadable part is 0 and each part keeps its low 16 bits.
    QString VersionStr() const;
    void SetVersionStr(const QString& text);

    // Program form: Major in bits 16-31, the low 8 bits of Minor and Release
    // below it; the text reads those three slots back ("1.1.1").
    quint32 ProgVerInt() const;
    QString ProgVerStr() const;

protected:
    TVerInt64x4Rec FVersionNo;
};

// A version number whose parts may follow a date and time. The date modes
// AllFromDate, BuildFromDate and BuildNoFromDate exclude each other;
// BuildFromMinute picks the unit of a build number taken from the time of
// day (minutes, else two-second steps).
//
// VerInteger, VersionStr, ProgVerInt and ProgVerStr read by the date mode.
// They hide the base's members on purpose, without being virtual: through a
// TVerInt64x4 reference the plain rules apply.
class TFileVerInt64 : public TVerInt64x4 {
public:
    TFileVerInt64() = default;

    // The base's copy, then the date modes when the source has them.
    void Assign(const TVerInt64x4& source) override;

    bool AllFromDate() const { return FAllFromDate; }
    bool BuildFromDate() const { return FBuildFromDate; }
    bool BuildFromMinute() const { return FBuildFromMinute; }
    bool BuildNoFromDate() const { return FBuildNoFromDate; }
    void SetAllFromDate(bool value);
    void SetBuildFromDate(bool value);
    void SetBuildFromMinute(bool value) { FBuildFromMinute = value; }
    void SetBuildNoFromDate(bool value);
    bool HasDateMode() const { return FAllFromDate || FBuildFromDate || FBuildNoFromDate; }

    // Sets the date-derived parts of the current mode; no mode, no change.
    void DateTimeToVersionNo(TDateTime dateTime);
    // The date and time the parts stand for; 0 without a date mode. Throws
    // EConvertError in AllFromDate mode when the parts are no calendar date.
    TDateTime VersionNoToDateTime() const;
    TDateTime VerDateTime() const { return VersionNoToDateTime(); }
    void SetVerDateTime(TDateTime value) { DateTimeToVersionNo(value); }

    // AllFromDate: year in bits 16-31, month and day below it; BuildFromDate:
    // the date-build form (Major and Minor in the high bytes, Release in the
    // low 16 bits); otherwise the four-byte form. Writing unpacks the same
    // packing and leaves the build alone in the first two.
    quint32 VerInteger() const;
    void SetVerInteger(quint32 value);

    // AllFromDate reads "2024.03.05.660"; otherwise as the base.
    QString VersionStr() const;
    // The base's text whatever the mode: "2024.3.5.660".
    QString NormVerStr() const { return TVerInt64x4::VersionStr(); }

    // AllFromDate: the program form of year - 2000, month and day;
    // BuildFromDate: the date-build form, as its day count needs 16 bits;
    // otherwise the base's program form.
    quint32 ProgVerInt() const;
    // BuildFromDate: "Major.Minor.Release" read back from the date-build
    // form; otherwise the base's text.
    QString ProgVerStr() const;

private:
    bool FAllFromDate = false;
    bool FBuildFromDate = false;
    bool FBuildFromMinute = false;
    bool FBuildNoFromDate = false;
};
