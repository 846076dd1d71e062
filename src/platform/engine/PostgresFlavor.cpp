/*
 * Turns the engine's table definitions and token lists into PostgreSQL text, and maps the server's
 * errors back to engine errors. Case-insensitive text columns get the public.trk_ci collation that
 * ServerObjectsSql creates. DataSql passes each data statement through three token rewrites before
 * WriteTokens prints it: information tables first, then LIKE into public.trk_like calls, then
 * NULLS FIRST/LAST on each ORDER BY item. CreateTableSql names each VarChar length check after its
 * column, so Translate can find that column again from a check-violation message. NewStatement
 * hands the libpq handle of the Qt connection to a PostgresStatement.
 */
#include "PostgresFlavor.h"

#include "PostgresStatement.h"

#include <QRegularExpression>
#include <QSqlDriver>
#include <QUuid>

#include <libpq-fe.h>

namespace {

// Must match the name made by the first statement of ServerObjectsSql; column definitions and the
// metadata table's Name column both use it.
const QString Collation = QStringLiteral("public.trk_ci");

// VarChar and Clob are both stored as unbounded text; the CHECK constraint that CreateTableSql
// adds keeps VarChar's Size. A type outside the switch gives an empty string.
QString StorageType(const ColumnDef& column)
{
    switch (column.Type) {
    case SqlType::Integer: return QStringLiteral("integer");
    case SqlType::BigInt: return QStringLiteral("bigint");
    case SqlType::SmallInt: return QStringLiteral("smallint");
    case SqlType::VarChar:
    case SqlType::Clob: return QStringLiteral("text");
    case SqlType::Date: return QStringLiteral("date");
    case SqlType::Boolean: return QStringLiteral("boolean");
    case SqlType::Blob: return QStringLiteral("bytea");
    case SqlType::Float: return QStringLiteral("double precision");
    case SqlType::Timestamp: return QStringLiteral("timestamp");
    }
    return {};
}

// The extent [begin, end) of the operand that ends just before `at`.
std::size_t OperandBefore(const std::vector<SqlToken>& tokens, std::size_t at)
{
    // Walks left from `at` over one operand: a literal, parameter or name, or a parenthesized
    // group with an optional function name before it, plus any dotted parts. Example: for `t .
    // Name LIKE :p` with `at` on LIKE, Name is taken, the dot sends the walk on, t is taken, and 0
    // is returned.
    std::size_t begin = at;
    while (begin > 0) {
        const SqlToken& token = tokens[begin - 1];
        if (token.IsSymbol(u")")) {
            int depth = 0;
            // The closing parenthesis itself is counted, so depth reaches zero exactly on its
            // matching opening one, and begin then points at that opening parenthesis.
            do {
                --begin;
                depth += tokens[begin].IsSymbol(u")") ? 1 : tokens[begin].IsSymbol(u"(") ? -1 : 0;
            } while (begin > 0 && depth > 0);
            if (begin > 0 && tokens[begin - 1].kind == SqlToken::Word)
                --begin;  // a function's name
        } else if (token.IsName() || token.kind == SqlToken::String || token.kind == SqlToken::Parameter
                   || token.kind == SqlToken::Number) {
            --begin;
        } else {
            // Any other token, such as an operator symbol, ends the walk with nothing more taken.
            break;
        }
        if (begin > 0 && tokens[begin - 1].IsSymbol(u"."))
            --begin;  // a qualified name: keep walking
        else
            break;
    }
    return begin;
}

// The end of the operand that starts at `at`, with any "||" chain.
std::size_t OperandAfter(const std::vector<SqlToken>& tokens, std::size_t at)
{
    std::size_t end = at;
    for (;;) {
        // Returns the index one past the operand. Example: starting on :p in `:p || '%' ESCAPE
        // '!'`, the parameter is taken, || sends the loop on, '%' is taken, and the index of
        // ESCAPE is returned.
        if (end + 1 < tokens.size() && tokens[end].kind == SqlToken::Word && tokens[end + 1].IsSymbol(u"("))
            ++end;  // a function's name
        if (tokens[end].IsSymbol(u"(")) {
            int depth = 0;
            do {
                depth += tokens[end].IsSymbol(u"(") ? 1 : tokens[end].IsSymbol(u")") ? -1 : 0;
                ++end;
            } while (end < tokens.size() && depth > 0 && tokens[end].kind != SqlToken::End);
        } else if (tokens[end].kind != SqlToken::End && tokens[end].kind != SqlToken::Symbol) {
            ++end;
            while (end + 1 < tokens.size() && tokens[end].IsSymbol(u".") && tokens[end + 1].IsName())
                end += 2;
        }
        if (!tokens[end].IsSymbol(u"||"))
            return end;
        ++end;
    }
}

// A LIKE B [ESCAPE c] becomes public.trk_like(A, B [, c]).
std::vector<SqlToken> WithTurkishLike(std::vector<SqlToken> tokens)
{
    // Example: `a NOT LIKE 'x%' ESCAPE '!'` becomes `NOT public.trk_like( a , 'x%' , '!' )`. The
    // inserted tokens take the offset of LIKE, and the comma before the escape takes the offset of
    // ESCAPE.
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        if (!tokens[i].IsWord(u"LIKE"))
            continue;
        // A NOT right before LIKE moves to the front of the call, so the whole negated test is
        // replaced.
        const bool negated = i > 0 && tokens[i - 1].IsWord(u"NOT");
        const std::size_t operatorAt = negated ? i - 1 : i;
        const std::size_t leftBegin = OperandBefore(tokens, operatorAt);
        const std::size_t rightEnd = OperandAfter(tokens, i + 1);
        std::size_t end = rightEnd;
        std::vector<SqlToken> call{{SqlToken::Raw, negated ? QStringLiteral("NOT public.trk_like(")
                                                            : QStringLiteral("public.trk_like("), tokens[i].offset}};
        call.insert(call.end(), tokens.begin() + static_cast<std::ptrdiff_t>(leftBegin),
                    tokens.begin() + static_cast<std::ptrdiff_t>(operatorAt));
        call.push_back({SqlToken::Symbol, QStringLiteral(","), tokens[i].offset});
        call.insert(call.end(), tokens.begin() + static_cast<std::ptrdiff_t>(i + 1),
                    tokens.begin() + static_cast<std::ptrdiff_t>(rightEnd));
        if (tokens[end].IsWord(u"ESCAPE") && end + 1 < tokens.size()) {
            call.push_back({SqlToken::Symbol, QStringLiteral(","), tokens[end].offset});
            call.push_back(tokens[end + 1]);
            end += 2;
        }
        call.push_back({SqlToken::Symbol, QStringLiteral(")"), tokens[i].offset});
        tokens.erase(tokens.begin() + static_cast<std::ptrdiff_t>(leftBegin), tokens.begin() + static_cast<std::ptrdiff_t>(end));
        tokens.insert(tokens.begin() + static_cast<std::ptrdiff_t>(leftBegin), call.begin(), call.end());
        // Scanning resumes after the call's closing parenthesis, so any LIKE copied into the right
        // operand is not visited again.
        i = leftBegin + call.size() - 1;
    }
    return tokens;
}

