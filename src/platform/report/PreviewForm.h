#pragma once

#include "platform/controls/HookScope.h"

#include <QDialog>

#include <functional>

class QComboBox;
class QLineEdit;
class QScrollArea;
class QSpinBox;
class QStatusBar;
class TfrxPageSink;
class TfrxPageView;
class TfrxReport;
struct TfrxPreparedPage;

enum class TfrxExportFilter { efPDF, efJPEG, efRTF, efXLS };

// The preview of a prepared report: one page at a time at a zoom, page
// navigation, search, printing through the system print dialog and the
// exports, each of which asks for its file. Keyboard: Page Up / Page Down,
// Home / End, Ctrl++ / Ctrl+-, Ctrl+F and F3, Ctrl+P, Esc closes.
class TfrxPreviewForm : public QDialog {
    Q_OBJECT

public:
    // The report's prepared pages are shown; the report must outlive the form.
    explicit TfrxPreviewForm(const TfrxReport& report, QWidget* parent = nullptr);

    int PageCount() const;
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
    QRectF FoundArea() const;  // mm on the current page; empty when nothing is highlighted

    // Ask for the printer and pages, or for the file, then send the pages.
    void Print();
    void Export(TfrxExportFilter filter);

    QString StatusText() const;

protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    enum class TFit { None, Width, Page };

    void CreateToolBar(QLayout* layout);
    void ShowPage();
    void ApplyZoom(double zoom, TFit fit);
    double FitZoom(TFit fit) const;
    void SendPages(TfrxPageSink& sink, int first, int last, const QString& label);
    void FindNext();
    const TfrxPreparedPage& Page(int index) const;

    const TfrxReport& report_;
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
    QComboBox* zoomBox_ = nullptr;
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
