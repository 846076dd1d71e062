#pragma once

#include "CellStore.h"

#include "platform/text/DateTime.h"

#include <QStringView>

#include <optional>

// Excel keeps dates as serial numbers formatted as dates; these helpers
// translate between serials and the program's day count, and tell date
// formats from number formats.
namespace ExcelNumbers {

// The serial of a value in the 1900 date system, which counts the
// nonexistent 1900-02-29; nullopt before 1900-01-01, where Excel has no dates.
std::optional<double> ToSerial(TDateTime value);
// A serial of either date system; nullopt outside the years 1900-9999.
std::optional<TDateTime> FromSerial(double serial, bool date1904);

// Number for a number format, Date when it shows a date only, DateTime when
// it shows a time of day.
TCellKind KindOfFormat(QStringView code);
// The same for the formats Excel numbers without storing them.
TCellKind KindOfBuiltInFormat(int id);

// What a cell holding `serial` under a format of that kind reads as: the
// date kinds only when the serial is a date Excel can show.
struct TNumberCell {
    TCellKind Kind;
    double Value;
};
TNumberCell Classify(double serial, TCellKind formatKind, bool date1904);

}  // namespace ExcelNumbers
