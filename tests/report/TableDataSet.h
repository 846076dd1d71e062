/*
 * Serves fixed fields and rows from memory as a TDataSet: each InternalOpen hands over copies and
 * counts itself in opens, while posts and deletes change nothing.
 */
#pragma once

#include "platform/data/DataSet.h"

// Records kept in memory, read-only: the fields and rows given.
class TableDataSet : public TDataSet {
public:
    TableDataSet(std::vector<TFieldDef> fields, std::vector<QVariantList> rows)
        : fields_(std::move(fields)), rows_(std::move(rows))
    {
    }

    int opens = 0;

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        ++opens;
        fields = fields_;
        rows = rows_;
    }
    void InternalPost(const QVariantList&, QVariantList&) override {}
    void InternalDelete(const QVariantList&) override {}

private:
    std::vector<TFieldDef> fields_;
    std::vector<QVariantList> rows_;
};
