#pragma once

#include "platform/report/designer/DesignDocument.h"

#include <vector>

// The program's stamp as the designer tests give it: the version that
// stamped the shipped templates.
inline const TfrxReportStamp Stamp{QStringLiteral("Parvolenkista"), 65793};

// The objects `indexes` of the tests' samples' master data band (their second band).
inline TfrxDesignSelection MasterObjects(const std::vector<int>& indexes)
{
    TfrxDesignSelection selection;
    for (const int index : indexes)
        selection.Objects.push_back({1, index});
    return selection;
}
