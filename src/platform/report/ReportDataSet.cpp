#include "ReportDataSet.h"

#include <algorithm>

TfrxDataSetUse::~TfrxDataSetUse()
{
    // In reverse order, so that a detail opened after its master is put
    // back after the master has its record again.
    for (auto found = found_.rbegin(); found != found_.rend(); ++found) {
        TDataSet* dataSet = found->DataSet;
        if (!dataSet)
            continue;
        try {
            if (!found->WasOpen) {
                dataSet->Close();
            } else if (dataSet->Active() && found->RecNo > 0 && dataSet->RecNo() != found->RecNo) {
                dataSet->First();
                dataSet->MoveBy(found->RecNo - 1);
            }
        } catch (const Exception&) {
            // Putting things back must not hide what the report did; the
            // data set keeps whatever state it reached.
        }
    }
}

TDataSet& TfrxDataSetUse::Use(TDataSet& dataSet)
{
    const bool known = std::any_of(found_.begin(), found_.end(),
                                   [&](const TFound& found) { return found.DataSet == &dataSet; });
    if (!known) {
        found_.push_back({&dataSet, dataSet.Active(), dataSet.Active() ? dataSet.RecNo() : 0});
        if (!dataSet.Active())
            dataSet.Open();
    }
    return dataSet;
}
