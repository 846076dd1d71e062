/*
 * Converts single packet values between QVariant and their little-endian bytes, one value form at
 * a time. TPacketValueCodec::Decode and Encode switch on the form and hand off to the helpers in
 * the anonymous namespace. Those helpers check ranges and raise EDataPacketError with a message
 * that quotes the offending value. Dates are day numbers where 1 January of year 1 is day 1 and 31
 * December 9999 is the last day accepted. Date-times are milliseconds on the same scale, stored as
 * a double. The codec keeps only the ANSI code page, which is used for 8-bit text.
 */
#include "DataPacketValues.h"

#include "platform/text/DateTime.h"

#include <QDateTime>
#include <QtEndian>

#include <cmath>
#include <cstring>
#include <limits>

namespace {

const QDate& DayOne()
{
    // Function-local statics are built once, on first use, and then shared by every call.
    static const QDate first(1, 1, 1);
    return first;
}

const QDate& LastDay()
{
    static const QDate last(9999, 12, 31);
    return last;
}

// 1 January of year 1 gives daysTo 0, so day 1; 2 January gives day 2.
qint64 DayNumber(QDate date) { return DayOne().daysTo(date) + 1; }

QDate DateOfDayNumber(qint64 day)
{
    // Day 0, negative days and days after 31 December 9999 are refused before QDate::addDays can
    // produce a date outside the accepted years.
    if (day < 1 || day > DayNumber(LastDay()))
        throw EDataPacketError(QStringLiteral("%1. gün geçerli bir tarih değil").arg(day));
    return DayOne().addDays(day - 1);
}

template <typename T>
T Little(const QByteArray& bytes)
{
    // Reads sizeof(T) bytes from the start of `bytes`, low byte first.
    return qFromLittleEndian<T>(bytes.constData());
}

template <typename T>
QByteArray LittleBytes(T value)
{
    // The uninitialized buffer is fully overwritten by qToLittleEndian, since it has exactly
    // sizeof(T) bytes.
    QByteArray bytes(sizeof(T), Qt::Uninitialized);
    qToLittleEndian(value, bytes.data());
    return bytes;
}

qlonglong SignedOf(const QByteArray& bytes)
{
    // The size picks the signed width so the sign extends correctly: the single byte 0xFF gives
    // -1, while 8 bytes and any other size fall to the 64-bit read.
    switch (bytes.size()) {
    case 1: return Little<qint8>(bytes);
    case 2: return Little<qint16>(bytes);
    case 4: return Little<qint32>(bytes);
    default: return Little<qint64>(bytes);
    }
}

qulonglong UnsignedOf(const QByteArray& bytes)
{
    // Same width choice without sign extension: the single byte 0xFF gives 255.
    switch (bytes.size()) {
    case 1: return Little<quint8>(bytes);
    case 2: return Little<quint16>(bytes);
    case 4: return Little<quint32>(bytes);
    default: return Little<quint64>(bytes);
    }
}

// The low `size` bytes of a number whose range was checked.
QByteArray NumberBytes(quint64 bits, int size) { return LittleBytes(bits).left(size); }

[[noreturn]] void Refuse(const QVariant& value, const QString& what)
{
    throw EDataPacketError(QStringLiteral("\"%1\" %2 değil").arg(value.toString(), what));
}

QByteArray SignedBytes(const QVariant& value, int size)
{
    bool ok = false;
    const qlonglong number = value.toLongLong(&ok);
    const int bits = size * 8;
    // For size 2, bits is 16 and the range is -32768 to 32767. The bits == 64 test comes first so
    // that 1LL << 63 is never evaluated.
    const bool fits = bits == 64 || (number >= -(1LL << (bits - 1)) && number < (1LL << (bits - 1)));
    if (!ok || !fits)
        Refuse(value, QStringLiteral("%1 baytlık bir tam sayı").arg(size));
    // The low bytes of the two's-complement value: -1 with size 2 becomes FF FF.
    return NumberBytes(static_cast<quint64>(number), size);
}

QByteArray UnsignedBytes(const QVariant& value, int size)
{
    bool ok = false;
    // An unsigned variant is read with toULongLong so values above the qint64 maximum survive. Any
    // other variant goes through toLongLong so negatives are caught; asSigned stays 0 for unsigned
    // variants and so passes the sign test.
    const bool isUnsigned = value.typeId() == QMetaType::ULongLong || value.typeId() == QMetaType::UInt;
    const qlonglong asSigned = isUnsigned ? 0 : value.toLongLong(&ok);
    const qulonglong number = isUnsigned ? value.toULongLong(&ok) : static_cast<qulonglong>(asSigned);
    const int bits = size * 8;
    // For size 1, number must be below 256; the bits == 64 test again avoids an oversized shift.
    const bool fits = asSigned >= 0 && (bits == 64 || number < (1ULL << bits));
    if (!ok || !fits)
        Refuse(value, QStringLiteral("%1 baytlık bir işaretsiz tam sayı").arg(size));
    return NumberBytes(number, size);
}

QDate DateValue(const QVariant& value)
{
    // A date-time variant contributes only its date, so a date field accepts either kind of value.
    const QDate date = value.typeId() == QMetaType::QDateTime ? value.toDateTime().date() : value.toDate();
    if (!date.isValid() || date < DayOne() || date > LastDay())
        Refuse(value, QStringLiteral("bir tarih"));
    return date;
}

QTime TimeValue(const QVariant& value)
{
    // A date-time variant contributes only its time of day.
    const QTime time = value.typeId() == QMetaType::QDateTime ? value.toDateTime().time() : value.toTime();
    if (!time.isValid())
        Refuse(value, QStringLiteral("bir saat"));
    return time;
}

QDateTime DateTimeValue(const QVariant& value)
{
    // A plain date becomes that date at midnight.
    const QDateTime moment = value.typeId() == QMetaType::QDate ? QDateTime(value.toDate(), QTime(0, 0))
                                                                : value.toDateTime();
    if (!moment.isValid())
        Refuse(value, QStringLiteral("bir tarih ve saat"));
    // The returned date is discarded; the call is made only so that the year range of DateValue
    // applies to date-times too.
    DateValue(moment.date());
    return moment;
}

QDateTime DateTimeOfMilliseconds(double milliseconds)
{
    // Keeps the value well inside qint64 so that llround cannot overflow. Days past 9999 are then
    // refused by DateOfDayNumber.
    constexpr double last = static_cast<double>(std::numeric_limits<qint64>::max() / 2);
    if (!std::isfinite(milliseconds) || milliseconds < 0 || milliseconds > last)
        throw EDataPacketError(QStringLiteral("%1 geçerli bir tarih ve saat değil").arg(milliseconds));
    // Rounds to the nearest millisecond, so fractional milliseconds in the stored double are not
    // lost by truncation.
    const auto total = static_cast<qint64>(std::llround(milliseconds));
    // Total 2 * MSecsPerDay + 3600000 gives day 2, which is 2 January of year 1, and a remainder
    // of 3600000 ms, which is 01:00. A total under one day gives day 0 and is refused.
    const QDate date = DateOfDayNumber(total / MSecsPerDay);
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(static_cast<int>(total % MSecsPerDay)));
}

