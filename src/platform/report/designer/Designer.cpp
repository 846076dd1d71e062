/*
 * Edits a report's template in a main window: the design view is in the middle, and the data tree
 * and the inspector are docked at its sides. The file commands ask about unsaved changes before
 * they discard them. Edits that may throw run through Run, which shows the Exception in a message
 * instead of letting it escape. Preview lends the report the designed template for as long as
 * printing lasts. Window layout, zoom and grid settings are written to the user's settings on
 * close and read back during construction. DesignReport builds the window, then either hands it to
 * a hook or shows it modal and waits in a local event loop until Closed.
 */
#include "Designer.h"

#include "DataTree.h"
#include "DesignView.h"
#include "Inspector.h"
#include "MemoEditor.h"
#include "VariablesDialog.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/controls/UserSettings.h"
#include "platform/report/PageSetupDialog.h"
#include "platform/report/Report.h"

#include <QActionGroup>
#include <QCloseEvent>
#include <QCoreApplication>
#include <QDockWidget>
#include <QEventLoop>
#include <QFileDialog>
#include <QFileInfo>
#include <QSettings>

#include <memory>
#include <utility>

namespace {

const QString Title = QStringLiteral("Rapor Tasarımcısı");

const TDialogFilter TemplateFilter{QStringLiteral("Rapor şablonu"), QStringLiteral(".fr3"),
                                   QStringLiteral("Rapor şablonu (*.fr3)|*.fr3|Bütün dosyalar (*.*)|*.*"), 1,
                                   QStringLiteral("Template")};

// A function-local static holds the hook; it is empty unless a TfrxDesignerHookScope gives it one.
TfrxDesignerHook& Hook()
{
    static TfrxDesignerHook hook;
    return hook;
}

// What the designer remembers for its user, as the preview does.
QSettings DesignerSettings()
{
    return UserSettings(QStringLiteral("Designer"));
}
const QString GeometryKey = QStringLiteral("Geometry");
const QString StateKey = QStringLiteral("State");
const QString ZoomKey = QStringLiteral("Zoom");
const QString GridStepKey = QStringLiteral("GridStep");
const QString GridShownKey = QStringLiteral("GridShown");

// A report as the user knows it: its file's name.
QString ShownName(const QString& fileName)
{
    // A report that was never saved has no file name and is shown as "Adsız".
    return fileName.isEmpty() ? QStringLiteral("Adsız") : QFileInfo(fileName).fileName();
}

QDockWidget* Dock(QMainWindow& window, QWidget* content, const QString& title, Qt::DockWidgetArea area)
{
    auto* dock = new QDockWidget(title, &window);
    dock->setObjectName(title);  // saveState finds docks by name
    dock->setAccessibleName(title);
    dock->setWidget(content);
    window.addDockWidget(area, dock);
    return dock;
}

// The report prints another template for as long as this lives; its
// preview offers no "Düzenle", the designer being open already.
class TTemplateSwap {
public:
    // The report's own template and its OnDesign handler are moved into the swap. OnDesign is left
    // empty while the swap lives.
    TTemplateSwap(TfrxReport& report, TfrxTemplate other)
        : report_(report), kept_(std::move(report.Template())), design_(std::exchange(report.OnDesign, {}))
    {
        report_.Template() = std::move(other);
    }
    // Both are put back however the scope is left, so the report ends up with its own template and
    // handler again.
    ~TTemplateSwap()
    {
        report_.Template() = std::move(kept_);
        report_.OnDesign = std::move(design_);
    }
    // Copying is deleted: two copies would each put the template back.
    TTemplateSwap(const TTemplateSwap&) = delete;
    TTemplateSwap& operator=(const TTemplateSwap&) = delete;

private:
    TfrxReport& report_;
    TfrxTemplate kept_;
    std::function<void(QWidget*)> design_;
};

}  // namespace

TfrxDesigner::TfrxDesigner(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent)
    : QMainWindow(parent), report_(report), document_(stamp), catalogue_(TfrxDesignCatalogue::FromReport(report)),
      view_(new TfrxDesignView(document_, this)), tree_(new TfrxDataTree(catalogue_, document_, this)),
      inspector_(new TfrxInspector(document_, this))
{
    // A file that cannot be read throws here, out of the constructor; DesignReport catches that.
    document_.Open(report.FileName());
    inspector_->SetCatalogue(catalogue_);
    setAccessibleName(Title);
    setCentralWidget(view_);
    // The docks must exist before CreateCommands, because the view menu lists the docks it finds
    // among the window's children at that moment.
    QDockWidget* data = Dock(*this, tree_, QStringLiteral("Veriler"), Qt::LeftDockWidgetArea);
    QDockWidget* attributes = Dock(*this, inspector_, QStringLiteral("Özellikler"), Qt::RightDockWidgetArea);
    CreateCommands();
    connect(&document_, &TfrxDesignDocument::Changed, this, &TfrxDesigner::UpdateTitle);
    connect(&document_.UndoStack(), &QUndoStack::cleanChanged, this, &TfrxDesigner::UpdateTitle);
    connect(view_, &TfrxDesignView::MemoEditRequested, this, &TfrxDesigner::EditMemo);
    resize(1100, 760);
    resizeDocks({data, attributes}, {240, 350}, Qt::Horizontal);
    // This must follow CreateCommands, because it sets the check marks of the grid actions created
    // there.
    RestoreSettings();
    UpdateTitle();
    view_->setFocus();
}

