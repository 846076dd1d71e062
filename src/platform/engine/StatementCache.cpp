#include "StatementCache.h"

StatementCache::StatementCache(Factory prepare, std::size_t capacity) : prepare_(std::move(prepare)), statements_(capacity) {}

EngineResult StatementCache::Run(const QString& sql, const EngineParams& params,
                                 const BackendStatement::ColumnLookup& columnOf, const TableDef* table,
                                 const QStringList& ahead)
{
    // A statement runs out of the cache: a run of the same text that starts
    // meanwhile (from within this one) gets a statement of its own.
    std::optional<std::unique_ptr<BackendStatement>> taken = statements_.Take(sql);
    std::unique_ptr<BackendStatement> statement = taken ? std::move(*taken) : prepare_(sql);
    struct KeepAfterwards {
        StatementCache& cache;
        const QString& sql;
        std::unique_ptr<BackendStatement>& statement;
        unsigned clears;
        // One made before the tables changed is not kept; when a run from
        // within kept its own first, that one stays.
        ~KeepAfterwards()
        {
            if (clears == cache.clears_)
                cache.statements_.Keep(sql, std::move(statement));
        }
    } keep{*this, sql, statement, clears_};
    return statement->Run(params, columnOf, table, ahead);
}

void StatementCache::Clear()
{
    statements_.Clear();
    ++clears_;
}
