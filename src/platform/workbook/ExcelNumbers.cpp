#include "ExcelNumbers.h"

#include <cmath>

namespace ExcelNumbers {
namespace {

// Day counts of 1900-01-01, 1900-03-01 and 9999-12-31 from 1899-12-30.
constexpr double FirstDay = 2;
constexpr double MarchFirst1900 = 61;
constexpr double LastDay = 2'958'465;
// Days between the 1900 and the 1904 system's day zero.
constexpr double Offset1904 = 1462;

}  // namespace

std::optional<double> ToSerial(TDateTime value)
{
    if (!std::isfinite(value) || value < FirstDay || value >= LastDay + 1)
        return std::nullopt;
    // Before March 1900 the serials are one less, as the fictitious
    // 1900-02-29 follows them.
    return value < MarchFirst1900 ? value - 1 : value;
}

std::optional<TDateTime> FromSerial(double serial, bool date1904)
{
    if (!std::isfinite(serial))
        return std::nullopt;
    double value = date1904 ? serial + Offset1904 : serial;
    if (!date1904 && value < MarchFirst1900) {
        // Serial 60 is the fictitious 1900-02-29; it reads as the day after.
        // Serials below 1 are times of day without a date.
        value = value >= 1 && value < MarchFirst1900 - 1 ? value + 1 : value;
    }
    if (value < 0 || value >= LastDay + 1)
        return std::nullopt;
    return value;
}

TCellKind KindOfFormat(QStringView code)
{
    bool date = false;
    bool time = false;
    for (qsizetype i = 0; i < code.size(); ++i) {
        const QChar c = code[i];
        if (c == u'"') {  // literal text
            const qsizetype end = code.indexOf(u'"', i + 1);
            if (end < 0)
                break;
            i = end;
        } else if (c == u'\\' || c == u'_' || c == u'*') {  // escaped, padded or repeated character
            ++i;
        } else if (c == u'[') {  // colour, condition or locale; [h], [m], [s] are elapsed times
            const qsizetype end = code.indexOf(u']', i + 1);
            if (end < 0)
                break;
            const QStringView inside = code.sliced(i + 1, end - i - 1);
            time = time || (!inside.isEmpty() && QStringLiteral("hHmMsS").contains(inside[0])
                            && inside.count(inside[0]) == inside.size());
            i = end;
        } else if (c == u';') {  // only the first section decides
            break;
        } else {
            switch (c.toLower().unicode()) {
            case u'd':
            case u'y':
            case u'm':
                date = true;
                break;
            case u'h':
            case u's':
                time = true;
                break;
            default:
                break;
            }
        }
    }
    // "mm" after an hour is minutes, so any time token makes it a time.
    return time ? TCellKind::DateTime : date ? TCellKind::Date : TCellKind::Number;
}

TCellKind KindOfBuiltInFormat(int id)
{
    if (id >= 14 && id <= 17)
        return TCellKind::Date;
    if ((id >= 18 && id <= 22) || (id >= 45 && id <= 47))
        return TCellKind::DateTime;
    return TCellKind::Number;
}

TNumberCell Classify(double serial, TCellKind formatKind, bool date1904)
{
    if (formatKind == TCellKind::Number)
        return {TCellKind::Number, serial};
    const std::optional<TDateTime> value = FromSerial(serial, date1904);
    if (!value)
        return {TCellKind::Number, serial};
    // A date format on a value with a time of day still keeps the time.
    const bool wholeDay = *value == std::floor(*value);
    return {formatKind == TCellKind::Date && wholeDay ? TCellKind::Date : TCellKind::DateTime, *value};
}

}  // namespace ExcelNumbers
