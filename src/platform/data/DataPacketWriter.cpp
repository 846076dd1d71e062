/*
 * Serializes a TDataPacket into the binary packet layout: header words, field descriptors with
 * their properties, packet properties, and then one record per row. TDataPacketOutput writes
 * everything up to the records in its constructor, appends one record per Row call, and has Finish
 * patch the header's record count when it differs from the count announced. TDataPacketWriter
 * wraps this for a whole packet, and Save writes files through QSaveFile, so the file on disk
 * changes only on commit. Value bytes come from TPacketValueCodec, using the packet's code page
 * for field data. Packet faults are rethrown by Writing with a "cannot be written" prefix.
 */
#include "DataPacketWriter.h"

#include "DataPacketValues.h"

#include <QSaveFile>
#include <QtEndian>

#include <limits>

namespace {

// What the class library writes in the header words whose meaning we do not use.
constexpr quint32 HeaderVersion = 1;
// The header length word is 24.
constexpr quint32 HeaderLength = 24;
constexpr quint32 HeaderFlags = 3;
// After the 4-byte signature, the version word (4), the length word (4) and the field count (2),
// the record count starts at byte 14.
constexpr qsizetype RecordCountOffset = 14;
// After the record count (4) and the flags (4), the two-byte records-start word sits at byte 22.
constexpr qsizetype RecordsStartOffset = 22;

void AppendNumber(QByteArray& out, quint64 value, int size)
{
    // Only the low `size` bytes are appended, with `size` at most 8: value 258 with size 2 gives
    // 02 01.
    uchar bytes[8];
    qToLittleEndian(value, bytes);
    out.append(reinterpret_cast<const char*>(bytes), size);
}

// Prefixes have 1, 2 or 4 bytes.
quint64 LargestLength(int prefixSize) { return (1ULL << (8 * prefixSize)) - 1; }

void AppendVarying(QByteArray& out, const QByteArray& content, int prefixSize)
{
    // A one-byte prefix allows at most 255 bytes of content; a two-byte prefix allows 65535.
    if (static_cast<quint64>(content.size()) > LargestLength(prefixSize))
        throw EDataPacketError(QStringLiteral("%1 baytlık değer %2 baytlık uzunlukla yazılamaz").arg(content.size()).arg(prefixSize));
    AppendNumber(out, static_cast<quint64>(content.size()), prefixSize);
    out.append(content);
}

void AppendName(QByteArray& out, const QByteArray& name)
{
    // A name's length is written as a single byte, so 255 bytes is the most a name can hold.
    if (name.size() > 255)
        throw EDataPacketError(QStringLiteral("\"%1\" adı 255 bayttan uzun").arg(QString::fromLatin1(name)));
    AppendNumber(out, static_cast<quint64>(name.size()), 1);
    out.append(name);
}

bool IsText(TValueForm form) { return form == TValueForm::AnsiText || form == TValueForm::UnicodeText; }

// Property texts are ASCII names written by the program's code page, zero-terminated.
void AppendProperty(QByteArray& out, const TPacketProperty& property)
{
    // Properties are always encoded with Windows-1254, not the packet's own code page. The codec
    // is built once and shared by every call.
    static const TPacketValueCodec codec(CodePage::TAnsiCodePage::Windows1254);
    AppendName(out, property.Name.toLatin1());
    AppendNumber(out, property.Size, 2);
    AppendNumber(out, property.Type, 2);
    const TValueForm form = property.Form();
    // An array property writes its element count in 4 bytes, then each element at the property's
    // fixed Size.
    if ((property.Type & PacketType::Array) != 0) {
        const QVariantList elements = property.Value.toList();
        AppendNumber(out, static_cast<quint64>(elements.size()), 4);
        for (const QVariant& element : elements)
            out.append(codec.Encode(form, property.Size, element));
    } else if ((property.Type & PacketType::Varying) != 0) {
        const QByteArray content = codec.Encode(form, 0, property.Value);
        // Varying texts get a zero terminator, two bytes for UTF-16 and one for 8-bit, which is
        // counted inside the length. The prefix width is property.Size.
        AppendVarying(out, IsText(form) ? content + QByteArray(form == TValueForm::UnicodeText ? 2 : 1, '\0') : content,
                      property.Size);
    } else {
        out.append(codec.Encode(form, property.Size, property.Value));
    }
}

void AppendProperties(QByteArray& out, const std::vector<TPacketProperty>& properties)
{
    // The property count takes two bytes.
    AppendNumber(out, properties.size(), 2);
    for (const TPacketProperty& property : properties) {
        try {
            AppendProperty(out, property);
        } catch (const EDataPacketError& error) {
            // The property's name is added to the message so the failing property can be found.
            throw EDataPacketError(QStringLiteral("'%1' özelliği: %2").arg(property.Name, error.Message()));
        }
    }
}

constexpr quint32 MostRecords = std::numeric_limits<quint32>::max();

quint32 RecordCount(qsizetype count)
{
    // A negative count, or one above the quint32 maximum, cannot be stored in the 4-byte count
    // word.
    if (count < 0 || static_cast<quint64>(count) > MostRecords)
        throw EDataPacketError(QStringLiteral("%1 kayıt bir pakete sığmaz").arg(count));
    return static_cast<quint32>(count);
}

// The header, field descriptors and packet properties.
QByteArray Metadata(const TDataPacket& packet, const TPacketValueCodec& codec, quint32 recordCount)
{
    // The field count is stored in two bytes.
    if (packet.Fields.size() > std::numeric_limits<quint16>::max())
        throw EDataPacketError(QStringLiteral("%1 alan bir pakete sığmaz").arg(packet.Fields.size()));
    // The first 4 bytes of PacketHeader::Signature start the header.
    QByteArray out(PacketHeader::Signature, 4);
    AppendNumber(out, HeaderVersion, 4);
    AppendNumber(out, HeaderLength, 4);
    AppendNumber(out, packet.Fields.size(), 2);
    AppendNumber(out, recordCount, 4);
    AppendNumber(out, HeaderFlags, 4);
    AppendNumber(out, 0, 2);  // where the records start, known at the end
    for (const TPacketField& field : packet.Fields) {
        AppendName(out, codec.Encode(TValueForm::AnsiText, 0, field.Name));
        AppendNumber(out, field.Size, 2);
        AppendNumber(out, field.Type, 2);
        AppendNumber(out, field.Attributes, 2);
        AppendProperties(out, field.Properties);
    }
    AppendProperties(out, packet.Properties);
    // Everything before the records must fit in 16 bits, because the records-start word has two
    // bytes.
    if (out.size() > std::numeric_limits<quint16>::max())
        throw EDataPacketError(QStringLiteral("alan tanımları 65535 bayttan uzun"));
    // Overwrites the zero placeholder at byte 22 with the metadata length, which is where the
    // records begin.
    qToLittleEndian(static_cast<quint16>(out.size()), out.data() + RecordsStartOffset);
    return out;
}

void AppendValue(QByteArray& out, const TPacketField& field, const TPacketValueCodec& codec, const QVariant& value)
{
    const TValueForm form = field.Form();
    if (!field.Varying()) {
        out.append(codec.Encode(form, field.Size, value));
        return;
    }
    const QByteArray content = codec.Encode(form, 0, value);
    // Byte fields are not checked against a width. For texts the encoded byte count is compared
    // with Width, so a UTF-16 text counts two bytes per code unit.
    const int width = field.Kind() == PacketType::Bytes ? 0 : field.Width();
    if (width > 0 && content.size() > width)
        throw EDataPacketError(QStringLiteral("%1 baytlık metin %2 baytlık alana sığmıyor").arg(content.size()).arg(width));
    // The length prefix width is the field's Size.
    AppendVarying(out, content, field.Size);
}

// The record numbered `number` (from 1).
QByteArray Record(const TDataPacket& packet, const TPacketValueCodec& codec, const TPacketRow& row, quint64 number)
{
    const std::size_t fieldCount = packet.Fields.size();
    // Each row must have exactly one value per field, nulls included.
    if (static_cast<std::size_t>(row.Values.size()) != fieldCount)
        throw EDataPacketError(QStringLiteral("%1. kaydın %2 değeri var, %3 alan var")
                                   .arg(number)
                                   .arg(row.Values.size())
                                   .arg(fieldCount));
    QByteArray out;
    // Each record opens with one status byte.
    out.append(static_cast<char>(row.Status));
    const qsizetype nullBitsAt = out.size();
    // Null marks take two bits per field, four fields per byte, rounded up: 5 fields need 2 bytes,
    // and all bits start clear.
    out.append(QByteArray(static_cast<qsizetype>((fieldCount + 3) / 4), '\0'));
    for (std::size_t i = 0; i < fieldCount; ++i) {
        const QVariant& value = row.Values[static_cast<qsizetype>(i)];
        if (value.isNull()) {
            // Field i sets bit 2 * (i % 4) of byte i / 4; field 5, for example, sets bit 2 of the
            // second byte. A null field writes no value bytes.
            out[nullBitsAt + static_cast<qsizetype>(i / 4)] |= static_cast<char>(1 << (2 * (i % 4)));
            continue;
        }
        try {
            AppendValue(out, packet.Fields[i], codec, value);
        } catch (const EDataPacketError& error) {
            throw EDataPacketError(
                QStringLiteral("%1. kayıt, '%2' alanı: %3").arg(number).arg(packet.Fields[i].Name, error.Message()));
        }
    }
    return out;
}

void Put(QIODevice& device, const QByteArray& bytes)
{
    // A short write counts as a failure, with the device's error text in the message.
    if (device.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("Öğrenci transfer dosyası yazılamadı: %1").arg(device.errorString()));
}

// Packet faults are told as a packet that cannot be written.
template <typename Work>
auto Writing(Work work) -> decltype(work())
{
    // Only EDataPacketError is rewrapped; EFileError from Put passes through unchanged.
    try {
        return work();
    } catch (const EDataPacketError& error) {
        throw EDataPacketError(QStringLiteral("Öğrenci transfer dosyası yazılamadı: %1").arg(error.Message()));
    }
}

}  // namespace

