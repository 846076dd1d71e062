#include "PreviewForm.h"

#include "ExportFormats.h"
#include "PageView.h"
#include "PrintDialog.h"
#include "Report.h"

#include "platform/controls/SvgIcon.h"
#include "platform/controls/WaitCursor.h"
#include "platform/engine/TurkishText.h"

#include <QAction>
#include <QComboBox>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSpinBox>
#include <QStatusBar>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4;
constexpr double ZoomStep = 1.25;
constexpr int PercentPresets[] = {25, 50, 75, 100, 150, 200, 400};
const QString FitWidthText = QStringLiteral("Sayfa genişliği");
const QString FitPageText = QStringLiteral("Tam sayfa");

TfrxPreviewHook& Hook()
{
    static TfrxPreviewHook hook;
    return hook;
}

QString PercentText(double zoom)
{
    return QStringLiteral("%%1").arg(qRound(zoom * 100));
}

}  // namespace

TfrxPreviewForm::TfrxPreviewForm(const TfrxReport& report, QWidget* parent)
    : QDialog(parent), report_(report), scrollArea_(new QScrollArea(this)), pageView_(new TfrxPageView),
      statusBar_(new QStatusBar(this))
{
    const QString name = report.ReportOptions().Name;
    setWindowTitle(name.isEmpty() ? QStringLiteral("Önizleme") : QStringLiteral("Önizleme - ") + name);
    setAccessibleName(windowTitle());
    setWindowFlag(Qt::WindowMaximizeButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    CreateToolBar(layout);

    scrollArea_->setAccessibleName(QStringLiteral("Sayfa görünümü"));
    scrollArea_->setBackgroundRole(QPalette::Dark);
    scrollArea_->setAlignment(Qt::AlignCenter);
    scrollArea_->setWidget(pageView_);
    scrollArea_->viewport()->installEventFilter(this);
    layout->addWidget(scrollArea_, 1);

    statusBar_->setAccessibleName(QStringLiteral("Durum çubuğu"));
    statusBar_->setSizeGripEnabled(false);
    layout->addWidget(statusBar_);

    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.8);
    ApplyZoom(1, TFit::None);
    ShowPage();
    if (PageCount() == 0)
        statusBar_->showMessage(QStringLiteral("Raporda gösterilecek sayfa yok."));
}

