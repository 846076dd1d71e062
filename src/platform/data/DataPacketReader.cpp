/*
 * Parses binary data packets from a device. TPacketInput wraps the device with a byte budget, so
 * every length read from the file is checked against what remains. TParser reads the fixed header,
 * field descriptors and packet properties in its constructor, then one record per Next call,
 * decoding values with a codec built for the packet's code page. TDataPacketStream wraps the
 * parser so every parse error names the file, and can run through all records to check them before
 * seeking back to the first. TDataPacketReader opens a file and reads a whole packet into memory.
 */
#include "DataPacketReader.h"

#include "DataPacketValues.h"

#include <QFile>
#include <QtEndian>

#include <functional>
#include <optional>

namespace {

// The fewest bytes a field descriptor and a property take: empty name, no value.
constexpr qint64 LeastFieldBytes = 1 + 8;
// A field descriptor takes a name-length byte plus size, type, attribute and property-count words
// (1 + 8); a property takes a name-length byte plus size and type words (1 + 4).
constexpr qint64 LeastPropertyBytes = 1 + 4;

// The bytes of a packet in order. Each read checks the bytes left first, so a
// length read from the file never allocates more than the file still holds.
class TPacketInput {
public:
    explicit TPacketInput(QIODevice& device)
        : device_(device), origin_(device.pos()), left_(device.size() - origin_) {}

    qint64 Position() const { return position_; }
    qint64 Left() const { return left_; }

    // Goes back to an earlier position (counted from the packet's start);
    // false when the device cannot.
    bool Return(qint64 position)
    {
        if (!device_.seek(origin_ + position))
            return false;
        // Going back n bytes makes n bytes available again: returning from 100 to 40 adds 60 to
        // left_.
        left_ += position_ - position;
        position_ = position;
        return true;
    }

    QString ErrorString() const { return device_.errorString(); }

    void Need(qint64 count, const char* what) const
    {
        // A negative count is refused as well as one past the bytes left, before anything is
        // allocated.
        if (count < 0 || count > left_)
            throw EDataPacketError(QStringLiteral("%1 için %2 bayt gerekiyor, %3. bayttan sonra %4 bayt kaldı")
                                       .arg(QString::fromUtf8(what))
                                       .arg(count)
                                       .arg(position_)
                                       .arg(left_));
    }

    QByteArray Bytes(qint64 count, const char* what)
    {
        Need(count, what);
        // The buffer is allocated only after Need, so a huge length in the file fails before
        // memory is taken.
        QByteArray bytes(count, Qt::Uninitialized);
        Fill(bytes.data(), count);
        return bytes;
    }

    // A little-endian number of 1, 2, 4 or 8 bytes.
    quint64 Unsigned(int size, const char* what)
    {
        Need(size, what);
        // The bytes are zeroed, so a short number decodes correctly as a 64-bit little-endian
        // value: 0x34 0x12 gives 0x1234.
        uchar bytes[8] = {};
        Fill(reinterpret_cast<char*>(bytes), size);
        return qFromLittleEndian<quint64>(bytes);
    }

    quint8 Byte(const char* what) { return static_cast<quint8>(Unsigned(1, what)); }
    quint16 Word(const char* what) { return static_cast<quint16>(Unsigned(2, what)); }
    quint32 DoubleWord(const char* what) { return static_cast<quint32>(Unsigned(4, what)); }

private:
    void Fill(char* data, qint64 count)
    {
        // A short read throws, and position_ and left_ move only after a full read.
        if (device_.read(data, count) != count)
            throw EDataPacketError(QStringLiteral("dosya okunamadı: %1").arg(device_.errorString()));
        position_ += count;
        left_ -= count;
    }

