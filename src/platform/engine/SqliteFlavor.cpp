#include "SqliteFlavor.h"

#include "TurkishText.h"

#include <QDate>
#include <QHash>
#include <QSqlDriver>
#include <QSqlQuery>
#include <QSqlRecord>

#include <sqlite3.h>

#include <memory>

namespace {

QString Utf16(const void* data, int bytes)
{
    return QString(static_cast<const QChar*>(data), bytes / 2);
}

QString TextArgument(sqlite3_value* value)
{
    const void* data = sqlite3_value_text16(value);
    return data ? Utf16(data, sqlite3_value_bytes16(value)) : QString();
}

int CompareTurkish(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return TurkishText::Compare(Utf16(left, leftBytes), Utf16(right, rightBytes));
}

// LIKE by Turkish rules without regard to case, for every text column.
void LikeFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    QChar escape;
    if (count == 3) {
        const QString text = TextArgument(values[2]);
        if (text.size() != 1)
            return sqlite3_result_error(context, "ESCAPE must be a single character", -1);
        escape = text.at(0);
    }
    // SQLite calls like(pattern, text).
    sqlite3_result_int(context, TurkishText::Like(TextArgument(values[1]), TextArgument(values[0]), escape));
}

void LeftFunction(sqlite3_context* context, int, sqlite3_value** values)
{
    if (sqlite3_value_type(values[0]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    const QString left = TextArgument(values[0]).left(std::max(sqlite3_value_int(values[1]), 0));
    sqlite3_result_text16(context, left.utf16(), static_cast<int>(left.size() * 2), SQLITE_TRANSIENT);
}

sqlite3* HandleOf(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

QString StorageType(const ColumnDef& column)
{
    switch (column.Type) {
    case SqlType::Integer: return QStringLiteral("INTEGER");
    case SqlType::BigInt: return QStringLiteral("BIGINT");
    case SqlType::SmallInt: return QStringLiteral("SMALLINT");
    case SqlType::VarChar: return QStringLiteral("VARCHAR(%1)").arg(column.Size);
    case SqlType::Date: return QStringLiteral("DATE");
    case SqlType::Boolean: return QStringLiteral("BOOLEAN");
    case SqlType::Clob: return QStringLiteral("CLOB");
    case SqlType::Blob: return QStringLiteral("BLOB");
    case SqlType::Float: return QStringLiteral("DOUBLE");
    case SqlType::Timestamp: return QStringLiteral("TIMESTAMP");
    }
    return {};
}

// What a stored value must look like, so that SQLite's loose typing cannot
// let a wrong value in. Empty when anything goes.
QString TypeCheck(const ColumnDef& column, const QString& name)
{
    switch (column.Type) {
    case SqlType::Integer:
    case SqlType::BigInt:
    case SqlType::SmallInt: return QStringLiteral("typeof(%1) = 'integer'").arg(name);
    case SqlType::VarChar: return QStringLiteral("typeof(%1) = 'text' AND length(%1) <= %2").arg(name).arg(column.Size);
    case SqlType::Clob: return QStringLiteral("typeof(%1) = 'text'").arg(name);
    case SqlType::Date: return QStringLiteral("date(%1) IS %1").arg(name);
    case SqlType::Timestamp: return QStringLiteral("typeof(%1) = 'text'").arg(name);
    case SqlType::Boolean: return QStringLiteral("%1 IN (0, 1)").arg(name);
    case SqlType::Float: return QStringLiteral("typeof(%1) IN ('real', 'integer')").arg(name);
    case SqlType::Blob: return {};
    }
    return {};
}

bool InlineIdentity(const TableDef& table, const ColumnDef& column)
{
    return column.Identity && table.PrimaryKey.size() == 1
           && table.PrimaryKey.first().compare(column.Name, Qt::CaseInsensitive) == 0;
}

struct StatementCloser {
    void operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }
};
using Statement = std::unique_ptr<sqlite3_stmt, StatementCloser>;

QString Utf8Text(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// Texts repeat down a column (schools, fields, branches, names): equal texts
// share one string, which keeps a large table small in memory. A column
// whose texts hardly repeat stops being looked up.
class ColumnTexts {
public:
    QString Text(sqlite3_stmt* statement, int column)
    {
        const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
        const int bytes = sqlite3_column_bytes(statement, column);
        if (!shared_)
            return QString::fromUtf8(text, bytes);
        ++lookups_;
        const auto it = texts_.constFind(QByteArray::fromRawData(text, bytes));
        if (it != texts_.constEnd()) {
            ++hits_;
            return *it;
        }
        QString value = QString::fromUtf8(text, bytes);
        if (texts_.size() < MaxTexts)
            texts_.insert(QByteArray(text, bytes), value);
        if (lookups_ >= TrialLookups && hits_ * 2 < lookups_) {
            shared_ = false;
            texts_.clear();
        }
        return value;
    }

private:
    static constexpr qsizetype MaxTexts = 4096;
    static constexpr int TrialLookups = 1024;
    QHash<QByteArray, QString> texts_;
    int lookups_ = 0;
    int hits_ = 0;
    bool shared_ = true;
};

// "yyyy-MM-dd" without the general date parser: reading a large table reads
// many dates.
QDate IsoDate(sqlite3_stmt* statement, int column)
{
    const auto* text = reinterpret_cast<const char*>(sqlite3_column_text(statement, column));
    const auto digits = [&](int from, int count) {
        int value = 0;
        for (int i = from; i < from + count; ++i) {
            if (text[i] < '0' || text[i] > '9')
                return -1;
            value = value * 10 + (text[i] - '0');
        }
        return value;
    };
    if (sqlite3_column_bytes(statement, column) != 10 || text[4] != '-' || text[7] != '-')
        return QDate::fromString(QString::fromUtf8(text), Qt::ISODate);
    return QDate(digits(0, 4), digits(5, 2), digits(8, 2));
}

// A value as its column's engine type; computed values by their storage class.
QVariant ValueOf(sqlite3_stmt* statement, int column, const ColumnDef* def, ColumnTexts* texts = nullptr)
{
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return {};
    const SqlType type = def ? def->Type
                             : storage == SQLITE_INTEGER ? SqlType::BigInt
                             : storage == SQLITE_FLOAT   ? SqlType::Float
                             : storage == SQLITE_BLOB    ? SqlType::Blob
                                                         : SqlType::Clob;
    switch (type) {
    case SqlType::Integer:
    case SqlType::SmallInt: return sqlite3_column_int(statement, column);
    case SqlType::BigInt: return static_cast<qlonglong>(sqlite3_column_int64(statement, column));
    case SqlType::Boolean: return sqlite3_column_int64(statement, column) != 0;
    case SqlType::Float: return sqlite3_column_double(statement, column);
    case SqlType::Date: return IsoDate(statement, column);
    case SqlType::Timestamp: return QDateTime::fromString(Utf8Text(statement, column), Qt::ISODateWithMs);
    case SqlType::Blob:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SqlType::VarChar:
    case SqlType::Clob: return texts ? texts->Text(statement, column) : Utf8Text(statement, column);
    }
    return {};
}

SqlType TypeOfStored(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: return SqlType::BigInt;
    case QMetaType::Double: return SqlType::Float;
    case QMetaType::QByteArray: return SqlType::Blob;
    default: return SqlType::Clob;
    }
}

void Bind(sqlite3_stmt* statement, int index, const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: sqlite3_bind_null(statement, index); return;
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    case QMetaType::UShort: sqlite3_bind_int64(statement, index, value.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(statement, index, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray bytes = value.toByteArray();
        sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_TRANSIENT);
        return;
    }
    default: break;
    }
    if (value.isNull())
        return static_cast<void>(sqlite3_bind_null(statement, index));
    const QByteArray text = value.typeId() == QMetaType::QDate       ? value.toDate().toString(Qt::ISODate).toUtf8()
                            : value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                                                                     : value.toString().toUtf8();
    sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_TRANSIENT,
                        SQLITE_UTF8);
}

}  // namespace