// Nulls sort before every value in ascending order, as on the local engine:
// each ORDER BY item gets NULLS FIRST (NULLS LAST when descending).
std::vector<SqlToken> WithNullsFirst(const std::vector<SqlToken>& tokens)
{
    std::vector<SqlToken> result;
    int depth = 0;
    std::vector<int> orderDepths;  // depths at which an ORDER BY list is open
    // Appends the NULLS clause to the item just copied; a DESC as its last token marks the item
    // descending.
    const auto closeItem = [&](qsizetype offset) {
        const bool descending = !result.empty() && result.back().IsWord(u"DESC");
        result.push_back({SqlToken::Raw, descending ? QStringLiteral("NULLS LAST") : QStringLiteral("NULLS FIRST"), offset});
    };
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        const SqlToken& token = tokens[i];
        // This is computed before the token changes depth, so a closing parenthesis is checked at
        // the depth of the list it closes.
        const bool inOrder = !orderDepths.empty() && orderDepths.back() == depth;
        const bool ends = token.kind == SqlToken::End || token.IsSymbol(u")") || token.IsWord(u"LIMIT")
                          || token.IsWord(u"OFFSET") || token.IsWord(u"UNION");
        // Example: `ORDER BY a DESC, b LIMIT 5` becomes `ORDER BY a DESC NULLS LAST, b NULLS FIRST
        // LIMIT 5`. Commas inside a function call sit at a deeper depth and leave the item open.
        if (inOrder && (ends || token.IsSymbol(u","))) {
            closeItem(token.offset);
            if (ends)
                orderDepths.pop_back();
        }
        if (token.IsSymbol(u"("))
            ++depth;
        else if (token.IsSymbol(u")"))
            --depth;
        result.push_back(token);
        // A list opens at the current depth once BY is copied, so a subquery's ORDER BY is tracked
        // apart from an outer one on the stack.
        if (token.IsWord(u"BY") && i > 0 && tokens[i - 1].IsWord(u"ORDER"))
            orderDepths.push_back(depth);
    }
    return result;
}

}  // namespace

