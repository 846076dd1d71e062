/*
 * Helpers shared by the SQL flavors: writing a token list back as SQL text with keywords in
 * capitals and names quoted, replacing Information.Tables with a query on the metadata table, and
 * turning stored values into the types of their columns. The keyword and function sets are built
 * once, on first use.
 */
#include "SqlFlavor.h"


#include <QDate>
#include <QSet>

namespace {

const QSet<QString>& Keywords()
{
    // A local static is initialised only once, on the first call, also when threads race to it.
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word :
             {"SELECT", "FROM", "WHERE", "AND", "OR", "NOT", "NULL", "IS", "IN", "EXISTS", "LIKE", "ESCAPE",
              "ORDER", "BY", "GROUP", "HAVING", "DISTINCT", "AS", "INSERT", "INTO", "VALUES", "UPDATE", "SET",
              "DELETE", "ASC", "DESC", "JOIN", "LEFT", "RIGHT", "INNER", "OUTER", "CROSS", "ON", "BETWEEN", "TRUE",
              "FALSE", "CASE", "WHEN", "THEN", "ELSE", "END", "ALL", "ANY", "UNION", "EXCEPT", "INTERSECT",
              "LIMIT", "OFFSET", "CAST", "FOR", "DEFAULT", "INTEGER", "INT", "BIGINT", "SMALLINT", "VARCHAR", "DATE",
              "BOOLEAN", "FLOAT", "DOUBLE", "TIMESTAMP", "CLOB", "BLOB"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

const QSet<QString>& Functions()
{
    static const QSet<QString> words = [] {
        QSet<QString> set;
        for (const char* word : {"COUNT", "MAX", "MIN", "SUM", "AVG", "SUBSTRING", "LEFT", "RIGHT", "UPPER",
                                 "LOWER", "TRIM", "COALESCE", "LENGTH", "CHAR_LENGTH", "CAST", "ABS", "ROUND",
                                 "REPLACE", "EXTRACT", "YEAR", "MONTH", "DAY"})
            set.insert(QString::fromLatin1(word));
        return set;
    }();
    return words;
}

}  // namespace

// The base flavor never reports a lost connection.
bool SqlFlavor::ConnectionLost(const QSqlDatabase& /*connection*/) const { return false; }

std::vector<SqlToken> WithInformationTables(const std::vector<SqlToken>& tokens)
{
    std::vector<SqlToken> result;
    for (std::size_t i = 0; i < tokens.size(); ++i) {
        // Matches the three tokens Information, "." and Tables, in any case; the test needs three
        // tokens left from i.
        if (i + 2 < tokens.size() && tokens[i].IsName() && tokens[i].text.compare(u"Information", Qt::CaseInsensitive) == 0
            && tokens[i + 1].IsSymbol(u".") && tokens[i + 2].IsName()
            && tokens[i + 2].text.compare(u"Tables", Qt::CaseInsensitive) == 0) {
            // The replacement is one Raw token, a subquery on the quoted metadata table named
            // "Tables", and keeps the offset of the token Information.
            result.push_back({SqlToken::Raw,
                              QStringLiteral("(SELECT \"Name\", \"Version\" FROM %1) AS \"Tables\"")
                                  .arg(QuoteSqlName(SqlFlavor::MetadataTable)),
                              tokens[i].offset});
            // With the loop's own step, this passes the dot and Tables as well.
            i += 2;
        } else {
            result.push_back(tokens[i]);
        }
    }
    return result;
}

QString WriteTokens(const std::vector<SqlToken>& tokens, const std::function<QString(const QString&)>& nameOf)
{
    QString sql;
    const auto append = [&](const QString& text, bool glue) {
        // Tokens are joined by single blanks, except that a glued token follows the one before it
        // directly.
        if (!sql.isEmpty() && !glue)
            sql += u' ';
        sql += text;
    };
    for (std::size_t i = 0; i < tokens.size() && tokens[i].kind != SqlToken::End; ++i) {
        const SqlToken& token = tokens[i];
        const bool afterDot = i > 0 && tokens[i - 1].IsSymbol(u".");
        switch (token.kind) {
        case SqlToken::Word: {
            const QString upper = token.text.toUpper();
            // A word is a function only when "(" follows: count( is written COUNT, while a lone
            // count is written as a name.
            const bool call = tokens[i + 1].IsSymbol(u"(") && Functions().contains(upper);
            // After a dot a keyword counts as a column name: in t.date, date goes through nameOf
            // and QuoteSqlName and stays glued to the dot.
            if (call || (!afterDot && Keywords().contains(upper)))
                append(upper, false);
            else
                append(QuoteSqlName(nameOf(token.text)), afterDot);
            break;
        }
        case SqlToken::QuotedName: append(QuoteSqlName(nameOf(token.text)), afterDot); break;
        case SqlToken::String: append(QuoteSqlString(token.text), false); break;
        // Parameters keep their :Name form.
        case SqlToken::Parameter: append(u':' + token.text, false); break;
        // A dot glues to the token before it; the token after it glues through afterDot.
        case SqlToken::Symbol: append(token.text, token.IsSymbol(u".")); break;
        default: append(token.text, false); break;
        }
    }
    return sql;
}

QVariant EngineValue(const QVariant& stored, const ColumnDef* column)
{
    // A null value stays null whatever the column's type.
    if (stored.isNull())
        return {};
    // Without a column definition the value passes unchanged.
    if (!column)
        return stored;
    switch (column->Type) {
    case SqlType::Integer:
    case SqlType::SmallInt: return stored.toInt();
    case SqlType::BigInt: return stored.toLongLong();
    case SqlType::VarChar:
    case SqlType::Clob: return stored.toString();
    case SqlType::Date:
        // Text is read as an ISO date; text that does not parse gives an invalid QDate.
        return stored.typeId() == QMetaType::QDate ? stored : QVariant(QDate::fromString(stored.toString(), Qt::ISODate));
    case SqlType::Timestamp:
        return stored.typeId() == QMetaType::QDateTime
                   ? stored
                   : QVariant(QDateTime::fromString(stored.toString(), Qt::ISODateWithMs));
    // Other values count as true when non-zero: 2 gives true, 0 gives false.
    case SqlType::Boolean: return stored.typeId() == QMetaType::Bool ? stored : QVariant(stored.toLongLong() != 0);
    case SqlType::Blob: return stored.toByteArray();
    case SqlType::Float: return stored.toDouble();
    }
    // Reached only for a type the switch does not list.
    return stored;
}
