/*
 * Converts between day-count values and Qt dates and times, keeping dates to the years 1-9999;
 * invalid input gives false, an exception, an invalid QDate or 0 rather than a wrong value. Every
 * split rounds to whole milliseconds first, and joining puts the fraction on the side away from
 * zero.
 */
#include "DateTime.h"

#include "Exception.h"

#include <cmath>
#include <cstdlib>

namespace {

const QDate& DayZero()
{
    static const QDate zero(1899, 12, 30);
    return zero;
}

bool InCalendarRange(int year) { return year >= 1 && year <= 9999; }

}  // namespace

TDayAndTime SplitDateTime(TDateTime value)
{
    // Example: -1.25 → -108 000 000 ms → day -1 (division truncates toward zero) and 21 600 000
    // ms, the absolute remainder; JoinDateTime(-1, 21 600 000) gives -1.25 back.
    const auto msecs = static_cast<qint64>(std::llround(value * static_cast<double>(MSecsPerDay)));
    return {msecs / MSecsPerDay, static_cast<int>(std::llabs(msecs) % MSecsPerDay)};
}

TDateTime JoinDateTime(qint64 day, int msecOfDay)
{
    const double fraction = static_cast<double>(msecOfDay) / static_cast<double>(MSecsPerDay);
    return day < 0 ? static_cast<double>(day) - fraction : static_cast<double>(day) + fraction;
}

bool TryEncodeDate(int year, int month, int day, TDateTime& result)
{
    // QDate accepts years outside 1-9999, so the range is checked on its own.
    if (!InCalendarRange(year) || !QDate::isValid(year, month, day))
        return false;
    result = static_cast<double>(DayZero().daysTo(QDate(year, month, day)));
    return true;
}

TDateTime EncodeDate(int year, int month, int day)
{
    TDateTime result = 0;
    if (!TryEncodeDate(year, month, day, result))
        throw EConvertError(QStringLiteral("Geçersiz tarih: %1.%2.%3").arg(day).arg(month).arg(year));
    return result;
}

bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result)
{
    if (hour < 0 || hour > 23 || minute < 0 || minute > 59 || second < 0 || second > 59 || msec < 0
        || msec > 999)
        return false;
    result = JoinDateTime(0, ((hour * 60 + minute) * 60 + second) * 1000 + msec);
    return true;
}

QDate DateOf(TDateTime value)
{
    // Checked before rounding so that the millisecond product in llround stays within qint64; 4e6
    // days, about 10 950 years, reach past the calendar range either way.
    if (!std::isfinite(value) || std::abs(value) > 4e6)
        return {};
    const QDate date = DayZero().addDays(SplitDateTime(value).Day);
    return InCalendarRange(date.year()) ? date : QDate();
}

TDateTime FromQDate(QDate date)
{
    return date.isValid() ? static_cast<double>(DayZero().daysTo(date)) : 0.0;
}

TDateTime FromQDateTime(const QDateTime& dateTime)
{
    if (!dateTime.isValid())
        return 0.0;
    return JoinDateTime(DayZero().daysTo(dateTime.date()), dateTime.time().msecsSinceStartOfDay());
}

QDateTime ToQDateTime(TDateTime value)
{
    const QDate date = DateOf(value);
    if (!date.isValid())
        return {};
    return QDateTime(date, QTime::fromMSecsSinceStartOfDay(SplitDateTime(value).MSecOfDay));
}

TDateTime Now() { return FromQDateTime(QDateTime::currentDateTime()); }

TDateTime Today() { return FromQDate(QDate::currentDate()); }