void TfrxDesigner::closeEvent(QCloseEvent* event)
{
    // The close is refused when the user cancels or the save fails. Settings are saved and Closed
    // is emitted only when the close is accepted.
    if (!ChangesSettled()) {
        event->ignore();
        return;
    }
    SaveSettings();
    event->accept();
    emit Closed();
}

void TfrxDesigner::ShowError(const QString& message)
{
    MessageDlg(this, Title, message, TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
}

void TfrxDesigner::Run(const std::function<void()>& edit)
{
    try {
        edit();
    } catch (const Exception& error) {
        ShowError(error.Message());
    }
}

void TfrxDesigner::UpdateTitle()
{
    // The [*] placeholder shows Qt's modified mark while windowModified is true.
    setWindowTitle(QStringLiteral("%1 - %2[*]").arg(Title, ShownName(document_.FileName())));
    setWindowModified(document_.IsModified());
}

bool TfrxDesigner::ChangesSettled()
{
    if (!document_.IsModified())
        return true;
    const QString question =
        QStringLiteral("\"%1\" değişti. Değişiklikler kaydedilsin mi?").arg(ShownName(document_.FileName()));
    const TMsgDlgCaptions answers{{TMsgDlgBtn::mbYes, QStringLiteral("Kaydet")},
                                  {TMsgDlgBtn::mbNo, QStringLiteral("Kaydetme")},
                                  {TMsgDlgBtn::mbCancel, QStringLiteral("Vazgeç")}};
    // Yes settles only if the save succeeds, so a cancelled save dialog or a failed write keeps
    // the user in the window. No gives the changes up. Cancel, or closing the box, keeps the user
    // here.
    switch (MessageDlg(this, Title, question, TMsgDlgType::mtConfirmation,
                       TMsgDlgBtn::mbYes | TMsgDlgBtn::mbNo | TMsgDlgBtn::mbCancel, answers)) {
    case TModalResult::mrYes:
        return Save();
    case TModalResult::mrNo:
        return true;
    default:
        return false;
    }
}

void TfrxDesigner::NewReport()
{
    if (ChangesSettled())
        document_.NewReport();
}

void TfrxDesigner::OpenReport()
{
    if (!ChangesSettled())
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    // The dialog opens in the folder of the current file.
    SetDialogFilter(&dialog, TemplateFilter, QFileInfo(document_.FileName()).absolutePath());
    const QStringList chosen = ExecuteFileDialog(dialog);
    // An empty list means the dialog was cancelled. If the chosen file cannot be opened, Run shows
    // why.
    if (!chosen.isEmpty())
        Run([&] { document_.Open(chosen.front()); });
}

bool TfrxDesigner::Save()
{
    // A report with no file name yet is saved through the Save As dialog.
    if (document_.FileName().isEmpty())
        return SaveAs();
    try {
        document_.Save();
        return true;
    } catch (const Exception& error) {
        ShowError(error.Message());
        return false;
    }
}

bool TfrxDesigner::SaveAs()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, TemplateFilter, QFileInfo(document_.FileName()).absolutePath());
    if (!document_.FileName().isEmpty())
        dialog.selectFile(QFileInfo(document_.FileName()).fileName());
    const QStringList chosen = ExecuteFileDialog(dialog);
    // A cancelled dialog returns false, so ChangesSettled keeps the user in the window.
    if (chosen.isEmpty())
        return false;
    try {
        document_.SaveAs(chosen.front());
        return true;
    } catch (const Exception& error) {
        ShowError(error.Message());
        return false;
    }
}

