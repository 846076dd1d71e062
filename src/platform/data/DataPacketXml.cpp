/*
 * Converts data packets to and from the class library's XML notation: METADATA with FIELDS and
 * PARAMS, then ROWDATA holding one ROW element per record, with values kept in attributes. TWriter
 * writes the metadata text in its constructor, one ROW per Row call, and the closing tags on
 * Finish, all as UTF-8. TReader wraps TParser, which reads the metadata up to the first ROWDATA
 * when it is made and then yields one row per Next, mapping attribute names back to field indexes.
 * Read collects a whole packet. WriteBinaryFile streams rows from the XML straight into
 * TDataPacketOutput without holding them all in memory.
 */
#include "DataPacketXml.h"

#include "DataPacketWriter.h"

#include <QDateTime>
#include <QHash>
#include <QIODevice>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>

#include <algorithm>
#include <array>
#include <limits>

namespace DataPacketXml {
namespace {

// fieldtype names; texts and BLOBs vary in length, the others are fixed.
struct TXmlFieldType {
    QLatin1StringView Name;
    quint16 Kind;
    quint16 Size;  // 0 for a varying kind
};

// FieldTypeName searches this table in order and takes the first match. A boolean is entered here
// as 2 bytes.
constexpr std::array<TXmlFieldType, 16> FieldTypes{{
    {QLatin1StringView("i1"), PacketType::Signed, 1},
    {QLatin1StringView("i2"), PacketType::Signed, 2},
    {QLatin1StringView("i4"), PacketType::Signed, 4},
    {QLatin1StringView("i8"), PacketType::Signed, 8},
    {QLatin1StringView("ui1"), PacketType::Unsigned, 1},
    {QLatin1StringView("ui2"), PacketType::Unsigned, 2},
    {QLatin1StringView("ui4"), PacketType::Unsigned, 4},
    {QLatin1StringView("ui8"), PacketType::Unsigned, 8},
    {QLatin1StringView("boolean"), PacketType::Boolean, 2},
    {QLatin1StringView("r8"), PacketType::Float, 8},
    {QLatin1StringView("date"), PacketType::Date, 4},
    {QLatin1StringView("time"), PacketType::Time, 4},
    {QLatin1StringView("dateTime"), PacketType::DateTime, 8},
    {QLatin1StringView("string"), PacketType::AnsiString, 0},
    {QLatin1StringView("string.uni"), PacketType::UnicodeString, 0},
    {QLatin1StringView("bin.hex"), PacketType::Bytes, 0},
}};

// Types of the properties the notation names without saying their type;
// any other property is a text.
struct TXmlPropertyType {
    QLatin1StringView Name;
    quint16 Type;
    quint16 Size;
};

// These names are matched exactly, case included, by PropertyOf.
constexpr std::array<TXmlPropertyType, 5> PropertyTypes{{
    {QLatin1StringView("WIDTH"), PacketType::Unsigned, 2},
    {QLatin1StringView("DECIMALS"), PacketType::Unsigned, 2},
    {QLatin1StringView("LCID"), PacketType::Signed, 4},
    {QLatin1StringView("DEFAULT_ORDER"), PacketType::Unsigned | PacketType::Array, 2},
    {QLatin1StringView("PRIMARY_KEY"), PacketType::Unsigned | PacketType::Array, 2},
}};

// Field attributes that stand for attribute bits.
struct TXmlAttributeBit {
    QLatin1StringView Name;
    quint16 Bit;
};

// In XML these appear as attributes whose value is "true".
constexpr std::array<TXmlAttributeBit, 4> AttributeBits{{
    {QLatin1StringView("readonly"), FieldAttribute::ReadOnly},
    {QLatin1StringView("required"), FieldAttribute::Required},
    {QLatin1StringView("hidden"), FieldAttribute::Hidden},
    {QLatin1StringView("linkfield"), FieldAttribute::Link},
}};

const QLatin1StringView RowStateAttribute("RowState");

// ---- values as text ----

QString Digits(int value, int width) { return QStringLiteral("%1").arg(value, width, 10, QLatin1Char('0')); }

// Year, month and day are run together with zero padding: 7 March of year 812 gives "08120307".
QString DateText(QDate date) { return Digits(date.year(), 4) + Digits(date.month(), 2) + Digits(date.day(), 2); }

QString TimeText(QTime time)
{
    // Milliseconds follow the seconds with no separator: 13:05:09 and 7 ms gives "13:05:09007",
    // which matches the optional three digits in ValueOf's pattern.
    return Digits(time.hour(), 2) + u':' + Digits(time.minute(), 2) + u':' + Digits(time.second(), 2)
           + Digits(time.msec(), 3);
}

// The shortest digits that read back as the same double, written without an
// exponent unless the number is very large or very small.
QString NumberText(double value)
{
    // 1234.5 gives "1.2345e+03" with exponent 3, and 0.00012 gives "1.2e-04" with exponent -4.
    // Infinity and NaN have no 'e' and are returned as they are.
    const QString scientific = QString::number(value, 'e', QLocale::FloatingPointShortest);
    const qsizetype e = scientific.indexOf(u'e');
    const int exponent = e < 0 ? 0 : scientific.mid(e + 1).toInt();
    if (e < 0 || exponent < -5 || exponent >= 15)
        return scientific;
    const bool negative = scientific.startsWith(u'-');
    // The sign and the point are removed: "1.2345" becomes "12345", and point 4 then inserts the
    // dot to give "1234.5". For 0.00012, point -3 gives "0.00012"; 1e14 has point 15 and is padded
    // to fifteen digits.
    QString digits = scientific.left(e).remove(u'-').remove(u'.');
    const qsizetype point = exponent + 1;  // digits before the decimal point
    if (point <= 0)
        digits = QStringLiteral("0.") + QString(-point, u'0') + digits;
    else if (point >= digits.size())
        digits += QString(point - digits.size(), u'0');
    else
        digits.insert(point, u'.');
    return negative ? u'-' + digits : digits;
}

QString ValueText(TValueForm form, const QVariant& value)
{
    switch (form) {
    case TValueForm::Signed:
    case TValueForm::Unsigned:
    case TValueForm::AnsiText:
    case TValueForm::UnicodeText: return value.toString();
    case TValueForm::Boolean: return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case TValueForm::Float: return NumberText(value.toDouble());
    case TValueForm::Date: return DateText(value.toDate());
    case TValueForm::Time: return TimeText(value.toTime());
    case TValueForm::DateTime: {
        const QDateTime moment = value.toDateTime();
        // Midnight is left out, as in the class library's own notation.
        return moment.time() == QTime(0, 0) ? DateText(moment.date())
                                            : DateText(moment.date()) + u'T' + TimeText(moment.time());
    }
    // Bytes are written as Base64.
    case TValueForm::Bytes: return QString::fromLatin1(value.toByteArray().toBase64());
    }
    return {};
}

QVariant ValueOf(TValueForm form, const QString& text)
{
    bool ok = true;
    QVariant value;
    switch (form) {
    case TValueForm::Signed: value = text.toLongLong(&ok); break;
    case TValueForm::Unsigned: value = text.toULongLong(&ok); break;
    case TValueForm::Boolean:
        // Only TRUE or FALSE, in any case, is accepted; anything else is refused.
        ok = text.compare(u"TRUE", Qt::CaseInsensitive) == 0 || text.compare(u"FALSE", Qt::CaseInsensitive) == 0;
        value = text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
        break;
    case TValueForm::Float: value = text.toDouble(&ok); break;
    case TValueForm::Date:
    case TValueForm::Time:
    case TValueForm::DateTime: {
        static const QRegularExpression pattern(
            QStringLiteral(R"(^(?:(\d{4})(\d\d)(\d\d))?(?:T?(\d\d):(\d\d):(\d\d)(\d{3})?)?$)"));
        const QRegularExpressionMatch match = pattern.match(text);
        const auto number = [&](int group) { return match.captured(group).toInt(); };
        const QDate date = match.hasCaptured(1) ? QDate(number(1), number(2), number(3)) : QDate();
        // Without a time part the value is midnight, and missing milliseconds read as 0.
        const QTime time = match.hasCaptured(4) ? QTime(number(4), number(5), number(6), number(7)) : QTime(0, 0);
        // Time requires no date part, while Date and DateTime require a valid date. Date ignores
        // any time part, and for DateTime the time may be left out: "08120307" gives 7 March of
        // year 812 at midnight, as ValueText writes it.
        ok = match.hasMatch() && time.isValid() && (form == TValueForm::Time || date.isValid())
             && (form == TValueForm::DateTime || match.hasCaptured(1) != (form == TValueForm::Time));
        value = form == TValueForm::Date   ? QVariant(date)
                : form == TValueForm::Time ? QVariant(time)
                                           : QVariant(QDateTime(date, time));
        break;
    }
    case TValueForm::AnsiText:
    case TValueForm::UnicodeText: value = text; break;
    case TValueForm::Bytes: {
        // With AbortOnBase64DecodingErrors, any character outside Base64 makes the result false.
        auto decoded = QByteArray::fromBase64Encoding(text.toLatin1(), QByteArray::AbortOnBase64DecodingErrors);
        ok = static_cast<bool>(decoded);
        value = *decoded;
        break;
    }
    }
    if (!ok)
        throw EDataPacketError(QStringLiteral("\"%1\" okunamadı").arg(text.left(40)));
    return value;
}

QString PropertyText(const TPacketProperty& property)
{
    if ((property.Type & PacketType::Array) == 0)
        return ValueText(property.Form(), property.Value);
    QStringList elements;
    for (const QVariant& element : property.Value.toList())
        elements.append(ValueText(property.Form(), element));
    // Array elements are joined by single spaces, matching the split in PropertyOf.
    return elements.join(u' ');
}

TPacketProperty PropertyOf(const QString& name, const QString& text)
{
    const auto known = std::find_if(PropertyTypes.begin(), PropertyTypes.end(),
                                    [&](const TXmlPropertyType& type) { return type.Name == name; });
    // Names outside PropertyTypes become text properties holding the attribute text.
    if (known == PropertyTypes.end())
        return TPacketProperty::Text(name, text);
    TPacketProperty property{name, known->Type, known->Size, {}};
    try {
        if ((known->Type & PacketType::Array) == 0) {
            property.Value = ValueOf(property.Form(), text);
        } else {
            QVariantList elements;
            // Empty pieces are skipped, so "1  3" for DEFAULT_ORDER gives two unsigned elements.
            for (const QString& element : text.split(u' ', Qt::SkipEmptyParts))
                elements.append(ValueOf(property.Form(), element));
            property.Value = elements;
        }
    } catch (const EDataPacketError& error) {
        throw EDataPacketError(QStringLiteral("'%1' özelliği: %2").arg(name, error.Message()));
    }
    return property;
}

// ---- writing ----

void AppendEscaped(QString& out, QStringView text)
{
    for (const QChar ch : text) {
        switch (ch.unicode()) {
        case u'&': out += u"&amp;"; break;
        case u'<': out += u"&lt;"; break;
        case u'>': out += u"&gt;"; break;
        case u'"': out += u"&quot;"; break;
        case u'\'': out += u"&apos;"; break;
        default:
            // Control characters become three-digit decimal references, so a tab is written as
            // "&#009;".
            if (ch.unicode() < 0x20)
                out += QStringLiteral("&#%1;").arg(Digits(ch.unicode(), 3));
            else
                out += ch;
        }
    }
}

void AppendAttribute(QString& out, QAnyStringView name, QStringView value)
{
    out += u' ';
    out += name.toString();
    out += u"=\"";
    AppendEscaped(out, value);
    out += u'"';
}

// Attribute names of the fields: a name that is no XML name has its other
// characters replaced by "_" (and keeps its own name in "fieldname").
// A name already taken gets the first free suffix from 2 on; the suffixes
// tried per name are remembered, so that many fields of one name take
// linear time.
std::vector<QString> AttributeNames(const std::vector<TPacketField>& fields)
{
    std::vector<QString> names;
    QSet<QString> taken;
    QHash<QString, int> nextSuffix;
    for (const TPacketField& field : fields) {
        QString name = field.Name;
        // Each character that is not a letter, a digit or "_" is replaced: "a-b" becomes "a_b".
        for (QChar& ch : name) {
            if (!ch.isLetterOrNumber() && ch != u'_')
                ch = u'_';
        }
        // An empty name, or one starting with a digit, gets "_" in front: "1st" becomes "_1st".
        if (name.isEmpty() || name.front().isDigit())
            name.prepend(u'_');
        const QString base = name;
        // Three fields named "a" come out as "a", "a2" and "a3". Each later "a" resumes at the
        // suffix where the previous one stopped, skipping names already taken.
        int& suffix = nextSuffix[base];  // 0 until tried
        suffix = std::max(suffix, 2);
        while (taken.contains(name))
            name = base + QString::number(suffix++);
        taken.insert(name);
        names.push_back(name);
    }
    return names;
}

QString FieldTypeName(const TPacketField& field)
{
    const auto type = std::find_if(FieldTypes.begin(), FieldTypes.end(), [&](const TXmlFieldType& candidate) {
        // Varying kinds match their size-0 entry at any size, and a boolean matches at any size. A
        // field with no match gets an empty fieldtype.
        return candidate.Kind == field.Kind()
               && (candidate.Size == 0 || candidate.Size == field.Size || field.Kind() == PacketType::Boolean);
    });
    return type == FieldTypes.end() ? QString() : QString(type->Name);
}

QString Metadata(const TDataPacket& packet, const std::vector<QString>& attributeNames)
{
    QString out = QStringLiteral(R"(<?xml version="1.0" standalone="yes"?>  <DATAPACKET Version="2.0"><METADATA><FIELDS>)");
    for (std::size_t i = 0; i < packet.Fields.size(); ++i) {
        const TPacketField& field = packet.Fields[i];
        out += u"<FIELD";
        // fieldname is written only when the attribute name had to differ from the field's own
        // name.
        if (attributeNames[i] != field.Name)
            AppendAttribute(out, u"fieldname", field.Name);
        AppendAttribute(out, u"attrname", attributeNames[i]);
        AppendAttribute(out, u"fieldtype", FieldTypeName(field));
        for (const TPacketProperty& property : field.Properties)
            AppendAttribute(out, property.Name, PropertyText(property));
        for (const TXmlAttributeBit& bit : AttributeBits) {
            if ((field.Attributes & bit.Bit) != 0)
                AppendAttribute(out, bit.Name, u"true");
        }
        out += u"/>";
    }
    // Packet properties become attributes of PARAMS.
    out += u"</FIELDS><PARAMS";
    for (const TPacketProperty& property : packet.Properties)
        AppendAttribute(out, property.Name, PropertyText(property));
    out += u"/></METADATA><ROWDATA>";
    return out;
}

QString RowText(const TDataPacket& packet, const std::vector<QString>& attributeNames, const TPacketRow& row)
{
    QString out = QStringLiteral("<ROW");
    // RowState is written only when it is nonzero; ReadRowAttribute reads an absent one as 0.
    if (row.Status != 0)
        AppendAttribute(out, RowStateAttribute, QString::number(row.Status));
    for (std::size_t i = 0; i < packet.Fields.size(); ++i) {
        // value() yields a null variant past the end of a short row, so missing values are left
        // out like nulls.
        const QVariant& value = row.Values.value(static_cast<qsizetype>(i));
        if (!value.isNull())
            AppendAttribute(out, attributeNames[i], ValueText(packet.Fields[i].Form(), value));
    }
    out += u"/>";
    return out;
}

void Put(QIODevice& device, const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    if (device.write(bytes) != bytes.size())
        throw EFileError(QStringLiteral("XML yazılamadı: %1").arg(device.errorString()));
}

// ---- reading ----

// Messages of the parser give the reason alone; the reader names the source.
template <typename Work>
auto Named(const QString& name, Work work) -> decltype(work())
{
    try {
        return work();
    } catch (const EDataPacketError& error) {
        // Each parser fault gets the source name added once, here, on top of the line number that
        // Fail adds.
        throw EDataPacketError(QStringLiteral("\"%1\" bir XML veri paketi değil: %2").arg(name, error.Message()));
    }
}

}  // namespace

// Reads the notation from its start: the metadata up to the rows at once,
// then a row per call.
class TReader::TParser {
public:
    explicit TParser(QIODevice& device) : xml_(&device)
    {
        // The root element must be DATAPACKET. FindRows then reads the metadata up to the first
        // ROWDATA.
        if (!xml_.readNextStartElement() || xml_.name() != u"DATAPACKET")
            Fail(QStringLiteral("DATAPACKET öğesi yok"));
        FindRows();
    }

