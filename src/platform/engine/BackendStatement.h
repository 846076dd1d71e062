#pragma once

#include "EngineResult.h"
#include "SqlSchema.h"

#include <QStringList>

#include <functional>

// A statement in the backend's SQL on one connection, made ready once and
// run any number of times with new parameter values.
class BackendStatement {
public:
    // The declared column of a result column's name, null for computed ones.
    using ColumnLookup = std::function<const ColumnDef*(const QString& name)>;

    virtual ~BackendStatement() = default;

    // Runs the statements `ahead` (without parameters or rows: savepoints,
    // locks), then binds the values of the statement's parameters by name,
    // runs it and reads all its rows, typed by `columnOf` (empty: all
    // computed). Errors raise EEDBError naming `table`'s columns; a failing
    // statement ahead stops the run. Nothing of the run stays open
    // afterwards, so the statement can run again at once. Only a flavor
    // that sends statements ahead together (SqlFlavor) gives any.
    virtual EngineResult Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table,
                             const QStringList& ahead) = 0;
};
