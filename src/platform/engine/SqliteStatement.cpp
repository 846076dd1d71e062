/*
 * Runs one compiled SQLite statement directly on the connection's sqlite3 handle and turns its
 * rows into an EngineResult. Run binds the named parameters through Bind, with their bytes held in
 * a local vector. It then steps the statement, maps each result column to a ColumnDef through the
 * caller's lookup, and converts every cell with ValueOf, giving each column its own ColumnTexts.
 * RunEnd resets the statement and clears its bindings on every exit, so the same object can run
 * again. Errors from compiling and from stepping are read off the handle and passed to the
 * flavor's Translate, and parameter positions are remembered per name in indexes_.
 */
#include "SqliteStatement.h"

#include "ColumnValues.h"
#include "SqlFlavor.h"

#include <QDate>
#include <QSqlDriver>

#include <sqlite3.h>

namespace {

// The text is fetched before the byte count, so the count is that of the UTF-8 form, and passing
// it keeps text after an embedded zero byte.
QString Utf8Text(sqlite3_stmt* statement, int column)
{
    return QString::fromUtf8(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                             sqlite3_column_bytes(statement, column));
}

// A column's text, shared with equal ones of the column.
QString SharedText(sqlite3_stmt* statement, int column, ColumnTexts& texts)
{
    return texts.Text(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                      sqlite3_column_bytes(statement, column));
}

// A value as its column's engine type; computed values by their storage class.
QVariant ValueOf(sqlite3_stmt* statement, int column, const ColumnDef* def, ColumnTexts& texts)
{
    // The storage class is checked first, so a NULL cell gives an invalid QVariant whatever the
    // column's declared type.
    const int storage = sqlite3_column_type(statement, column);
    if (storage == SQLITE_NULL)
        return {};
    // With no ColumnDef the type follows the storage class: a COUNT(*) cell stored as INTEGER
    // reads as BigInt, and a TEXT cell falls through to Clob.
    const SqlType type = def ? def->Type
                             : storage == SQLITE_INTEGER ? SqlType::BigInt
                             : storage == SQLITE_FLOAT   ? SqlType::Float
                             : storage == SQLITE_BLOB    ? SqlType::Blob
                                                         : SqlType::Clob;
    switch (type) {
    case SqlType::Integer:
    // Integer and SmallInt are read as 32-bit ints, while BigInt is read as 64 bits; Boolean is
    // true for any nonzero stored integer.
    case SqlType::SmallInt: return sqlite3_column_int(statement, column);
    case SqlType::BigInt: return static_cast<qlonglong>(sqlite3_column_int64(statement, column));
    case SqlType::Boolean: return sqlite3_column_int64(statement, column) != 0;
    case SqlType::Float: return sqlite3_column_double(statement, column);
    case SqlType::Date:
        return IsoDate(reinterpret_cast<const char*>(sqlite3_column_text(statement, column)),
                       sqlite3_column_bytes(statement, column));
    // Timestamps are parsed with milliseconds, the same form Bind writes them in.
    case SqlType::Timestamp: return QDateTime::fromString(Utf8Text(statement, column), Qt::ISODateWithMs);
    case SqlType::Blob:
        return QByteArray(static_cast<const char*>(sqlite3_column_blob(statement, column)),
                          sqlite3_column_bytes(statement, column));
    case SqlType::VarChar:
    case SqlType::Clob: return SharedText(statement, column, texts);
    }
    // Reached only for a SqlType the switch does not list, which reads as null.
    return {};
}

// Maps a first value read from a computed column to a field type; anything but LongLong, Double or
// QByteArray, text included, counts as Clob.
SqlType TypeOfStored(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::LongLong: return SqlType::BigInt;
    case QMetaType::Double: return SqlType::Float;
    case QMetaType::QByteArray: return SqlType::Blob;
    default: return SqlType::Clob;
    }
}

// Binds a value in its storage form: dates as ISO text, Booleans as 0/1.
// Texts and bytes are bound in place from `kept`, which holds them until
// the statement is reset: a photo is not copied once more.
void Bind(sqlite3_stmt* statement, int index, const QVariant& value, std::vector<QByteArray>& kept)
{
    // Null is checked before the type, so a null of any type binds SQL NULL.
    if (IsNullValue(value))
        return static_cast<void>(sqlite3_bind_null(statement, index));
    switch (value.typeId()) {
    case QMetaType::Bool:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::Short:
    // Every integer kind is widened to 64 bits, and Bool binds as 0 or 1.
    case QMetaType::UShort: sqlite3_bind_int64(statement, index, value.toLongLong()); return;
    case QMetaType::Double:
    case QMetaType::Float: sqlite3_bind_double(statement, index, value.toDouble()); return;
    case QMetaType::QByteArray: {
        const QByteArray& bytes = kept.emplace_back(value.toByteArray());
        sqlite3_bind_blob64(statement, index, bytes.constData(), static_cast<sqlite3_uint64>(bytes.size()), SQLITE_STATIC);
        return;
    }
    default: break;
    }
    // Dates and timestamps become ISO text, timestamps with milliseconds; every other type binds
    // through its toString form.
    const QByteArray& text = kept.emplace_back(
        value.typeId() == QMetaType::QDate       ? value.toDate().toString(Qt::ISODate).toUtf8()
        : value.typeId() == QMetaType::QDateTime ? value.toDateTime().toString(Qt::ISODateWithMs).toUtf8()
                                                 : value.toString().toUtf8());
    sqlite3_bind_text64(statement, index, text.constData(), static_cast<sqlite3_uint64>(text.size()), SQLITE_STATIC,
                        SQLITE_UTF8);
}

