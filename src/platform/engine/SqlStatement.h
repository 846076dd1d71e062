#pragma once

#include "SqlLexer.h"
#include "SqlSchema.h"

#include <optional>
#include <variant>
#include <vector>

// The statements of the engine's dialect that are not plain data statements.
struct CreateDatabaseStatement {
    QString Name;
    QString Path;
};

struct DropDatabaseStatement {
    QString Name;
    bool KeepContents = false;
};

struct CreateTableStatement {
    TableDef Table;
};

struct AlterClause {
    enum Kind { AlterColumn, AddColumn, DropColumn, AddPrimaryKey };
    Kind kind = AlterColumn;
    ColumnDef Column;     // AlterColumn (the new type), AddColumn
    int At = 0;           // AddColumn: 1-based position, 0 for the end
    QString Name;         // DropColumn: the column; AddPrimaryKey: the constraint
    QStringList Columns;  // AddPrimaryKey
};

struct AlterTableStatement {
    QString Table;
    std::vector<AlterClause> Clauses;
    std::optional<double> Version;
};

struct TableStatement {
    enum Kind { Repair, Empty, Drop };
    Kind kind = Repair;
    QString Table;
};

// SELECT, INSERT, UPDATE, DELETE: kept as tokens for the backend to write.
struct DataStatement {
    std::vector<SqlToken> Tokens;
    bool ReturnsRows = false;
};

using SqlStatement = std::variant<CreateDatabaseStatement, DropDatabaseStatement, CreateTableStatement,
                                  AlterTableStatement, TableStatement, DataStatement>;

// Parses one statement; anything the dialect does not know raises EEDBError.
SqlStatement ParseSqlStatement(const QString& sql);

// The definition a table has after the clauses and the version of `alter`.
TableDef ApplyAlter(const TableDef& table, const AlterTableStatement& alter);