    QIODevice& device_;
    const qint64 origin_;
    qint64 position_ = 0;
    qint64 left_;
};

// Length prefixes may be 1, 2 or 4 bytes long.
bool IsPrefixSize(int size) { return size == 1 || size == 2 || size == 4; }

// Messages of the parser give the reason alone; the stream names the file.
template <typename Work>
auto Named(const QString& name, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const EDataPacketError& error) {
        throw EDataPacketError(
            QStringLiteral("Dosya geçerli bir öğrenci transfer dosyası değil: %1 (%2)").arg(error.Message(), name));
    }
}

}  // namespace

// Reads a packet from its start: the header at once, then a record per call.
class TDataPacketStream::TParser {
public:
    explicit TParser(QIODevice& device) : in_(device)
    {
        // This length check is only a floor; the fields below are read one by one.
        if (in_.Left() < PacketHeader::Bytes)
            throw EDataPacketError(QStringLiteral("dosya bir veri paketi için çok kısa (%1 bayt)").arg(in_.Left()));
        if (in_.Bytes(4, "imza") != QByteArrayView(PacketHeader::Signature, 4))
            throw EDataPacketError(QStringLiteral("dosyanın imzası tanınmadı"));
        // Header words this reader does not use are still read, so the offset stays in step.
        in_.DoubleWord("başlık");
        in_.DoubleWord("başlık");
        const quint16 fieldCount = in_.Word("alan sayısı");
        recordCount_ = in_.DoubleWord("kayıt sayısı");
        in_.DoubleWord("başlık");
        // recordsStart_ is the offset of the first record; it must equal the position after the
        // packet properties, which is checked below.
        recordsStart_ = in_.Word("başlık boyutu");
        // Checked before any descriptor is read: 1000 fields need at least 9000 bytes left.
        if (fieldCount * LeastFieldBytes > in_.Left())
            throw EDataPacketError(QStringLiteral("alan sayısı (%1) dosyanın boyutuna sığmıyor").arg(fieldCount));

        // Names are kept raw because the code page comes from the packet properties, which follow
        // the fields.
        std::vector<QByteArray> names;
        for (quint16 i = 0; i < fieldCount; ++i)
            header_.Fields.push_back(ReadField(names.emplace_back()));
        header_.Properties = ReadPropertyList(in_.Word("özellik sayısı"));
        if (in_.Position() != recordsStart_)
            throw EDataPacketError(QStringLiteral("başlık boyutu (%1) alan tanımlarının bittiği yeri (%2) göstermiyor")
                                       .arg(recordsStart_)
                                       .arg(in_.Position()));

        // AnsiCodePage throws for an unknown locale, ending the parse before any record is read.
        codec_.emplace(header_.AnsiCodePage());
        for (std::size_t i = 0; i < names.size(); ++i)
            header_.Fields[i].Name = codec_->Decode(TValueForm::AnsiText, names[i]).toString();

        // Every record needs its status byte and null bits: a count the
        // bytes left cannot hold is refused before any record is read.
        const qint64 leastRecordBytes = 1 + (fieldCount + 3) / 4;
        // With 10 fields, a record needs 1 status byte and 3 null-bit bytes, so 1000 records need
        // at least 4000 bytes left.
        if (recordCount_ * leastRecordBytes > in_.Left())
            throw EDataPacketError(QStringLiteral("kayıt sayısı (%1) dosyanın boyutuna sığmıyor").arg(recordCount_));
    }

    const TDataPacket& Header() const { return header_; }
    quint32 RecordCount() const { return recordCount_; }

    bool Next(TPacketRow& row)
    {
        if (recordsRead_ == recordCount_) {
            // After the last record the file must end exactly; trailing bytes are an error.
            if (in_.Left() != 0)
                throw EDataPacketError(QStringLiteral("kayıtlardan sonra %1 bayt fazla").arg(in_.Left()));
            return false;
        }
        ReadRow(row);
        ++recordsRead_;
        return true;
    }

    bool Rewind()
    {
        // The counter is reset before the seek; when the seek fails, false is returned and the
        // caller throws.
        recordsRead_ = 0;
        return in_.Return(recordsStart_);
    }

