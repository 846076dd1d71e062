// Reading the workbook stream of .xls files: BIFF8 (Excel 97-2003) and
// BIFF5 (Excel 5/95). Only values come through: numbers, dates by their
// cells' number formats, texts, Booleans and the cached results of formulas.

#include "BiffRecords.h"
#include "ExcelNumbers.h"
#include "GsfArchive.h"
#include "ModelBuilder.h"
#include "WorkbookReader.h"

#include "platform/text/CodePage.h"

#include <QByteArrayView>
#include <QHash>
#include <QStringDecoder>

#include <array>
#include <cstring>
#include <optional>

namespace {

using namespace BiffRecord;

// The workbook stream is read whole; a bigger one is no real workbook.
constexpr qint64 MaxStreamBytes = 512 * 1024 * 1024;

// Reads little-endian fields from a record body split over CONTINUE records.
// Only a string's characters treat a record boundary specially: the
// continuation starts with the width flag of the rest of the characters.
class TBodyReader {
public:
    // Every constructor gives at least one part; NextPartIfDone and UnicodeChars index
    // parts_[part_] relying on that.
    explicit TBodyReader(std::vector<QByteArrayView> parts) : parts_(std::move(parts)) {}
    explicit TBodyReader(QByteArrayView body) : parts_{body} {}

    // Crossing into the next part takes no extra byte, so plain fields run straight across a
    // CONTINUE boundary.
    bool U8(quint8& value)
    {
        if (!NextPartIfDone())
            return false;
        value = quint8(parts_[part_][offset_++]);
        return true;
    }
    bool U16(quint16& value)
    {
        quint8 low, high;
        if (!U8(low) || !U8(high))
            return false;
        // Little-endian: the bytes 0x34 then 0x12 give 0x1234.
        value = quint16(low | (high << 8));
        return true;
    }
    bool U32(quint32& value)
    {
        quint16 low, high;
        if (!U16(low) || !U16(high))
            return false;
        value = low | (quint32(high) << 16);
        return true;
    }
    bool Skip(quint64 count)
    {
        while (count > 0) {
            if (!NextPartIfDone())
                return false;
            // Each step takes what is left of the current part, so a skip may span several parts;
            // it returns false when the data ends first.
            const quint64 step = std::min<quint64>(count, quint64(parts_[part_].size() - offset_));
            offset_ += qsizetype(step);
            count -= step;
        }
        return true;
    }

    // A BIFF8 string after its character count: flags, run and extension
    // sizes, the characters, then the runs and extension skipped.
    bool UnicodeChars(quint32 count, QString& text)
    {
        // Flag bit 0x01 selects two-byte characters, 0x08 adds a 16-bit count of formatting runs,
        // and 0x04 adds a 32-bit extension size. Both are skipped after the characters, at four
        // bytes per run.
        quint8 flags;
        if (!U8(flags))
            return false;
        quint16 runs = 0;
        quint32 extension = 0;
        if (((flags & 0x08) && !U16(runs)) || ((flags & 0x04) && !U32(extension)))
            return false;
        text.clear();
        // The count comes from the file, so the reservation is capped.
        text.reserve(qsizetype(std::min<quint32>(count, 65535)));
        bool wide = flags & 0x01;
        while (quint32(text.size()) < count) {
            // At a part boundary inside the characters, the next part starts with a fresh flags
            // byte whose bit 0 sets the width of the remaining characters. That lets a string
            // change width halfway through.
            if (offset_ == parts_[part_].size()) {
                if (part_ + 1 >= parts_.size())
                    return false;
                ++part_;
                offset_ = 0;
                quint8 continued;
                if (!U8(continued))
                    return false;
                wide = continued & 0x01;
                continue;
            }
            const QByteArrayView rest = parts_[part_].sliced(offset_);
            const qsizetype available = wide ? rest.size() / 2 : rest.size();
            // For example, with two-byte characters, five bytes left and ten characters still
            // wanted, two characters are taken. The one byte left over then yields a take of 0.
            const qsizetype take = std::min<qsizetype>(available, count - text.size());
            if (take == 0)
                return false;  // half a character before the boundary
            if (wide) {
                for (qsizetype i = 0; i < take; ++i)
                    text.append(QChar(quint8(rest[2 * i]) | (quint8(rest[2 * i + 1]) << 8)));
            } else {
                // One-byte characters are the low bytes of UTF-16 code units, so Latin-1 decoding
                // gives them unchanged.
                text.append(QString::fromLatin1(rest.first(take)));
            }
            offset_ += wide ? take * 2 : take;
        }
        return Skip(quint64(runs) * 4 + extension);
    }

