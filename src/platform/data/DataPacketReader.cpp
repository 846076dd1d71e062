#include "DataPacketReader.h"

#include "DataPacketValues.h"

#include <QFile>
#include <QtEndian>

namespace {

// The fewest bytes a field descriptor and a property take: empty name, no value.
constexpr qint64 LeastFieldBytes = 1 + 8;
constexpr qint64 LeastPropertyBytes = 1 + 4;

// The bytes of a packet in order. Each read checks the bytes left first, so a
// length read from the file never allocates more than the file still holds.
class TPacketInput {
public:
    explicit TPacketInput(QIODevice& device) : device_(device), left_(device.size() - device.pos()) {}

    qint64 Position() const { return position_; }
    qint64 Left() const { return left_; }

    void Need(qint64 count, const char* what) const
    {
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
        QByteArray bytes(count, Qt::Uninitialized);
        Fill(bytes.data(), count);
        return bytes;
    }

    // A little-endian number of 1, 2, 4 or 8 bytes.
    quint64 Unsigned(int size, const char* what)
    {
        Need(size, what);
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
        if (device_.read(data, count) != count)
            throw EDataPacketError(QStringLiteral("dosya okunamadı: %1").arg(device_.errorString()));
        position_ += count;
        left_ -= count;
    }

    QIODevice& device_;
    qint64 position_ = 0;
    qint64 left_;
};

bool IsPrefixSize(int size) { return size == 1 || size == 2 || size == 4; }

// Reads a packet from its start; messages give the reason alone.
class TPacketParser {
public:
    explicit TPacketParser(QIODevice& device) : in_(device) {}

    TDataPacket Parse()
    {
        if (in_.Left() < PacketHeader::Bytes)
            throw EDataPacketError(QStringLiteral("dosya bir veri paketi için çok kısa (%1 bayt)").arg(in_.Left()));
        if (in_.Bytes(4, "imza") != QByteArrayView(PacketHeader::Signature, 4))
            throw EDataPacketError(QStringLiteral("dosyanın imzası tanınmadı"));
        in_.DoubleWord("başlık");
        in_.DoubleWord("başlık");
        const quint16 fieldCount = in_.Word("alan sayısı");
        const quint32 recordCount = in_.DoubleWord("kayıt sayısı");
        in_.DoubleWord("başlık");
        const quint16 recordsStart = in_.Word("başlık boyutu");
        if (fieldCount * LeastFieldBytes > in_.Left())
            throw EDataPacketError(QStringLiteral("alan sayısı (%1) dosyanın boyutuna sığmıyor").arg(fieldCount));

        TDataPacket packet;
        std::vector<QByteArray> names;
        for (quint16 i = 0; i < fieldCount; ++i)
            packet.Fields.push_back(ReadField(names.emplace_back()));
        packet.Properties = ReadPropertyList(in_.Word("özellik sayısı"));
        if (in_.Position() != recordsStart)
            throw EDataPacketError(QStringLiteral("başlık boyutu (%1) alan tanımlarının bittiği yeri (%2) göstermiyor")
                                       .arg(recordsStart)
                                       .arg(in_.Position()));

        const TPacketValueCodec codec(packet.AnsiCodePage());
        for (std::size_t i = 0; i < names.size(); ++i)
            packet.Fields[i].Name = codec.Decode(TValueForm::AnsiText, names[i]).toString();

        const qint64 leastRecordBytes = 1 + (fieldCount + 3) / 4;
        if (recordCount * leastRecordBytes > in_.Left())
            throw EDataPacketError(QStringLiteral("kayıt sayısı (%1) dosyanın boyutuna sığmıyor").arg(recordCount));
        for (quint32 i = 0; i < recordCount; ++i)
            packet.Rows.push_back(ReadRow(packet.Fields, codec, i));
        if (in_.Left() != 0)
            throw EDataPacketError(QStringLiteral("kayıtlardan sonra %1 bayt fazla").arg(in_.Left()));
        return packet;
    }

private:
    TPacketField ReadField(QByteArray& name)
    {
        name = in_.Bytes(in_.Byte("alan adı"), "alan adı");
        TPacketField field;
        field.Size = in_.Word("alan tanımı");
        field.Type = in_.Word("alan tanımı");
        field.Attributes = in_.Word("alan tanımı");
        field.Properties = ReadPropertyList(in_.Word("özellik sayısı"));

        const QString shown = QString::fromLatin1(name);
        const quint16 kind = field.Kind();
        if ((field.Type & PacketType::Array) != 0 || kind == 0 || kind == PacketType::Bcd || kind > PacketType::Bytes)
            throw EDataPacketError(QStringLiteral("'%1' alanının türü (0x%2) desteklenmiyor").arg(shown).arg(field.Type, 0, 16));
        const TValueForm form = field.Form();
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
            in_.Need(static_cast<qint64>(count) * property.Size, "özellik değeri");
            QVariantList elements;
            for (quint32 i = 0; i < count; ++i)
                elements.append(propertyCodec_.Decode(form, in_.Bytes(property.Size, "özellik değeri")));
            property.Value = elements;
        } else if ((property.Type & PacketType::Varying) != 0) {
            if (!TPacketValueCodec::CanVary(form) || !IsPrefixSize(property.Size))
                throw refuse();
            const auto length = static_cast<qint64>(in_.Unsigned(property.Size, "özellik"));
            property.Value = propertyCodec_.Decode(form, in_.Bytes(length, "özellik değeri"));
        } else {
            if (!TPacketValueCodec::FitsFixedSize(form, property.Size))
                throw refuse();
            property.Value = propertyCodec_.Decode(form, in_.Bytes(property.Size, "özellik değeri"));
        }
        return property;
    }

