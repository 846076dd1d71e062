#include "StatementCache.h"

StatementCache::StatementCache(Factory prepare, std::size_t capacity) : prepare_(std::move(prepare)), capacity_(capacity) {}

EngineResult StatementCache::Run(const QString& sql, const EngineParams& params,
                                 const BackendStatement::ColumnLookup& columnOf, const TableDef* table)
{
    // A statement runs out of the cache: a run of the same text that starts
    // meanwhile (from within this one) gets a statement of its own.
    Entry entry;
    if (const auto found = bySql_.constFind(sql); found != bySql_.constEnd()) {
        entry = std::move(**found);
        entries_.erase(*found);
        bySql_.erase(found);
    } else {
        entry = {sql, prepare_(sql)};
    }
    struct KeepAfterwards {
        StatementCache& cache;
        Entry& entry;
        unsigned clears;
        ~KeepAfterwards() { cache.Keep(std::move(entry), clears); }
    } keep{*this, entry, clears_};
    return entry.Statement->Run(params, columnOf, table);
}

void StatementCache::Keep(Entry entry, unsigned clears)
{
    if (clears != clears_ || bySql_.contains(entry.Sql))
        return;  // made before the tables changed, or a run from within kept its own first
    entries_.push_front(std::move(entry));
    bySql_.insert(entries_.front().Sql, entries_.begin());
    if (entries_.size() > capacity_) {
        bySql_.remove(entries_.back().Sql);
        entries_.pop_back();
    }
}

void StatementCache::Clear()
{
    bySql_.clear();
    entries_.clear();
    ++clears_;
}