QString UnicodeOf(const QByteArray& bytes)
{
    // UTF-16 needs two bytes per code unit, so an odd count cannot be decoded.
    if (bytes.size() % 2 != 0)
        throw EDataPacketError(QStringLiteral("Unicode metnin bayt sayısı (%1) tek").arg(bytes.size()));
    // One QChar is made for each byte pair, low byte first.
    QString text(bytes.size() / 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        text[i] = QChar(qFromLittleEndian<quint16>(bytes.constData() + 2 * i));
    // Text ends at the first zero code unit, which drops the zero padding of fixed-size fields.
    const qsizetype end = text.indexOf(QChar(0));
    return end < 0 ? text : text.left(end);
}

QByteArray UnicodeBytes(const QString& text)
{
    // Writes UTF-16 code units low byte first, with no terminator. Characters outside the BMP take
    // their two surrogate units.
    QByteArray bytes(text.size() * 2, Qt::Uninitialized);
    for (qsizetype i = 0; i < text.size(); ++i)
        qToLittleEndian<quint16>(text.at(i).unicode(), bytes.data() + 2 * i);
    return bytes;
}

QByteArray UpToZero(const QByteArray& bytes)
{
    // 8-bit text ends at its first zero byte, as with the padding added by Encode.
    const qsizetype end = bytes.indexOf('\0');
    return end < 0 ? bytes : bytes.left(end);
}

}  // namespace

