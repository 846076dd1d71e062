/*
 * Parses one statement of the engine's dialect into a SqlStatement variant, and applies an ALTER
 * TABLE to a table definition. Parser tokenizes the whole text up front and walks it with a single
 * position. Peek, Next, Accept and Expect and their Symbol forms move that position, and every
 * failure goes through Fail, which throws a syntax EEDBError pointing at the current token. Data
 * statements are recognised by their first word and passed on as tokens without further checks.
 * ApplyAlter works on a copy of the definition, so a refused clause leaves the caller's definition
 * unchanged.
 */
#include "SqlStatement.h"

#include "EEDBError.h"

namespace {

class Parser {
public:
    explicit Parser(const QString& sql) : tokens_(TokenizeSql(sql)) {}

    SqlStatement Statement();

private:
    // An index past the list is clamped to the last token, which TokenizeSql makes End, so
    // lookahead near the end sees End instead of reading out of range.
    const SqlToken& Peek(std::size_t ahead = 0) const
    {
        return tokens_[std::min(pos_ + ahead, tokens_.size() - 1)];
    }
    const SqlToken& Next()
    {
        const SqlToken& token = Peek();
        if (pos_ < tokens_.size() - 1)
            ++pos_;
        return token;
    }
    // Keywords match only unquoted Word tokens, without regard to case, so select is the keyword
    // while "SELECT" in double quotes is a name.
    bool Accept(QStringView word)
    {
        if (!Peek().IsWord(word))
            return false;
        Next();
        return true;
    }
    bool AcceptSymbol(QStringView symbol)
    {
        if (!Peek().IsSymbol(symbol))
            return false;
        Next();
        return true;
    }
    void Expect(QStringView word)
    {
        if (!Accept(word))
            Fail(QStringLiteral("'%1' bekleniyordu").arg(word));
    }
    void ExpectSymbol(QStringView symbol)
    {
        if (!AcceptSymbol(symbol))
            Fail(QStringLiteral("'%1' bekleniyordu").arg(symbol));
    }
    // Both a plain word and a quoted name are taken, so an unquoted keyword can also serve where a
    // name is expected.
    QString ExpectName()
    {
        if (!Peek().IsName())
            Fail(QStringLiteral("bir ad bekleniyordu"));
        return Next().text;
    }
    int ExpectWholeNumber()
    {
        bool ok = false;
        // toInt sets ok only for a whole number that fits an int, so "1.5" or an out-of-range
        // value is refused just like a token that is not a number.
        const int value = Peek().kind == SqlToken::Number ? Peek().text.toInt(&ok) : 0;
        if (!ok)
            Fail(QStringLiteral("bir tam sayı bekleniyordu"));
        Next();
        return value;
    }
    void ExpectEnd()
    {
        // One trailing semicolon is allowed. Anything after it, including a second statement, is
        // refused.
        AcceptSymbol(u";");
        if (Peek().kind != SqlToken::End)
            Fail(QStringLiteral("ifadenin sonu bekleniyordu"));
    }
    [[noreturn]] void Fail(const QString& what) const
    {
        const SqlToken& at = Peek();
        const QString near = at.kind == SqlToken::End ? QStringLiteral("ifadenin sonunda") : QStringLiteral("'%1' yakınında").arg(at.text);
        throw EEDBError(EEDBError::Syntax, QStringLiteral("SQL hatası: %1, %2 (konum %3).").arg(what, near).arg(at.offset + 1));
    }

    ColumnDef ColumnType(const QString& name);
    ColumnDef ColumnDefinition() { return ColumnDefinition(ExpectName()); }
    ColumnDef ColumnDefinition(const QString& name);
    QString DefaultValue();
    std::optional<double> VersionClause();
    QStringList PrimaryKeyColumns();
    CreateTableStatement CreateTable();
    AlterTableStatement AlterTable();

