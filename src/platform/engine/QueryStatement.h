#pragma once

#include "BackendStatement.h"

#include <QSqlQuery>

class SqlFlavor;

// A statement run through Qt's driver. A kept statement is prepared once
// (on a server: a named prepared statement, freed with this object); any
// other runs as it is, which a server needs for table definitions.
class QueryStatement final : public BackendStatement {
public:
    QueryStatement(const QSqlDatabase& connection, const QString& sql, bool kept, const SqlFlavor& flavor);

    EngineResult Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table) override;

private:
    const SqlFlavor& flavor_;
    QString sql_;
    QSqlQuery query_;
    bool prepared_;
};