    // The bytes of a BIFF5 string, in the workbook's code page.
    bool Bytes(quint32 count, QByteArray& bytes)
    {
        bytes.clear();
        // Read byte by byte so the bytes may span parts.
        for (quint32 i = 0; i < count; ++i) {
            quint8 byte;
            if (!U8(byte))
                return false;
            bytes.append(char(byte));
        }
        return true;
    }

private:
    bool NextPartIfDone()
    {
        // A while rather than an if, so empty parts are passed over too.
        while (offset_ >= parts_[part_].size()) {
            if (part_ + 1 >= parts_.size())
                return false;
            ++part_;
            offset_ = 0;
        }
        return true;
    }

    std::vector<QByteArrayView> parts_;
    size_t part_ = 0;
    qsizetype offset_ = 0;
};

struct TRecord {
    quint16 Type = 0;
    // A view into the workbook stream; it is valid only while that stream lives.
    QByteArrayView Body;
};

// The records of a substream, one after another.
class TRecordStream {
public:
    TRecordStream(QByteArrayView stream, qsizetype position) : stream_(stream), position_(position) {}

    // False at the end of the stream or on a truncated record.
    bool Next(TRecord& record)
    {
        // Each record is a 16-bit type and a 16-bit body size, both little-endian, then the body.
        // A negative position or a body running past the stream ends the reading.
        if (position_ < 0 || stream_.size() - position_ < 4)
            return false;
        const auto* header = reinterpret_cast<const quint8*>(stream_.data() + position_);
        const quint16 size = quint16(header[2] | (header[3] << 8));
        if (stream_.size() - position_ - 4 < size)
            return false;
        record = {quint16(header[0] | (header[1] << 8)), stream_.sliced(position_ + 4, size)};
        position_ += 4 + size;
        return true;
    }
    // The bodies of the CONTINUE records that follow.
    std::vector<QByteArrayView> Continuations()
    {
        std::vector<QByteArrayView> parts;
        TRecordStream ahead = *this;
        TRecord record;
        while (ahead.Next(record) && record.Type == Continue) {
            parts.push_back(record.Body);
            *this = ahead;
        }
        return parts;
    }

private:
    QByteArrayView stream_;
    qsizetype position_;
};

struct TSheetEntry {
    // The offset of the sheet's BOF record in the stream, as the BOUNDSHEET record gives it.
    quint32 Position;
    QString Name;
};

// Read calls ReadGlobals before any sheet because the globals fill what the cell records depend
// on: the code page decoder, the 1904 date flag, the format and XF tables, the sheet list and the
// shared strings. Every cell value is handed to builder_, which owns the model that Read hands
// back.
class TBiffReader {
public:
    TBiffReader(QByteArrayView stream, bool biff8) : stream_(stream), biff8_(biff8) {}

    // Any failure, in the globals or in any sheet, gives no workbook at all. Sheets are added in
    // BOUNDSHEET order.
    std::unique_ptr<TWorkbookModel> Read()
    {
        if (!ReadGlobals())
            return nullptr;
        for (const TSheetEntry& entry : sheets_) {
            if (!ReadSheet(entry, builder_.AddSheet(entry.Name)))
                return nullptr;
        }
        return builder_.Take();
    }

private:
    // The BOF body starts with the version and the substream type, and both must be the ones
    // expected.
    static bool IsBof(const TRecord& record, quint16 substream, quint16 version)
    {
        TBodyReader body(record.Body);
        quint16 recordVersion, type;
        return record.Type == Bof && body.U16(recordVersion) && body.U16(type) && type == substream
               && recordVersion == version;
    }

    quint16 Version() const { return biff8_ ? Biff8Version : Biff5Version; }

