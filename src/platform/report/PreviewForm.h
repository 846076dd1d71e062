#pragma once

#include "platform/controls/HookScope.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class QTabWidget;
class QTreeWidget;
class TfrxPageSink;
class TfrxPageView;
class TfrxReport;
struct TfrxPreparedPage;

enum class TfrxExportFilter { efPDF, efJPEG, efRTF, efXLS };

// The preview of a prepared report: one page at a time at a zoom (the
// last one kept for the user), page navigation, search, printing through
// the system print dialog, the exports (each asks for its file; the quick
// PDF export does not), saving and opening the prepared pages, page setup
// (the pages are prepared again), and beside the page an outline of the
// records and a strip of the pages in small. Keyboard: Page Up / Page Down,
// Home / End, Ctrl++ / Ctrl+-, Ctrl+F, F3 and Shift+F3, Ctrl+P, Ctrl+S,
// Ctrl+O, Esc closes.
class TfrxPreviewForm : public QDialog {
    Q_OBJECT

public:
    // The report's prepared pages are shown; the report must outlive the form.
    explicit TfrxPreviewForm(TfrxReport& report, QWidget* parent = nullptr);

    int PageCount() const;
    const TfrxPreparedPage& Page(int index) const;  // 0-based, within the count
    int PageNo() const { return pageNo_; }  // 0-based
    void SetPageNo(int index);              // kept within the pages
    void First();
    void Prior();
    void Next();
    void Last();

    double Zoom() const { return zoom_; }  // 1: the page at its real size
    void SetZoom(double zoom);
    void ZoomIn();
    void ZoomOut();
    void FitWidth();
    void FitPage();

    // Shows the next text that contains `text` (Turkish letters compared
    // without regard to case), after the last one found, wrapping around;
    // false, with a note on the status bar, when no text has it.
    bool Find(const QString& text);
    // The same backwards: the text found before the last one.
    bool FindPrevious(const QString& text);
    QRectF FoundArea() const;  // mm on the current page; empty when nothing is highlighted

    // Ask for the printer and pages, or for the file, then send the pages.
    void Print();
    void Export(TfrxExportFilter filter);
    // PDF into the folder of the last export (else the report's export
    // folder) under the report's name, never over an existing file.
    void QuickExport();
    // Ask for the file, then write the prepared pages or show those it holds.
    void SavePages();
    void LoadPages();
    // Ask for the paper, orientation and margins, then prepare the pages again.
    void PageSetup();
    // Opens the designer on the template, then prepares the pages anew.
    void Design();

    QString StatusText() const;

protected:
    void showEvent(QShowEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TFit { None, Width, Page };

    void CreateToolBar(QLayout* layout);
    QWidget* CreateSidePanel();
    // The pages prepared anew from the template (another paper, an edit).
    void PrepareAgain();
    // The controls that follow the pages: their count, outline and strip.
    void PagesChanged();
    void FillOutline();
    void FillThumbnails();
    // Draws the pages whose place in the strip shows, once each.
    void PaintThumbnails();
    void ShowPage();
    void ApplyZoom(double zoom, TFit fit);
    double FitZoom(TFit fit) const;
    void SendPages(TfrxPageSink& sink, int first, int last, const QString& label);
    void FindNext();
    void FindPrior();
    // The next (or previous) hit from the last one, wrapping round.
    bool Search(const QString& text, bool forward);
    void ShowFound(int page, int item);
    void RememberZoom() const;
    // Runs the work with a wait cursor; false, with its message on the status bar, when it threw.
    bool Attempt(const std::function<void()>& work);
    // The report's name for the files it is saved in ("Rapor" when it has none).
    QString BaseName() const;

    TfrxReport& report_;
    int pageNo_ = 0;
    double zoom_ = 1;
    TFit fit_ = TFit::None;
    // The text found last: page and item, so that the next search goes on after it.
    int foundPage_ = -1;
    int foundItem_ = -1;
    QString foundText_;

    QScrollArea* scrollArea_;
    TfrxPageView* pageView_;
    QSpinBox* pageNumber_ = nullptr;
    QLabel* pageTotal_ = nullptr;
    QComboBox* zoomBox_ = nullptr;
    QTabWidget* sidePanel_ = nullptr;
    QTreeWidget* outline_ = nullptr;
    QListWidget* thumbnails_ = nullptr;
    // Enabled only while there are pages.
    std::vector<QAction*> pageActions_;
    std::vector<QWidget*> pageWidgets_;
    QLineEdit* findEdit_ = nullptr;
    QStatusBar* statusBar_;
};

// While a hook is set, TfrxReport::ShowReport hands the preview to it
// instead of running it modally: tests drive the preview through it.
using TfrxPreviewHook = std::function<void(TfrxPreviewForm&)>;

class TfrxPreviewHookScope : public THookScope<TfrxPreviewHook> {
public:
    explicit TfrxPreviewHookScope(TfrxPreviewHook hook);
};

// Runs the preview: through the hook when one is set, else modally.
void ExecutePreview(TfrxPreviewForm& preview);
