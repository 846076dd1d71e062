#pragma once

#include <QString>

#include <vector>

// Horizontal alignment as Excel numbers it (xlHAlign constants).
enum class THAlign : int { General = 1, Left = -4131, Center = -4108, Right = -4152 };

// The formatting of one cell. Colours are BGR integers (0x00BBGGRR) as the
// program passes them; -1 means none.
struct TCellStyle {
    bool Bold = false;
    THAlign HAlign = THAlign::General;
    int FillColor = -1;
    int BorderColor = -1;  // a thin line on all four edges
    QString NumberFormat;  // empty: "General"

    bool operator==(const TCellStyle&) const = default;
};

// The distinct styles of a workbook; index 0 is the default style.
class TStyleTable {
public:
    TStyleTable() : styles_(1) {}

    const TCellStyle& At(quint16 index) const { return styles_.at(index); }
    // The index of an equal style, added when new; throws when the cell
    // record cannot hold another index.
    quint16 Index(const TCellStyle& style);
    qsizetype Count() const { return qsizetype(styles_.size()); }

private:
    std::vector<TCellStyle> styles_;
};
