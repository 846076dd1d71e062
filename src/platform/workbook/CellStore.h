#pragma once

#include <QtGlobal>

#include <map>
#include <vector>

// What a cell holds. Dates keep the program's day count (TDateTime); the
// Excel serial and the 1904 system are the file readers' and writer's
// business.
enum class TCellKind : quint8 { Empty, Number, Bool, Text, Date, DateTime };

// One cell in 16 bytes, so that a sheet of a million numbers stays small:
// row and column are 0-based, the style is an index into the workbook's style
// table, a text is an index into its string pool.
struct TCell {
    quint32 Row = 0;
    quint16 Col = 0;
    quint16 KindAndStyle = 0;
    union {
        double Number = 0;
        quint32 Text;
    };

    static constexpr int KindBits = 3;
    static constexpr quint16 MaxStyle = (1u << (16 - KindBits)) - 1;

    TCellKind Kind() const { return static_cast<TCellKind>(KindAndStyle & ((1u << KindBits) - 1)); }
    quint16 Style() const { return KindAndStyle >> KindBits; }
    void SetKind(TCellKind kind) { KindAndStyle = (KindAndStyle & ~quint16((1u << KindBits) - 1)) | quint16(kind); }
    void SetStyle(quint16 style) { KindAndStyle = quint16(style << KindBits) | quint16(Kind()); }
    // Neither a value nor a format: as good as absent.
    bool IsBlank() const { return KindAndStyle == 0; }
    quint64 Key() const { return Key(Row, Col); }
    static quint64 Key(quint32 row, quint16 col) { return (quint64(row) << 16) | col; }
};
static_assert(sizeof(TCell) == 16);

// The cells of one sheet, sparse. Cells arriving in row-major order (as files
// and exports deliver them) are appended to a sorted vector; the others wait
// in an ordered side map that is merged in once it grows, so that filling a
// sheet column by column does not move the whole vector for every cell.
class TCellStore {
public:
    // The cell, or nullptr when nothing was stored there.
    const TCell* Find(quint32 row, quint16 col) const;
    // The cell to change, made blank when absent.
    TCell& At(quint32 row, quint16 col);

    qsizetype Count() const { return qsizetype(sorted_.size() + pending_.size()); }
    // Last used row and column (0-based), {-1, -1} on an empty sheet.
    struct TExtent {
        qint64 LastRow = -1;
        int LastCol = -1;
    };
    TExtent Extent() const;

    // Visits the non-blank cells in row-major order.
    template <class F>
    void ForEach(F&& visit) const
    {
        auto sorted = sorted_.begin();
        auto pending = pending_.begin();
        while (sorted != sorted_.end() || pending != pending_.end()) {
            const bool takePending =
                sorted == sorted_.end() || (pending != pending_.end() && pending->first < sorted->Key());
            const TCell& cell = takePending ? (pending++)->second : *sorted++;
            if (!cell.IsBlank())
                visit(cell);
        }
    }

private:
    static constexpr size_t MergeThreshold = 4096;
    void Merge();

    std::vector<TCell> sorted_;
    std::map<quint64, TCell> pending_;
};