    std::vector<SqlToken> tokens_;
    std::size_t pos_ = 0;
};

ColumnDef Parser::ColumnType(const QString& name)
{
    ColumnDef column;
    column.Name = name;
    // The type word is consumed before the lookup, and on no match the position steps back so that
    // Fail quotes that word. Int, Bool and Double are other spellings of Integer, Boolean and
    // Float.
    const SqlToken& word = Next();
    static const std::pair<const char*, SqlType> names[] = {
        {"Integer", SqlType::Integer},   {"Int", SqlType::Integer},     {"BigInt", SqlType::BigInt},
        {"SmallInt", SqlType::SmallInt}, {"VarChar", SqlType::VarChar}, {"Date", SqlType::Date},
        {"Boolean", SqlType::Boolean},   {"Bool", SqlType::Boolean},    {"CLOB", SqlType::Clob},
        {"BLOB", SqlType::Blob},         {"Float", SqlType::Float},     {"Double", SqlType::Float},
        {"Timestamp", SqlType::Timestamp},
    };
    const auto it = std::find_if(std::begin(names), std::end(names),
                                 [&](const auto& entry) { return word.IsWord(QString::fromLatin1(entry.first)); });
    if (it == std::end(names)) {
        --pos_;
        Fail(QStringLiteral("bir veri tipi bekleniyordu"));
    }
    column.Type = it->second;
    if (column.Type == SqlType::VarChar) {
        ExpectSymbol(u"(");
        column.Size = ExpectWholeNumber();
        ExpectSymbol(u")");
        if (column.Size < 1)
            Fail(QStringLiteral("VarChar uzunluğu en az 1 olmalı"));
    }
    return column;
}

QString Parser::DefaultValue()
{
    // A minus is allowed only before a number. The value is kept as SQL text: - 5 gives "-5",
    // 'a''b' is quoted again, and true, false and null come back as TRUE, FALSE and NULL.
    const bool negative = AcceptSymbol(u"-");
    const SqlToken& token = Next();
    switch (token.kind) {
    case SqlToken::Number: return (negative ? QStringLiteral("-") : QString()) + token.text;
    case SqlToken::String:
        if (!negative)
            return QuoteSqlString(token.text);
        break;
    case SqlToken::Word:
        if (!negative && (token.IsWord(u"True") || token.IsWord(u"False") || token.IsWord(u"NULL")))
            return token.text.toUpper();
        break;
    default: break;
    }
    --pos_;
    Fail(QStringLiteral("bir varsayılan değer bekleniyordu"));
}

ColumnDef Parser::ColumnDefinition(const QString& name)
{
    ColumnDef column = ColumnType(name);
    // Options may come in any order and may repeat, and a later Collate or Default overwrites an
    // earlier one. The loop ends at the first token that starts none of them.
    for (;;) {
        if (Accept(u"Collate")) {
            const QString collation = ExpectName();
            if (!column.IsText())
                Fail(QStringLiteral("yalnız metin sütunlarının karşılaştırma kuralı olur"));
            // Only the collation name's ending counts: TRK_CI, or any name ending in _CI, makes
            // the column case-insensitive, and any other name makes it case-sensitive.
            column.CaseInsensitive = collation.endsWith(QStringLiteral("_CI"), Qt::CaseInsensitive);
        } else if (Accept(u"Generated")) {
            Expect(u"by");
            Expect(u"Default");
            Expect(u"as");
            Expect(u"Identity");
            if (column.Type != SqlType::Integer && column.Type != SqlType::BigInt)
                Fail(QStringLiteral("sayaç sütunu tam sayı olmalı"));
            column.Identity = true;
        } else if (Accept(u"Default")) {
            column.Default = DefaultValue();
        } else {
            return column;
        }
    }
}

std::optional<double> Parser::VersionClause()
{
    if (!Accept(u"VERSION"))
        return std::nullopt;
    bool ok = false;
    // The version must be a single Number token, so "VERSION 2.5" gives 2.5. A minus sign is not
    // taken.
    const double version = Peek().kind == SqlToken::Number ? Peek().text.toDouble(&ok) : 0;
    if (!ok)
        Fail(QStringLiteral("bir sürüm numarası bekleniyordu"));
    Next();
    return version;
}

// PRIMARY KEY (column, ...)
QStringList Parser::PrimaryKeyColumns()
{
    Expect(u"PRIMARY");
    Expect(u"KEY");
    ExpectSymbol(u"(");
    QStringList columns;
    do
        columns.append(ExpectName());
    while (AcceptSymbol(u","));
    ExpectSymbol(u")");
    return columns;
}

CreateTableStatement Parser::CreateTable()
{
    CreateTableStatement statement;
    TableDef& table = statement.Table;
    table.Name = ExpectName();
    ExpectSymbol(u"(");
    // A CONSTRAINT entry may appear anywhere among the columns, and a second one replaces the
    // first.
    do {
        if (Accept(u"CONSTRAINT")) {
            table.PrimaryKeyName = ExpectName();
            table.PrimaryKey = PrimaryKeyColumns();
        } else {
            ColumnDef column = ColumnDefinition();
            if (table.IndexOf(column.Name) >= 0)
                Fail(QStringLiteral("'%1' sütunu iki kez tanımlanmış").arg(column.Name));
            table.Columns.push_back(std::move(column));
        }
    } while (AcceptSymbol(u","));
    ExpectSymbol(u")");
    table.Version = VersionClause().value_or(0.0);
    ExpectEnd();
    // The key columns are checked only after the whole list, so a constraint may name columns
    // declared after it.
    for (const QString& key : std::as_const(table.PrimaryKey)) {
        if (table.IndexOf(key) < 0)
            Fail(QStringLiteral("anahtar sütunu '%1' tabloda yok").arg(key));
    }
    return statement;
}

AlterTableStatement Parser::AlterTable()
{
    AlterTableStatement statement;
    statement.Table = ExpectName();
    do {
        // VERSION ends the clause list, either right after the table name or after a comma, so
        // "ALTER TABLE t VERSION 3" changes only the version.
        if (Peek().IsWord(u"VERSION"))
            break;
        AlterClause clause;
        if (Accept(u"ALTER")) {
            // COLUMN is optional in each clause. Names are not checked against the table here;
            // ApplyAlter does that.
            Accept(u"COLUMN");
            const QString name = ExpectName();
            Expect(u"AS");
            clause.kind = AlterClause::AlterColumn;
            clause.Column = ColumnDefinition(name);
        } else if (Accept(u"ADD")) {
            if (Accept(u"CONSTRAINT")) {
                clause.kind = AlterClause::AddPrimaryKey;
                clause.Name = ExpectName();
                clause.Columns = PrimaryKeyColumns();
            } else {
                Accept(u"COLUMN");
                clause.kind = AlterClause::AddColumn;
                clause.Column = ColumnDefinition();
                if (Accept(u"AT"))
                    clause.At = ExpectWholeNumber();
            }
        } else if (Accept(u"DROP")) {
            Accept(u"COLUMN");
            clause.kind = AlterClause::DropColumn;
            clause.Name = ExpectName();
        } else {
            Fail(QStringLiteral("ALTER, ADD, DROP ya da VERSION bekleniyordu"));
        }
        statement.Clauses.push_back(std::move(clause));
    } while (AcceptSymbol(u","));
    statement.Version = VersionClause();
    ExpectEnd();
    if (statement.Clauses.empty() && !statement.Version)
        Fail(QStringLiteral("değişiklik bekleniyordu"));
    return statement;
}

SqlStatement Parser::Statement()
{
    // The data statement keeps every token, including the leading keyword and End. ReturnsRows is
    // set only for SELECT.
    if (Peek().IsWord(u"SELECT") || Peek().IsWord(u"INSERT") || Peek().IsWord(u"UPDATE") || Peek().IsWord(u"DELETE")) {
        DataStatement data{tokens_, Peek().IsWord(u"SELECT")};
        // Only a semicolon directly before End is dropped, so the backend never receives it.
        if (data.Tokens.size() > 1 && data.Tokens[data.Tokens.size() - 2].IsSymbol(u";"))
            data.Tokens.erase(data.Tokens.end() - 2);
        return data;
    }
    if (Accept(u"CREATE")) {
        if (Accept(u"DATABASE")) {
            CreateDatabaseStatement statement{ExpectName(), {}};
            Expect(u"PATH");
            if (Peek().kind != SqlToken::String)
                Fail(QStringLiteral("klasör yolu bekleniyordu"));
            statement.Path = Next().text;
            ExpectEnd();
            return statement;
        }
        Expect(u"TABLE");
        return CreateTable();
    }
    if (Accept(u"DROP")) {
        if (Accept(u"DATABASE")) {
            DropDatabaseStatement statement{ExpectName(), false};
            if (Accept(u"KEEP")) {
                Expect(u"CONTENTS");
                statement.KeepContents = true;
            }
            ExpectEnd();
            return statement;
        }
        Expect(u"TABLE");
        TableStatement statement{TableStatement::Drop, ExpectName()};
        ExpectEnd();
        return statement;
    }
    if (Accept(u"ALTER")) {
        Expect(u"TABLE");
        return AlterTable();
    }
    for (const auto& [word, kind] : {std::pair{u"REPAIR", TableStatement::Repair}, std::pair{u"EMPTY", TableStatement::Empty}}) {
        if (Accept(word)) {
            Expect(u"TABLE");
            TableStatement statement{kind, ExpectName()};
            ExpectEnd();
            return statement;
        }
    }
    // Reached for any other first word, and for an empty text, which is only an End token.
    Fail(QStringLiteral("bilinmeyen ifade"));
}

// Marked noreturn so that the columnAt lambda below can throw on one path and return an int on the
// other.
[[noreturn]] void Refuse(int code, const QString& message) { throw EEDBError(code, message); }

}  // namespace

