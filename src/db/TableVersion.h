#pragma once

#include <QString>

// A table's version: Major in the high 16 bits, Minor in the low 16 bits,
// so that versions compare as the integers they form. The results -1 (table
// missing) and -2 (catalog query failed) lie below every real version.
using TTableVersion = qint32;

inline constexpr TTableVersion TableMissing = -1;
inline constexpr TTableVersion CatalogFailed = -2;

// Decimal places of a version in the catalog: 1.4 there is 1.40 here.
inline int TableVersionDigits = 2;

TTableVersion MakeTableVersion(quint16 major, quint16 minor);
quint16 TableVersionMajor(TTableVersion version);
quint16 TableVersionMinor(TTableVersion version);
// Major := whole part (truncated), Minor := fraction × 10^TableVersionDigits, rounded.
TTableVersion TableVersionFromFloat(double value);
QString TableVersionToStr(TTableVersion version);  // "1.40"
QString VersionClause(TTableVersion version);     // "VERSION 1.40"

inline const TTableVersion LatestTableVersion = MakeTableVersion(1, 40);
inline const TTableVersion MinUpgradeVersion = MakeTableVersion(1, 0);
