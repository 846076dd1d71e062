#pragma once

#include <QString>
#include <QStringView>

#include <optional>

// A1-style references, 1-based.
struct TCellRef {
    int Row = 0;
    int Col = 0;
};
struct TCellRange {
    int FirstRow = 0;
    int FirstCol = 0;
    int LastRow = 0;
    int LastCol = 0;
};

// "B7", "$B$7" or "b7"; nullopt when malformed or beyond the .xlsx grid.
std::optional<TCellRef> ParseCellRef(QStringView text);
std::optional<TCellRef> ParseCellRef(QLatin1StringView text);
// One reference or two joined by ':'; throws EConvertError when malformed.
TCellRange ParseRange(const QString& text);
