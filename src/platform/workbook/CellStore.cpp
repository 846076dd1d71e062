/*
 * Keeps cells in a sorted vector plus a map of pending out-of-order insertions, both looked up by
 * a key built from row and column. New cells whose key is past every stored cell are appended
 * straight to the vector. Other new cells wait in pending_ until MergeThreshold of them have
 * gathered, and then Merge rebuilds the vector in key order through ForEach.
 */
#include "CellStore.h"

#include <algorithm>

namespace {

TCell BlankCell(quint32 row, quint16 col)
{
    TCell cell;
    cell.Row = row;
    cell.Col = col;
    return cell;
}

template <class Cells>
auto LowerBound(Cells& cells, quint64 key)
{
    return std::lower_bound(cells.begin(), cells.end(), key,
                            [](const TCell& cell, quint64 wanted) { return cell.Key() < wanted; });
}

}  // namespace

const TCell* TCellStore::Find(quint32 row, quint16 col) const
{
    const quint64 key = TCell::Key(row, col);
    if (const auto pending = pending_.find(key); pending != pending_.end())
        return &pending->second;
    const auto found = LowerBound(sorted_, key);
    return found != sorted_.end() && found->Key() == key ? &*found : nullptr;
}

TCell& TCellStore::At(quint32 row, quint16 col)
{
    const quint64 key = TCell::Key(row, col);
    // The fast path applies only when the key is greater than every key in both sorted_ and
    // pending_, so appending keeps sorted_ ordered.
    if (sorted_.empty() || sorted_.back().Key() < key) {
        if (pending_.empty() || pending_.rbegin()->first < key) {
            sorted_.push_back(BlankCell(row, col));
            return sorted_.back();
        }
    }
    if (const auto found = LowerBound(sorted_, key); found != sorted_.end() && found->Key() == key)
        return *found;
    // A merge or an append can move cells, so a reference returned by At is valid only until the
    // next call to At.
    if (pending_.size() >= MergeThreshold)
        Merge();
    return pending_.try_emplace(key, BlankCell(row, col)).first->second;
}

TCellStore::TExtent TCellStore::Extent() const
{
    TExtent extent;
    ForEach([&](const TCell& cell) {
        // LastRow is the row of the last cell visited, while LastCol must be the maximum over all
        // cells.
        extent.LastRow = cell.Row;
        extent.LastCol = std::max(extent.LastCol, int(cell.Col));
    });
    return extent;
}

void TCellStore::Merge()
{
    std::vector<TCell> merged;
    merged.reserve(sorted_.size() + pending_.size());
    ForEach([&](const TCell& cell) { merged.push_back(cell); });
    sorted_ = std::move(merged);
    pending_.clear();
}