    bool ReadGlobals()
    {
        TRecordStream records(stream_, 0);
        TRecord record;
        if (!records.Next(record) || !IsBof(record, GlobalsSubstream, Version()))
            return false;
        // Records of any type not listed are passed over.
        while (records.Next(record)) {
            TBodyReader body(record.Body);
            switch (record.Type) {
            case Eof:
                return true;
            case FilePass:  // encrypted
                return false;
            case BiffRecord::CodePage: {
                quint16 codePage;
                if (body.U16(codePage))
                    SetCodePage(codePage);
                break;
            }
            case DateMode: {
                quint16 mode;
                date1904_ = body.U16(mode) && mode == 1;
                break;
            }
            case Format: {
                quint16 id;
                QString code;
                // The format code has an 8-bit count in BIFF5 and a 16-bit one in BIFF8.
                if (!body.U16(id) || !ShortOrLongString(body, !biff8_, code))
                    return false;
                formatKinds_.insert(id, ExcelNumbers::KindOfFormat(code));
                break;
            }
            case Xf: {
                quint16 font, format;
                if (!body.U16(font) || !body.U16(format))
                    return false;
                // An XF's index is its position among the XF records, which is how KindOfXf looks
                // it up.
                xfFormats_.push_back(format);
                break;
            }
            case BoundSheet: {
                quint32 position;
                quint8 state, type;
                QString name;
                // A sheet name has an 8-bit count in both versions.
                if (!body.U32(position) || !body.U8(state) || !body.U8(type) || !ShortOrLongString(body, true, name))
                    return false;
                if (type == 0)  // charts, macro and dialogue sheets have no cells to read
                    sheets_.push_back({position, name});
                break;
            }
            case Sst:
                // The SST's CONTINUE records are taken here, so the loop never meets them as
                // records of their own.
                if (!biff8_ || !ReadSharedStrings(record, records.Continuations()))
                    return false;
                break;
            default:
                break;
            }
        }
        return false;  // no EOF: truncated
    }

    bool ReadSharedStrings(const TRecord& sst, std::vector<QByteArrayView> continuations)
    {
        continuations.insert(continuations.begin(), sst.Body);
        TBodyReader body(std::move(continuations));
        quint32 total, unique;
        // The total count is read past and not used; the unique count is how many strings follow.
        if (!body.U32(total) || !body.U32(unique))
            return false;
        // The count comes from the file: no reserving by it.
        QString text;
        for (quint32 i = 0; i < unique; ++i) {
            quint16 count;
            if (!body.U16(count) || !body.UnicodeChars(count, text))
                return false;
            // A string's index in the SST is its position in sharedStrings_, which holds the id
            // the builder returns for it.
            sharedStrings_.push_back(builder_.AddString(text));
        }
        return true;
    }

    // A string with an 8-bit count (shortCount) or a 16-bit one: BIFF8 adds
    // flags and may use UTF-16, BIFF5 has code page bytes only.
    bool ShortOrLongString(TBodyReader& body, bool shortCount, QString& text) const
    {
        quint32 count;
        if (shortCount) {
            quint8 count8;
            if (!body.U8(count8))
                return false;
            count = count8;
        } else {
            quint16 count16;
            if (!body.U16(count16))
                return false;
            count = count16;
        }
        if (biff8_)
            return body.UnicodeChars(count, text);
        QByteArray bytes;
        if (!body.Bytes(count, bytes))
            return false;
        // BIFF5 text goes through the workbook's code page, which the CODEPAGE record may have
        // set.
        text = Decode(bytes);
        return true;
    }

    void SetCodePage(quint16 codePage)
    {
        // Turkish files carry 1254, which the text layer knows; other code
        // pages go through Qt's converters where it has them.
        if (codePage == 1254 || codePage == 1200)
            return;
        // For example, 1252 gives the name "windows-1252". A name Qt does not know leaves decoder_
        // as it was.
        QStringDecoder decoder(QByteArray("windows-" + QByteArray::number(codePage)).constData());
        if (decoder.isValid())
            decoder_ = std::move(decoder);
    }

    QString Decode(const QByteArray& bytes) const
    {
        if (decoder_) {
            // The state is reset so that a byte sequence cut short at the end of one string cannot
            // run on into the next. decoder_ is mutable so that this const method can do it.
            decoder_->resetState();
            return decoder_->decode(bytes);
        }
        return ::CodePage::FromAnsi(bytes);
    }

    TCellKind KindOfXf(quint16 xf) const
    {
        // An XF index beyond the table reads as a plain number.
        if (xf >= xfFormats_.size())
            return TCellKind::Number;
        const quint16 format = xfFormats_[xf];
        // A FORMAT record with the same id takes precedence over the built-in meaning of that id.
        return formatKinds_.value(format, ExcelNumbers::KindOfBuiltInFormat(format));
    }

