/*
 * Serialises a workbook model into a BIFF8 byte stream and saves it inside a compound file. TBody
 * builds little-endian record bodies, and TStream appends them behind four-byte headers.
 * TSstWriter spreads the shared string table across CONTINUE records and builds the EXTSST index
 * for it. TWorkbookWriter gathers the palette, the shared strings and the number formats in its
 * constructor. Its Write then emits the globals, noting where each BOUNDSHEET keeps its sheet
 * offset, and patches each offset just before that sheet's substream is appended, in the same
 * order as the BOUNDSHEET records.
 */
#include "BiffWriter.h"

#include "BiffRecords.h"
#include "ExcelNumbers.h"
#include "GsfArchive.h"
#include "Palette.h"
#include "WorkbookModel.h"

#include "platform/text/Exception.h"

#include <QHash>
#include <QSaveFile>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace {

using namespace BiffRecord;

// Excel 97-2003 loads at most about 4,000 cell formats.
constexpr qsizetype MaxXfs = 4000;
// Fifteen style XFs and the default cell XF come first, as Excel expects.
constexpr quint16 DefaultCellXf = 15;
// Number format indices from here up belong to the workbook; the constructor gives the first
// distinct code 164, the next 165, and so on in the order the styles first use them.
constexpr quint16 FirstCustomFormat = 164;
// Font indices: Excel skips index 4, so two of the four leading fonts do.
constexpr quint16 NormalFont = 0;
// Cell XFs use only these two; WriteGlobals writes fonts 0 to 3 as normal, bold, normal, normal,
// so each index lands on a record of the right weight.
constexpr quint16 BoldFont = 1;
// Colour indices for the automatic foreground and background; each fits one of the 7-bit colour
// fields that XF records pack side by side, as in x | y << 7.
constexpr quint8 SystemForeground = 64;
constexpr quint8 SystemBackground = 65;

// Accumulates a record body with chainable appenders, low byte first: U16(0x1234) appends 0x34
// then 0x12, and U32 writes its low half first.
class TBody {
public:
    TBody& U8(quint8 value)
    {
        bytes_.append(char(value));
        return *this;
    }
    TBody& U16(quint16 value) { return U8(quint8(value)).U8(quint8(value >> 8)); }
    TBody& U32(quint32 value) { return U16(quint16(value)).U16(quint16(value >> 16)); }
    // memcpy copies the IEEE-754 bit pattern without any numeric conversion, and the low 32 bits
    // are written first.
    TBody& F64(double value)
    {
        quint64 bits;
        std::memcpy(&bits, &value, sizeof bits);
        return U32(quint32(bits)).U32(quint32(bits >> 32));
    }
    // Characters without their count: one byte each when all fit, else UTF-16.
    TBody& Chars(QStringView text, bool wide)
    {
        // Callers pass wide only when IsWide found a code unit above 0xFF, so in the narrow case
        // every unit fits a byte unchanged.
        for (const QChar c : text) {
            if (wide)
                U16(c.unicode());
            else
                U8(quint8(c.unicode()));
        }
        return *this;
    }
    // XLUnicodeString (16-bit count) or ShortXLUnicodeString (8-bit count).
    TBody& String(QStringView text, bool shortCount)
    {
        // The width flag covers the whole string: one character above 0xFF makes every character
        // two bytes.
        const bool wide = IsWide(text);
        // The count is in characters, not bytes, whichever width is used.
        if (shortCount)
            U8(quint8(text.size()));
        else
            U16(quint16(text.size()));
        return U8(wide ? 1 : 0).Chars(text, wide);
    }
    const QByteArray& Bytes() const { return bytes_; }

    // True when any code unit is beyond Latin-1; for example "Ağ" is wide because 'ğ' is 0x11F.
    static bool IsWide(QStringView text)
    {
        return std::any_of(text.begin(), text.end(), [](QChar c) { return c.unicode() > 0xFF; });
    }

private:
    QByteArray bytes_;
};

