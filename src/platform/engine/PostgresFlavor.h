#pragma once

#include "SqlFlavor.h"

// Databases as schemas of one PostgreSQL database. Texts of case-insensitive
// columns use an ICU collation with Turkish rules; LIKE goes through a
// function that folds both sides by the same rules.
class PostgresFlavor final : public SqlFlavor {
public:
    // Made once in the server database: the collation and the LIKE function.
    static QStringList ServerObjectsSql();

    void Prepare(QSqlDatabase& connection) const override;
    bool ConnectionLost(const QSqlDatabase& connection) const override;
    std::unique_ptr<BackendStatement> NewStatement(const QSqlDatabase& connection, const QString& sql) const override;
    bool SendsAheadTogether() const override { return true; }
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
    EEDBError Translate(const QSqlError& error, const TableDef* table) const override;
};