    QString ErrorString() const { return in_.ErrorString(); }

private:
    TPacketField ReadField(QByteArray& name)
    {
        // The name length is a single byte, so names are at most 255 bytes.
        name = in_.Bytes(in_.Byte("alan adı"), "alan adı");
        TPacketField field;
        field.Size = in_.Word("alan tanımı");
        field.Type = in_.Word("alan tanımı");
        field.Attributes = in_.Word("alan tanımı");
        field.Properties = ReadPropertyList(in_.Word("özellik sayısı"));

        // Latin-1 is used here only for messages, because the code page is not known yet.
        const QString shown = QString::fromLatin1(name);
        const quint16 kind = field.Kind();
        // Arrays, kind 0, Bcd and kinds beyond Bytes are refused; every kind left has a form the
        // codec decodes.
        if ((field.Type & PacketType::Array) != 0 || kind == 0 || kind == PacketType::Bcd || kind > PacketType::Bytes)
            throw EDataPacketError(QStringLiteral("'%1' alanının türü (0x%2) desteklenmiyor").arg(shown).arg(field.Type, 0, 16));
        const TValueForm form = field.Form();
        // A varying field needs a form that may vary and a 1-, 2- or 4-byte prefix; a fixed field
        // needs a size its form accepts.
        const bool sizeFits = field.Varying() ? TPacketValueCodec::CanVary(form) && IsPrefixSize(field.Size)
                                              : TPacketValueCodec::FitsFixedSize(form, field.Size);
        if (!sizeFits)
            throw EDataPacketError(QStringLiteral("'%1' alanının boyutu (%2) türüne (0x%3) uymuyor")
                                       .arg(shown)
                                       .arg(field.Size)
                                       .arg(field.Type, 0, 16));
        return field;
    }

    std::vector<TPacketProperty> ReadPropertyList(quint16 count)
    {
        // This is the same early bound as for fields: 10 properties need at least 50 bytes left.
        if (count * LeastPropertyBytes > in_.Left())
            throw EDataPacketError(QStringLiteral("özellik sayısı (%1) dosyanın boyutuna sığmıyor").arg(count));
        std::vector<TPacketProperty> properties;
        for (quint16 i = 0; i < count; ++i)
            properties.push_back(ReadProperty());
        return properties;
    }

    TPacketProperty ReadProperty()
    {
        TPacketProperty property;
        property.Name = QString::fromLatin1(in_.Bytes(in_.Byte("özellik adı"), "özellik adı"));
        property.Size = in_.Word("özellik");
        property.Type = in_.Word("özellik");
        const TValueForm form = property.Form();
        const auto refuse = [&] {
            return EDataPacketError(QStringLiteral("'%1' özelliğinin boyutu (%2) türüne (0x%3) uymuyor")
                                        .arg(property.Name)
                                        .arg(property.Size)
                                        .arg(property.Type, 0, 16));
        };
        if ((property.Type & PacketType::Array) != 0) {
            if (!TPacketValueCodec::FitsFixedSize(form, property.Size))
                throw refuse();
            const quint32 count = in_.DoubleWord("özellik");
            // The whole array is checked up front, so a huge count fails before the loop; 3
            // elements of 4 bytes need 12 bytes.
            in_.Need(static_cast<qint64>(count) * property.Size, "özellik değeri");
            QVariantList elements;
            for (quint32 i = 0; i < count; ++i)
                elements.append(propertyCodec_.Decode(form, in_.Bytes(property.Size, "özellik değeri")));
            property.Value = elements;
        } else if ((property.Type & PacketType::Varying) != 0) {
            if (!TPacketValueCodec::CanVary(form) || !IsPrefixSize(property.Size))
                throw refuse();
            // The prefix is an unsigned number of 1, 2 or 4 bytes, so the length is never
            // negative.
            const auto length = static_cast<qint64>(in_.Unsigned(property.Size, "özellik"));
            property.Value = propertyCodec_.Decode(form, in_.Bytes(length, "özellik değeri"));
        } else {
            if (!TPacketValueCodec::FitsFixedSize(form, property.Size))
                throw refuse();
            property.Value = propertyCodec_.Decode(form, in_.Bytes(property.Size, "özellik değeri"));
        }
        return property;
    }