// Collects records in one growing buffer; positions are byte offsets from the start of the stream,
// which is what BOUNDSHEET and EXTSST store.
class TStream {
public:
    // Longer bodies must be split by the caller, as TSstWriter does, because the 16-bit size in
    // the header must describe one record; the assertion checks this only in debug builds.
    void Record(quint16 type, const TBody& body)
    {
        Q_ASSERT(body.Bytes().size() <= MaxBody);
        Header(type, quint16(body.Bytes().size()));
        data_.append(body.Bytes());
    }
    qsizetype Position() const { return data_.size(); }
    // Overwrites four bytes that were already written, low byte first, to fill in an offset that
    // is known only after later records exist.
    void PatchU32(qsizetype at, quint32 value)
    {
        for (int i = 0; i < 4; ++i)
            data_[at + i] = char(value >> (8 * i));
    }
    QByteArray& Data() { return data_; }

private:
    void Header(quint16 type, quint16 size)
    {
        data_.append(TBody().U16(type).U16(size).Bytes());
    }
    QByteArray data_;
};

// Globals and every worksheet open with this body; only the substream type differs.
TBody BofBody(quint16 substream)
{
    // Build and year of the Excel 97 release; file history flags none.
    return TBody().U16(Biff8Version).U16(substream).U16(0x0DBB).U16(0x07CC).U32(0).U32(0x0006);
}

// The shared string table: strings may break across CONTINUE records, where
// the continuation repeats the string's width flag; a string's header never
// breaks. EXTSST marks every bucket's first string for Excel's lookups.
class TSstWriter {
public:
    // Buckets hold at least 8 strings and grow so that about 128 buckets are written: 1000 strings
    // give (1000+127)/128 = 8, and 2000 strings give 16. The body starts with the count of text
    // cells, repeats included, then the count of distinct strings.
    TSstWriter(TStream& stream, quint32 totalRefs, const std::vector<QString>& strings)
        : stream_(stream), strings_(strings)
    {
        bucketSize_ = quint16(std::max<size_t>(8, (strings.size() + 127) / 128));
        current_.U32(totalRefs).U32(quint32(strings.size()));
    }

    void Write()
    {
        for (size_t i = 0; i < strings_.size(); ++i) {
            const QString& text = strings_[i];
            const bool wide = TBody::IsWide(text);
            const int charSize = wide ? 2 : 1;
            // A string's header (3 bytes: count and width flag) never breaks and must have room
            // for one character after it; otherwise the record is flushed first.
            if (Room() < 3 + charSize)
                Flush();
            // current_ is not yet written, so its record will start at Position(). The entry
            // stores the absolute offset of the string's header: the record start, plus 4 for the
            // record header, plus the body so far. It also stores the offset inside the record,
            // header included. A string at body offset 100 of a record starting at 2000 gives 2104
            // and 104.
            if (i % bucketSize_ == 0)
                buckets_.push_back({quint32(stream_.Position() + 4 + current_.Bytes().size()),
                                    quint16(4 + current_.Bytes().size())});
            current_.U16(quint16(text.size())).U8(wide ? 1 : 0);
            QStringView rest(text);
            while (!rest.isEmpty()) {
                // When a string runs past a full record, the CONTINUE body restarts with the width
                // flag so the reader knows the width of the remaining characters.
                if (Room() < charSize) {
                    Flush();
                    current_.U8(wide ? 1 : 0);
                }
                // Takes as many whole characters as fit; with 5 bytes of room a wide string takes
                // 2 characters and leaves a byte unused.
                const qsizetype count = std::min<qsizetype>(rest.size(), Room() / charSize);
                current_.Chars(rest.first(count), wide);
                rest = rest.sliced(count);
            }
        }
        // Writes the last partial body; with no strings at all this still writes an SST holding
        // only the two counts.
        Flush();
        TBody extSst;
        extSst.U16(bucketSize_);
        for (const auto& bucket : buckets_)
            extSst.U32(bucket.Position).U16(bucket.OffsetInRecord).U16(0);
        stream_.Record(ExtSst, extSst);
    }

private:
    // Free bytes left in the current body, measured against MaxBody.
    int Room() const { return MaxBody - int(current_.Bytes().size()); }
    void Flush()
    {
        // Only the first flushed body is the SST record itself; every later one is a CONTINUE.
        stream_.Record(first_ ? Sst : Continue, current_);
        first_ = false;
        current_ = TBody();
    }