    const TDataPacket& Header() const { return header_; }

    bool Next(TPacketRow& row)
    {
        while (inRows_) {
            // Inside ROWDATA each child must be a ROW. When ROWDATA ends, FindRows looks for a
            // further ROWDATA, and Next returns false once none remains.
            if (xml_.readNextStartElement()) {
                if (xml_.name() != u"ROW")
                    Fail(QStringLiteral("ROWDATA içinde beklenmeyen <%1>").arg(xml_.name()));
                ReadRow(row);
                // Moves the reader past the ROW's end tag and any children, so the next call
                // starts at a sibling.
                xml_.skipCurrentElement();
                return true;
            }
            FindRows();
        }
        return false;
    }

private:
    [[noreturn]] void Fail(const QString& reason) const
    {
        // The message carries the line the XML reader has reached.
        throw EDataPacketError(QStringLiteral("%1. satır: %2").arg(xml_.lineNumber()).arg(reason));
    }

    // Reads on to the next ROWDATA, or to the packet's end. The fields must
    // all be known before the first row.
    void FindRows()
    {
        inRows_ = false;
        while (!inRows_ && xml_.readNextStartElement()) {
            if (xml_.name() == u"ROWDATA")
                inRows_ = true;
            else if (xml_.name() != u"METADATA")
                xml_.skipCurrentElement();
            else if (rowDataSeen_)
                Fail(QStringLiteral("METADATA, ROWDATA'dan sonra geliyor"));
            else
                ReadMetadata();
        }
        // Malformed XML ends the loop above without an exception, so its error is raised here.
        if (xml_.hasError())
            Fail(xml_.errorString());
        // Once set, rowDataSeen_ stays set for every later ROWDATA.
        rowDataSeen_ = rowDataSeen_ || inRows_;
    }

