#include "SqliteFlavor.h"

#include "SqliteStatement.h"
#include "TurkishText.h"

#include <QSqlQuery>

#include <sqlite3.h>

#include <memory>

namespace {

// SQLite gives lengths in bytes, two per UTF-16 unit, so 10 bytes give 5 QChars.
QString Utf16(const void* data, int bytes)
{
    return QString(static_cast<const QChar*>(data), bytes / 2);
}

QString TextArgument(sqlite3_value* value)
{
    // A null pointer, as for an SQL NULL, gives a null QString and no length is read.
    const void* data = sqlite3_value_text16(value);
    return data ? Utf16(data, sqlite3_value_bytes16(value)) : QString();
}

// Registered as TRK_CI with SQLITE_UTF16_ALIGNED, so both sides arrive as UTF-16 with byte counts.
// The order is TurkishText::Compare's.
int CompareTurkish(void*, int leftBytes, const void* left, int rightBytes, const void* right)
{
    return TurkishText::Compare(Utf16(left, leftBytes), Utf16(right, rightBytes));
}

// LIKE by Turkish rules without regard to case, for every text column.
void LikeFunction(sqlite3_context* context, int count, sqlite3_value** values)
{
    // A NULL on either side gives NULL, as SQL's own LIKE does.
    if (sqlite3_value_type(values[0]) == SQLITE_NULL || sqlite3_value_type(values[1]) == SQLITE_NULL)
        return sqlite3_result_null(context);
    QChar escape;
    // SQLite calls the three-argument form for LIKE ... ESCAPE. Without it, escape stays a null
    // QChar.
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
    // A negative count becomes 0, and counting is in UTF-16 units: edb_left('abc', 2) gives 'ab',
    // and edb_left('abc', -1) gives ''.
    const QString left = TextArgument(values[0]).left(std::max(sqlite3_value_int(values[1]), 0));
    // SQLITE_TRANSIENT makes SQLite copy the text, which is needed because left is destroyed when
    // the function returns.
    sqlite3_result_text16(context, left.utf16(), static_cast<int>(left.size() * 2), SQLITE_TRANSIENT);
}

// SQLite sets each column's affinity from these declared names. The three integer types get
// integer affinity, VARCHAR and CLOB get text, DOUBLE gets real, BLOB gets none, and DATE, BOOLEAN
// and TIMESTAMP get numeric.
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
    // length() counts characters, so VarChar(3) accepts 'abc' and refuses 'abcd'.
    case SqlType::VarChar: return QStringLiteral("typeof(%1) = 'text' AND length(%1) <= %2").arg(name).arg(column.Size);
    case SqlType::Clob: return QStringLiteral("typeof(%1) = 'text'").arg(name);
    // date() gives back the same text only for a value already in its YYYY-MM-DD form. For text it
    // cannot read it gives NULL, and NULL IS the text is false, so the check fails.
    case SqlType::Date: return QStringLiteral("date(%1) IS %1").arg(name);
    case SqlType::Timestamp: return QStringLiteral("typeof(%1) = 'text'").arg(name);
    // Booleans are stored as 0 and 1. A text such as 'true' keeps its text type and fails.
    case SqlType::Boolean: return QStringLiteral("%1 IN (0, 1)").arg(name);
    case SqlType::Float: return QStringLiteral("typeof(%1) IN ('real', 'integer')").arg(name);
    case SqlType::Blob: return {};
    }
    return {};
}

// True only for an identity column that is the table's single key column, the one case
// CreateTableSql writes as SQLite's AUTOINCREMENT key.
bool InlineIdentity(const TableDef& table, const ColumnDef& column)
{
    return column.Identity && table.PrimaryKey.size() == 1
           && table.PrimaryKey.first().compare(column.Name, Qt::CaseInsensitive) == 0;
}

}  // namespace

void SqliteFlavor::Prepare(QSqlDatabase& connection) const
{
    sqlite3* handle = SqliteHandle(connection);
    if (!handle)
        throw EEDBError(EEDBError::Backend, QStringLiteral("SQLite sürücüsüne erişilemedi."));
    // A quoted name is a name: SQLite would otherwise read a column it does
    // not find as a text, and a misspelt column would give its own name as
    // every row's value instead of an error (as on the server).
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DML, 0, nullptr);
    sqlite3_db_config(handle, SQLITE_DBCONFIG_DQS_DDL, 0, nullptr);
    // SQLite keeps collations and functions per connection, not in the file, so these must be
    // registered before any statement touches a TRK_CI column or calls like or edb_left.
    sqlite3_create_collation_v2(handle, "TRK_CI", SQLITE_UTF16_ALIGNED, nullptr, CompareTurkish, nullptr);
    // Both the two- and three-argument forms are replaced, so LIKE follows Turkish rules with and
    // without ESCAPE.
    for (int count : {2, 3})
        sqlite3_create_function_v2(handle, "like", count, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LikeFunction,
                                   nullptr, nullptr, nullptr);
    // LEFT is a keyword to SQLite's parser; data statements call it by this name.
    sqlite3_create_function_v2(handle, "edb_left", 2, SQLITE_UTF8 | SQLITE_DETERMINISTIC, nullptr, LeftFunction, nullptr,
                               nullptr, nullptr);
    // A new file gets 16 KB pages before WAL mode fixes its page size: a
    // photo of about 30 KB takes two pages instead of eight, so a merge
    // writes and checkpoints a quarter as many pages. Files made before keep
    // their page size.
    QSqlQuery query(connection);
    for (const char* pragma : {"PRAGMA page_size = 16384", "PRAGMA journal_mode = WAL", "PRAGMA foreign_keys = ON"})
        query.exec(QString::fromLatin1(pragma));
}