    void SetNumber(TSheetModel& sheet, quint16 row, quint16 col, quint16 xf, double value)
    {
        // Classify turns the raw value into its cell kind, such as a date serial, reading dates by
        // the 1904 flag.
        const ExcelNumbers::TNumberCell cell = ExcelNumbers::Classify(value, KindOfXf(xf), date1904_);
        builder_.SetNumber(sheet, row, col, cell.Kind, cell.Value);
    }

    static double RkValue(quint32 rk)
    {
        double value;
        // With bit 1 set, the upper 30 bits are a signed integer, shifted down with its sign kept.
        // Otherwise they are the top 30 bits of a double whose low 32 bits are zero. With bit 0
        // set, the result is divided by 100. For example, 495 has both bits set and gives 123,
        // then 1.23.
        if (rk & 0x02) {
            value = double(qint32(rk) >> 2);
        } else {
            const quint64 bits = quint64(rk & 0xFFFFFFFC) << 32;
            std::memcpy(&value, &bits, sizeof value);
        }
        return rk & 0x01 ? value / 100 : value;
    }

    struct TCellHeader {
        // The row, column and XF index that open every cell record.
        quint16 Row = 0, Col = 0, Xf = 0;
    };
    struct TPendingText {
        // A text formula whose result waits for the STRING record after it.
        bool Pending = false;
        TCellHeader Cell;
    };
    static bool Header(TBodyReader& body, TCellHeader& header)
    {
        return body.U16(header.Row) && body.U16(header.Col) && body.U16(header.Xf);
    }
    static bool Double(TBodyReader& body, double& value)
    {
        quint32 low, high;
        if (!body.U32(low) || !body.U32(high))
            return false;
        // Two little-endian halves make the 64-bit IEEE pattern, low half first.
        const quint64 bits = low | (quint64(high) << 32);
        std::memcpy(&value, &bits, sizeof value);
        return true;
    }

    bool ReadSheet(const TSheetEntry& entry, TSheetModel& sheet)
    {
        TRecordStream records(stream_, entry.Position);
        TRecord record;
        // The sheet must open with a worksheet BOF of the same version as the globals.
        if (!records.Next(record) || !IsBof(record, WorksheetSubstream, Version()))
            return false;
        // A formula with a text result leaves the text to the STRING record after it.
        TPendingText formulaText;
        while (records.Next(record)) {
            TBodyReader body(record.Body);
            TCellHeader cell;
            switch (record.Type) {
            case Eof:
                return true;
            case Bof:  // an embedded chart's substream
                // The chart's records are passed over so that they are not read as cells and so
                // that the chart's EOF does not end the sheet.
                if (!SkipSubstream(records))
                    return false;
                break;
            case Number: {
                double value;
                if (!Header(body, cell) || !Double(body, value))
                    return false;
                SetNumber(sheet, cell.Row, cell.Col, cell.Xf, value);
                break;
            }
            case Rk: {
                quint32 rk;
                if (!Header(body, cell) || !body.U32(rk))
                    return false;
                SetNumber(sheet, cell.Row, cell.Col, cell.Xf, RkValue(rk));
                break;
            }
            // The body holds a 4-byte row and first column, then 6 bytes per cell, then 2 bytes;
            // requiring 8 bytes left stops before those last 2. For example, an 18-byte body gives
            // left values 14, 8 and 2, so two cells, in columns col and col plus 1.
            case MulRk: {
                quint16 row, col;
                if (!body.U16(row) || !body.U16(col))
                    return false;
                // Six bytes per cell, the last column number after them.
                for (qsizetype left = record.Body.size() - 4; left >= 8; left -= 6, ++col) {
                    quint16 xf;
                    quint32 rk;
                    if (!body.U16(xf) || !body.U32(rk))
                        return false;
                    SetNumber(sheet, row, col, xf, RkValue(rk));
                }
                break;
            }
            case LabelSst: {
                quint32 index;
                // A LABELSST record is only valid in BIFF8. An index outside the SST rejects the
                // whole workbook.
                if (!biff8_ || !Header(body, cell) || !body.U32(index) || index >= sharedStrings_.size())
                    return false;
                builder_.SetText(sheet, cell.Row, cell.Col, sharedStrings_[index]);
                break;
            }
            case Label:
            case RString: {
                QString text;
                // Both use a 16-bit count. Whatever follows the string in the body is not read.
                if (!Header(body, cell) || !ShortOrLongString(body, false, text))
                    return false;
                builder_.SetText(sheet, cell.Row, cell.Col, builder_.AddString(text));
                break;
            }
            case BoolErr: {
                quint8 value, isError;
                if (!Header(body, cell) || !body.U8(value) || !body.U8(isError))
                    return false;
                // Error cells stay empty; a Boolean is stored as 1 or 0.
                if (!isError)
                    builder_.SetNumber(sheet, cell.Row, cell.Col, TCellKind::Bool, value ? 1 : 0);
                break;
            }
            case Formula:
                if (!Header(body, cell) || !ReadFormulaResult(body, sheet, cell, formulaText))
                    return false;
                break;
            case String: {
                // A STRING record with no text formula waiting is passed over.
                if (!formulaText.Pending)
                    break;
                std::vector<QByteArrayView> parts{record.Body};
                // Long text goes on in CONTINUE records, which are gathered so that the string may
                // cross them.
                for (const QByteArrayView part : records.Continuations())
                    parts.push_back(part);
                TBodyReader continued(std::move(parts));
                QString text;
                if (!ShortOrLongString(continued, false, text))
                    return false;
                builder_.SetText(sheet, formulaText.Cell.Row, formulaText.Cell.Col, builder_.AddString(text));
                formulaText.Pending = false;
                break;
            }
            default:
                break;
            }
        }
        return false;  // no EOF: truncated
    }