void TfrxPreviewForm::CreateToolBar(QLayout* layout)
{
    auto* toolBar = new QToolBar(this);
    toolBar->setAccessibleName(QStringLiteral("Önizleme araçları"));
    // Navigation, zoom and search show icons with their names as tips;
    // printing, exporting and closing also show their names.
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolBar);
    const auto showText = [toolBar](QAction* action) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    const bool hasPages = PageCount() > 0;

    const auto toolAction = [&](const QString& text, const QKeySequence& key, const QIcon& icon, auto slot) {
        QAction* action = toolBar->addAction(icon, text, this, slot);
        action->setShortcut(key);
        action->setToolTip(key.isEmpty() ? text : QStringLiteral("%1 (%2)").arg(text, key.toString(QKeySequence::NativeText)));
        action->setEnabled(hasPages);
        return action;
    };

    showText(toolAction(QStringLiteral("Yazdır"), QKeySequence::Print,
               ControlIcon("print"), &TfrxPreviewForm::Print));
    auto* exportButton = new QToolButton(toolBar);
    exportButton->setText(QStringLiteral("Dışa aktar"));
    exportButton->setAccessibleName(exportButton->text());
    exportButton->setIcon(ControlIcon("export"));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    exportButton->setPopupMode(QToolButton::InstantPopup);
    exportButton->setEnabled(hasPages);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->setAccessibleName(exportButton->text());
    for (const TfrxExportFormat& format : ExportFormats())
        exportMenu->addAction(format.Caption, this, [this, filter = format.Filter] { Export(filter); });
    exportButton->setMenu(exportMenu);
    toolBar->addWidget(exportButton);
    toolBar->addSeparator();

    toolAction(QStringLiteral("İlk sayfa"), Qt::Key_Home,
               ControlIcon("first"), &TfrxPreviewForm::First);
    toolAction(QStringLiteral("Önceki sayfa"), Qt::Key_PageUp,
               ControlIcon("prior"), &TfrxPreviewForm::Prior);
    pageNumber_ = new QSpinBox(toolBar);
    pageNumber_->setAccessibleName(QStringLiteral("Sayfa numarası"));
    pageNumber_->setRange(hasPages ? 1 : 0, PageCount());
    pageNumber_->setEnabled(hasPages);
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int number) { SetPageNo(number - 1); });
    toolBar->addWidget(pageNumber_);
    auto* pageTotal = new QLabel(QStringLiteral(" / %1 ").arg(PageCount()), toolBar);
    pageTotal->setAccessibleName(QStringLiteral("Sayfa sayısı"));
    toolBar->addWidget(pageTotal);
    toolAction(QStringLiteral("Sonraki sayfa"), Qt::Key_PageDown,
               ControlIcon("next"), &TfrxPreviewForm::Next);
    toolAction(QStringLiteral("Son sayfa"), Qt::Key_End,
               ControlIcon("last"), &TfrxPreviewForm::Last);
    toolBar->addSeparator();

    toolAction(QStringLiteral("Uzaklaştır"), QKeySequence::ZoomOut,
               ControlIcon("zoom-out"), &TfrxPreviewForm::ZoomOut);
    zoomBox_ = new QComboBox(toolBar);
    zoomBox_->setAccessibleName(QStringLiteral("Yakınlaştırma oranı"));
    zoomBox_->setEditable(true);
    zoomBox_->setInsertPolicy(QComboBox::NoInsert);
    for (const int percent : PercentPresets)
        zoomBox_->addItem(PercentText(percent / 100.0));
    zoomBox_->addItems({FitWidthText, FitPageText});
    connect(zoomBox_, &QComboBox::textActivated, this, [this](const QString& text) {
        if (text == FitWidthText)
            return FitWidth();
        if (text == FitPageText)
            return FitPage();
        bool number = false;
        const double percent = QString(text).remove(u'%').trimmed().toDouble(&number);
        if (number && percent > 0)
            SetZoom(percent / 100);
        else
            zoomBox_->setEditText(PercentText(zoom_));
    });
    toolBar->addWidget(zoomBox_);
    toolAction(QStringLiteral("Yakınlaştır"), QKeySequence::ZoomIn,
               ControlIcon("zoom-in"), &TfrxPreviewForm::ZoomIn);
    toolBar->addSeparator();

    findEdit_ = new QLineEdit(toolBar);
    findEdit_->setAccessibleName(QStringLiteral("Aranacak metin"));
    findEdit_->setPlaceholderText(QStringLiteral("Aranacak metin"));
    findEdit_->setClearButtonEnabled(true);
    findEdit_->setMaximumWidth(200);
    findEdit_->setEnabled(hasPages);
    connect(findEdit_, &QLineEdit::returnPressed, this, &TfrxPreviewForm::FindNext);
    toolBar->addWidget(findEdit_);
    QAction* focusFind = new QAction(QStringLiteral("Bul"), this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, findEdit_, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    QWidget::addAction(focusFind);
    toolAction(QStringLiteral("Sonrakini bul"), QKeySequence::FindNext,
               ControlIcon("find"),
              &TfrxPreviewForm::FindNext);
    toolBar->addSeparator();
    showText(toolBar->addAction(ControlIcon("close"), QStringLiteral("Kapat"), this,
                                &QDialog::reject));
}

int TfrxPreviewForm::PageCount() const
{
    return report_.PagesCount();
}

const TfrxPreparedPage& TfrxPreviewForm::Page(int index) const
{
    return report_.PreparedPages().at(index);
}

