#pragma once

#include <QVariantList>

#include <functional>
#include <optional>
#include <unordered_map>
#include <vector>

// The rows of a data set grouped by a hash of one column's values, so that
// Locate tests only the rows that may hold the value it seeks. Values that
// compare equal hash alike; a value whose equality reaches across types in
// ways no hash follows (a text against a number) is kept aside and tested
// on every search.
class TLocateIndex {
public:
    enum class TKey {
        Value,       // the stored values, compared as QVariants
        Text,        // their texts
        FoldedText,  // their texts by Turkish rules without regard to case
    };

    TLocateIndex(int column, TKey key, const std::vector<QVariantList>& rows);

    int Column() const { return column_; }
    TKey Key() const { return key_; }

    // The hash a search looks under: of a value, or of a text already
    // keyed (folded for FoldedText). None when the index cannot tell.
    static std::optional<size_t> SoughtHash(const QVariant& sought, TKey key);

    // The first row, in order, of those that may hold a value of `hash`,
    // that `matches` accepts.
    std::optional<qsizetype> First(size_t hash, const std::function<bool(qsizetype)>& matches) const;

    // A row stored after every row the index holds.
    void Append(qsizetype row, const QVariantList& values);
    // A row whose values changed in place.
    void Change(qsizetype row, const QVariantList& before, const QVariantList& after);

private:
    std::vector<qsizetype>& RowsOf(const QVariantList& values);

    int column_;
    TKey key_;
    std::unordered_map<size_t, std::vector<qsizetype>> buckets_;  // each in row order
    std::vector<qsizetype> asides_;                                // in row order
};
