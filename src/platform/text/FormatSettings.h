#pragma once

#include "DateTime.h"

#include <QChar>
#include <QString>

// The formats every conversion between values and text uses. Format strings
// use the tokens d, dd, m, mm, yy, yyyy, h, hh, n, nn, s, ss, z, zzz ("m" or
// "mm" right after an hour token means minutes), "/" for the date separator,
// ":" for the time separator and quoted literal text.
struct TFormatSettings {
    QChar DateSeparator = u'.';
    QChar TimeSeparator = u':';
    QString ShortDateFormat = QStringLiteral("dd.mm.yyyy");
    QString LongTimeFormat = QStringLiteral("hh:mm:ss");
    QChar DecimalSeparator = u',';
    QChar ThousandSeparator = u'.';
};

// The program-wide settings, set from the program settings file at start.
extern TFormatSettings FormatSettings;

QString FormatDateTime(const QString& format, TDateTime value,
                       const TFormatSettings& settings = FormatSettings);
QString DateToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
QString TimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);
// Date, a blank and the time; the time is left out when it is exactly midnight.
QString DateTimeToStr(TDateTime value, const TFormatSettings& settings = FormatSettings);

// Text to date in the order of the short date format (day, month, year);
// a missing year is this year, a two-digit year lies within 50 years of now.
bool TryStrToDate(const QString& text, TDateTime& result,
                  const TFormatSettings& settings = FormatSettings);
// A date, a time (h:n[:s[.z]]) or both separated by blanks.
bool TryStrToDateTime(const QString& text, TDateTime& result,
                      const TFormatSettings& settings = FormatSettings);
TDateTime StrToDate(const QString& text, const TFormatSettings& settings = FormatSettings);
TDateTime StrToDateDef(const QString& text, TDateTime fallback,
                       const TFormatSettings& settings = FormatSettings);
TDateTime StrToDateTimeDef(const QString& text, TDateTime fallback,
                           const TFormatSettings& settings = FormatSettings);

// Shortest text with up to 15 significant digits, e.g. "1234,5".
QString FloatToStr(double value, const TFormatSettings& settings = FormatSettings);
// Fixed decimals with thousands separators, e.g. "1.234,50".
QString FormatNumber(double value, int decimals, const TFormatSettings& settings = FormatSettings);
// Accepts only the decimal separator of the settings, no thousands separators.
bool TryStrToFloat(const QString& text, double& result,
                   const TFormatSettings& settings = FormatSettings);

bool TryStrToInt(const QString& text, int& result);
int StrToIntDef(const QString& text, int fallback);