QStringList PostgresFlavor::ServerObjectsSql()
{
    return {
        QStringLiteral("CREATE COLLATION IF NOT EXISTS public.trk_ci "
                       "(provider = icu, locale = 'tr-TR-u-ks-level2', deterministic = false)"),
        // Without an ESCAPE clause no character escapes, as on the local engine
        // (the server's own LIKE would take a backslash as its escape).
        QStringLiteral("CREATE OR REPLACE FUNCTION public.trk_like(a text, b text, e text DEFAULT '') "
                       "RETURNS boolean LANGUAGE sql IMMUTABLE AS "
                       "$$ SELECT lower(a COLLATE \"tr-TR-x-icu\") LIKE lower(b COLLATE \"tr-TR-x-icu\") ESCAPE e $$"),
    };
}

void PostgresFlavor::Prepare(QSqlDatabase& connection) const
{
    // Notices such as "already exists, skipping" are no news to the program.
    QSqlQuery(connection).exec(QStringLiteral("SET client_min_messages TO WARNING"));
}

// A closed Qt connection, or one whose handle is not libpq's, counts as lost.
bool PostgresFlavor::ConnectionLost(const QSqlDatabase& connection) const
{
    if (!connection.isOpen())
        return true;
    // Qt's driver tells no lost connection from any other failure. The
    // server's last words ("terminating connection") arrive as an error of
    // the statement; libpq marks the connection bad once it reads what
    // followed them, the closed socket (which does not wait for an answer).
    PGconn* server = PostgresHandle(connection);
    return server == nullptr || PQconsumeInput(server) == 0 || PQstatus(server) == CONNECTION_BAD;
}

// A connection whose driver gives no libpq handle fails here with a Connection error.
std::unique_ptr<BackendStatement> PostgresFlavor::NewStatement(const QSqlDatabase& connection, const QString& sql) const
{
    PGconn* server = PostgresHandle(connection);
    if (!server)
        throw EEDBError(EEDBError::Connection, QStringLiteral("Veritabanı sunucusuyla bağlantı yok."));
    return std::make_unique<PostgresStatement>(server, sql, *this);
}

