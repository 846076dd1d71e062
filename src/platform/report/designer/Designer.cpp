#include "Designer.h"

#include "platform/report/Report.h"

namespace {

TfrxDesignerHook& Hook()
{
    static TfrxDesignerHook hook;
    return hook;
}

}  // namespace

TfrxDesigner::TfrxDesigner(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent)
    : QMainWindow(parent), report_(report), document_(stamp), catalogue_(TfrxDesignCatalogue::FromReport(report))
{
    document_.Open(report.FileName());
}

void DesignReport(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent)
{
    TfrxDesigner designer(report, stamp, parent);
    if (Hook())
        Hook()(designer);
}

TfrxDesignerHookScope::TfrxDesignerHookScope(TfrxDesignerHook hook) : THookScope(Hook(), std::move(hook)) {}
