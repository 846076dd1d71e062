/*
 * Reads a data packet's XML with a streaming reader that is independent of the program's own. It
 * collects each FIELD's attributes, merges every PARAMS element's attributes and keeps one
 * attribute hash per ROW in document order. DataType maps a field's type and subtype text to a
 * TFieldType. Value uses that type to turn a row's attribute text into a typed QVariant, so Parse
 * must fill the packet first. SameValue compares such values with produced ones, and FixtureFolder
 * locates the fixture packets.
 */
#include "TwinPacket.h"

#include <QDateTime>
#include <QDir>
#include <QXmlStreamReader>

#include <stdexcept>

TwinPacket TwinPacket::Parse(const QByteArray& xml)
{
    TwinPacket twin;
    QXmlStreamReader reader(xml);
    // Elements are matched by name at any depth, and every token other than a start element is
    // skipped.
    while (!reader.atEnd()) {
        if (reader.readNext() != QXmlStreamReader::StartElement)
            continue;
        const QXmlStreamAttributes attributes = reader.attributes();
        // A missing attribute gives an empty string, so WIDTH becomes 0 and the flags become
        // false.
        const auto text = [&](const char* name) { return attributes.value(QLatin1StringView(name)).toString(); };
        if (reader.name() == u"FIELD") {
            // Attribute lookups are case-sensitive: SUBTYPE and WIDTH must be in capitals and the
            // rest in lower case. Only the exact text "true" sets Required or ReadOnly.
            Field field{text("fieldname"), text("attrname"), text("fieldtype"), text("SUBTYPE"), text("WIDTH").toInt(),
                        text("required") == u"true", text("readonly") == u"true"};
            if (field.Name.isEmpty())
                field.Name = field.AttrName;
            twin.Fields.push_back(field);
        } else if (reader.name() == u"PARAMS") {
            for (const QXmlStreamAttribute& attribute : attributes)
                twin.Params.insert(attribute.name().toString(), attribute.value().toString());
        } else if (reader.name() == u"ROW") {
            // Rows are kept in document order, so a row index in Value counts ROW elements from
            // the start.
            QHash<QString, QString>& row = twin.Rows.emplace_back();
            for (const QXmlStreamAttribute& attribute : attributes)
                row.insert(attribute.name().toString(), attribute.value().toString());
        }
    }
    // Malformed XML throws after partial reading, and the partly filled packet is discarded.
    if (reader.hasError())
        throw std::runtime_error("twin XML: " + reader.errorString().toStdString());
    return twin;
}

// Fields.at throws std::out_of_range for a bad index. For example, "r8" with SUBTYPE "Money" gives
// ftCurrency, "bin.hex" with "Graphics" gives ftGraphic, and an unknown type such as "i16" throws.
TFieldType TwinPacket::DataType(std::size_t field) const
{
    const Field& f = Fields.at(field);
    const QHash<QString, TFieldType> plain{
        {"i1", TFieldType::ftSmallint}, {"i2", TFieldType::ftSmallint},  {"i4", TFieldType::ftInteger},
        {"i8", TFieldType::ftLargeint}, {"boolean", TFieldType::ftBoolean}, {"date", TFieldType::ftDate},
        {"time", TFieldType::ftTime},   {"dateTime", TFieldType::ftDateTime}, {"string", TFieldType::ftString},
        {"string.uni", TFieldType::ftString}};
    if (f.FieldType == u"r8")
        return f.SubType == u"Money" ? TFieldType::ftCurrency : TFieldType::ftFloat;
    if (f.FieldType == u"bin.hex")
        return f.SubType == u"Text" || f.SubType == u"WideText" ? TFieldType::ftMemo
               : f.SubType == u"Graphics"                       ? TFieldType::ftGraphic
                                                                : TFieldType::ftBlob;
    if (!plain.contains(f.FieldType))
        throw std::runtime_error("twin field type " + f.FieldType.toStdString());
    return plain.value(f.FieldType);
}

QVariant TwinPacket::Value(std::size_t row, std::size_t field) const
{
    // Rows are looked up by AttrName, not Name. A missing attribute returns null before the type
    // is checked, so an unknown type throws only when the row has text for it.
    const auto found = Rows.at(row).constFind(Fields.at(field).AttrName);
    if (found == Rows.at(row).constEnd())
        return {};
    const QString& text = *found;
    switch (DataType(field)) {
    case TFieldType::ftSmallint:
    case TFieldType::ftInteger: return text.toInt();
    case TFieldType::ftLargeint: return text.toLongLong();
    case TFieldType::ftBoolean: return text.compare(u"TRUE", Qt::CaseInsensitive) == 0;
    case TFieldType::ftFloat:
    case TFieldType::ftCurrency: return text.toDouble();
    // For example, "20070915" becomes QDate(2007, 9, 15). A time's milliseconds follow the seconds
    // directly, so "13:05:09250" is 13:05:09.250.
    case TFieldType::ftDate: return QDate::fromString(text, u"yyyyMMdd");
    case TFieldType::ftTime: return QTime::fromString(text, u"HH:mm:sszzz");
    case TFieldType::ftDateTime:
        // An eight-character datetime is a bare date and becomes midnight of that day.
        return text.size() == 8 ? QDateTime(QDate::fromString(text, u"yyyyMMdd"), QTime(0, 0))
                                : QDateTime::fromString(text, u"yyyyMMdd'T'HH:mm:sszzz");
    case TFieldType::ftString:
    case TFieldType::ftMemo: return text;
    case TFieldType::ftBlob:
    case TFieldType::ftGraphic: return QByteArray::fromBase64(text.toLatin1());
    }
    // Not reached for any type DataType returns, since each of them has a case above.
    return {};
}

bool SameValue(const QVariant& actual, const QVariant& expected)
{
    // A null equals only a null.
    if (actual.isNull() || expected.isNull())
        return actual.isNull() == expected.isNull();
    // For example, 0.1 + 0.2 and 0.3 both print as "0.3" at 15 digits, so they match. A float
    // value compared with an int never matches.
    if (expected.typeId() == QMetaType::Double)
        return actual.typeId() == QMetaType::Double
               && QString::number(actual.toDouble(), 'g', 15) == QString::number(expected.toDouble(), 'g', 15);
    // The type ids must agree too, so an int 1 differs from a qlonglong 1.
    return actual.typeId() == expected.typeId() && actual == expected;
}

QString FixtureFolder()
{
    // The compile-time fixture root plus "/cds"; an empty string is returned when the folder does
    // not exist.
    const QString folder = QStringLiteral(PARVO_SHARED_FIXTURES "/cds");
    return QDir(folder).exists() ? folder : QString();
}
