#pragma once

#include "platform/data/DataSet.h"

#include <QObject>
#include <QPointer>

#include <vector>

enum class TfrxRange { rgAll, rgCurrent };

// A data set as a report sees it: a user name that templates use
// ("Table1") and the records it gives (all, or only the current one).
class TfrxDBDataset : public QObject {
    Q_OBJECT

public:
    explicit TfrxDBDataset(QObject* owner = nullptr) : QObject(owner) {}
    TfrxDBDataset(const QString& userName, TDataSet* dataSet, QObject* owner = nullptr)
        : QObject(owner), UserName(userName), dataSet_(dataSet)
    {
    }

    QString UserName;
    TfrxRange RangeBegin = TfrxRange::rgAll;

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

private:
    QPointer<TDataSet> dataSet_;
};

// The data sets one run of a report works on: a closed one is opened when
// first needed and closed again at the end; one that was open stays open
// and gets its current record back.
class TfrxDataSetUse {
public:
    TfrxDataSetUse() = default;
    TfrxDataSetUse(const TfrxDataSetUse&) = delete;
    TfrxDataSetUse& operator=(const TfrxDataSetUse&) = delete;
    ~TfrxDataSetUse();

    // The data set ready to read; remembers how it was found.
    TDataSet& Use(TDataSet& dataSet);

private:
    struct TFound {
        QPointer<TDataSet> DataSet;
        bool WasOpen;
        int RecNo;
    };
    std::vector<TFound> found_;
};