void TfrxPreviewForm::SetPageNo(int index)
{
    const int page = std::clamp(index, 0, std::max(0, PageCount() - 1));
    if (page == pageNo_)
        return;
    pageNo_ = page;
    statusBar_->clearMessage();
    ShowPage();
}

void TfrxPreviewForm::First() { SetPageNo(0); }
void TfrxPreviewForm::Prior() { SetPageNo(pageNo_ - 1); }
void TfrxPreviewForm::Next() { SetPageNo(pageNo_ + 1); }
void TfrxPreviewForm::Last() { SetPageNo(PageCount() - 1); }

void TfrxPreviewForm::ShowPage()
{
    pageView_->SetPage(PageCount() > 0 ? &Page(pageNo_) : nullptr);
    if (foundPage_ == pageNo_ && foundItem_ >= 0)
        pageView_->SetHighlight(std::get<TfrxTextItem>(Page(pageNo_).Items[foundItem_]).Rect);
    if (fit_ != TFit::None)
        ApplyZoom(FitZoom(fit_), fit_);
    const QSignalBlocker block(pageNumber_);
    pageNumber_->setValue(pageNo_ + 1);
    scrollArea_->verticalScrollBar()->setValue(0);
}

void TfrxPreviewForm::SetZoom(double zoom) { ApplyZoom(zoom, TFit::None); }
void TfrxPreviewForm::ZoomIn() { SetZoom(zoom_ * ZoomStep); }
void TfrxPreviewForm::ZoomOut() { SetZoom(zoom_ / ZoomStep); }
void TfrxPreviewForm::FitWidth() { ApplyZoom(FitZoom(TFit::Width), TFit::Width); }
void TfrxPreviewForm::FitPage() { ApplyZoom(FitZoom(TFit::Page), TFit::Page); }

void TfrxPreviewForm::ApplyZoom(double zoom, TFit fit)
{
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    fit_ = fit;
    pageView_->SetScale(zoom_ * logicalDpiX() / 25.4);
    zoomBox_->setEditText(fit == TFit::Width ? FitWidthText : fit == TFit::Page ? FitPageText : PercentText(zoom_));
}

double TfrxPreviewForm::FitZoom(TFit fit) const
{
    if (PageCount() == 0)
        return zoom_;
    const QSizeF pixels = Page(pageNo_).Size * (logicalDpiX() / 25.4);  // at zoom 1
    // Leave room for the frame and, when fitting the width, the vertical scroll bar.
    const QSize room = scrollArea_->maximumViewportSize()
                       - QSize(fit == TFit::Width ? scrollArea_->verticalScrollBar()->sizeHint().width() + 8 : 8, 8);
    const double byWidth = room.width() / pixels.width();
    return fit == TFit::Width ? byWidth : std::min(byWidth, room.height() / pixels.height());
}

void TfrxPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    if (fit_ != TFit::None)
        ApplyZoom(FitZoom(fit_), fit_);
}

bool TfrxPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // Ctrl and the wheel zoom, as in other viewers.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Wheel) {
        const auto* wheel = static_cast<QWheelEvent*>(event);
        if (wheel->modifiers() & Qt::ControlModifier) {
            if (wheel->angleDelta().y() > 0)
                ZoomIn();
            else if (wheel->angleDelta().y() < 0)
                ZoomOut();
            return true;
        }
    }
    return QDialog::eventFilter(watched, event);
}

void TfrxPreviewForm::FindNext()
{
    if (!findEdit_->text().isEmpty())
        Find(findEdit_->text());
}

