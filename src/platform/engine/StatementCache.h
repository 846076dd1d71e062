#pragma once

#include "BackendStatement.h"

#include <QHash>

#include <list>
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
                     const TableDef* table);
    // Drops every kept statement (after the tables changed, before the connection closes).
    void Clear();
    std::size_t Size() const { return entries_.size(); }

private:
    struct Entry {
        QString Sql;
        std::unique_ptr<BackendStatement> Statement;
    };
    void Keep(Entry entry, unsigned clears);

    Factory prepare_;
    std::size_t capacity_;
    std::list<Entry> entries_;  // the most recently used first
    QHash<QString, std::list<Entry>::iterator> bySql_;
    unsigned clears_ = 0;  // a statement running while the cache is cleared is not kept
};
