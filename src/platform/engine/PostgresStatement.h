#pragma once

#include "BackendStatement.h"
#include "EEDBError.h"

#include <QByteArray>
#include <QSqlDatabase>
#include <QStringList>

#include <vector>

struct pg_conn;
struct pg_result;
class SqlFlavor;

// The libpq connection of an open server connection; null when it is none.
pg_conn* PostgresHandle(const QSqlDatabase& connection);

// A statement run on the server through libpq itself, without Qt's row
// cache and its conversions of every value. One with parameters is prepared
// once; values travel as parameters (bytes as they are, not written out as
// text), and rows come back in the binary form where every result column has
// one the statement can read.
class PostgresStatement final : public BackendStatement {
public:
    PostgresStatement(pg_conn* server, const QString& sql, const SqlFlavor& flavor);
    ~PostgresStatement() override;
    PostgresStatement(const PostgresStatement&) = delete;
    PostgresStatement& operator=(const PostgresStatement&) = delete;

    EngineResult Run(const EngineParams& params, const ColumnLookup& columnOf, const TableDef* table,
                     const QStringList& ahead) override;

private:
    // Prepares the statement on the server and learns its result columns.
    // An error is an EEDBError for `table`.
    void Prepare(const TableDef* table);
    void Deallocate();
    // Sends a run with the values of the parameters; false when it could not be sent.
    bool Send(const EngineParams& params) const;
    // Reads what a run sent gives into `result`; the error when it failed, else null.
    pg_result* Receive(EngineResult& result, const ColumnLookup& columnOf) const;
    // Runs the statements ahead and, `withOwn`, this one after them, in one
    // step; the first error, else null.
    pg_result* RunAhead(const QStringList& ahead, bool withOwn, const EngineParams& params, EngineResult& result,
                        const ColumnLookup& columnOf) const;
    EEDBError Error(const pg_result* result, const TableDef* table) const;

    pg_conn* server_;
    const SqlFlavor& flavor_;
    QByteArray sql_;          // with $1, $2 … in place of the :Name parameters
    QStringList parameters_;  // the names of $1, $2 …
    QByteArray name_;         // of the prepared statement, empty until prepared
    bool binary_ = false;     // rows come back in binary form
};
