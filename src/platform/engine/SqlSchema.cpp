/*
 * Finds columns by name, spells column types the engine's way, and turns a table definition into
 * compact JSON and back. DefinitionFromJson reads the keys that DefinitionToJson writes, and gives
 * no value for input that does not yield a usable definition.
 */
#include "SqlSchema.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

// Names match without regard to case, so "Name" and "NAME" find the same column. The first match
// wins, and -1 means there is none.
int TableDef::IndexOf(const QString& column) const
{
    for (std::size_t i = 0; i < Columns.size(); ++i) {
        if (Columns[i].Name.compare(column, Qt::CaseInsensitive) == 0)
            return static_cast<int>(i);
    }
    return -1;
}

// Includes the VarChar size, for example "VarChar(40)". A value outside the cases gives an empty
// text.
QString TypeText(const ColumnDef& column)
{
    switch (column.Type) {
    case SqlType::Integer: return QStringLiteral("Integer");
    case SqlType::BigInt: return QStringLiteral("BigInt");
    case SqlType::SmallInt: return QStringLiteral("Smallint");
    case SqlType::VarChar: return QStringLiteral("VarChar(%1)").arg(column.Size);
    case SqlType::Date: return QStringLiteral("Date");
    case SqlType::Boolean: return QStringLiteral("Boolean");
    case SqlType::Clob: return QStringLiteral("CLOB");
    case SqlType::Blob: return QStringLiteral("BLOB");
    case SqlType::Float: return QStringLiteral("Float");
    case SqlType::Timestamp: return QStringLiteral("Timestamp");
    }
    return {};
}

QByteArray DefinitionToJson(const TableDef& table)
{
    QJsonArray columns;
    for (const ColumnDef& column : table.Columns) {
        // The type is written as the SqlType's integer, so reordering the enum changes what JSON
        // already written reads back as.
        columns.append(QJsonObject{{"name", column.Name},
                                   {"type", static_cast<int>(column.Type)},
                                   {"size", column.Size},
                                   {"ci", column.CaseInsensitive},
                                   {"identity", column.Identity},
                                   {"default", column.Default}});
    }
    const QJsonObject object{{"name", table.Name},
                             {"columns", columns},
                             {"key", table.PrimaryKeyName},
                             {"keyColumns", QJsonArray::fromStringList(table.PrimaryKey)},
                             {"version", table.Version}};
    return QJsonDocument(object).toJson(QJsonDocument::Compact);
}

std::optional<TableDef> DefinitionFromJson(const QByteArray& json)
{
    const QJsonDocument document = QJsonDocument::fromJson(json);
    if (!document.isObject())
        return std::nullopt;
    const QJsonObject object = document.object();
    TableDef table;
    table.Name = object.value("name").toString();
    table.PrimaryKeyName = object.value("key").toString();
    for (const QJsonValue& key : object.value("keyColumns").toArray())
        table.PrimaryKey.append(key.toString());
    // Absent keys take Qt's defaults: version 0, empty names and flags false.
    table.Version = object.value("version").toDouble();
    for (const QJsonValue& value : object.value("columns").toArray()) {
        const QJsonObject column = value.toObject();
        // A missing or non-whole type reads as -1 and rejects the whole definition, as does any
        // value above Timestamp's.
        const int type = column.value("type").toInt(-1);
        if (type < 0 || type > static_cast<int>(SqlType::Timestamp))
            return std::nullopt;
        table.Columns.push_back({column.value("name").toString(), static_cast<SqlType>(type),
                                 column.value("size").toInt(), column.value("ci").toBool(),
                                 column.value("identity").toBool(), column.value("default").toString()});
    }
    // Key column names are not checked against the columns here.
    if (table.Name.isEmpty() || table.Columns.empty())
        return std::nullopt;
    return table;
}
