/*
 * Packs a table version into one 32-bit integer and back, reads the catalog's decimal version
 * number into that form, and writes it as the "VERSION major.minor" clause used by ALTER TABLE.
 */
#include "TableVersion.h"

#include <cmath>

TTableVersion MakeTableVersion(quint16 major, quint16 minor)
{
    // Example: major 1, minor 40 give 65536 + 40 = 65576.
    return static_cast<TTableVersion>((static_cast<quint32>(major) << 16) | minor);
}

quint16 TableVersionMajor(TTableVersion version) { return static_cast<quint16>(static_cast<quint32>(version) >> 16); }

quint16 TableVersionMinor(TTableVersion version) { return static_cast<quint16>(static_cast<quint32>(version) & 0xFFFF); }

TTableVersion TableVersionFromFloat(double value)
{
    // The digits read as 2 when nothing set them; at most 10^8 is available.
    const int digits = TableVersionDigits == 0 ? 2 : std::clamp(TableVersionDigits, 0, 8);
    const double whole = std::trunc(value);
    const auto major = static_cast<quint16>(static_cast<qint64>(whole) & 0xFFFF);
    // The version 1.4 gives whole 1 and fraction 0.4, which is about 39.9999 after times 100;
    // llround makes it 40, where truncating would give 39.
    const auto minor = static_cast<quint16>(std::llround((value - whole) * std::pow(10.0, digits)) & 0xFFFF);
    return MakeTableVersion(major, minor);
}

QString TableVersionToStr(TTableVersion version)
{
    // Both parts are printed as plain decimal numbers, so 1 and 40 give "1.40".
    return QStringLiteral("%1.%2").arg(TableVersionMajor(version)).arg(TableVersionMinor(version));
}

QString VersionClause(TTableVersion version) { return QStringLiteral("VERSION ") + TableVersionToStr(version); }
