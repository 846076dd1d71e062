#pragma once

#include "BackendStatement.h"

#include <QSqlQuery>

class SqlFlavor;

// A statement run through Qt's driver. One with parameters is prepared on
// its first run (on a server: a named prepared statement, freed with this
// object); one without runs as it is, which a server needs for table
// definitions and savepoints.
class QueryStatement final : public BackendStatement {
public:
    QueryStatement(const QSqlDatabase& connection, const QString& sql, const SqlFlavor& flavor);

    EngineResult Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table) override;

private:
    const SqlFlavor& flavor_;
    QString sql_;
    QSqlQuery query_;
    bool prepared_ = false;
};