QString SqliteFlavor::CreateTableSql(const TableDef& table, const QString& name) const
{
    QStringList lines;
    bool keyInline = false;
    for (const ColumnDef& column : table.Columns) {
        const QString quoted = QuoteSqlName(column.Name);
        // An INTEGER PRIMARY KEY column takes only integers in SQLite itself, so it gets no CHECK,
        // and it takes the place of the separate key constraint.
        if (InlineIdentity(table, column)) {
            lines.append(quoted + QStringLiteral(" INTEGER PRIMARY KEY AUTOINCREMENT"));
            keyInline = true;
            continue;
        }
        // SQLite allows AUTOINCREMENT only on that key, so an identity column anywhere else is
        // refused.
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
        // The constraint carries the column's own name, so a failure reads "CHECK constraint
        // failed: Price" for a column Price, which Translate maps back to the column. NULL always
        // passes the check.
        const QString check = TypeCheck(column, quoted);
        if (!check.isEmpty())
            line += QStringLiteral(" CONSTRAINT %1 CHECK (%2 IS NULL OR (%3))").arg(quoted, quoted, check);
        lines.append(line);
    }
    // A key without a name is written as "PrimaryKey".
    if (!table.PrimaryKey.isEmpty() && !keyInline) {
        QStringList keys;
        for (const QString& key : table.PrimaryKey)
            keys.append(QuoteSqlName(key));
        lines.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)")
                         .arg(QuoteSqlName(table.PrimaryKeyName.isEmpty() ? QStringLiteral("PrimaryKey") : table.PrimaryKeyName),
                              keys.join(QStringLiteral(", "))));
    }
    // The table is created under name, which need not be table.Name.
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(QuoteSqlName(name), lines.join(QStringLiteral(",\n  ")));
}

QString SqliteFlavor::MetadataTableSql() const
{
    // IF NOT EXISTS lets this run on every open. Name is the key and uses TRK_CI, so a table name
    // matches whatever its case, by Turkish rules.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" TEXT COLLATE TRK_CI PRIMARY KEY, "
                          "\"Version\" DOUBLE NOT NULL, \"Definition\" TEXT NOT NULL)")
        .arg(QuoteSqlName(MetadataTable));
}

QString SqliteFlavor::IdentitySyncSql(const TableDef&) const
{
    return {};  // AUTOINCREMENT follows the highest key by itself
}

QString SqliteFlavor::LockTableSql(const TableDef& table) const
{
    // A file has one writer at a time: a write that changes nothing makes
    // this transaction the writer (others wait in their busy timeout) before
    // it reads anything, so what it reads next stays current until it ends.
    return QStringLiteral("UPDATE %1 SET rowid = rowid WHERE 0").arg(QuoteSqlName(table.Name));
}

void SqliteFlavor::Repair(QSqlDatabase& connection, const TableDef& table) const
{
    QSqlQuery query(connection);
    // integrity_check examines the whole database file, not just this table, and returns the
    // single row "ok" when nothing is wrong.
    if (!query.exec(QStringLiteral("PRAGMA integrity_check")))
        throw Translate(query.lastError(), &table);
    QStringList problems;
    while (query.next()) {
        const QString line = query.value(0).toString();
        if (line != u"ok")
            problems.append(line);
    }
    // At most the first five problem lines go into the message.
    if (!problems.isEmpty())
        throw EEDBError(EEDBError::Damaged, QStringLiteral("'%1' tablosunun veritabanı dosyası bozuk:\n%2")
                                                .arg(table.Name, problems.mid(0, 5).join(u'\n')));
    // Indexes are rebuilt only after the file has checked out without problems.
    if (!query.exec(QStringLiteral("REINDEX %1").arg(QuoteSqlName(table.Name))))
        throw Translate(query.lastError(), &table);
}