void SqliteFlavor::Prepare(QSqlDatabase& connection) const
{
    sqlite3* handle = HandleOf(connection);
    if (!handle)
        throw EEDBError(EEDBError::Backend, QStringLiteral("SQLite sürücüsüne erişilemedi."));
    sqlite3_create_collation_v2(handle, "TRK_CI", SQLITE_UTF16_ALIGNED, nullptr, CompareTurkish, nullptr);
    for (int count : {2, 3})
        sqlite3_create_function_v2(handle, "like", count, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                   nullptr, nullptr, nullptr);
    // LEFT is a keyword to SQLite's parser; data statements call it by this name.
    sqlite3_create_function_v2(handle, "edb_left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LeftFunction, nullptr,
                               nullptr, nullptr);
    QSqlQuery query(connection);
    for (const char* pragma : {"PRAGMA journal_mode = WAL", "PRAGMA foreign_keys = ON"})
        query.exec(QString::fromLatin1(pragma));
}

QString SqliteFlavor::CreateTableSql(const TableDef& table, const QString& name) const
{
    QStringList lines;
    bool keyInline = false;
    for (const ColumnDef& column : table.Columns) {
        const QString quoted = QuoteSqlName(column.Name);
        if (InlineIdentity(table, column)) {
            lines.append(quoted + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
            keyInline = true;
            continue;
        }
        if (column.Identity)
            throw EEDBError(EEDBError::Syntax,
                            QStringLiteral("'%1' sayaç sütunu tablonun tek anahtar sütunu olmalı.").arg(column.Name));
        QString line = quoted + u' ' + StorageType(column);
        if (column.CaseInsensitive)
            line += QStringLiteral(" COLLATE TRK_CI");
        if (!column.Default.isEmpty())
            line += QStringLiteral(" DEFAULT ") + (column.Type == SqlType::Boolean
                                                        ? (column.Default == u"TRUE" ? QStringLiteral("1") : QStringLiteral("0"))
                                                        : column.Default);
        const QString check = TypeCheck(column, quoted);
        if (!check.isEmpty())
            line += QStringLiteral(" CONSTRAINT %1 CHECK (%2 IS NULL OR (%3))").arg(quoted, quoted, check);
        lines.append(line);
    }
    if (!table.PrimaryKey.isEmpty() && !keyInline) {
        QStringList keys;
        for (const QString& key : table.PrimaryKey)
            keys.append(QuoteSqlName(key));
        lines.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                         .arg(QuoteSqlName(table.PrimaryKeyName.isEmpty() ? QStringLiteral("PrimaryKey") : table.PrimaryKeyName),
                              keys.join(QStringLiteral(", "))));
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(QuoteSqlName(name), lines.join(QStringLiteral(",\n  ")));
}

QString SqliteFlavor::MetadataTableSql() const
{
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" TEXT COLLATE TRK_CI PRIMARY KEY, "
                          "\"Version\" DOUBLE NOT NULL, \"Definition\" TEXT NOT NULL)")
        .arg(QuoteSqlName(MetadataTable));
}