// Members are initialized in declaration order. start_ is taken before the metadata is written, so
// Finish can seek back to this packet's count word even when the packet does not start at offset
// 0.
TDataPacketOutput::TDataPacketOutput(const TDataPacket& header, QIODevice& device, qsizetype recordCount)
    : header_(header),
      device_(device),
      codec_(Writing([&] { return header.AnsiCodePage(); })),
      start_(device.pos()),
      announced_(Writing([&] { return RecordCount(recordCount); }))
{
    // The header is written with the announced count, which Finish corrects if fewer or more
    // records follow.
    Writing([&] { Put(device_, Metadata(header_, codec_, announced_)); });
}

void TDataPacketOutput::Row(const TPacketRow& row)
{
    Writing([&] {
        // Stops before written_ would wrap past the quint32 maximum.
        if (written_ == MostRecords)
            throw EDataPacketError(QStringLiteral("%1 kayıttan fazlası bir pakete sığmaz").arg(MostRecords));
        Put(device_, Record(header_, codec_, row, quint64(written_) + 1));
    });
    // The count rises only after the record was written, so a record that raised is not counted.
    ++written_;
}

void TDataPacketOutput::Finish()
{
    // When the counts agree no seek is made, so a device that cannot seek is enough.
    if (written_ == announced_)
        return;
    // The current end is saved so that later writes continue after the last record.
    const qint64 end = device_.pos();
    uchar count[4];
    qToLittleEndian(written_, count);
    // The patch lands at start_ + 14, inside this packet's header.
    if (!device_.seek(start_ + RecordCountOffset) || device_.write(reinterpret_cast<const char*>(count), 4) != 4
        || !device_.seek(end))
        throw EFileError(QStringLiteral("Öğrenci transfer dosyası yazılamadı: %1").arg(device_.errorString()));
    // A second Finish with no new rows returns at once.
    announced_ = written_;
}

void TDataPacketWriter::Write(const TDataPacket& packet, QIODevice& device)
{
    // The count is announced from Rows, so Finish normally has nothing to patch.
    TDataPacketOutput output(packet, device, static_cast<qsizetype>(packet.Rows.size()));
    for (const TPacketRow& row : packet.Rows)
        output.Row(row);
    output.Finish();
}

void TDataPacketWriter::WriteFile(const TDataPacket& packet, const QString& fileName)
{
    Save(fileName, [&](QIODevice& device) { Write(packet, device); });
}

void TDataPacketWriter::Save(const QString& fileName, const std::function<void(QIODevice&)>& write)
{
    // QSaveFile writes to a temporary file. If `write` throws, commit is never reached and the
    // target file stays as it was.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(fileName, file.errorString()));
    write(file);
    if (!file.commit())
        throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(fileName, file.errorString()));
}