// Ends a run, also after an error: the statement lets go of its locks and
// of the bound values before their bytes go.
class RunEnd {
public:
    explicit RunEnd(sqlite3_stmt* statement) : statement_(statement) {}
    ~RunEnd()
    {
        // The reset releases the statement's locks, and clearing the bindings drops its pointers
        // into `kept` before that vector is destroyed.
        sqlite3_reset(statement_);
        sqlite3_clear_bindings(statement_);
    }
    // Copying is deleted so the reset runs exactly once per run.
    RunEnd(const RunEnd&) = delete;
    RunEnd& operator=(const RunEnd&) = delete;

private:
    sqlite3_stmt* statement_;
};

}  // namespace

// Qt's SQLite driver hands out its handle as a QVariant holding a sqlite3*; the type-name check
// returns null for any other driver.
sqlite3* SqliteHandle(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (!handle.isValid() || qstrcmp(handle.typeName(), "sqlite3*") != 0)
        return nullptr;
    return *static_cast<sqlite3* const*>(handle.constData());
}

// Lets statement_ finalize the compiled statement when it is released.
void SqliteStatement::Finalizer::operator()(sqlite3_stmt* statement) const { sqlite3_finalize(statement); }

SqliteStatement::SqliteStatement(sqlite3* handle, const QString& sql, const SqlFlavor& flavor)
    : handle_(handle), flavor_(flavor)
{
    const QByteArray text = sql.toUtf8();
    sqlite3_stmt* raw = nullptr;
    // Persistent: it runs many times, so SQLite places it outside its pool of small allocations.
    const int status = sqlite3_prepare_v3(handle_, text.constData(), static_cast<int>(text.size()),
                                          SQLITE_PREPARE_PERSISTENT, &raw, nullptr);
    // Ownership is taken before the status check, so a compiled statement is finalized even when
    // the constructor throws.
    statement_.reset(raw);
    if (status != SQLITE_OK)
        throw Error(nullptr);
}

// Packs SQLite's message and extended error code into a QSqlError of kind StatementError, so
// Translate handles it like a Qt driver error; the table is null when compiling fails.
EEDBError SqliteStatement::Error(const TableDef* table) const
{
    return flavor_.Translate(QSqlError(QString(), QString::fromUtf8(sqlite3_errmsg(handle_)), QSqlError::StatementError,
                                       QString::number(sqlite3_extended_errcode(handle_))),
                             table);
}

// The cache also keeps 0 for names the statement lacks, so each name goes to SQLite once; SQLite
// names carry the colon, so "id" is looked up as ":id".
int SqliteStatement::IndexOf(const QString& parameter)
{
    auto index = indexes_.constFind(parameter);
    if (index == indexes_.constEnd())
        index = indexes_.insert(parameter, sqlite3_bind_parameter_index(statement_.get(), (u':' + parameter).toUtf8().constData()));
    return *index;
}

EngineResult SqliteStatement::Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table,
                                  const QStringList& /*ahead: none, SQLite runs them alone*/)
{
    sqlite3_stmt* statement = statement_.get();
    std::vector<QByteArray> kept;
    kept.reserve(params.size());
    const RunEnd end(statement);  // after `kept`, so it ends first
    for (const auto& [name, value] : params) {
        const int index = IndexOf(name);
        // Position 0 means the statement has no parameter of that name, and the value is skipped
        // without an error.
        if (index > 0)
            Bind(statement, index, value, kept);
    }

    // Columns are read after the first step: SQLite compiles a statement
    // again when a table changed meanwhile (another program altered it).
    int step = sqlite3_step(statement);
    EngineResult result;
    const int count = sqlite3_column_count(statement);
    std::vector<const ColumnDef*> columns;
    for (int i = 0; i < count; ++i) {
        const QString name = QString::fromUtf8(sqlite3_column_name(statement, i));
        columns.push_back(columnOf ? columnOf(name) : nullptr);
        // A column found by the lookup takes its type and size from the ColumnDef; a computed one
        // starts as Clob with size 0 and the flag set.
        result.Fields.push_back(columns.back() ? EngineField{name, columns.back()->Type, columns.back()->Size, false}
                                               : EngineField{name, SqlType::Clob, 0, true});
    }
    // Each column has its own ColumnTexts, so texts are shared only within a column.
    std::vector<ColumnTexts> texts(static_cast<std::size_t>(count));
    for (; step == SQLITE_ROW; step = sqlite3_step(statement)) {
        QVariantList row;
        row.reserve(count);
        for (int i = 0; i < count; ++i) {
            const auto column = static_cast<std::size_t>(i);
            row.append(ValueOf(statement, i, columns[column], texts[column]));
            // A computed column takes the type of its first value.
            if (result.Rows.empty() && !columns[column] && !row.back().isNull())
                result.Fields[column].Type = TypeOfStored(row.back());
        }
        result.Rows.push_back(std::move(row));
    }
    // Any result other than SQLITE_DONE, such as a constraint or busy error, throws and drops the
    // rows read so far; RunEnd still resets the statement.
    if (step != SQLITE_DONE)
        throw Error(table);
    // Only writing statements set RowsAffected, since sqlite3_changes64 after a SELECT would
    // report an earlier write's count.
    if (!sqlite3_stmt_readonly(statement))
        result.RowsAffected = sqlite3_changes64(handle_);
    return result;
}
