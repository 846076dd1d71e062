/*
 * Turns the engine's SQL text into tokens, and quotes names, texts and LIKE prefixes for SQL
 * written back. TokenizeSql scans left to right, picks each token's kind from its first one or two
 * characters and hands quoted runs to ReadQuoted. Every token keeps its 0-based offset, which
 * error messages show plus one. The quoting helpers do not use the tokenizer, and LikeStartsWith
 * builds on QuoteSqlString.
 */
#include "SqlLexer.h"

#include "EEDBError.h"

#include <QStringList>

namespace {

bool IsNameStart(QChar ch) { return ch.isLetter() || ch == u'_'; }
bool IsNamePart(QChar ch) { return ch.isLetterOrNumber() || ch == u'_' || ch == u'$'; }

// Reads a quoted run starting at `at` (the opening quote); a doubled quote
// stands for one. Returns the position after the closing quote.
qsizetype ReadQuoted(const QString& sql, qsizetype at, QString& value)
{
    // The opening character also closes the run, so a double quote inside a text literal is plain
    // content. Example: 'it''s' gives it's and returns the index just past the final quote.
    const QChar quote = sql.at(at);
    for (qsizetype i = at + 1; i < sql.size(); ++i) {
        if (sql.at(i) != quote) {
            value += sql.at(i);
        } else if (i + 1 < sql.size() && sql.at(i + 1) == quote) {
            value += quote;
            ++i;
        } else {
            return i + 1;
        }
    }
    throw EEDBError(EEDBError::Syntax,
                    QStringLiteral("SQL ifadesinde kapanmamış tırnak (konum %1).").arg(at + 1));
}

}  // namespace

std::vector<SqlToken> TokenizeSql(const QString& sql)
{
    static const QStringList twoCharSymbols{"<>", "<=", ">=", "!=", "||"};
    std::vector<SqlToken> tokens;
    qsizetype i = 0;
    while (i < sql.size()) {
        const QChar ch = sql.at(i);
        if (ch.isSpace()) {
            ++i;
        } else if (sql.mid(i, 2) == u"--") {
            const qsizetype end = sql.indexOf(u'\n', i);
            i = end < 0 ? sql.size() : end + 1;
        } else if (sql.mid(i, 2) == u"/*") {
            const qsizetype end = sql.indexOf(QStringLiteral("*/"), i + 2);
            i = end < 0 ? sql.size() : end + 2;
        } else if (ch == u'\'' || ch == u'"') {
            SqlToken token{ch == u'"' ? SqlToken::QuotedName : SqlToken::String, {}, i};
            i = ReadQuoted(sql, i, token.text);
            tokens.push_back(token);
        } else if (ch == u':' && i + 1 < sql.size() && IsNameStart(sql.at(i + 1))) {
            qsizetype end = i + 1;
            while (end < sql.size() && IsNamePart(sql.at(end)))
                ++end;
            tokens.push_back({SqlToken::Parameter, sql.mid(i + 1, end - i - 1), i});
            i = end;
        } else if (IsNameStart(ch)) {
            qsizetype end = i;
            while (end < sql.size() && IsNamePart(sql.at(end)))
                ++end;
            tokens.push_back({SqlToken::Word, sql.mid(i, end - i), i});
            i = end;
        } else if (ch.isDigit() && ch.unicode() < 128) {
            qsizetype end = i;
            while (end < sql.size() && ((sql.at(end).isDigit() && sql.at(end).unicode() < 128) || sql.at(end) == u'.'))
                ++end;
            tokens.push_back({SqlToken::Number, sql.mid(i, end - i), i});
            i = end;
        } else if (twoCharSymbols.contains(sql.mid(i, 2))) {
            tokens.push_back({SqlToken::Symbol, sql.mid(i, 2), i});
            i += 2;
        } else if (QStringLiteral("(),.;=<>+-*/%").contains(ch)) {
            tokens.push_back({SqlToken::Symbol, QString(ch), i});
            ++i;
        } else {
            throw EEDBError(EEDBError::Syntax,
                            QStringLiteral("SQL ifadesinde beklenmeyen karakter '%1' (konum %2).").arg(ch).arg(i + 1));
        }
    }
    tokens.push_back({SqlToken::End, {}, sql.size()});
    return tokens;
}

QString QuoteSqlName(const QString& name)
{
    QString doubled = name;
    return u'"' + doubled.replace(u'"', QStringLiteral("\"\"")) + u'"';
}

QString QuoteSqlString(const QString& text)
{
    QString doubled = text;
    return u'\'' + doubled.replace(u'\'', QStringLiteral("''")) + u'\'';
}

// Each "%", "_" and "!" gets a "!" in front, and one "%" is appended: "5%_x" gives '5!%!_x%'
// ESCAPE '!'.
QString LikeStartsWith(const QString& text)
{
    // Not a backslash: no backend gives it a second meaning inside the literal.
    constexpr QChar escape = u'!';
    QString pattern;
    pattern.reserve(text.size() + 1);
    for (const QChar c : text) {
        if (c == escape || c == u'%' || c == u'_')
            pattern.append(escape);
        pattern.append(c);
    }
    pattern.append(u'%');
    return QuoteSqlString(pattern) + QStringLiteral(" ESCAPE ") + QuoteSqlString(QString(escape));
}
