#include "LocateIndex.h"

#include "platform/engine/TurkishText.h"

#include <QDateTime>

#include <algorithm>

namespace {

// Equal QVariants hash alike. Signed integers and doubles compare by value
// across types, so they hash as doubles; dates, times and byte arrays
// compare only with their own type. Other types get none: unsigned numbers
// and floats compare with the rest by C++ promotion, texts with the numbers
// they spell.
std::optional<size_t> ValueHash(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::UnknownType: return 0;
    case QMetaType::Bool:
    case QMetaType::Char:
    case QMetaType::SChar:
    case QMetaType::UChar:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::Double: return qHash(value.toDouble() + 0.0);
    case QMetaType::QDate: return qHash(value.toDate());
    case QMetaType::QTime: return qHash(value.toTime());
    case QMetaType::QDateTime: return qHash(value.toDateTime());
    case QMetaType::QByteArray: return qHash(value.toByteArray());
    default: return std::nullopt;
    }
}

std::optional<size_t> StoredHash(const QVariant& stored, TLocateIndex::TKey key)
{
    switch (key) {
    case TLocateIndex::TKey::Value: return ValueHash(stored);
    case TLocateIndex::TKey::Text: return qHash(stored.toString());
    case TLocateIndex::TKey::FoldedText: return qHash(TurkishText::Fold(stored.toString()));
    }
    return std::nullopt;
}

void InsertInOrder(std::vector<qsizetype>& rows, qsizetype row)
{
    rows.insert(std::lower_bound(rows.begin(), rows.end(), row), row);
}

void EraseInOrder(std::vector<qsizetype>& rows, qsizetype row)
{
    const auto at = std::lower_bound(rows.begin(), rows.end(), row);
    if (at != rows.end() && *at == row)
        rows.erase(at);
}

}  // namespace

TLocateIndex::TLocateIndex(int column, TKey key, const std::vector<QVariantList>& rows) : column_(column), key_(key)
{
    for (qsizetype row = 0; row < static_cast<qsizetype>(rows.size()); ++row)
        Append(row, rows[static_cast<std::size_t>(row)]);
}

std::optional<size_t> TLocateIndex::SoughtHash(const QVariant& sought, TKey key)
{
    return key == TKey::Value ? ValueHash(sought) : StoredHash(sought, TKey::Text);
}

std::optional<qsizetype> TLocateIndex::First(size_t hash, const std::function<bool(qsizetype)>& matches) const
{
    static const std::vector<qsizetype> none;
    const auto bucket = buckets_.find(hash);
    const std::vector<qsizetype>& hashed = bucket != buckets_.end() ? bucket->second : none;
    // Both lists in row order, merged, so the first accepted row is the first overall.
    auto next = hashed.begin();
    auto aside = asides_.begin();
    while (next != hashed.end() || aside != asides_.end()) {
        const bool fromHashed = aside == asides_.end() || (next != hashed.end() && *next < *aside);
        const qsizetype row = fromHashed ? *next++ : *aside++;
        if (matches(row))
            return row;
    }
    return std::nullopt;
}

std::vector<qsizetype>& TLocateIndex::RowsOf(const QVariantList& values)
{
    const std::optional<size_t> hash = StoredHash(values.value(column_), key_);
    return hash ? buckets_[*hash] : asides_;
}

void TLocateIndex::Append(qsizetype row, const QVariantList& values) { RowsOf(values).push_back(row); }

void TLocateIndex::Change(qsizetype row, const QVariantList& before, const QVariantList& after)
{
    std::vector<qsizetype>& from = RowsOf(before);
    std::vector<qsizetype>& to = RowsOf(after);
    if (&from == &to)
        return;
    EraseInOrder(from, row);
    InsertInOrder(to, row);
}