QString SqliteFlavor::ConvertSql(const QString& value, const ColumnDef&) const
{
    // Column affinity converts numbers held as text and back; the new
    // table's checks refuse whatever does not convert.
    return value;
}

QString SqliteFlavor::DataSql(const std::vector<SqlToken>& tokens,
                              const std::function<QString(const QString&)>& nameOf) const
{
    // The information view is rewritten first. Then each LEFT directly followed by "(" becomes a
    // Raw edb_left, which WriteTokens writes as is. LEFT JOIN is untouched because no "(" follows
    // it.
    std::vector<SqlToken> written = WithInformationTables(tokens);
    for (std::size_t i = 0; i + 1 < written.size(); ++i) {
        if (written[i].IsWord(u"LEFT") && written[i + 1].IsSymbol(u"("))
            written[i] = {SqlToken::Raw, QStringLiteral("edb_left"), written[i].offset};
    }
    return WriteTokens(written, nameOf);
}

QString SqliteFlavor::SameValueSql(const QString& quotedColumn, const QString& parameter, const ColumnDef& column) const
{
    // IS makes NULL equal NULL, and COLLATE BINARY overrides a TRK_CI column's rule so that 'a'
    // and 'A' differ: "Name" IS :p COLLATE BINARY.
    return QStringLiteral("%1 IS %2%3").arg(quotedColumn, parameter,
                                              column.IsText() ? QStringLiteral(" COLLATE BINARY") : QString());
}

std::unique_ptr<BackendStatement> SqliteFlavor::NewStatement(const QSqlDatabase& connection, const QString& sql) const
{
    // The statement works on the raw SQLite handle behind the Qt connection.
    return std::make_unique<SqliteStatement>(SqliteHandle(connection), sql, *this);
}

EEDBError SqliteFlavor::Translate(const QSqlError& error, const TableDef* table) const
{
    const QString text = error.databaseText();
    static const QString checkFailed = QStringLiteral("CHECK constraint failed: ");
    // This runs only when a table is known. The text after the prefix is the constraint's name,
    // which CreateTableSql made the column's name, and IndexOf matches it without regard to case.
    const qsizetype check = text.indexOf(checkFailed);
    if (check >= 0 && table) {
        const QString name = text.mid(check + checkFailed.size()).trimmed();
        const int index = table->IndexOf(name);
        if (index >= 0) {
            const ColumnDef& column = table->Columns[static_cast<std::size_t>(index)];
            // A failed VarChar check is reported as text that is too long, together with its size.
            // Any other column's message names its engine type through TypeText.
            if (column.Type == SqlType::VarChar)
                return {EEDBError::Constraint, QStringLiteral("'%1' tablosunun '%2' alanı için metin çok uzun (en çok %3 karakter).")
                                                   .arg(table->Name, column.Name).arg(column.Size)};
            return {EEDBError::Constraint, QStringLiteral("'%1' tablosunun '%2' alanı için değer %3 tipinde değil.")
                                               .arg(table->Name, column.Name, TypeText(column))};
        }
    }
    // Extended result codes keep the primary code in their low 8 bits, so SQLITE_CONSTRAINT_CHECK
    // (275) becomes SQLITE_CONSTRAINT (19). A code that is not a number reads as 0 and ends in the
    // default case.
    const int code = error.nativeErrorCode().toInt() & 0xFF;
    // SQLite's own text is used, and Qt's text only when SQLite's is empty.
    const QString message = text.isEmpty() ? error.text() : text;
    switch (code) {
    case SQLITE_CONSTRAINT: return {EEDBError::Constraint, QStringLiteral("Kayıt kabul edilmedi: %1").arg(message)};
    case SQLITE_CORRUPT:
    case SQLITE_NOTADB: return {EEDBError::Damaged, QStringLiteral("Veritabanı dosyası bozuk: %1").arg(message)};
    case SQLITE_CANTOPEN:
    case SQLITE_READONLY:
    case SQLITE_IOERR:
    case SQLITE_FULL: return {EEDBError::Storage, QStringLiteral("Veritabanı dosyasına erişilemedi: %1").arg(message)};
    // A plain SQLITE_ERROR is sorted by its text: "no such" table or column counts as not found,
    // and parse errors count as syntax. Anything else falls through to a general backend error.
    case SQLITE_ERROR:
        if (message.contains(QStringLiteral("no such")))
            return {EEDBError::NotFound, QStringLiteral("Veritabanı hatası: %1").arg(message)};
        if (message.contains(QStringLiteral("syntax error")) || message.contains(QStringLiteral("incomplete input")))
            return {EEDBError::Syntax, QStringLiteral("SQL hatası: %1").arg(message)};
        [[fallthrough]];
    default: return {EEDBError::Backend, QStringLiteral("Veritabanı hatası: %1").arg(message)};
    }
}