// Example: a case-insensitive VarChar column of Size 30 gives text COLLATE public.trk_ci and a
// char_length <= 30 check that carries the column's quoted name. Translate reads that name back.
// Defaults are inserted as their given text.
QString PostgresFlavor::CreateTableSql(const TableDef& table, const QString& name) const
{
    QStringList lines;
    for (const ColumnDef& column : table.Columns) {
        const QString quoted = QuoteSqlName(column.Name);
        QString line = quoted + u' ' + StorageType(column);
        if (column.Identity)
            line += QStringLiteral(" GENERATED BY DEFAULT AS IDENTITY");
        if (column.CaseInsensitive)
            line += QStringLiteral(" COLLATE ") + Collation;
        if (!column.Default.isEmpty())
            line += QStringLiteral(" DEFAULT ") + column.Default;
        if (column.Type == SqlType::VarChar)
            line += QStringLiteral(" CONSTRAINT %1 CHECK (char_length(%1) <= %2)").arg(quoted).arg(column.Size);
        lines.append(line);
    }
    if (!table.PrimaryKey.isEmpty()) {
        QStringList keys;
        for (const QString& key : table.PrimaryKey)
            keys.append(QuoteSqlName(key));
        // Key names are unique in a schema; the declared name stays in the definition.
        const QString keyName = QStringLiteral("pk_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
        lines.append(QStringLiteral("CONSTRAINT %1 PRIMARY KEY (%2)").arg(QuoteSqlName(keyName), keys.join(QStringLiteral(", "))));
    }
    return QStringLiteral("CREATE TABLE %1 (\n  %2\n)").arg(QuoteSqlName(name), lines.join(QStringLiteral(",\n  ")));
}

QString PostgresFlavor::MetadataTableSql() const
{
    // Because of IF NOT EXISTS any connection can run this. Name uses the case-insensitive
    // collation, so names that differ only in case collide on the primary key.
    return QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (\"Name\" text COLLATE %2 PRIMARY KEY, "
                          "\"Version\" double precision NOT NULL, \"Definition\" text NOT NULL)")
        .arg(QuoteSqlName(MetadataTable), Collation);
}

QString PostgresFlavor::LockTableSql(const TableDef& table) const
{
    // Waits for the changes of others in progress, holds off new ones; readers go on.
    return QStringLiteral("LOCK TABLE %1 IN SHARE ROW EXCLUSIVE MODE").arg(QuoteSqlName(table.Name));
}

// Moves the identity's sequence to the table's maximum. Example: a maximum of 42 gives setval(…,
// 42, true), so the next value is 43; an empty table gives setval(…, 1, false), so the next value
// is 1. The table goes in as its quoted name inside a string, because that argument is parsed as
// an SQL name; the column goes in bare, because that argument is taken literally. A table without
// an identity gives an empty string.
QString PostgresFlavor::IdentitySyncSql(const TableDef& table) const
{
    const auto identity = std::find_if(table.Columns.begin(), table.Columns.end(), [](const ColumnDef& c) { return c.Identity; });
    if (identity == table.Columns.end())
        return {};
    const QString column = QuoteSqlName(identity->Name);
    QString tableText = QuoteSqlName(table.Name);
    QString columnText = identity->Name;
    return QStringLiteral("SELECT setval(pg_get_serial_sequence(%1, %2), GREATEST(COALESCE(MAX(%3), 0), 1), "
                          "MAX(%3) IS NOT NULL) FROM %4")
        .arg(QuoteSqlString(tableText), QuoteSqlString(columnText), column, QuoteSqlName(table.Name));
}

void PostgresFlavor::Repair(QSqlDatabase& connection, const TableDef& table) const
{
    // Rebuilds every index of the table; a failure is translated with the table, so check
    // violations can name a column.
    QSqlQuery query(connection);
    if (!query.exec(QStringLiteral("REINDEX TABLE %1").arg(QuoteSqlName(table.Name))))
        throw Translate(query.lastError(), &table);
}

QString PostgresFlavor::ConvertSql(const QString& value, const ColumnDef& to) const
{
    // VarChar maps to text, so this cast does not check the column's Size.
    return QStringLiteral("CAST(%1 AS %2)").arg(value, StorageType(to));
}

QString PostgresFlavor::DataSql(const std::vector<SqlToken>& tokens,
                                const std::function<QString(const QString&)>& nameOf) const
{
    // Each rewrite works on the output of the one before it; nameOf then maps names as the tokens
    // are printed.
    return WriteTokens(WithNullsFirst(WithTurkishLike(WithInformationTables(tokens))), nameOf);
}

QString PostgresFlavor::SameValueSql(const QString& quotedColumn, const QString& parameter, const ColumnDef& column) const
{
    // Text is compared under the C collation, byte by byte, so values that differ only in case
    // count as different. IS NOT DISTINCT FROM treats two nulls as equal. Other types cast the
    // parameter to the column's storage type.
    if (column.IsText())
        return QStringLiteral("%1 COLLATE \"C\" IS NOT DISTINCT FROM %2").arg(quotedColumn, parameter);
    return QStringLiteral("%1 IS NOT DISTINCT FROM CAST(%2 AS %3)").arg(quotedColumn, parameter, StorageType(column));
}

EEDBError PostgresFlavor::Translate(const QSqlError& error, const TableDef* table) const
{
    // The server's own text is preferred. The SQLSTATE checks below run from most to least
    // specific.
    const QString state = error.nativeErrorCode();
    const QString message = error.databaseText().isEmpty() ? error.text() : error.databaseText().trimmed();
    static const QRegularExpression checkName(QStringLiteral("check constraint \"([^\"]+)\""));
    // 23514 is a check violation, and CreateTableSql named each such constraint after its column,
    // so a match gives a too-long-text message with that column's Size. No table or no match falls
    // through to the general class 23 case.
    if (state == u"23514" && table) {
        const QRegularExpressionMatch match = checkName.match(message);
        const int index = match.hasMatch() ? table->IndexOf(match.captured(1)) : -1;
        if (index >= 0) {
            const ColumnDef& column = table->Columns[static_cast<std::size_t>(index)];
            return {EEDBError::Constraint, QStringLiteral("'%1' tablosunun '%2' alanı için metin çok uzun (en çok %3 karakter).")
                                               .arg(table->Name, column.Name).arg(column.Size)};
        }
    }
    // Class 23 holds integrity violations and class 22 data exceptions, such as out-of-range
    // values.
    if (state.startsWith(u"23") || state.startsWith(u"22"))
        return {EEDBError::Constraint, QStringLiteral("Kayıt kabul edilmedi: %1").arg(message)};
    // Undefined table, undefined column, invalid schema name and undefined function.
    if (state == u"42P01" || state == u"42703" || state == u"3F000" || state == u"42883")
        return {EEDBError::NotFound, QStringLiteral("Veritabanı hatası: %1").arg(message)};
    if (state == u"42601")
        return {EEDBError::Syntax, QStringLiteral("SQL hatası: %1").arg(message)};
    // Class 08 is connection trouble and class 28 failed authorization. An empty state, which
    // PostgresStatement::Error gives when there is no result, also counts as connection trouble.
    if (state.startsWith(u"08") || state.startsWith(u"28") || state.isEmpty())
        return {EEDBError::Connection, QStringLiteral("Veritabanı sunucusuyla bağlantı hatası: %1").arg(message)};
    // Class XX holds the server's internal errors.
    if (state.startsWith(u"XX"))
        return {EEDBError::Damaged, QStringLiteral("Veritabanı bozuk: %1").arg(message)};
    return {EEDBError::Backend, QStringLiteral("Veritabanı hatası: %1").arg(message)};
}
