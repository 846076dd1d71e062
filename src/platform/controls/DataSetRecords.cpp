#include "DataSetRecords.h"

#include "platform/data/DataSet.h"

#include <QSignalBlocker>

#include <utility>

namespace {

// Keeps the scroll events from running while it lives.
class TScrollEventsAside {
public:
    explicit TScrollEventsAside(TDataSet& dataSet)
        : dataSet_(dataSet), before_(std::exchange(dataSet.BeforeScroll, {})), after_(std::exchange(dataSet.AfterScroll, {}))
    {
    }
    ~TScrollEventsAside()
    {
        dataSet_.BeforeScroll = std::move(before_);
        dataSet_.AfterScroll = std::move(after_);
    }
    TScrollEventsAside(const TScrollEventsAside&) = delete;
    TScrollEventsAside& operator=(const TScrollEventsAside&) = delete;

private:
    TDataSet& dataSet_;
    TDataSet::TDataSetNotifyEvent before_;
    TDataSet::TDataSetNotifyEvent after_;
};

// Eof holds only on the last record, Bof only on the first; a first record
// reached by moving back from the second has no Bof.
void ReturnTo(TDataSet& dataSet, int recNo, bool bof, bool eof)
{
    dataSet.First();
    dataSet.MoveBy(recNo - 1);
    if (eof) {
        dataSet.MoveBy(1);
    } else if (!bof && recNo == 1 && dataSet.RecordCount() > 1) {
        dataSet.MoveBy(1);
        dataSet.MoveBy(-1);
    }
}

}  // namespace

// TDataSet shows its current record only, so the records are visited one
// by one.
std::vector<QStringList> RecordTexts(TDataSet& dataSet)
{
    const QSignalBlocker silent(dataSet);
    const TScrollEventsAside aside(dataSet);
    const int recNo = dataSet.RecNo();
    const bool bof = dataSet.Bof();
    const bool eof = dataSet.Eof();
    std::vector<QStringList> records;
    records.reserve(static_cast<std::size_t>(dataSet.RecordCount()));
    for (dataSet.First(); !dataSet.Eof(); dataSet.Next()) {
        QStringList texts;
        for (const auto& field : dataSet.Fields())
            texts.append(field->AsString());
        records.push_back(std::move(texts));
    }
    ReturnTo(dataSet, recNo, bof, eof);
    return records;
}
