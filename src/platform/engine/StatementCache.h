#pragma once

#include "BackendStatement.h"
#include "TextCache.h"

#include <memory>

// The statements a connection ran last, kept by their text so that a
// statement run again (every record of a merge) is not compiled again.
class StatementCache {
public:
    using Factory = std::function<std::unique_ptr<BackendStatement>(const QString& sql)>;

    StatementCache(Factory prepare, std::size_t capacity);

    // Runs the kept statement of this text, or a new one that is kept
    // afterwards in place of the one used least recently.
    EngineResult Run(const QString& sql, const EngineParams& params, const BackendStatement::ColumnLookup& columnOf,
                     const TableDef* table, const QStringList& ahead = {});
    // Drops every kept statement (after the tables changed, before the connection closes).
    void Clear();
    std::size_t Size() const { return statements_.Size(); }

private:
    Factory prepare_;
    TextCache<std::unique_ptr<BackendStatement>> statements_;
    unsigned clears_ = 0;  // a statement running while the cache is cleared is not kept
};