QString SqliteFlavor::IdentitySyncSql(const TableDef&) const
{
    return {};  // AUTOINCREMENT follows the highest key by itself
}

void SqliteFlavor::Repair(QSqlDatabase& connection, const TableDef& table) const
{
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        throw Translate(query.lastError(), &table);
    QStringList problems;
    while (query.next()) {
        const QString line = query.value(0).toString();
        if (line != u"ok")
            problems.append(line);
    }
    if (!problems.isEmpty())
        throw EEDBError(EEDBError::Damaged, QStringLiteral("'%1' tablosunun veritabanı dosyası bozuk:\n%2")
                                                .arg(table.Name, problems.mid(0, 5).join(u'\n')));
    if (!query.exec(QStringLiteral("REINDEX %1").arg(QuoteSqlName(table.Name))))
        throw Translate(query.lastError(), &table);
}

QString SqliteFlavor::ConvertSql(const QString& quotedColumn, const ColumnDef&) const
{
    // Column affinity converts numbers held as text and back; the new
    // table's checks refuse whatever does not convert.
    return quotedColumn;
}

QString SqliteFlavor::DataSql(const std::vector<SqlToken>& tokens,
                              const std::function<QString(const QString&)>& nameOf) const
{
    std::vector<SqlToken> written = WithInformationTables(tokens);
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        if (written[i].IsWord(u"LEFT") && written[i + 1].IsSymbol(u"("))
            written[i] = {SqlToken::Raw, QStringLiteral("edb_left"), written[i].offset};
    }
    return WriteTokens(written, nameOf);
}

QString SqliteFlavor::SameValueSql(const QString& quotedColumn, const QString& parameter, const ColumnDef& column) const
{
    return QStringLiteral("%1 IS %2%3").arg(quotedColumn, parameter,
                                              column.IsText() ? QStringLiteral(" COLLATE BINARY") : QString());
}

