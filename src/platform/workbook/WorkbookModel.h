#pragma once

#include "CellStore.h"
#include "CellStyle.h"

#include <QMap>
#include <QString>

#include <memory>
#include <vector>

// What a workbook holds, shared by the public classes, the file readers and
// the writer.

// Grid limits of the formats: the .xlsx grid on reading; saving to the 97-2003
// format checks its smaller grid.
inline constexpr quint32 MaxRows = 1'048'576;
inline constexpr quint16 MaxCols = 16'384;
inline constexpr quint32 Biff8MaxRows = 65'536;
inline constexpr quint16 Biff8MaxCols = 256;
// What a workbook read from a file may hold, counted as the model holds it
// (a cell 16 bytes, a text 2 bytes a character and StringOverheadBytes more),
// not as the file spells it: a few bytes of XML can become a cell or a string
// each. A file needing more is refused rather than allowed to exhaust memory.
// A student list of 10,000 rows and 50 columns needs well under half of it.
inline constexpr qsizetype MaxHeldBytes = 64 * 1024 * 1024;
inline constexpr qsizetype StringOverheadBytes = 64;
inline constexpr qsizetype MaxCellsPerWorkbook = MaxHeldBytes / 16;

inline constexpr double DefaultColumnWidth = 8.43;  // characters, as Excel reports it

struct TSheetModel {
    QString Name;
    TCellStore Cells;
    QMap<quint16, double> ColumnWidths;  // 0-based column -> width in characters
};

struct TWorkbookModel {
    std::vector<std::unique_ptr<TSheetModel>> Sheets;
    std::vector<QString> Strings;  // text cells index into it
    TStyleTable Styles;

    quint32 AddString(const QString& text);
};
