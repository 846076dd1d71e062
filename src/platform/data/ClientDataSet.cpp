/*
 * Converts between the in-memory data set and data packets. On loading, packet field descriptors
 * become field definitions; on saving, fields become descriptors. Records reach the base class
 * through pending_: LoadFromFile, CreateDataSet, OpenPacketHeader and ShowPacketRow fill it, and
 * InternalOpen hands it over and empties it. Integer values are narrowed on the way in, because
 * packets hold every integer as 64 bits. TFieldDefs checks names and string sizes as definitions
 * are added.
 */
#include "ClientDataSet.h"

#include "DataPacketReader.h"
#include "DataPacketWriter.h"

#include <QFile>

namespace {

// The field a packet's field descriptor stands for.
TDataSet::TFieldDef DefOf(const TPacketField& field)
{
    TDataSet::TFieldDef def;
    def.Name = field.Name;
    def.ReadOnly = (field.Attributes & FieldAttribute::ReadOnly) != 0;
    def.Required = (field.Attributes & FieldAttribute::Required) != 0;
    const bool isBlob = field.Kind() == PacketType::Bytes;
    // A varying field's Size is its length-prefix bytes, so its width comes from the WIDTH
    // property; a fixed field's Size is the width itself.
    const int width = field.Varying() ? field.Width() : field.Size;
    switch (field.Form()) {
    case TValueForm::Signed:
        // Signed sizes map by width: 1 or 2 bytes give ftSmallint, 4 gives ftInteger, and any
        // other size gives ftLargeint.
        def.Type = field.Size <= 2 ? TFieldType::ftSmallint : field.Size == 4 ? TFieldType::ftInteger : TFieldType::ftLargeint;
        break;
    case TValueForm::Unsigned:
        // An unsigned value of a size can exceed the signed type of that size, so each size moves
        // up one type; a 2-byte unsigned value reaches 65535 and becomes ftInteger.
        def.Type = field.Size == 1 ? TFieldType::ftSmallint : field.Size == 2 ? TFieldType::ftInteger : TFieldType::ftLargeint;
        break;
    case TValueForm::Boolean: def.Type = TFieldType::ftBoolean; break;
    case TValueForm::Float: def.Type = field.SubType() == u"Money" ? TFieldType::ftCurrency : TFieldType::ftFloat; break;
    case TValueForm::Date: def.Type = TFieldType::ftDate; break;
    case TValueForm::Time: def.Type = TFieldType::ftTime; break;
    case TValueForm::DateTime: def.Type = TFieldType::ftDateTime; break;
    case TValueForm::AnsiText:
        def.Type = isBlob ? TFieldType::ftMemo : TFieldType::ftString;
        // Text BLOBs become memos, which have no size.
        def.Size = isBlob ? 0 : width;
        break;
    case TValueForm::UnicodeText:
        def.Type = isBlob ? TFieldType::ftMemo : TFieldType::ftString;
        // WIDTH counts bytes, two per Unicode character: WIDTH 40 gives a 20-character ftString.
        def.Size = isBlob ? 0 : width / 2;
        break;
    case TValueForm::Bytes: def.Type = field.SubType() == u"Graphics" ? TFieldType::ftGraphic : TFieldType::ftBlob; break;
    }
    return def;
}

// The field descriptor a field is saved with.
TPacketField PacketFieldOf(const TField& field, TPacketStrings strings)
{
    const bool unicode = strings == TPacketStrings::Unicode;
    const QString& name = field.FieldName();
    TPacketField packetField;
    switch (field.DataType()) {
    case TFieldType::ftSmallint: packetField = TPacketField::Fixed(name, PacketType::Signed, 2); break;
    case TFieldType::ftInteger: packetField = TPacketField::Fixed(name, PacketType::Signed, 4); break;
    case TFieldType::ftLargeint: packetField = TPacketField::Fixed(name, PacketType::Signed, 8); break;
    case TFieldType::ftBoolean: packetField = TPacketField::Fixed(name, PacketType::Boolean, 2); break;
    case TFieldType::ftFloat: packetField = TPacketField::Fixed(name, PacketType::Float, 8); break;
    case TFieldType::ftCurrency:
        packetField = TPacketField::Fixed(name, PacketType::Float, 8);
        // This SUBTYPE "Money" property is what DefOf reads back to tell ftCurrency from ftFloat.
        packetField.Properties.push_back(TPacketProperty::Text(QStringLiteral("SUBTYPE"), QStringLiteral("Money")));
        break;
    case TFieldType::ftDate: packetField = TPacketField::Fixed(name, PacketType::Date, 4); break;
    case TFieldType::ftTime: packetField = TPacketField::Fixed(name, PacketType::Time, 4); break;
    case TFieldType::ftDateTime: packetField = TPacketField::Fixed(name, PacketType::DateTime, 8); break;
    case TFieldType::ftString:
        // A Unicode string's width is written in bytes, so a 20-character field is saved with
        // width 40, which DefOf halves back to 20.
        packetField = unicode ? TPacketField::String(name, PacketType::UnicodeString, field.Size() * 2)
                              : TPacketField::String(name, PacketType::AnsiString, field.Size());
        break;
    case TFieldType::ftMemo:
        packetField = TPacketField::Blob(name, unicode ? QStringLiteral("WideText") : QStringLiteral("Text"));
        break;
    case TFieldType::ftBlob: packetField = TPacketField::Blob(name, QStringLiteral("Binary")); break;
    case TFieldType::ftGraphic: packetField = TPacketField::Blob(name, QStringLiteral("Graphics")); break;
    }
    // Only Required and ReadOnly are written; DefOf reads back only these two attributes.
    packetField.Attributes = (field.Required() ? FieldAttribute::Required : 0)
                             | (field.ReadOnly() ? FieldAttribute::ReadOnly : 0);
    return packetField;
}

// Packets hold every integer as a 64-bit number; fields hold int below 64 bits.
QVariant FieldValueOf(TFieldType type, const QVariant& value)
{
    // A null stays null, so toInt never turns a missing value into 0.
    if (value.isNull())
        return value;
    switch (type) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return value.toInt();
    case TFieldType::ftLargeint: return value.toLongLong();
    default: return value;
    }
}

