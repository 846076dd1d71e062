#pragma once

#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"

#include <QString>
#include <QStringView>
#include <QVariant>
#include <QVariantList>

#include <vector>

// Records exchanged with other installations as "data packets": the binary
// files the older Windows program saves (".cds") and their XML notation.
// docs/data-packet.md describes the layout.

// Bytes that are no data packet we can read, or values a packet cannot hold.
class EDataPacketError : public EFileError {
public:
    using EFileError::EFileError;
};

// The fixed start of every packet.
namespace PacketHeader {
inline constexpr char Signature[] = "\x96\x19\xE0\xBD";
inline constexpr qint64 Bytes = 24;
}  // namespace PacketHeader

// The type word of a field or property: a kind in the low six bits, marks above.
namespace PacketType {
inline constexpr quint16 Signed = 1;
inline constexpr quint16 Unsigned = 2;
inline constexpr quint16 Boolean = 3;
inline constexpr quint16 Float = 4;
inline constexpr quint16 Bcd = 5;
inline constexpr quint16 Date = 6;
inline constexpr quint16 Time = 7;
inline constexpr quint16 DateTime = 8;
inline constexpr quint16 AnsiString = 9;
inline constexpr quint16 UnicodeString = 10;
inline constexpr quint16 Bytes = 11;
inline constexpr quint16 KindMask = 0x3F;
inline constexpr quint16 Varying = 0x40;  // a length prefix of `size` bytes, then the value
inline constexpr quint16 Array = 0x80;    // a 4-byte count, then that many values of `size` bytes
}  // namespace PacketType

namespace FieldAttribute {
inline constexpr quint16 Hidden = 1;
inline constexpr quint16 ReadOnly = 2;
inline constexpr quint16 Required = 4;
inline constexpr quint16 Link = 8;
}  // namespace FieldAttribute

// How a value is held: what the type word and the BLOB subtype make of the bytes.
enum class TValueForm { Signed, Unsigned, Boolean, Float, Date, Time, DateTime, AnsiText, UnicodeText, Bytes };

// A named value of a field (WIDTH, SUBTYPE) or of the packet (LCID).
// Values are qlonglong, qulonglong, bool, double, QString or QByteArray;
// an array's value is a QVariantList of them.
struct TPacketProperty {
    QString Name;
    quint16 Type = 0;
    quint16 Size = 0;  // value bytes, element bytes of an array, length-prefix bytes of a varying value
    QVariant Value;

    static TPacketProperty Integer(const QString& name, quint16 kind, quint16 size, qlonglong value);
    static TPacketProperty Text(const QString& name, const QString& value);

    TValueForm Form() const;
    bool operator==(const TPacketProperty&) const = default;
};

// A field descriptor as the packet stores it. Its record values are null
// QVariants or: qlonglong (signed), qulonglong (unsigned), bool, double,
// QDate, QTime, QDateTime, QString (strings and text BLOBs) or QByteArray.
struct TPacketField {
    QString Name;
    quint16 Type = 0;
    quint16 Size = 0;  // value bytes of a fixed kind, length-prefix bytes of a varying one
    quint16 Attributes = 0;
    std::vector<TPacketProperty> Properties;

    static TPacketField Fixed(const QString& name, quint16 kind, quint16 size);
    // `width` counts bytes: characters of an 8-bit string, twice the characters of a Unicode one.
    static TPacketField String(const QString& name, quint16 kind, int width);
    static TPacketField Blob(const QString& name, const QString& subType);
    // The length-prefix bytes of a string of `width` bytes: one while every value fits, else two.
    static quint16 StringPrefixSize(int width) { return width > 0 && width < 256 ? 1 : 2; }

    quint16 Kind() const { return Type & PacketType::KindMask; }
    bool Varying() const { return (Type & PacketType::Varying) != 0; }
    const TPacketProperty* Property(QStringView name) const;
    QString SubType() const;  // empty when there is none
    int Width() const;        // 0 when there is none
    TValueForm Form() const;
    bool operator==(const TPacketField&) const = default;
};

struct TPacketRow {
    quint8 Status = 0;  // 0 for a record as it is; other values belong to a change log
    QVariantList Values;
    bool operator==(const TPacketRow&) const = default;
};

namespace PacketLocale {
inline constexpr qlonglong Turkish = 1055;
}

struct TDataPacket {
    std::vector<TPacketField> Fields;
    std::vector<TPacketProperty> Properties;
    std::vector<TPacketRow> Rows;

    const TPacketProperty* Property(QStringView name) const;
    // The code page of 8-bit texts, from the LCID property; a packet without
    // one was written by our kind of installation. Raises EDataPacketError for
    // a locale whose code page we do not know.
    CodePage::TAnsiCodePage AnsiCodePage() const;
};
