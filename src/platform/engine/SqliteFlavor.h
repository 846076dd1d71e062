#pragma once

#include "SqlFlavor.h"

// Databases in SQLite files, one file per catalog database. Values keep
// their engine types through CHECK constraints: dates as ISO text, Booleans
// as 0/1, texts within their VarChar size.
class SqliteFlavor final : public SqlFlavor {
public:
    void Prepare(QSqlDatabase& connection) const override;
    QString CreateTableSql(const TableDef& table, const QString& name) const override;
    QString MetadataTableSql() const override;
    QString IdentitySyncSql(const TableDef& table) const override;
    QString LockTableSql(const TableDef& table) const override;
    void Repair(QSqlDatabase& connection, const TableDef& table) const override;
    QString ConvertSql(const QString& value, const ColumnDef& to) const override;
    QString DataSql(const std::vector<SqlToken>& tokens,
                    const std::function<QString(const QString&)>& nameOf) const override;
    QString SameValueSql(const QString& quotedColumn, const QString& parameter,
                         const ColumnDef& column) const override;
    std::unique_ptr<BackendStatement> NewStatement(const QSqlDatabase& connection, const QString& sql) const override;
    EEDBError Translate(const QSqlError& error, const TableDef* table) const override;
};
