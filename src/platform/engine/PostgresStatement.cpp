/*
 * Runs one SQL text on a libpq connection: the constructor rewrites :Name parameters to $n, and a
 * statement with parameters is prepared on the server at its first Run under a name unique in the
 * process. Run sends parameter values as text (byte arrays as binary), and Receive reads the rows
 * one at a time and gives each value the Qt type of its column. Values come from binary results
 * when every result column has a binary reader here, and from text otherwise. Statements ahead,
 * such as savepoints, can travel with it in one pipeline through RunAhead. A prepared statement
 * whose result columns changed is prepared anew and run once more; the destructor deallocates the
 * prepared name.
 */
#include "PostgresStatement.h"

#include "ColumnValues.h"
#include "SqlFlavor.h"

#include <QDateTime>
#include <QSqlDriver>
#include <QSqlError>
#include <QtEndian>

#include <libpq-fe.h>

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <utility>

namespace {

// The server's numbers of the types the program reads (pg_type.oid).
enum TypeOid : Oid {
    BoolOid = 16,
    ByteaOid = 17,
    CharOid = 18,
    NameOid = 19,
    Int8Oid = 20,
    Int2Oid = 21,
    Int4Oid = 23,
    TextOid = 25,
    OidOid = 26,
    Float4Oid = 700,
    Float8Oid = 701,
    BpcharOid = 1042,
    VarcharOid = 1043,
    DateOid = 1082,
    TimestampOid = 1114,
    TimestampTzOid = 1184,
    NumericOid = 1700,
};

// Dates and times in binary form count from 1 January 2000.
const QDate ServerEpoch(2000, 1, 1);

bool IsTextType(Oid type)
{
    return type == TextOid || type == VarcharOid || type == BpcharOid || type == NameOid || type == CharOid;
}

// Types whose binary form is read here; any other column makes a statement
// read its rows as text.
bool HasBinaryReader(Oid type)
{
    // Example: a numeric column has no binary reader, so a statement returning it reads all its
    // columns as text, where TextValue parses numeric as a double.
    switch (type) {
    case BoolOid:
    case ByteaOid:
    case Int8Oid:
    case Int2Oid:
    case Int4Oid:
    case OidOid:
    case Float4Oid:
    case Float8Oid:
    case DateOid:
    case TimestampOid:
    case TimestampTzOid: return true;
    default: return IsTextType(type);
    }
}

// The engine type of a computed column, as Qt's driver gives its values.
SqlType SqlTypeOf(Oid type)
{
    // Used only for computed columns. Int2 maps to Integer, not SmallInt, and numeric maps to
    // Float; any other type, text included, is Clob.
    switch (type) {
    case Int2Oid:
    case Int4Oid:
    case OidOid: return SqlType::Integer;
    case Int8Oid: return SqlType::BigInt;
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return SqlType::Float;
    case BoolOid: return SqlType::Boolean;
    case DateOid: return SqlType::Date;
    case TimestampOid:
    case TimestampTzOid: return SqlType::Timestamp;
    case ByteaOid: return SqlType::Blob;
    default: return SqlType::Clob;
    }
}

// The Qt type of a value of an engine type.
int MetaTypeOf(SqlType type)
{
    // Row compares a value's type with this to decide whether the value must go through
    // EngineValue.
    switch (type) {
    case SqlType::Integer:
    case SqlType::SmallInt: return QMetaType::Int;
    case SqlType::BigInt: return QMetaType::LongLong;
    case SqlType::Float: return QMetaType::Double;
    case SqlType::Boolean: return QMetaType::Bool;
    case SqlType::Date: return QMetaType::QDate;
    case SqlType::Timestamp: return QMetaType::QDateTime;
    case SqlType::Blob: return QMetaType::QByteArray;
    case SqlType::VarChar:
    case SqlType::Clob: return QMetaType::QString;
    }
    return QMetaType::UnknownType;
}

// Copies sizeof(T) bytes, so the source needs no alignment, then converts from network byte order;
// it expects at least that many bytes at `bytes`.
template <typename T>
T BigEndian(const char* bytes)
{
    T value{};
    std::memcpy(&value, bytes, sizeof value);
    return qFromBigEndian(value);
}

// Splits the count into whole days and a rest. C++ division truncates toward zero, so a negative
// rest borrows one day. Example: −1 µs gives days 0 and rest −1, so the day before the epoch at
// (86'400'000'000 − 1)/1000 = 86'399'999 ms, 23:59:59.999. Fractions below a millisecond are
// dropped. Timestamptz values are UTC and are turned into local time.
QDateTime FromServerMicroseconds(qint64 microseconds, bool utc)
{
    const qint64 days = microseconds / (86'400LL * 1'000'000);
    const qint64 rest = microseconds % (86'400LL * 1'000'000);
    const QDate date = ServerEpoch.addDays(days - (rest < 0 ? 1 : 0));
    const QTime time = QTime::fromMSecsSinceStartOfDay(static_cast<int>((rest < 0 ? rest + 86'400LL * 1'000'000 : rest) / 1000));
    return utc ? QDateTime(date, time, Qt::UTC).toLocalTime() : QDateTime(date, time);
}

// Each case reads the type's fixed binary form: bool is one byte, bytea is the raw bytes, and
// float4 is widened to double. Text types fall to the column's ColumnTexts.
QVariant BinaryValue(Oid type, const char* bytes, int length, ColumnTexts& texts)
{
    switch (type) {
    case BoolOid: return bytes[0] != 0;
    case ByteaOid: return QByteArray(bytes, length);
    case Int2Oid: return static_cast<int>(BigEndian<qint16>(bytes));
    case Int4Oid: return BigEndian<qint32>(bytes);
    case OidOid: return static_cast<int>(BigEndian<quint32>(bytes));
    case Int8Oid: return static_cast<qlonglong>(BigEndian<qint64>(bytes));
    case Float4Oid: {
        const quint32 bits = BigEndian<quint32>(bytes);
        float value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return static_cast<double>(value);
    }
    case Float8Oid: {
        const quint64 bits = BigEndian<quint64>(bytes);
        double value = 0;
        std::memcpy(&value, &bits, sizeof value);
        return value;
    }
    case DateOid: return ServerEpoch.addDays(BigEndian<qint32>(bytes));
    case TimestampOid: return FromServerMicroseconds(BigEndian<qint64>(bytes), false);
    case TimestampTzOid: return FromServerMicroseconds(BigEndian<qint64>(bytes), true);
    default: return texts.Text(bytes, length);
    }
}

// A value in the server's text form (the session's dates are ISO, its texts UTF-8).
QVariant TextValue(Oid type, const char* text, int length, ColumnTexts& texts)
{
    // fromRawData makes no copy; the bytes stay valid while the PGresult lives, which outlasts
    // this call.
    const QByteArray bytes = QByteArray::fromRawData(text, length);
    switch (type) {
    // The server writes booleans as t or f.
    case BoolOid: return text[0] == 't';
    case ByteaOid: {
        // In hex or in the escape form, which Qt's driver asks the session for.
        std::size_t length = 0;
        // PQunescapeBytea reads up to the terminating zero that libpq puts after each value. The
        // unique_ptr frees the buffer with PQfreemem, and a failed unescape gives an empty byte
        // array.
        const std::unique_ptr<unsigned char, decltype(&PQfreemem)> raw(
            PQunescapeBytea(reinterpret_cast<const unsigned char*>(text), &length), &PQfreemem);
        return raw ? QByteArray(reinterpret_cast<const char*>(raw.get()), static_cast<qsizetype>(length)) : QByteArray();
    }
    case Int2Oid:
    case Int4Oid:
    // QByteArray's conversions give 0 for text they cannot parse.
    case OidOid: return bytes.toInt();
    case Int8Oid: return bytes.toLongLong();
    case Float4Oid:
    case Float8Oid:
    case NumericOid: return bytes.toDouble();
    case DateOid: return IsoDate(text, length);
    case TimestampOid:
    case TimestampTzOid: {
        // The server puts a space between date and time, while Qt's ISO parser wants a T.
        const QDateTime stored = QDateTime::fromString(QString::fromLatin1(bytes).replace(u' ', u'T'), Qt::ISODateWithMs);
        return type == TimestampTzOid ? stored.toLocalTime() : stored;
    }
    default: return texts.Text(text, length);
    }
}

// The text (or, for bytes, the binary form) of a parameter's value; the
// server reads it as the type the statement gives the parameter.
QByteArray ParameterBytes(const QVariant& value)
{
    // Doubles use 17 significant digits, enough for the server to read back the same value. Byte
    // arrays go as they are and Send marks them binary; any unlisted type goes as its UTF-8 text.
    switch (value.typeId()) {
    case QMetaType::Bool: return value.toBool() ? QByteArrayLiteral("true") : QByteArrayLiteral("false");
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
    case QMetaType::Short:
    case QMetaType::UShort: return QByteArray::number(value.toLongLong());
    case QMetaType::Double:
    case QMetaType::Float: return QByteArray::number(value.toDouble(), 'g', 17);
    case QMetaType::QByteArray: return value.toByteArray();
    case QMetaType::QDate: return value.toDate().toString(Qt::ISODate).toLatin1();
    case QMetaType::QDateTime: return value.toDateTime().toString(Qt::ISODateWithMs).toLatin1();
    default: return value.toString().toUtf8();
    }
}

// The statement with $1, $2 … for its :Name parameters (a name used twice
// is one parameter), leaving literals, quoted names and :: casts alone.
QByteArray PositionalSql(const QString& sql, QStringList& names)
{
    // Example: `SELECT :a, :A, x::int WHERE n = ':b'` becomes `SELECT $1, $1, x::int WHERE n =
    // ':b'` with names [a]. Names match without regard to case and keep their first spelling, and
    // the quoted :b is copied unchanged. An unclosed quote copies the rest of the text.
    QString positional;
    positional.reserve(sql.size());
    const auto isNameChar = [](QChar c) { return c.isLetterOrNumber() || c == u'_'; };
    for (qsizetype i = 0; i < sql.size(); ++i) {
        const QChar c = sql[i];
        if (c == u'\'' || c == u'"') {
            // A doubled quote inside goes on with the literal or name.
            const qsizetype end = sql.indexOf(c, i + 1);
            const qsizetype last = end < 0 ? sql.size() - 1 : end;
            positional += QStringView(sql).mid(i, last - i + 1);
            i = last;
            continue;
        }
        // This is checked before parameters; otherwise the second colon of x::int would start a
        // parameter named int.
        if (c == u':' && i + 1 < sql.size() && sql[i + 1] == u':') {
            positional += QStringLiteral("::");
            ++i;
            continue;
        }
        if (c == u':' && i + 1 < sql.size() && (sql[i + 1].isLetter() || sql[i + 1] == u'_')) {
            qsizetype end = i + 1;
            while (end < sql.size() && isNameChar(sql[end]))
                ++end;
            const QString name = sql.mid(i + 1, end - i - 1);
            qsizetype index = 0;
            while (index < names.size() && names[index].compare(name, Qt::CaseInsensitive) != 0)
                ++index;
            if (index == names.size())
                names.append(name);
            positional += u'$' + QString::number(index + 1);
            i = end - 1;
            continue;
        }
        positional += c;
    }
    return positional.toUtf8();
}

struct ResultFree {
    void operator()(PGresult* result) const { PQclear(result); }
};
using Result = std::unique_ptr<PGresult, ResultFree>;

// Row `r` of a result, each value as its column's engine type.
QVariantList Row(const PGresult* rows, int r, const std::vector<const ColumnDef*>& columns, const std::vector<Oid>& types,
                 bool binary, std::vector<ColumnTexts>& texts)
{
    // Nulls become null QVariants. A value goes through EngineValue when its column is a known
    // table column and the type read differs from that column's engine type, for example an int4
    // read for a BigInt column. Computed columns, which have a null ColumnDef, keep the type read.
    QVariantList row;
    row.reserve(static_cast<qsizetype>(columns.size()));
    for (std::size_t c = 0; c < columns.size(); ++c) {
        const int i = static_cast<int>(c);
        if (PQgetisnull(rows, r, i)) {
            row.append(QVariant());
            continue;
        }
        const char* value = PQgetvalue(rows, r, i);
        const int length = PQgetlength(rows, r, i);
        QVariant read = binary ? BinaryValue(types[c], value, length, texts[c]) : TextValue(types[c], value, length, texts[c]);
        if (columns[c] && read.typeId() != MetaTypeOf(columns[c]->Type))
            read = EngineValue(read, columns[c]);
        row.append(std::move(read));
    }
    return row;
}

// Only a finished command or a complete row set counts as success; a null result fails.
bool Succeeded(const PGresult* result)
{
    const ExecStatusType status = PQresultStatus(result);
    return result && (status == PGRES_COMMAND_OK || status == PGRES_TUPLES_OK);
}

}  // namespace

// Qt's PostgreSQL driver wraps its PGconn* in the handle variant under either spelling of the type
// name; any other driver gives null.
pg_conn* PostgresHandle(const QSqlDatabase& connection)
{
    const QVariant handle = connection.driver()->handle();
    if (qstrcmp(handle.typeName(), "pg_conn*") != 0 && qstrcmp(handle.typeName(), "PGconn*") != 0)
        return nullptr;
    return *static_cast<PGconn* const*>(handle.constData());
}

PostgresStatement::PostgresStatement(pg_conn* server, const QString& sql, const SqlFlavor& flavor)
    : server_(server), flavor_(flavor)
{
    // parameters_ receives the names in $1, $2 … order. It stays empty for a statement without
    // parameters, which Run then never prepares.
    sql_ = PositionalSql(sql, parameters_);
}

PostgresStatement::~PostgresStatement() { Deallocate(); }

void PostgresStatement::Deallocate()
{
    if (name_.isEmpty())
        return;
    // Refused inside a failed transaction; the name is never used again.
    PQclear(PQexec(server_, "DEALLOCATE " + name_));
    // Clearing the name makes a second call, such as the one from the destructor, do nothing.
    name_.clear();
}

EEDBError PostgresStatement::Error(const PGresult* result, const TableDef* table) const
{
    // With no result, the connection's message is used and the state is empty, which Translate
    // maps to a Connection error.
    const char* state = result ? PQresultErrorField(result, PG_DIAG_SQLSTATE) : nullptr;
    const QString message = QString::fromUtf8(result ? PQresultErrorMessage(result) : PQerrorMessage(server_));
    return flavor_.Translate(QSqlError(QStringLiteral("Sorgu çalıştırılamadı"), message, QSqlError::StatementError,
                                       QString::fromLatin1(state ? state : "")),
                             table);
}

void PostgresStatement::Prepare(const TableDef* table)
{
    // The atomic counter gives every prepared statement in the process its own name, such as
    // parvo_1 and parvo_2, so names never clash on one connection.
    static std::atomic<quint64> made{0};
    const QByteArray name = "parvo_" + QByteArray::number(++made);
    // No parameter types are passed, so the server infers each from its use; SameValueSql adds
    // casts so that inference has a type to use.
    const Result prepared(PQprepare(server_, name.constData(), sql_.constData(), static_cast<int>(parameters_.size()), nullptr));
    if (!Succeeded(prepared.get()))
        throw Error(prepared.get(), table);
    // The name is stored before the describe, so Deallocate can still free it when the describe
    // fails.
    name_ = name;
    const Result described(PQdescribePrepared(server_, name_.constData()));
    if (!Succeeded(described.get()))
        throw Error(described.get(), table);
    // Binary only when every result column has a reader; a statement with no result columns stays
    // binary.
    binary_ = true;
    for (int i = 0; i < PQnfields(described.get()); ++i)
        binary_ = binary_ && HasBinaryReader(PQftype(described.get(), i));
}

bool PostgresStatement::Send(const EngineParams& params) const
{
    // An unprepared statement goes as plain text without parameters and asks for text results.
    if (parameters_.isEmpty())
        return PQsendQueryParams(server_, sql_.constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    const auto count = static_cast<std::size_t>(parameters_.size());
    std::vector<QByteArray> bytes(count);
    std::vector<const char*> values(count, nullptr);
    std::vector<int> lengths(count, 0);
    std::vector<int> formats(count, 0);
    for (std::size_t i = 0; i < count; ++i) {
        // Given values match names without regard to case. A name with no given value, or with a
        // null one, is sent as SQL null.
        const auto given = std::find_if(params.begin(), params.end(), [&](const auto& p) {
            return p.first.compare(parameters_[static_cast<qsizetype>(i)], Qt::CaseInsensitive) == 0;
        });
        if (given == params.end() || IsNullValue(given->second))
            continue;
        bytes[i] = ParameterBytes(given->second);
        values[i] = bytes[i].constData();
        lengths[i] = static_cast<int>(bytes[i].size());
        // Format 1 marks a byte array as binary, so the server takes its bytes unescaped; every
        // other value goes as text.
        formats[i] = given->second.typeId() == QMetaType::QByteArray ? 1 : 0;
    }
    // The result format follows binary_ as Prepare set it.
    return PQsendQueryPrepared(server_, name_.constData(), static_cast<int>(count), values.data(), lengths.data(),
                               formats.data(), binary_ ? 1 : 0) == 1;
}

PGresult* PostgresStatement::Receive(EngineResult& result, const ColumnLookup& columnOf) const
{
    // Rows come one at a time, so that they are read while the server is
    // still sending the next ones, and no copy of all of them is kept.
    PQsetSingleRowMode(server_);
    // Only the first failed result is kept, and its ownership passes to the caller; a null return
    // means success.
    Result failed;
    bool received = false;
    std::vector<const ColumnDef*> columns;
    std::vector<Oid> types;
    std::vector<ColumnTexts> texts;
    // Every result is taken, also after an error: the connection is ready
    // for the next statement only then.
    while (PGresult* raw = PQgetResult(server_)) {
        Result part(raw);
        received = true;
        const ExecStatusType status = PQresultStatus(raw);
        if (status != PGRES_SINGLE_TUPLE && status != PGRES_TUPLES_OK && status != PGRES_COMMAND_OK) {
            if (!failed)
                failed = std::move(part);
            continue;
        }
        const int count = PQnfields(raw);
        // Fields and column lookups come from the first result that has columns. columnOf gives a
        // table's column definition, or null for a computed column.
        if (columns.empty() && count > 0) {
            for (int i = 0; i < count; ++i) {
                const QString name = QString::fromUtf8(PQfname(raw, i));
                const ColumnDef* column = columnOf ? columnOf(name) : nullptr;
                columns.push_back(column);
                types.push_back(PQftype(raw, i));
                result.Fields.push_back(column ? EngineField{name, column->Type, column->Size, false}
                                               : EngineField{name, SqlTypeOf(types.back()), 0, true});
            }
            // One ColumnTexts per column, shared by all the rows of that column.
            texts.resize(static_cast<std::size_t>(count));
        }
        const bool binary = PQbinaryTuples(raw) != 0;
        for (int r = 0; r < PQntuples(raw); ++r)
            result.Rows.push_back(Row(raw, r, columns, types, binary, texts));
        // Only the closing result, not each single row, carries the command's row count.
        if (status != PGRES_SINGLE_TUPLE) {
            const char* affected = PQcmdTuples(raw);
            result.RowsAffected = affected && *affected ? QByteArray(affected).toLongLong() : 0;
        }
    }
    // When no result arrived at all, a fatal error is made, so the caller throws.
    if (!received && !failed)
        failed.reset(PQmakeEmptyPGresult(server_, PGRES_FATAL_ERROR));
    return failed.release();
}

// Sends the statements ahead as text, then this one when withOwn is set, then a sync, and reads
// the results back in that order. After a failure the server aborts the rest of the pipeline;
// keepFirst drops those later results, so the first error is the one returned. A statement ahead
// counts as done only when its result is a finished command.
PGresult* PostgresStatement::RunAhead(const QStringList& ahead, bool withOwn, const EngineParams& params,
                                      EngineResult& result, const ColumnLookup& columnOf) const
{
    // All in one step (libpq's pipeline mode): one wait for the server, not
    // one for each statement.
    if (PQenterPipelineMode(server_) != 1)
        return PQmakeEmptyPGresult(server_, PGRES_FATAL_ERROR);
    bool sent = true;
    for (const QString& sql : ahead)
        sent = sent && PQsendQueryParams(server_, sql.toUtf8().constData(), 0, nullptr, nullptr, nullptr, nullptr, 0) == 1;
    sent = sent && (!withOwn || Send(params)) && PQpipelineSync(server_) == 1;
    Result failed;
    if (!sent)
        failed.reset(PQmakeEmptyPGresult(server_, PGRES_FATAL_ERROR));
    const auto keepFirst = [&failed](PGresult* error) {
        if (failed)
            PQclear(error);
        else
            failed.reset(error);
    };
    // Each statement's results end with a null; the step ends with its sync.
    const auto broken = [this] { return PQstatus(server_) == CONNECTION_BAD; };
    // Reading stops once the connection is bad, since no more results will come.
    for (qsizetype i = 0; sent && i < ahead.size() && !broken(); ++i) {
        while (PGresult* raw = PQgetResult(server_)) {
            if (PQresultStatus(raw) == PGRES_COMMAND_OK)
                PQclear(raw);
            else
                keepFirst(raw);
        }
    }
    if (sent && withOwn && !broken()) {
        if (PGresult* own = Receive(result, columnOf))
            keepFirst(own);
    }
    // Drains up to the sync result, so the connection leaves pipeline mode ready for the next
    // statement.
    while (sent && !broken()) {
        const Result end(PQgetResult(server_));
        if (end && PQresultStatus(end.get()) == PGRES_PIPELINE_SYNC)
            break;
    }
    PQexitPipelineMode(server_);
    return failed.release();
}

// A statement with parameters that is not yet prepared runs its statements ahead alone first, is
// prepared next, and then runs by itself. Any other statement goes in one pipeline with the
// statements ahead.
EngineResult PostgresStatement::Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table,
                                    const QStringList& ahead)
{
    // A statement without parameters is most often run once (its values are
    // written in it): it goes in one step, without being prepared, and its
    // rows come as text.
    const bool prepared = !parameters_.isEmpty();
    EngineResult result;
    QStringList first = ahead;
    if (!first.isEmpty() && prepared && name_.isEmpty()) {
        // The statements ahead come first, also before the preparing: a
        // savepoint among them must be there when the preparing fails.
        const Result failed(RunAhead(std::exchange(first, {}), false, params, result, columnOf));
        if (failed)
            throw Error(failed.get(), nullptr);
    }
    if (prepared && name_.isEmpty())
        Prepare(table);
    const auto attempt = [&](const QStringList& before) {
        if (!before.isEmpty())
            return Result(RunAhead(before, true, params, result, columnOf));
        return Result(Send(params) ? Receive(result, columnOf) : PQmakeEmptyPGresult(server_, PGRES_FATAL_ERROR));
    };
    Result failed = attempt(first);
    if (failed) {
        // The server refuses a prepared statement whose result columns
        // changed since (another program altered the table); prepared anew,
        // it runs once more.
        const char* state = PQresultErrorField(failed.get(), PG_DIAG_SQLSTATE);
        // 0A000 is the feature-not-supported state; only a prepared statement is retried, and only
        // once.
        if (!prepared || !state || qstrcmp(state, "0A000") != 0)
            throw Error(failed.get(), table);
        Deallocate();
        Prepare(table);
        // Rows of the failed attempt are dropped, so they do not mix with the rows of the rerun.
        result = {};
        // No statements ahead this time: they were already sent with the first attempt.
        failed = attempt({});
        if (failed)
            throw Error(failed.get(), table);
    }
    return result;
}