bool TPacketValueCodec::FitsFixedSize(TValueForm form, int size)
{
    switch (form) {
    case TValueForm::Signed:
    // Fixed numbers take the four integer widths.
    case TValueForm::Unsigned: return size == 1 || size == 2 || size == 4 || size == 8;
    // A boolean may be 1, 2 or 4 bytes wide, but not 8.
    case TValueForm::Boolean: return size == 1 || size == 2 || size == 4;
    case TValueForm::Float:
    case TValueForm::DateTime: return size == 8;
    case TValueForm::Date:
    case TValueForm::Time: return size == 4;
    case TValueForm::AnsiText:
    case TValueForm::Bytes: return size > 0;
    // A fixed UTF-16 text needs whole code units, so its size must be even.
    case TValueForm::UnicodeText: return size > 0 && size % 2 == 0;
    }
    // Reached only for a form value outside the listed enumerators.
    return false;
}

bool TPacketValueCodec::CanVary(TValueForm form)
{
    return form == TValueForm::AnsiText || form == TValueForm::UnicodeText || form == TValueForm::Bytes;
}

QVariant TPacketValueCodec::Decode(TValueForm form, const QByteArray& bytes) const
{
    switch (form) {
    case TValueForm::Signed: return SignedOf(bytes);
    case TValueForm::Unsigned: return UnsignedOf(bytes);
    // Any nonzero value in the boolean's bytes reads as true.
    case TValueForm::Boolean: return UnsignedOf(bytes) != 0;
    case TValueForm::Float: return Little<double>(bytes);
    case TValueForm::Date: return DateOfDayNumber(Little<qint32>(bytes));
    case TValueForm::Time: {
        const quint32 milliseconds = Little<quint32>(bytes);
        // A time of day must be below one day in milliseconds; a value of MSecsPerDay itself is
        // refused.
        if (milliseconds >= MSecsPerDay)
            throw EDataPacketError(QStringLiteral("%1 ms geçerli bir saat değil").arg(milliseconds));
        return QTime::fromMSecsSinceStartOfDay(static_cast<int>(milliseconds));
    }
    case TValueForm::DateTime: return DateTimeOfMilliseconds(Little<double>(bytes));
    // The bytes are cut at their first zero before code-page conversion, so padding never becomes
    // text.
    case TValueForm::AnsiText: return CodePage::FromAnsi(UpToZero(bytes), codePage_);
    case TValueForm::UnicodeText: return UnicodeOf(bytes);
    case TValueForm::Bytes: return bytes;
    }
    return {};
}

QByteArray TPacketValueCodec::Encode(TValueForm form, int size, const QVariant& value) const
{
    // Size 0 marks a varying value, whose content is returned as is. For a fixed value, content
    // longer than `size` raises, and shorter content is padded with zeros: "abc" with size 5
    // becomes "abc\0\0".
    const auto padded = [&](QByteArray bytes) {
        if (size == 0)
            return bytes;
        if (bytes.size() > size)
            throw EDataPacketError(QStringLiteral("%1 baytlık değer %2 bayta sığmıyor").arg(bytes.size()).arg(size));
        return bytes.leftJustified(size, '\0');
    };
    switch (form) {
    case TValueForm::Signed: return SignedBytes(value, size);
    case TValueForm::Unsigned: return UnsignedBytes(value, size);
    // A boolean is written as 1 or 0 across all `size` bytes.
    case TValueForm::Boolean: return NumberBytes(value.toBool() ? 1 : 0, size);
    case TValueForm::Float: {
        bool ok = false;
        const double number = value.toDouble(&ok);
        if (!ok)
            Refuse(value, QStringLiteral("bir sayı"));
        // A float always takes 8 bytes, whatever `size` is.
        return LittleBytes(number);
    }
    // The largest day number, at 31 December 9999, fits in qint32 without overflow.
    case TValueForm::Date: return LittleBytes(static_cast<qint32>(DayNumber(DateValue(value))));
    case TValueForm::Time: return LittleBytes(static_cast<quint32>(TimeValue(value).msecsSinceStartOfDay()));
    case TValueForm::DateTime: {
        const QDateTime moment = DateTimeValue(value);
        // This is the inverse of DateTimeOfMilliseconds: 2 January of year 1 at 01:00 gives 2 *
        // MSecsPerDay + 3600000.
        const qint64 milliseconds = DayNumber(moment.date()) * MSecsPerDay + moment.time().msecsSinceStartOfDay();
        return LittleBytes(static_cast<double>(milliseconds));
    }
    case TValueForm::AnsiText: return padded(CodePage::ToAnsi(value.toString(), codePage_));
    case TValueForm::UnicodeText: return padded(UnicodeBytes(value.toString()));
    case TValueForm::Bytes: return padded(value.toByteArray());
    }
    return {};
}
