#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include "platform/controls/HookScope.h"

#include <QMainWindow>

#include <functional>

class TfrxReport;

// The designer's window: the design surface, its tool bar and menus, the
// data tree, the inspector; it edits the template of a report and saves it
// to the report's file name.
class TfrxDesigner : public QMainWindow {
    Q_OBJECT

public:
    TfrxDesigner(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent = nullptr);

    TfrxDesignDocument& Document() { return document_; }

private:
    TfrxReport& report_;
    TfrxDesignDocument document_;
    TfrxDesignCatalogue catalogue_;
};

// Opens the designer on the report's file (a missing file: a new report of
// that name) and returns when it is closed.
void DesignReport(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent = nullptr);

// While a hook is set, DesignReport hands the designer to it instead of
// showing it; tests drive its controls through it.
using TfrxDesignerHook = std::function<void(TfrxDesigner&)>;

class TfrxDesignerHookScope : public THookScope<TfrxDesignerHook> {
public:
    explicit TfrxDesignerHookScope(TfrxDesignerHook hook);
};
