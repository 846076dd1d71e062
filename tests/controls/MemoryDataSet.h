/*
 * TDataSet whose storage is a vector of rows, read whole on each open and written back on post and
 * delete, with canModify deciding whether changes are allowed. Rows are found by their first
 * value, the key, and a new row without a key gets one more than the last stored key.
 */
#pragma once

#include "platform/data/DataSource.h"

#include <algorithm>

// Graduates kept in memory: No (key, numbered by the storage), Adi (10
// characters), Sehir (15), Mezun (Boolean).
class MemoryDataSet : public TDataSet {
public:
    static std::vector<QVariantList> Graduates()
    {
        return {{1, QStringLiteral("Ali"), QStringLiteral("İzmir"), true},
                {2, QStringLiteral("Ayşe"), QStringLiteral("Çorum"), false},
                {3, QStringLiteral("Veli"), QVariant(), QVariant()}};
    }

    bool CanModify() const override { return canModify; }

    std::vector<QVariantList> stored = Graduates();
    bool canModify = true;

protected:
    // Open copies stored, so a direct change to stored shows only after a reopen or a refresh.
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        fields = {{"No", TFieldType::ftInteger, 0, false},
                  {"Adi", TFieldType::ftString, 10, false},
                  {"Sehir", TFieldType::ftString, 15, false},
                  {"Mezun", TFieldType::ftBoolean, 0, false}};
        rows = stored;
    }
    void InternalPost(const QVariantList& original, QVariantList& values) override
    {
        // A non-empty original means the row already exists, so the row with its key is
        // overwritten.
        if (!original.isEmpty()) {
            *Find(original[0]) = values;
            return;
        }
        if (values[0].isNull())
            values[0] = stored.empty() ? 1 : stored.back()[0].toInt() + 1;
        stored.push_back(values);
    }
    void InternalDelete(const QVariantList& original) override { stored.erase(Find(original[0])); }
    int KeyFieldIndex() const override { return 0; }

private:
    // Compares each row's first value with the key and returns end() when none matches.
    std::vector<QVariantList>::iterator Find(const QVariant& key)
    {
        return std::find_if(stored.begin(), stored.end(), [&](const QVariantList& row) { return row[0] == key; });
    }
};