EngineResult SqliteFlavor::Select(QSqlDatabase& connection, const QString& sql, const EngineParams& params,
                                  const ColumnLookup& columnOf, const TableDef* table) const
{
    // Straight on the handle: a large table is read without Qt's row cache.
    sqlite3* handle = HandleOf(connection);
    const auto fail = [&] {
        return Translate(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle)), QSqlError::StatementError,
                                   QString::number(sqlite3_extended_errcode(handle))),
                         table);
    };
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    if (sqlite3_prepare_v2(handle, text.constData(), static_cast<int>(text.size()), &raw, nullptr) != SQLITE_OK)
        throw fail();
    const Statement statement(raw);
    for (const auto& [name, value] : params) {
        const int index = sqlite3_bind_parameter_index(raw, (u':' + name).toUtf8().constData());
        if (index > 0)
            Bind(raw, index, value);
    }

    EngineResult result;
    const int count = sqlite3_column_count(raw);
    std::vector<const ColumnDef*> columns;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(raw, i));
        columns.push_back(columnOf(name));
        result.Fields.push_back(columns.back() ? EngineField{name, columns.back()->Type, columns.back()->Size, false}
                                               : EngineField{name, SqlType::Clob, 0, true});
    }
    std::vector<ColumnTexts> texts(static_cast<std::size_t>(count));
    int step = SQLITE_ROW;
    while ((step = sqlite3_step(raw)) == SQLITE_ROW) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            row.append(ValueOf(raw, i, columns[static_cast<std::size_t>(i)], &texts[static_cast<std::size_t>(i)]));
            // A computed column takes the type of its first value.
            if (result.Rows.empty() && !columns[static_cast<std::size_t>(i)] && !row.back().isNull())
                result.Fields[static_cast<std::size_t>(i)].Type = TypeOfStored(row.back());
        }
        result.Rows.push_back(std::move(row));
    }
    if (step != SQLITE_DONE)
        throw fail();
    return result;
}

QVariant SqliteFlavor::ToStorage(const QVariant& value) const
{
    switch (value.typeId()) {
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs);
    case QMetaType::Bool: return value.toBool() ? 1 : 0;
    default: return value;
    }
}

QVariant SqliteFlavor::FromStorage(const QVariant& stored, const ColumnDef* column) const
{
    return EngineValue(stored, column);
}

EEDBError SqliteFlavor::Translate(const QSqlError& error, const TableDef* table) const
{
    const QString text = error.databaseText();
    static const QString checkFailed = QStringLiteral("CHECK constraint failed: ");
    const qsizetype check = text.indexOf(checkFailed);
    if (check >= 0 && table) {
        const QString name = text.mid(check + checkFailed.size()).trimmed();
        const int index = table->IndexOf(name);
        if (index >= 0) {
            const ColumnDef& column = table->Columns[static_cast<std::size_t>(index)];
            if (column.Type == SqlType::VarChar)
                return {EEDBError::Constraint, QStringLiteral("'%1' tablosunun '%2' alanı için metin çok uzun (en çok %3 karakter).")
                                                   .arg(table->Name, column.Name).arg(column.Size)};
            return {EEDBError::Constraint, QStringLiteral("'%1' tablosunun '%2' alanı için değer %3 tipinde değil.")
                                               .arg(table->Name, column.Name, TypeText(column))};
        }
    }
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    const QString message = text.isEmpty() ? error.text() : text;
    switch (code) {
    case SQLITE_CONSTRAINT: return {EEDBError::Constraint, QStringLiteral("Kayıt kabul edilmedi: %1").arg(message)};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return {EEDBError::Damaged, QStringLiteral("Veritabanı dosyası bozuk: %1").arg(message)};
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL: return {EEDBError::Storage, QStringLiteral("Veritabanı dosyasına erişilemedi: %1").arg(message)};
    case SQLITE_ERROR:
        if (message.contains(QStringLiteral("no such")))
            return {EEDBError::NotFound, QStringLiteral("Veritabanı hatası: %1").arg(message)};
        if (message.contains(QStringLiteral("syntax error")) || message.contains(QStringLiteral("incomplete input")))
            return {EEDBError::Syntax, QStringLiteral("SQL hatası: %1").arg(message)};
        [[fallthrough]];
    default: return {EEDBError::Backend, QStringLiteral("Veritabanı hatası: %1").arg(message)};
    }
}