    struct TBucket {
        quint32 Position;
        quint16 OffsetInRecord;
    };
    TStream& stream_;
    const std::vector<QString>& strings_;
    TBody current_;
    bool first_ = true;
    quint16 bucketSize_;
    std::vector<TBucket> buckets_;
};

constexpr qsizetype MaxTextLength = 32767;
constexpr qsizetype MaxSheetNameLength = 31;

// Text cells refer to the pool; the file's table holds each distinct text once.
struct TSharedStrings {
    std::vector<QString> Unique;
    // Indexed by pool index; it stays -1 until a text cell uses that pool entry, then holds the
    // entry's position in Unique.
    std::vector<qint64> PoolToSst;
    // Counts every text cell, repeats included, for the SST header.
    quint32 References = 0;

    explicit TSharedStrings(const TWorkbookModel& book) : PoolToSst(book.Strings.size(), -1)
    {
        QHash<QString, quint32> indices;
        for (const auto& sheet : book.Sheets) {
            sheet->Cells.ForEach([&](const TCell& cell) {
                if (cell.Kind() != TCellKind::Text)
                    return;
                ++References;
                // Once a pool entry is mapped, later cells using it skip both the length check and
                // the hash lookup.
                qint64& index = PoolToSst[cell.Text];
                if (index >= 0)
                    return;
                const QString& text = book.Strings[cell.Text];
                if (text.size() > MaxTextLength)
                    throw Exception(QStringLiteral("Bir hücredeki metin Excel'in sınırı olan %1 karakteri aşıyor").arg(MaxTextLength));
                // Pool entries with equal text share one SST entry through the hash, so several
                // pool indices can map to the same position in Unique.
                auto found = indices.constFind(text);
                if (found == indices.cend()) {
                    found = indices.insert(text, quint32(Unique.size()));
                    Unique.push_back(text);
                }
                index = *found;
            });
        }
    }
};

class TWorkbookWriter {
public:
    // Members are initialised in declaration order, so palette_ and strings_ are built from book
    // before the constructor body runs.
    explicit TWorkbookWriter(const TWorkbookModel& book)
        : book_(book), palette_(UsedColors(book)), strings_(book)
    {
        if (book.Sheets.empty())
            throw Exception(QStringLiteral("Çalışma kitabında hiç sayfa yok"));
        // The 15 style XFs plus one cell XF per style must stay within MaxXfs: 3985 styles give
        // exactly 4000, and 3986 throw.
        if (DefaultCellXf + book.Styles.Count() > MaxXfs)
            throw Exception(QStringLiteral("Çalışma kitabında Excel 97-2003 biçiminin kaldıramayacağı kadar çok hücre biçimi var"));
        // Each distinct non-empty code gets the next index from 164; a code that a later style
        // repeats keeps its first index.
        for (qsizetype i = 0; i < book.Styles.Count(); ++i) {
            const QString& code = book.Styles.At(quint16(i)).NumberFormat;
            if (!code.isEmpty() && !formats_.contains(code))
                formats_.insert(code, quint16(FirstCustomFormat + formats_.size()));
        }
    }