void TfrxDesigner::Preview()
{
    // A copy is used, so the program's values never enter the document being edited.
    TfrxTemplate designed = document_.Template();
    // The values the program set for printing, in the designed template's place.
    const auto program = TfrxDesignCatalogue::ProgramVariablesOf(report_.Variables());
    // The program category is added only when there are program variables to put in it.
    if (!program.empty())
        designed.Variables.AddItem(TfrxDesignCatalogue::ProgramCategory);
    for (const TfrxCatalogueVariable& variable : program)
        designed.Variables.SetValue(variable.Name, variable.Value);
    // The swap lives until Preview returns, which covers the whole of ShowReport.
    const TTemplateSwap printed(report_, std::move(designed));
    Run([&] { report_.ShowReport(this); });
}

void TfrxDesigner::EditPageSetup()
{
    // The dialog edits a copy of the page; the document changes only through SetPageSetup.
    TfrxReportPage page = document_.Page();
    TfrxPageSetupDialog dialog(page, this);
    if (!ExecutePageSetup(dialog))
        return;
    dialog.ApplyTo(page);
    // The dialog also offers papers the designer keeps by their sides only.
    static const QStringList named{QStringLiteral("A4"), QStringLiteral("A5"), QStringLiteral("Letter")};
    // A paper outside the named three is kept by its sides only. For example, "A3" goes in as
    // "Custom" with its width and height, while "A4" keeps its name.
    const TfrxPageSetup setup{named.contains(page.PaperSize) ? page.PaperSize : QStringLiteral("Custom"),
                              {page.PaperWidth, page.PaperHeight},
                              page.Orientation,
                              {page.LeftMargin, page.TopMargin, page.RightMargin, page.BottomMargin}};
    Run([&] { document_.SetPageSetup(setup); });
}

void TfrxDesigner::EditVariables()
{
    TfrxVariablesDialog dialog(document_, this);
    dialog.exec();
}

void TfrxDesigner::EditMemo(TfrxObjectRef ref)
{
    // The memo is selected on its own, so that SharedAttribute reads its text and SetAttribute
    // writes to it alone.
    document_.Select({{ref}, {}});
    // If there is no shared text, the editor starts empty.
    TfrxMemoEditor editor(document_.SharedAttribute(QStringLiteral("Text")).value_or(QString()), catalogue_,
                          document_, this);
    if (ExecuteMemoEditor(editor))
        Run([&] { document_.SetAttribute(QStringLiteral("Text"), editor.Text()); });
}

void TfrxDesigner::SaveSettings() const
{
    QSettings settings = DesignerSettings();
    settings.setValue(GeometryKey, saveGeometry());
    settings.setValue(StateKey, saveState());
    settings.setValue(ZoomKey, view_->Zoom());
    settings.setValue(GridStepKey, view_->GridStep());
    settings.setValue(GridShownKey, view_->GridShown());
}

void TfrxDesigner::RestoreSettings()
{
    // Any key that is missing falls back to the view's current value.
    const QSettings settings = DesignerSettings();
    restoreGeometry(settings.value(GeometryKey).toByteArray());
    restoreState(settings.value(StateKey).toByteArray());
    view_->SetGridStep(settings.value(GridStepKey, view_->GridStep()).toDouble());
    view_->SetGridShown(settings.value(GridShownKey, view_->GridShown()).toBool());
    view_->SetZoom(settings.value(ZoomKey, view_->Zoom()).toDouble());
    // The menu's check marks are brought into line with the restored values. qFuzzyCompare matches
    // the doubles, so a step that is not in the menu leaves no step checked.
    gridShown_->setChecked(view_->GridShown());
    for (QAction* step : gridSteps_->actions())
        step->setChecked(qFuzzyCompare(step->data().toDouble(), view_->GridStep()));
}

void DesignReport(TfrxReport& report, const TfrxReportStamp& stamp, QWidget* parent)
{
    std::unique_ptr<TfrxDesigner> designer;
    try {
        // If construction fails, the message is shown and nothing opens.
        designer = std::make_unique<TfrxDesigner>(report, stamp, parent);
    } catch (const Exception& error) {
        MessageDlg(parent, Title, error.Message(), TMsgDlgType::mtError, TMsgDlgBtn::mbOK);
        return;
    }
    // When a hook is set, it gets the designer without it being shown. The designer is destroyed
    // once the hook returns.
    if (Hook()) {
        Hook()(*designer);
        return;
    }
    // Modal for the window that opened it: the report it edits stays as it is meanwhile.
    designer->setWindowModality(parent ? Qt::WindowModal : Qt::ApplicationModal);
    QEventLoop loop;
    QObject::connect(designer.get(), &TfrxDesigner::Closed, &loop, &QEventLoop::quit);
    designer->show();
    // The local loop runs until Closed, and the designer is destroyed when this function returns.
    loop.exec();
}

TfrxDesignerHookScope::TfrxDesignerHookScope(TfrxDesignerHook hook) : THookScope(Hook(), std::move(hook)) {}
