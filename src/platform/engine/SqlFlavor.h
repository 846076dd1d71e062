#pragma once

#include "BackendStatement.h"
#include "EEDBError.h"
#include "EngineResult.h"
#include "SqlLexer.h"
#include "SqlSchema.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QStringList>
#include <QVariant>

#include <functional>
#include <memory>
#include <vector>

// What differs between the backends that store the engine's databases:
// how tables are declared, how data statements are written and how values
// and errors travel.
class SqlFlavor {
public:
    virtual ~SqlFlavor() = default;

    // Table where every database keeps its tables' definitions and versions.
    static inline const QString MetadataTable = QStringLiteral("EngineTables");

    // Statements that make a fresh connection ready (collations, settings).
    virtual void Prepare(QSqlDatabase& connection) const = 0;
    // After a failed statement: whether the connection itself is gone (the
    // server ended it), so that it must be opened anew. A local file has
    // no connection to lose.
    virtual bool ConnectionLost(const QSqlDatabase& connection) const;

    virtual QString CreateTableSql(const TableDef& table, const QString& name) const = 0;
    virtual QString MetadataTableSql() const = 0;
    // After rows with explicit identity values went in: the next generated
    // value must lie above them. Empty when the backend does it by itself.
    virtual QString IdentitySyncSql(const TableDef& table) const = 0;
    // A statement that, run in a transaction, keeps every other connection
    // from changing the table until the transaction ends.
    virtual QString LockTableSql(const TableDef& table) const = 0;
    // Checks the table's storage and rebuilds its indexes; damage raises EEDBError.
    virtual void Repair(QSqlDatabase& connection, const TableDef& table) const = 0;
    // An expression that gives a value (a column, or an expression of one)
    // in a column's new type.
    virtual QString ConvertSql(const QString& value, const ColumnDef& to) const = 0;

    // Writes a data statement in the backend's SQL; `nameOf` gives the
    // declared spelling of a known table or column name.
    virtual QString DataSql(const std::vector<SqlToken>& tokens,
                            const std::function<QString(const QString&)>& nameOf) const = 0;

    // A condition true when the column holds exactly the parameter's value,
    // both null included, texts compared case by case.
    virtual QString SameValueSql(const QString& quotedColumn, const QString& parameter,
                                 const ColumnDef& column) const = 0;

    // A statement in the backend's SQL on the connection, to be run any
    // number of times.
    virtual std::unique_ptr<BackendStatement> NewStatement(const QSqlDatabase& connection, const QString& sql) const = 0;
    // Whether its statements send statements ahead of them (savepoints,
    // locks) in the same step: worth it where each step waits for a server.
    virtual bool SendsAheadTogether() const { return false; }

    // The engine error for a failed statement, naming the table's column
    // when a size or key constraint refused a value.
    virtual EEDBError Translate(const QSqlError& error, const TableDef* table) const = 0;
};

// Writes tokens back as text, quoting names; shared by the flavors.
QString WriteTokens(const std::vector<SqlToken>& tokens, const std::function<QString(const QString&)>& nameOf);

// A stored value in the engine type of its column: dates stored as text
// become QDate, Booleans stored as numbers become bool, and so on.
QVariant EngineValue(const QVariant& stored, const ColumnDef* column);

// Replaces the view name Information.Tables by a sub-select of the table
// definitions, giving the columns Name and Version.
std::vector<SqlToken> WithInformationTables(const std::vector<SqlToken>& tokens);
