#pragma once

#include "platform/report/designer/DesignDocument.h"

// The program's stamp as the designer tests give it: the version that
// stamped the shipped templates.
inline const TfrxReportStamp Stamp{QStringLiteral("Parvolenkista"), 65793};
