/*
 * Builds one QStringList per stored record, with one text per field in field order. It reads
 * values by record and field index through RecordValue, so the data set's current record stays
 * where it is.
 */
#include "DataSetRecords.h"

#include "platform/data/DataSet.h"

std::vector<QStringList> RecordTexts(const TDataSet& dataSet)
{
    std::vector<QStringList> records;
    records.reserve(static_cast<std::size_t>(dataSet.RecordCount()));
    for (int record = 0; record < dataSet.RecordCount(); ++record) {
        QStringList texts;
        for (const auto& field : dataSet.Fields())
            texts.append(field->TextOf(dataSet.RecordValue(record, field->Index())));
        records.push_back(std::move(texts));
    }
    return records;
}
