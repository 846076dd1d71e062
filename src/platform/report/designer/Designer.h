#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include "platform/controls/HookScope.h"

#include <QMainWindow>

#include <functional>
#include <utility>
#include <vector>

class QActionGroup;
class QToolBar;
class TfrxDataTree;
class TfrxDesignView;
class TfrxInspector;
class TfrxReport;

// The designer's window: the design surface, its tool bar and menus, the
// data tree, the inspector; it edits the template of a report and saves it
// to the report's file name.
class TfrxDesigner : public QMainWindow {
    Q_OBJECT

public:
    // Opens the report's file (a missing one: a new report of that name);
    // throws ETemplateError or EFileError when it cannot be read.
    TfrxDesigner(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent = nullptr);

    TfrxDesignDocument& Document() { return document_; }
    TfrxDesignView& View() const { return *view_; }

signals:
    // The window closed, its changes saved or given up.
    void Closed();

protected:
    void closeEvent(QCloseEvent* event) override;

private:
    // The menus, the tool bar and their actions (DesignerCommands.cpp).
    void CreateCommands();
    void CreateFileCommands(QToolBar& toolBar);
    void CreateEditCommands(QToolBar& toolBar);
    void CreateInsertCommands(QToolBar& toolBar);
    void CreateAlignCommands();
    void CreateViewCommands(QToolBar& toolBar);
    void CreateReportCommands();
    // An action enabled while at least `objects` objects are selected.
    void NeedsSelection(QAction* action, int objects);
    void UpdateCommands();

    // Runs an edit of the document; one it refuses is shown, not thrown.
    void Run(const std::function<void()>& edit);
    void ShowError(const QString& message);
    // The band a paste lands on: the selected band, else the first selected object's; -1 when none.
    int PasteBand() const;
    void CopyToClipboard(const QByteArray& objects);
    void PasteFromClipboard();
    void SelectAll();

    // Files (Designer.cpp).
    void NewReport();
    void OpenReport();
    bool Save();
    bool SaveAs();
    // Asks whether to save the changes first; false when the user stays.
    bool ChangesSettled();
    void Preview();
    void EditPageSetup();
    void EditVariables();
    void EditMemo(TfrxObjectRef ref);
    void UpdateTitle();
    void SaveSettings() const;
    void RestoreSettings();

    TfrxReport& report_;
    TfrxDesignDocument document_;
    TfrxDesignCatalogue catalogue_;
    TfrxDesignView* view_;
    TfrxDataTree* tree_;
    TfrxInspector* inspector_;
    QActionGroup* gridSteps_ = nullptr;
    QActionGroup* tools_ = nullptr;
    QAction* gridShown_ = nullptr;
    QAction* paste_ = nullptr;
    QAction* delete_ = nullptr;
    QAction* selectAll_ = nullptr;
    QAction* bandUp_ = nullptr;
    QAction* bandDown_ = nullptr;
    std::vector<std::pair<QAction*, int>> selectionActions_;
};

// Opens the designer on the report's file (a missing file: a new report of
// that name) and returns when it is closed; a file that cannot be read is
// named in a message and nothing opens.
void DesignReport(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent = nullptr);

// While a hook is set, DesignReport hands the designer to it instead of
// showing it; tests drive its controls through it.
using TfrxDesignerHook = std::function<void(TfrxDesigner&)>;

class TfrxDesignerHookScope : public THookScope<TfrxDesignerHook> {
public:
    explicit TfrxDesignerHookScope(TfrxDesignerHook hook);
};