    void ReadMetadata()
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"FIELDS") {
                while (xml_.readNextStartElement()) {
                    if (xml_.name() != u"FIELD")
                        Fail(QStringLiteral("FIELDS içinde beklenmeyen <%1>").arg(xml_.name()));
                    ReadField();
                }
            } else if (xml_.name() == u"PARAMS") {
                // Each PARAMS attribute becomes one packet property.
                for (const QXmlStreamAttribute& attribute : xml_.attributes())
                    header_.Properties.push_back(PropertyOf(attribute.name().toString(), attribute.value().toString()));
                xml_.skipCurrentElement();
            } else {
                xml_.skipCurrentElement();
            }
        }
    }

    void ReadField()
    {
        TPacketField field;
        QString attributeName;
        QString typeName;
        for (const QXmlStreamAttribute& attribute : xml_.attributes()) {
            const QStringView name = attribute.name();
            const QString value = attribute.value().toString();
            const auto bit = std::find_if(AttributeBits.begin(), AttributeBits.end(),
                                          [&](const TXmlAttributeBit& candidate) { return candidate.Name == name; });
            if (name == u"fieldname")
                field.Name = value;
            else if (name == u"attrname")
                attributeName = value;
            else if (name == u"fieldtype")
                typeName = value;
            else if (bit != AttributeBits.end())
                field.Attributes |= value.compare(u"true", Qt::CaseInsensitive) == 0 ? bit->Bit : 0;
            else
                field.Properties.push_back(PropertyOf(name.toString(), value));
        }
        if (attributeName.isEmpty())
            Fail(QStringLiteral("alanın attrname özniteliği yok"));
        // Without a fieldname attribute, the attribute name is the field's name.
        if (field.Name.isEmpty())
            field.Name = attributeName;
        const auto type = std::find_if(FieldTypes.begin(), FieldTypes.end(),
                                       [&](const TXmlFieldType& candidate) { return candidate.Name == typeName; });
        if (type == FieldTypes.end())
            Fail(QStringLiteral("'%1' alanının türü \"%2\" desteklenmiyor").arg(field.Name, typeName));
        const bool varying = type->Size == 0;
        field.Type = type->Kind | (varying ? PacketType::Varying : 0);
        // Fixed kinds take their size from the table. BLOBs get a 4-byte length prefix, and texts
        // get the prefix size StringPrefixSize gives for the field's width.
        field.Size = !varying                              ? type->Size
                     : type->Kind == PacketType::Bytes ? 4
                                                           : TPacketField::StringPrefixSize(field.Width());
        // A FIELD must be empty; a nested element is refused.
        if (xml_.readNextStartElement())
            Fail(QStringLiteral("'%1' alanının iç içe alanları desteklenmiyor").arg(field.Name));
        // A binary packet holds no more: refused before the fields take more memory.
        if (header_.Fields.size() == std::numeric_limits<quint16>::max())
            Fail(QStringLiteral("%1 alandan fazlası bir pakete sığmaz").arg(header_.Fields.size()));
        // Rows address fields by attribute name, which maps to the index the field is about to
        // take.
        columns_.insert(attributeName, static_cast<int>(header_.Fields.size()));
        header_.Fields.push_back(std::move(field));
    }

    // Into `row`, whose values' memory is used again.
    void ReadRow(TPacketRow& row)
    {
        row.Status = 0;
        // Every value is reset to null and the list is sized to the field count, so attributes
        // missing from the ROW read as nulls.
        row.Values.fill(QVariant(), static_cast<qsizetype>(header_.Fields.size()));
        for (const QXmlStreamAttribute& attribute : xml_.attributes())
            ReadRowAttribute(row, attribute);
    }

    void ReadRowAttribute(TPacketRow& row, const QXmlStreamAttribute& attribute)
    {
        const QString name = attribute.name().toString();
        if (name == RowStateAttribute) {
            bool ok = false;
            const uint status = attribute.value().toUInt(&ok);
            // The status must be a number from 0 to 255, to fit the binary record's status byte.
            if (!ok || status > 255)
                Fail(QStringLiteral("kayıt durumu \"%1\" okunamadı").arg(attribute.value()));
            row.Status = static_cast<quint8>(status);
            return;
        }
        const auto column = columns_.constFind(name);
        // An attribute that names no field is refused rather than dropped.
        if (column == columns_.constEnd())
            Fail(QStringLiteral("'%1' adında alan yok").arg(name));
        const TPacketField& field = header_.Fields[static_cast<std::size_t>(*column)];
        try {
            row.Values[*column] = ValueOf(field.Form(), attribute.value().toString());
        } catch (const EDataPacketError& error) {
            // Fail adds the line number to the field's name and the reason.
            Fail(QStringLiteral("'%1' alanı: %2").arg(field.Name, error.Message()));
        }
    }

    QXmlStreamReader xml_;
    TDataPacket header_;
    QHash<QString, int> columns_;  // attribute name to field
    bool inRows_ = false;
    bool rowDataSeen_ = false;
};