bool TfrxPreviewForm::Find(const QString& text)
{
    if (text != foundText_) {
        foundText_ = text;
        foundPage_ = foundItem_ = -1;
    }
    const QString wanted = TurkishText::Fold(text);
    const int count = PageCount();
    // Start after the last hit when it is on this page, else at the top of this page.
    const int startItem = foundPage_ == pageNo_ ? foundItem_ + 1 : 0;
    for (int step = 0; step <= count && count > 0; ++step) {
        const int page = (pageNo_ + step) % count;
        const auto& items = Page(page).Items;
        const int first = step == 0 ? startItem : 0;
        const int end = step == count ? startItem : int(items.size());
        for (int item = first; item < end; ++item) {
            const auto* found = std::get_if<TfrxTextItem>(&items[item]);
            if (found && TurkishText::Fold(found->Text).contains(wanted)) {
                foundPage_ = page;
                foundItem_ = item;
                pageNo_ = page;
                ShowPage();
                scrollArea_->ensureVisible(int(found->Rect.center().x() * pageView_->Scale()),
                                           int(found->Rect.center().y() * pageView_->Scale()));
                statusBar_->showMessage(QStringLiteral("\"%1\" bulundu: sayfa %2").arg(text).arg(page + 1));
                return true;
            }
        }
    }
    foundPage_ = foundItem_ = -1;
    pageView_->SetHighlight({});
    statusBar_->showMessage(QStringLiteral("\"%1\" bulunamadı.").arg(text));
    return false;
}

QRectF TfrxPreviewForm::FoundArea() const
{
    return pageView_->Highlight();
}

QString TfrxPreviewForm::StatusText() const
{
    return statusBar_->currentMessage();
}

void TfrxPreviewForm::SendPages(TfrxPageSink& sink, int first, int last, const QString& label)
{
    QProgressDialog progress(label, QString(), 0, last - first + 1, this);
    progress.setCancelButton(nullptr);
    progress.setWindowTitle(windowTitle());
    progress.setAccessibleName(label);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const TWaitCursor wait;
    for (int index = first; index <= last; ++index) {
        progress.setValue(index - first);
        sink.AddPage(TfrxPreparedPage(Page(index)));
    }
    sink.Finish();
    progress.setValue(last - first + 1);
}

void TfrxPreviewForm::Print()
{
    if (PageCount() == 0)
        return;
    QPrinter printer(QPrinter::HighResolution);
    printer.setDocName(report_.ReportOptions().Name);
    QPrintDialog dialog(&printer, this);
    dialog.setWindowTitle(QStringLiteral("Yazdır"));
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, PageCount());
    if (!ExecutePrintDialog(dialog))
        return;
    int first = 0;
    int last = PageCount() - 1;
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        first = std::clamp(dialog.fromPage(), 1, PageCount()) - 1;
        last = std::clamp(dialog.toPage(), first + 1, PageCount()) - 1;
    } else if (dialog.printRange() == QAbstractPrintDialog::CurrentPage) {
        first = last = pageNo_;
    }
    TfrxDeviceSink sink(printer);
    SendPages(sink, first, last, QStringLiteral("Yazdırılıyor..."));
    statusBar_->showMessage(QStringLiteral("%1 sayfa yazıcıya gönderildi.").arg(last - first + 1));
}

void TfrxPreviewForm::Export(TfrxExportFilter filter)
{
    if (PageCount() == 0)
        return;
    const TfrxExportFormat& format = ExportFormatOf(filter);
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, format.Dialog, report_.ExportFolder);
    const QString name = report_.ReportOptions().Name;
    dialog.selectFile((name.isEmpty() ? QStringLiteral("Rapor") : name) + format.Dialog.DefExt);
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    const QString fileName = chosen.first();
    const std::unique_ptr<TfrxPageSink> sink = format.Create(fileName, report_.ReportOptions());
    SendPages(*sink, 0, PageCount() - 1, QStringLiteral("Dışa aktarılıyor: %1").arg(QFileInfo(fileName).fileName()));
    statusBar_->showMessage(QStringLiteral("Dışa aktarıldı: %1").arg(QDir::toNativeSeparators(fileName)));
}

TfrxPreviewHookScope::TfrxPreviewHookScope(TfrxPreviewHook hook) : THookScope(Hook(), std::move(hook)) {}

void ExecutePreview(TfrxPreviewForm& preview)
{
    if (Hook())
        Hook()(preview);
    else
        preview.exec();
}