    TPacketRow ReadRow(const std::vector<TPacketField>& fields, const TPacketValueCodec& codec, quint32 index)
    {
        TPacketRow row;
        row.Status = in_.Byte("kayıt durumu");
        const QByteArray nullBits = in_.Bytes((static_cast<qint64>(fields.size()) + 3) / 4, "kayıt durumu");
        row.Values.reserve(static_cast<qsizetype>(fields.size()));
        for (std::size_t i = 0; i < fields.size(); ++i) {
            const TPacketField& field = fields[i];
            const int bits = (static_cast<uchar>(nullBits[static_cast<qsizetype>(i / 4)]) >> (2 * (i % 4))) & 3;
            if (bits != 0) {
                row.Values.append(QVariant());
                continue;
            }
            try {
                const qint64 length = field.Varying() ? static_cast<qint64>(in_.Unsigned(field.Size, "değer uzunluğu"))
                                                      : field.Size;
                row.Values.append(codec.Decode(field.Form(), in_.Bytes(length, "değer")));
            } catch (const EDataPacketError& error) {
                throw EDataPacketError(
                    QStringLiteral("%1. kayıt, '%2' alanı: %3").arg(index + 1).arg(field.Name, error.Message()));
            }
        }
        return row;
    }

    TPacketInput in_;
    // Property texts are plain ASCII names (SUBTYPE values); the packet's own
    // code page is known only after its last property.
    const TPacketValueCodec propertyCodec_{CodePage::TAnsiCodePage::Windows1254};
};

}  // namespace

TDataPacket TDataPacketReader::ReadFile(const QString& fileName)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" dosyası açılamadı: %2").arg(fileName, file.errorString()));
    return Read(file, fileName);
}

TDataPacket TDataPacketReader::Read(QIODevice& device, const QString& name)
{
    try {
        return TPacketParser(device).Parse();
    } catch (const EDataPacketError& error) {
        throw EDataPacketError(
            QStringLiteral("Dosya geçerli bir öğrenci transfer dosyası değil: %1 (%2)").arg(error.Message(), name));
    }
}