    QByteArray Write()
    {
        // Sheet offsets are unknown until each sheet starts, so the globals go first with zeroed
        // slots. Each slot is patched with the position where its sheet's BOF is about to be
        // written; only the first sheet is marked selected.
        const std::vector<qsizetype> sheetPositions = WriteGlobals();
        for (size_t i = 0; i < book_.Sheets.size(); ++i) {
            stream_.PatchU32(sheetPositions[i], quint32(stream_.Position()));
            WriteSheet(*book_.Sheets[i], i == 0);
        }
        return std::move(stream_.Data());
    }

private:
    // Fill and border colours of all styles, where a negative value means none; duplicates are
    // kept, and the list is handed to TPalette.
    static std::vector<int> UsedColors(const TWorkbookModel& book)
    {
        std::vector<int> colors;
        for (qsizetype i = 0; i < book.Styles.Count(); ++i) {
            for (const int color : {book.Styles.At(quint16(i)).FillColor, book.Styles.At(quint16(i)).BorderColor})
                if (color >= 0)
                    colors.push_back(color);
        }
        return colors;
    }

    // Returns where each sheet's BOUNDSHEET keeps its substream position.
    std::vector<qsizetype> WriteGlobals()
    {
        stream_.Record(Bof, BofBody(GlobalsSubstream));
        stream_.Record(CodePage, TBody().U16(1200));  // strings are UTF-16
        stream_.Record(Window1,
                       TBody().U16(0).U16(0).U16(0x3A98).U16(0x2328).U16(0x0038).U16(0).U16(0).U16(1).U16(0x0258));
        stream_.Record(DateMode, TBody().U16(0));
        for (const quint16 font : {NormalFont, BoldFont, NormalFont, NormalFont})
            stream_.Record(Font, FontBody(font == BoldFont));
        // QMap yields the formats sorted by code text, not by index; each FORMAT record carries
        // its own index.
        for (auto format = formats_.cbegin(); format != formats_.cend(); ++format)
            stream_.Record(Format, TBody().U16(format.value()).String(format.key(), false));
        // XF 0 is the Normal style and XFs 1 to 14 are the other built-in styles. Cell XFs follow
        // from 15 in the order of book_.Styles, which matches DefaultCellXf + style index in
        // WriteCell.
        for (int i = 0; i < DefaultCellXf; ++i)
            stream_.Record(Xf, StyleXf(i == 0));
        for (qsizetype i = 0; i < book_.Styles.Count(); ++i)
            stream_.Record(Xf, CellXf(book_.Styles.At(quint16(i))));
        stream_.Record(Style, TBody().U16(0x8000).U8(0).U8(0xFF));  // "Normal" on style XF 0
        // A PALETTE record is written only for a custom palette; each entry takes red, green and
        // blue from 0xRRGGBB, followed by a zero byte.
        if (palette_.IsCustom()) {
            TBody palette;
            palette.U16(TPalette::Size);
            for (const quint32 rgb : palette_.Colors())
                palette.U8(quint8(rgb >> 16)).U8(quint8(rgb >> 8)).U8(quint8(rgb)).U8(0);
            stream_.Record(Palette, palette);
        }
        std::vector<qsizetype> positions;
        for (const auto& sheet : book_.Sheets) {
            if (sheet->Name.isEmpty() || sheet->Name.size() > MaxSheetNameLength)
                throw Exception(QStringLiteral("Sayfa adı 1 ile %1 karakter arasında olmalı: %2").arg(MaxSheetNameLength).arg(sheet->Name));
            // The + 4 skips the record header, so the slot points at the body's first field: the
            // substream offset, written as 0 here and patched in Write.
            positions.push_back(stream_.Position() + 4);
            // A visible worksheet entry; the name uses the 8-bit count form, which the
            // 31-character check above keeps in range.
            stream_.Record(BoundSheet, TBody().U32(0).U8(0).U8(0).String(sheet->Name, true));
        }
        TSstWriter(stream_, strings_.References, strings_.Unique).Write();
        stream_.Record(Eof, TBody());
        return positions;
    }

    static TBody FontBody(bool bold)
    {
        // 10 points, automatic colour, Arial; older readers take bold from
        // the first flag, newer ones from the weight.
        return TBody().U16(200).U16(bold ? 1 : 0).U16(0x7FFF).U16(bold ? 700 : 400).U16(0).U8(0).U8(0).U8(0).U8(0).String(
            u"Arial", true);
    }

