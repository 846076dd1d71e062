#include "DesignCatalogue.h"

#include "platform/report/Report.h"

TfrxDesignCatalogue TfrxDesignCatalogue::FromReport(TfrxReport&)
{
    return {};
}