TReader::TReader(QIODevice& device, const QString& name)
    : parser_(Named(name, [&] { return std::make_unique<TParser>(device); })), name_(name)
{
}

// Defined here, where TParser is a complete type, as the unique_ptr needs.
TReader::~TReader() = default;

const TDataPacket& TReader::Header() const { return parser_->Header(); }

bool TReader::Next(TPacketRow& row)
{
    // Parser faults during rows are named by the same source as faults in the header.
    return Named(name_, [&] { return parser_->Next(row); });
}

TWriter::TWriter(const TDataPacket& header, QIODevice& device)
    : header_(header), device_(device), attributeNames_(AttributeNames(header.Fields))
{
    Put(device_, Metadata(header_, attributeNames_));
}

void TWriter::Row(const TPacketRow& row) { Put(device_, RowText(header_, attributeNames_, row)); }

// Closes the elements that Metadata opened.
void TWriter::Finish() { Put(device_, QStringLiteral("</ROWDATA></DATAPACKET>")); }

void Write(const TDataPacket& packet, QIODevice& device)
{
    TWriter writer(packet, device);
    for (const TPacketRow& row : packet.Rows)
        writer.Row(row);
    writer.Finish();
}

TDataPacket Read(QIODevice& device, const QString& name)
{
    TReader reader(device, name);
    // The header is copied; each row is then moved into the packet, and ReadRow sizes the
    // moved-from row again.
    TDataPacket packet = reader.Header();
    for (TPacketRow row; reader.Next(row);)
        packet.Rows.push_back(std::move(row));
    return packet;
}

void WriteBinaryFile(QIODevice& xml, const QString& name, const QString& fileName)
{
    TDataPacketWriter::Save(fileName, [&](QIODevice& device) {
        // The reader is made inside the save, so an XML fault raises before commit and leaves the
        // target file unchanged.
        TReader reader(xml, name);
        // The announced count is 0, since the XML gives no count in advance; Finish writes the
        // real count into the header.
        TDataPacketOutput output(reader.Header(), device);
        for (TPacketRow row; reader.Next(row);)
            output.Row(row);
        output.Finish();
    });
}

}  // namespace DataPacketXml