    static TBody StyleXf(bool normal)
    {
        // Locked, a style XF without parent, bottom aligned; the built-in
        // styles other than Normal leave all their attributes to it.
        return TBody().U16(NormalFont).U16(0).U16(0xFFF5).U8(0x20).U8(0).U8(0).U8(normal ? 0x00 : 0xF4).U32(0).U32(0).U16(
            quint16(SystemForeground | (SystemBackground << 7)));
    }

    // Builds one cell XF from a style; colours pass through palette_.Index so that they refer to
    // palette entries.
    TBody CellXf(const TCellStyle& style) const
    {
        const quint8 alignment = [&] {
            switch (style.HAlign) {
            case THAlign::Left:
                return 1;
            case THAlign::Center:
                return 2;
            case THAlign::Right:
                return 3;
            case THAlign::General:
                break;
            }
            return 0;
        }();
        quint32 borderLines = 0;
        quint32 borderColors = 0;
        // A border sets the thin style (1) in each of the four 4-bit line fields. It puts the same
        // colour index in each of the four 7-bit colour fields, two in each dword.
        if (style.BorderColor >= 0) {
            const quint32 thin = 1;
            const quint32 color = palette_.Index(style.BorderColor);
            borderLines = thin | (thin << 4) | (thin << 8) | (thin << 12) | (color << 16) | (color << 23);
            borderColors = color | (color << 7);
        }
        quint16 fillColors = quint16(SystemForeground | (SystemBackground << 7));
        // A fill sets the solid pattern at bit 26 of the second dword and puts the fill's palette
        // index in the low 7 bits, with the system foreground above it; without a fill both
        // colours stay automatic.
        if (style.FillColor >= 0) {
            const quint32 solid = 1;
            borderColors |= solid << 26;
            fillColors = quint16(palette_.Index(style.FillColor) | (SystemForeground << 7));
        }
        // The constructor put every non-empty code of book.Styles into formats_, so the lookup
        // finds it; an empty code means format 0.
        const quint16 format = style.NumberFormat.isEmpty() ? 0 : formats_.value(style.NumberFormat);
        // Locked like every cell; all attributes are the XF's own, none
        // inherited from the Normal style.
        return TBody()
            .U16(style.Bold ? BoldFont : NormalFont)
            .U16(format)
            .U16(0x0001)
            .U8(quint8(alignment | 0x20))
            .U8(0)
            .U8(0)
            .U8(0xFC)
            .U32(borderLines)
            .U32(borderColors)
            .U16(fillColors);
    }

    void WriteSheet(const TSheetModel& sheet, bool selected)
    {
        const TCellStore::TExtent extent = sheet.Cells.Extent();
        // Cell coordinates go into the records unchanged, so they count from 0. Rows, columns and
        // column-width keys are checked against the BIFF8 grid before any of the sheet is written.
        if (extent.LastRow >= qint64(Biff8MaxRows) || extent.LastCol >= Biff8MaxCols
            || (!sheet.ColumnWidths.isEmpty() && sheet.ColumnWidths.lastKey() >= Biff8MaxCols))
            throw Exception(QStringLiteral("\"%1\" sayfası Excel 97-2003 biçiminin 65.536 satır, 256 sütun sınırını aşıyor")
                                .arg(sheet.Name));
        stream_.Record(Bof, BofBody(WorksheetSubstream));
        WriteColumnWidths(sheet);
        // DIMENSIONS stores the first row, one past the last row, the first column, and one past
        // the last column; a last row of 9 and a last column of 2 give 10 and 3.
        stream_.Record(Dimensions, TBody()
                                       .U32(0)
                                       .U32(quint32(extent.LastRow + 1))
                                       .U16(0)
                                       .U16(quint16(extent.LastCol + 1))
                                       .U16(0));
        // Cells are written in the order ForEach visits them, which is the same order Merge uses
        // to keep the store sorted.
        sheet.Cells.ForEach([&](const TCell& cell) { WriteCell(cell); });
        // Grid lines, headers, zeros shown; the first sheet is the selected one.
        const quint16 options = selected ? 0x06B6 : 0x04B6;
        stream_.Record(Window2, TBody().U16(options).U16(0).U16(0).U16(SystemForeground).U16(0).U16(0).U16(0).U32(0));
        stream_.Record(Eof, TBody());
    }

