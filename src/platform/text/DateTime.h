#pragma once

#include <QDate>
#include <QDateTime>
#include <QtGlobal>

// Date-time values are day counts from 1899-12-30 00:00; the fraction is the
// time of day. Day 36526 is 2000-01-01. Before a value is split into date and
// time of day it is rounded to whole milliseconds.
using TDateTime = double;

inline constexpr qint64 MSecsPerDay = 86'400'000;
inline constexpr TDateTime Jan1st2000 = 36526.0;

// A value split into whole days (may be negative) and milliseconds of the
// day. For values before 1899-12-30 the fraction still counts forward from
// midnight, as the day count's sign belongs to the date alone.
struct TDayAndTime {
    qint64 Day = 0;
    int MSecOfDay = 0;
};
TDayAndTime SplitDateTime(TDateTime value);
TDateTime JoinDateTime(qint64 day, int msecOfDay);

bool TryEncodeDate(int year, int month, int day, TDateTime& result);
TDateTime EncodeDate(int year, int month, int day);  // throws EConvertError
bool TryEncodeTime(int hour, int minute, int second, int msec, TDateTime& result);

// Calendar date of a value; invalid outside the years 1-9999.
QDate DateOf(TDateTime value);
TDateTime FromQDate(QDate date);
TDateTime FromQDateTime(const QDateTime& dateTime);
QDateTime ToQDateTime(TDateTime value);

TDateTime Now();
TDateTime Today();
