#pragma once

#include <QString>

#include <vector>

// Tokens of the engine's SQL text.
struct SqlToken {
    // Raw tokens are made by rewrites and written as they are.
    enum Kind { Word, QuotedName, String, Number, Parameter, Symbol, Raw, End };

    Kind kind = End;
    QString text;          // the name, the literal's value, the parameter name or the symbol
    qsizetype offset = 0;  // where it starts in the statement

    bool IsWord(QStringView word) const { return kind == Word && text.compare(word, Qt::CaseInsensitive) == 0; }
    bool IsSymbol(QStringView symbol) const { return kind == Symbol && text == symbol; }
    bool IsName() const { return kind == Word || kind == QuotedName; }
};

// Splits a statement into tokens; the list always ends with an End token.
// Comments ("--" to the end of the line, "/* */") are skipped. An unterminated
// literal or quoted name, or a character no statement can hold, raises EEDBError.
std::vector<SqlToken> TokenizeSql(const QString& sql);

// A name or text as the engine's SQL writes it: "a""b", 'a''b'.
QString QuoteSqlName(const QString& name);
QString QuoteSqlString(const QString& text);

// The right side of a LIKE that matches values starting with the text, letter
// for letter: "%" and "_" typed by a user are letters, not wildcards
// ('a!_b%' ESCAPE '!').
QString LikeStartsWith(const QString& text);