    void WriteColumnWidths(const TSheetModel& sheet)
    {
        // Runs of columns of one width share a record.
        for (auto first = sheet.ColumnWidths.cbegin(); first != sheet.ColumnWidths.cend();) {
            // Extends the run while the next key is the adjacent column and its width equals the
            // run's first width; widths {0:10, 1:10, 2:12} give one record for columns 0–1 and one
            // for column 2.
            auto last = first;
            for (auto next = std::next(last); next != sheet.ColumnWidths.cend() && next.key() == last.key() + 1
                                              && next.value() == first.value();
                 ++next)
                last = next;
            // Each record covers the columns first to last inclusive and gives them the default
            // cell XF.
            stream_.Record(ColInfo, TBody()
                                        .U16(first.key())
                                        .U16(last.key())
                                        .U16(ColumnUnits(first.value()))
                                        .U16(DefaultCellXf)
                                        .U16(0)
                                        .U16(0));
            first = std::next(last);
        }
    }

    // Excel counts a width in '0' characters; the record adds the 5 pixels of
    // cell padding to the 7 pixels of a '0' of the default font, in 1/256ths.
    static quint16 ColumnUnits(double characters)
    {
        // For 10 characters, (70 + 5) / 7 * 256 = 2742.86, which is floored to 2742; the result is
        // capped at 65535.
        return quint16(std::min(65535.0, std::floor((characters * 7 + 5) / 7 * 256)));
    }

    void WriteCell(const TCell& cell)
    {
        TBody body;
        // The XF index is the style index plus DefaultCellXf, matching the order in which CellXf
        // records were written. The row fits 16 bits after the extent check in WriteSheet.
        body.U16(quint16(cell.Row)).U16(cell.Col).U16(quint16(DefaultCellXf + cell.Style()));
        switch (cell.Kind()) {
        case TCellKind::Empty:
            stream_.Record(Blank, body);
            break;
        case TCellKind::Number:
            stream_.Record(Number, body.F64(cell.Number));
            break;
        case TCellKind::Date:
        case TCellKind::DateTime:
            // Dates are stored as Excel serial numbers; a value that ToSerial cannot convert is
            // written as 0.
            stream_.Record(Number, body.F64(ExcelNumbers::ToSerial(cell.Number).value_or(0)));
            break;
        case TCellKind::Bool:
            // The value byte comes first, followed by 0, which marks it as a Boolean rather than
            // an error code.
            stream_.Record(BoolErr, body.U8(cell.Number != 0).U8(0));
            break;
        case TCellKind::Text:
            // TSharedStrings mapped every text cell's pool index when the writer was built, so
            // this entry is set.
            stream_.Record(LabelSst, body.U32(quint32(strings_.PoolToSst[cell.Text])));
            break;
        }
    }

    const TWorkbookModel& book_;
    TPalette palette_;
    TSharedStrings strings_;
    QMap<QString, quint16> formats_;
    TStream stream_;
};

}  // namespace

QByteArray BiffWorkbookStream(const TWorkbookModel& book) { return TWorkbookWriter(book).Write(); }

void WriteBiffWorkbook(const TWorkbookModel& book, const QString& fileName)
{
    // The whole file is built in memory first. QSaveFile writes to a temporary file and replaces
    // fileName only on commit, so a failed write leaves an existing file as it was.
    const QByteArray file = CompoundFileWith("Workbook", BiffWorkbookStream(book));
    QSaveFile output(fileName);
    if (!output.open(QIODevice::WriteOnly) || output.write(file) != file.size() || !output.commit())
        throw EFileError(QStringLiteral("Excel dosyası yazılamadı: %1 (%2)").arg(fileName, output.errorString()));
}
