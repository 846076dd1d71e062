/*
 * Builds and interprets packet descriptors. Factories make the field and property descriptors that
 * saving writes. Accessors turn a descriptor's type word and properties into a value form, a
 * subtype or a width. Properties are looked up by exact name, and the first match wins. A packet's
 * LCID property picks the code page for its 8-bit texts.
 */
#include "DataPacket.h"

#include <algorithm>

namespace {

template <typename Owner>
const TPacketProperty* FindProperty(const Owner& owner, QStringView name)
{
    const auto found = std::find_if(owner.Properties.begin(), owner.Properties.end(),
                                    [&](const TPacketProperty& property) { return property.Name == name; });
    // The pointer points into the owner's vector, so it is valid only while that vector stays
    // unchanged.
    return found == owner.Properties.end() ? nullptr : &*found;
}

TValueForm FormOfKind(quint16 type)
{
    // Marks such as Varying are masked off, so 0x49, a varying AnsiString, still maps to AnsiText;
    // Bcd, Bytes and any unknown kind fall to Bytes.
    switch (type & PacketType::KindMask) {
    case PacketType::Signed: return TValueForm::Signed;
    case PacketType::Unsigned: return TValueForm::Unsigned;
    case PacketType::Boolean: return TValueForm::Boolean;
    case PacketType::Float: return TValueForm::Float;
    case PacketType::Date: return TValueForm::Date;
    case PacketType::Time: return TValueForm::Time;
    case PacketType::DateTime: return TValueForm::DateTime;
    case PacketType::AnsiString: return TValueForm::AnsiText;
    case PacketType::UnicodeString: return TValueForm::UnicodeText;
    default: return TValueForm::Bytes;
    }
}

}  // namespace

TPacketProperty TPacketProperty::Integer(const QString& name, quint16 kind, quint16 size, qlonglong value)
{
    // An unsigned kind holds its value as qulonglong and every other kind as qlonglong, the types
    // listed for integer property values.
    const QVariant held = kind == PacketType::Unsigned ? QVariant(static_cast<qulonglong>(value)) : QVariant(value);
    return {name, kind, size, held};
}

// Texts of properties are zero-terminated; two length bytes as in the class library's own.
TPacketProperty TPacketProperty::Text(const QString& name, const QString& value)
{
    // Here the size of 2 is the byte count of the length prefix of a varying value.
    return {name, static_cast<quint16>(PacketType::AnsiString | PacketType::Varying), 2, value};
}

TValueForm TPacketProperty::Form() const { return FormOfKind(Type); }

TPacketField TPacketField::Fixed(const QString& name, quint16 kind, quint16 size) { return {name, kind, size, 0, {}}; }

TPacketField TPacketField::String(const QString& name, quint16 kind, int width)
{
    // Size holds the prefix bytes, one for widths 1 to 255 and two otherwise, while the width
    // itself goes into WIDTH: width 40 gives Size 1, width 300 gives Size 2.
    return {name, static_cast<quint16>(kind | PacketType::Varying), StringPrefixSize(width), 0,
            {TPacketProperty::Integer(QStringLiteral("WIDTH"), PacketType::Unsigned, 2, width)}};
}

TPacketField TPacketField::Blob(const QString& name, const QString& subType)
{
    // A BLOB always has a four-byte length prefix, and its meaning is carried by SUBTYPE.
    return {name, static_cast<quint16>(PacketType::Bytes | PacketType::Varying), 4, 0,
            {TPacketProperty::Text(QStringLiteral("SUBTYPE"), subType)}};
}

const TPacketProperty* TPacketField::Property(QStringView name) const { return FindProperty(*this, name); }

QString TPacketField::SubType() const
{
    const TPacketProperty* subType = Property(u"SUBTYPE");
    return subType ? subType->Value.toString() : QString();
}

int TPacketField::Width() const
{
    const TPacketProperty* width = Property(u"WIDTH");
    return width ? width->Value.toInt() : 0;
}

TValueForm TPacketField::Form() const
{
    // Only Bytes fields consult SUBTYPE. "Text" and "WideText" make text BLOBs; any other subtype,
    // or none, stays raw bytes.
    if (Kind() != PacketType::Bytes)
        return FormOfKind(Type);
    const QString subType = SubType();
    if (subType == u"Text")
        return TValueForm::AnsiText;
    if (subType == u"WideText")
        return TValueForm::UnicodeText;
    return TValueForm::Bytes;
}

const TPacketProperty* TDataPacket::Property(QStringView name) const { return FindProperty(*this, name); }

CodePage::TAnsiCodePage TDataPacket::AnsiCodePage() const
{
    const TPacketProperty* lcid = Property(u"LCID");
    if (!lcid)
        return CodePage::TAnsiCodePage::Windows1254;
    // The primary language: the low ten bits of the locale.
    const qlonglong locale = lcid->Value.toLongLong();
    // PacketLocale::Turkish, 1055, leaves 0x1F after the mask, so a sublanguage in the upper bits
    // never changes the code page.
    switch (locale & 0x3FF) {
    case 0x1F: return CodePage::TAnsiCodePage::Windows1254;  // Turkish
    case 0x06:  // Danish
    case 0x07:  // German
    case 0x09:  // English
    case 0x0A:  // Spanish
    case 0x0B:  // Finnish
    case 0x0C:  // French
    case 0x0F:  // Icelandic
    case 0x10:  // Italian
    case 0x13:  // Dutch
    case 0x14:  // Norwegian
    case 0x16:  // Portuguese
    case 0x1D:  // Swedish
        return CodePage::TAnsiCodePage::Windows1252;
    default:
        throw EDataPacketError(QStringLiteral("dil kodu %1 olan dosyaların kod sayfası bilinmiyor").arg(locale));
    }
}