    void ReadRow(TPacketRow& row)
    {
        const std::vector<TPacketField>& fields = header_.Fields;
        row.Status = in_.Byte("kayıt durumu");
        // Two null bits per field, four fields to a byte: 5 fields need 2 bytes.
        const QByteArray nullBits = in_.Bytes((static_cast<qint64>(fields.size()) + 3) / 4, "kayıt durumu");
        row.Values.clear();
        row.Values.reserve(static_cast<qsizetype>(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const TPacketField& field = fields[i];
            // Field i's bits sit at offset 2*(i%4) in byte i/4, so field 5 uses bits 2 and 3 of
            // byte 1. Any non-zero pair means no value, and no bytes are read for that field.
            const int bits = (static_cast<uchar>(nullBits[static_cast<qsizetype>(i / 4)]) >> (2 * (i % 4))) & 3;
            if (bits != 0) {
                row.Values.append(QVariant());
                continue;
            }
            try {
                // A varying value reads its length first; a fixed one is always Size bytes.
                const qint64 length = field.Varying() ? static_cast<qint64>(in_.Unsigned(field.Size, "değer uzunluğu"))
                                                      : field.Size;
                row.Values.append(codec_->Decode(field.Form(), in_.Bytes(length, "değer")));
            } catch (const EDataPacketError& error) {
                // The error is wrapped with the record number, counted from 1, and the field name.
                throw EDataPacketError(
                    QStringLiteral("%1. kayıt, '%2' alanı: %3").arg(recordsRead_ + 1).arg(field.Name, error.Message()));
            }
        }
    }

    TPacketInput in_;
    TDataPacket header_;
    std::optional<TPacketValueCodec> codec_;  // known once the packet properties are read
    quint16 recordsStart_ = 0;
    quint32 recordCount_ = 0;
    quint32 recordsRead_ = 0;
    // Property texts are plain ASCII names (SUBTYPE values); the packet's own
    // code page is known only after its last property.
    const TPacketValueCodec propertyCodec_{CodePage::TAnsiCodePage::Windows1254};
};

TDataPacketStream::TDataPacketStream(QIODevice& device, const QString& name)
    : parser_(Named(name, [&] { return std::make_unique<TParser>(device); })), name_(name)
{
}

TDataPacketStream::~TDataPacketStream() = default;

const TDataPacket& TDataPacketStream::Header() const { return parser_->Header(); }

quint32 TDataPacketStream::RecordCount() const { return parser_->RecordCount(); }

void TDataPacketStream::Check(const std::function<void()>& eachRecord)
{
    // Reads every record to check the whole packet, calling eachRecord after each one; any error
    // propagates as it does from Next.
    for (TPacketRow row; Next(row);) {
        if (eachRecord)
            eachRecord();
    }
    // The rewind puts the stream back at the first record, so Next can read the records again.
    if (!parser_->Rewind())
        throw EFileError(QStringLiteral("\"%1\" dosyası yeniden okunamadı: %2").arg(name_, parser_->ErrorString()));
}

bool TDataPacketStream::Next(TPacketRow& row)
{
    return Named(name_, [&] { return parser_->Next(row); });
}

void TDataPacketReader::Open(QFile& file)
{
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(file.fileName(), file.errorString()));
}

TDataPacket TDataPacketReader::ReadFile(const QString& fileName)
{
    QFile file(fileName);
    Open(file);
    return Read(file, fileName);
}

TDataPacket TDataPacketReader::Read(QIODevice& device, const QString& name)
{
    TDataPacketStream stream(device, name);
    // The header is copied and every row is appended; the check for trailing bytes runs in the
    // final Next.
    TDataPacket packet = stream.Header();
    for (TPacketRow row; stream.Next(row);)
        packet.Rows.push_back(std::move(row));
    return packet;
}
