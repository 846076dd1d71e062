#pragma once

#include "BackendStatement.h"
#include "EEDBError.h"

#include <QHash>
#include <QSqlDatabase>

#include <memory>

struct sqlite3;
struct sqlite3_stmt;
class SqlFlavor;

// The SQLite handle of an open connection; null when it is no SQLite one.
sqlite3* SqliteHandle(const QSqlDatabase& connection);

// A statement compiled on the SQLite handle itself: rows are read without
// Qt's row cache, and equal texts of a column share one string, which keeps
// a large table small in memory.
class SqliteStatement final : public BackendStatement {
public:
    SqliteStatement(sqlite3* handle, const QString& sql, const SqlFlavor& flavor);

    EngineResult Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table,
                     const QStringList& ahead) override;

private:
    struct Finalizer {
        void operator()(sqlite3_stmt* statement) const;
    };

    EEDBError Error(const TableDef* table) const;
    // The position of a parameter, 0 when the statement has none of that name.
    int IndexOf(const QString& parameter);

    sqlite3* handle_;
    const SqlFlavor& flavor_;
    std::unique_ptr<sqlite3_stmt, Finalizer> statement_;
    QHash<QString, int> indexes_;  // every run binds the same names
};