std::vector<TDataSet::TFieldDef> DefsOf(const TDataPacket& header)
{
    std::vector<TDataSet::TFieldDef> defs;
    for (const TPacketField& field : header.Fields)
        defs.push_back(DefOf(field));
    return defs;
}

QVariantList ValuesOf(const std::vector<TDataSet::TFieldDef>& defs, TPacketRow&& row)
{
    // Each value is converted in place by its field's type, so the row may hold at most as many
    // values as there are definitions.
    for (qsizetype i = 0; i < row.Values.size(); ++i)
        row.Values[i] = FieldValueOf(defs[static_cast<std::size_t>(i)].Type, row.Values[i]);
    return std::move(row.Values);
}

}  // namespace

void TFieldDefs::Add(const QString& name, TFieldType type, int size, bool required)
{
    // Names compare case-insensitively: "AD" after "Ad" is refused.
    const bool taken = std::any_of(defs_.begin(), defs_.end(), [&](const TFieldDef& def) {
        return def.Name.compare(name, Qt::CaseInsensitive) == 0;
    });
    if (name.isEmpty() || taken)
        throw EDatabaseError(QStringLiteral("'%1' alan adı boş ya da iki kez verilmiş.").arg(name));
    if (type == TFieldType::ftString && size <= 0)
        throw EDatabaseError(QStringLiteral("'%1' metin alanının uzunluğu verilmemiş.").arg(name));
    // Only strings keep their size, so a size given for any other type becomes 0; ReadOnly always
    // starts false here.
    defs_.push_back({name, type, type == TFieldType::ftString ? size : 0, false, required});
}

void TFieldDefs::Assign(const TDataSet& source)
{
    // The new list is built on the side and assigned at the end, so a source field that Add
    // refuses leaves this list as it was.
    TFieldDefs defs;
    for (const auto& field : source.Fields())
        defs.Add(field->FieldName(), field->DataType(), field->Size(), field->Required());
    *this = std::move(defs);
}

TClientDataSet::TClientDataSet(QObject* owner) : TDataSet(owner) {}

void TClientDataSet::CreateDataSet()
{
    Close();
    // An empty record list, so the opening that follows shows no records.
    pending_.emplace();
    Open();
}

void TClientDataSet::LoadFromFile(const QString& fileName)
{
    QFile file(fileName);
    TDataPacketReader::Open(file);
    TDataPacketStream stream(file, fileName);
    // The whole file is parsed into defs and rows before Close, so a bad packet throws while the
    // current records stay open.
    std::vector<TFieldDef> defs = DefsOf(stream.Header());
    std::vector<QVariantList> rows;
    for (TPacketRow row; stream.Next(row);)
        rows.push_back(ValuesOf(defs, std::move(row)));
    Close();
    fieldDefs_.SetItems(std::move(defs));
    pending_ = std::move(rows);
    Open();
}

void TClientDataSet::OpenPacketHeader(const TDataPacket& header)
{
    Close();
    fieldDefs_.SetItems(DefsOf(header));
    pending_.emplace();
    Open();
}

void TClientDataSet::ShowPacketRow(TPacketRow&& row)
{
    std::vector<QVariantList> rows;
    // Values are converted with the current definitions, so the row must come from the packet
    // whose header OpenPacketHeader was given.
    rows.push_back(ValuesOf(fieldDefs_.Items(), std::move(row)));
    pending_ = std::move(rows);
    Refresh();
}

void TClientDataSet::SaveToFile(const QString& fileName, TPacketStrings strings)
{
    CheckBrowseMode();
    TDataPacket packet;
    for (const auto& field : Fields())
        packet.Fields.push_back(PacketFieldOf(*field, strings));
    // Every saved packet is marked with the Turkish locale, 1055; AnsiCodePage masks it to 0x1F
    // and reads it back as Windows-1254.
    packet.Properties.push_back(
        TPacketProperty::Integer(QStringLiteral("LCID"), PacketType::Signed, 4, PacketLocale::Turkish));
    const int fieldCount = static_cast<int>(Fields().size());
    for (int record = 0; record < RecordCount(); ++record) {
        TPacketRow& row = packet.Rows.emplace_back();
        for (int field = 0; field < fieldCount; ++field)
            row.Values.append(RecordValue(record, field));
    }
    TDataPacketWriter::WriteFile(packet, fileName);
}

void TClientDataSet::InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows)
{
    // pending_ is reset after each opening, so opening again without a new CreateDataSet or load
    // throws here.
    if (!pending_)
        throw EDatabaseError(QStringLiteral("Veri kümesinin kayıtları yok: önce CreateDataSet ya da LoadFromFile çağrılmalı."));
    fields = fieldDefs_.Items();
    rows = std::move(*pending_);
    pending_.reset();
}
