#pragma once

#include <QColor>
#include <QtMath>

// The measures and colours of the office formats the exports write, from
// the millimetres and colours of prepared pages.
namespace OfficeUnits {

// Twentieths of a point: RTF's positions and page sizes.
inline qint64 Twips(double mm) { return qRound64(mm * 1440 / 25.4); }
// English Metric Units (360,000 to the centimetre): RTF drawing objects' line widths and insets.
inline qint64 Emu(double mm) { return qRound64(mm * 36'000); }
// Colours as 0x00BBGGRR, as RTF drawing objects and the workbook layer take them.
inline int Bgr(const QColor& color) { return color.red() | color.green() << 8 | color.blue() << 16; }

}  // namespace OfficeUnits