SqlStatement ParseSqlStatement(const QString& sql) { return Parser(sql).Statement(); }

TableDef ApplyAlter(const TableDef& table, const AlterTableStatement& alter)
{
    // Clauses run in order on this copy, so each sees the effect of those before it: ADD x
    // followed by DROP x in one statement works.
    TableDef result = table;
    const auto columnAt = [&](const QString& name) {
        const int index = result.IndexOf(name);
        if (index < 0)
            Refuse(EEDBError::NotFound, QStringLiteral("'%1' tablosunda '%2' sütunu yok.").arg(table.Name, name));
        return index;
    };
    for (const AlterClause& clause : alter.Clauses) {
        switch (clause.kind) {
        case AlterClause::AlterColumn: {
            // The column keeps its existing spelling of the name. The clause supplies only the
            // type, size, case rule, identity and default.
            ColumnDef& column = result.Columns[static_cast<std::size_t>(columnAt(clause.Column.Name))];
            column.Type = clause.Column.Type;
            column.Size = clause.Column.Size;
            column.CaseInsensitive = clause.Column.CaseInsensitive;
            column.Identity = clause.Column.Identity || (column.Identity && clause.Column.Type == column.Type);
            // An empty default in the clause keeps the old one, so a default cannot be removed
            // this way.
            if (!clause.Column.Default.isEmpty())
                column.Default = clause.Column.Default;
            break;
        }
        case AlterClause::AddColumn: {
            if (result.IndexOf(clause.Column.Name) >= 0)
                Refuse(EEDBError::AlreadyExists,
                       QStringLiteral("'%1' tablosunda '%2' sütunu zaten var.").arg(table.Name, clause.Column.Name));
            const auto size = static_cast<int>(result.Columns.size());
            // At counts from 1, and anything outside 1..size appends. With three columns, AT 1
            // inserts at index 0, AT 3 inserts at index 2 before the current third column, and AT
            // 0 or AT 9 appends at the end.
            const int at = clause.At >= 1 && clause.At <= size ? clause.At - 1 : size;
            result.Columns.insert(result.Columns.begin() + at, clause.Column);
            break;
        }
        case AlterClause::DropColumn: {
            const int index = columnAt(clause.Name);
            // Key columns are matched without regard to case. An earlier ADD CONSTRAINT in the
            // same statement that names other columns frees them.
            if (result.PrimaryKey.contains(clause.Name, Qt::CaseInsensitive))
                Refuse(EEDBError::Constraint,
                       QStringLiteral("'%1' sütunu birincil anahtarda; silinemez.").arg(clause.Name));
            result.Columns.erase(result.Columns.begin() + index);
            break;
        }
        case AlterClause::AddPrimaryKey:
            // Every named column must exist at this point. The new key and its name fully replace
            // any earlier ones.
            for (const QString& column : clause.Columns)
                columnAt(column);
            result.PrimaryKeyName = clause.Name;
            result.PrimaryKey = clause.Columns;
            break;
        }
    }
    if (alter.Version)
        result.Version = *alter.Version;
    return result;
}