    bool ReadFormulaResult(TBodyReader& body, TSheetModel& sheet, const TCellHeader& cell,
                           TPendingText& formulaText)
    {
        // The 8 result bytes that follow the cell header.
        quint8 result[8];
        for (quint8& byte : result) {
            if (!body.U8(byte))
                return false;
        }
        // Each FORMULA record drops a text still waiting from an earlier one, so a STRING record
        // is only ever attached to the most recent formula.
        formulaText.Pending = false;
        // Unless bytes 6 and 7 are both 0xFF, the 8 bytes are the IEEE double of a numeric result;
        // otherwise byte 0 tells what the result is.
        if (result[6] != 0xFF || result[7] != 0xFF) {
            double value;
            std::memcpy(&value, result, sizeof value);
            SetNumber(sheet, cell.Row, cell.Col, cell.Xf, value);
            return true;
        }
        switch (result[0]) {
        case 0:  // text, in the STRING record that follows
            formulaText = {true, cell};
            break;
        case 1:
            // A Boolean result is in byte 2.
            builder_.SetNumber(sheet, cell.Row, cell.Col, TCellKind::Bool, result[2] ? 1 : 0);
            break;
        default:  // an error or an empty text: an empty cell
            break;
        }
        return true;
    }

    static bool SkipSubstream(TRecordStream& records)
    {
        TRecord record;
        // The first EOF ends the skip; false when the stream ends without one.
        while (records.Next(record)) {
            if (record.Type == Eof)
                return true;
        }
        return false;
    }

    // A view into the stream that ReadXls holds for as long as Read runs.
    QByteArrayView stream_;
    bool biff8_;
    TModelBuilder builder_;
    bool date1904_ = false;
    mutable std::optional<QStringDecoder> decoder_;
    QHash<quint16, TCellKind> formatKinds_;
    std::vector<quint16> xfFormats_;
    std::vector<TSheetEntry> sheets_;
    std::vector<quint32> sharedStrings_;
};

}  // namespace

std::unique_ptr<TWorkbookModel> ReadXls(const QByteArray& bytes)
{
    const std::unique_ptr<TGsfArchive> archive = TGsfArchive::OpenCompoundFile(bytes);
    if (!archive)
        return nullptr;
    // Excel 97 and later call the stream "Workbook", Excel 5 and 95 "Book".
    const std::array<std::pair<QString, bool>, 2> streams{{{QStringLiteral("Workbook"), true}, {QStringLiteral("Book"), false}}};
    for (const auto& [name, biff8] : streams) {
        // The first stream that Read returns decides: its parse result is returned even when null,
        // with no fallback to "Book".
        if (const std::optional<QByteArray> stream = archive->Read(name, MaxStreamBytes))
            return TBiffReader(*stream, biff8).Read();
    }
    return nullptr;  // an encrypted .xlsx or another compound document
}
