/*
 * A preview dialog that shows a report's prepared pages one at a time, with a side panel holding
 * an outline tree and a strip of thumbnails, and a toolbar for paging, zoom, search, printing,
 * exporting, saving or opening prepared pages, and preparing the report again. The shared state is
 * the current page index pageNo_, the zoom zoom_ with its fit mode fit_, and the last search hit
 * foundPage_/foundItem_. Page moves end in ShowPage, which updates the page view, the highlight, a
 * fitted zoom, the spin box and the strip's selection. Whenever the report's pages are replaced
 * (construction, opening a file, preparing again), PagesChanged must run before anything reads the
 * new pages, because it resets ranges, the outline, the thumbnails and the search hit. Zoom
 * changes made by the user go through ApplyZoom and then RememberZoom, and ExecutePreview runs the
 * dialog modally unless a hook installed by TfrxPreviewHookScope takes it.
 */
#include "PreviewForm.h"

#include "ExportFormats.h"
#include "PageSetupDialog.h"
#include "PageView.h"
#include "PreparedPagesFile.h"
#include "PrintDialog.h"
#include "Report.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/LastFolders.h"
#include "platform/controls/UserSettings.h"
#include "platform/controls/MessageDlg.h"
#include "platform/controls/SvgIcon.h"
#include "platform/controls/WaitCursor.h"
#include "platform/engine/TurkishText.h"
#include "platform/text/Exception.h"

#include <QAction>
#include <QComboBox>
#include <QCoreApplication>
#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGuiApplication>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPainter>
#include <QPrintDialog>
#include <QPrinter>
#include <QProgressDialog>
#include <QScreen>
#include <QScrollArea>
#include <QScrollBar>
#include <QSettings>
#include <QSpinBox>
#include <QSplitter>
#include <QStatusBar>
#include <QTabWidget>
#include <QToolBar>
#include <QToolButton>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <algorithm>

namespace {

// zoom_ is a fraction of actual size and ApplyZoom keeps it between these bounds; ZoomIn from 1
// gives 1.25 and then 1.5625, and ZoomIn at 4 stays at 4.
constexpr double MinZoom = 0.25;
constexpr double MaxZoom = 4;
constexpr double ZoomStep = 1.25;
// Offered in the zoom box as percentages, before the two fit entries.
constexpr int PercentPresets[] = {25, 50, 75, 100, 150, 200, 400};
// The zoom box lambda compares the activated text with these exact strings, and ApplyZoom shows
// them while fitting.
const QString FitWidthText = QStringLiteral("Sayfa genişliği");
const QString FitPageText = QStringLiteral("Tam sayfa");

// One function-local hook, built on first use, that both TfrxPreviewHookScope and ExecutePreview
// reach.
TfrxPreviewHook& Hook()
{
    static TfrxPreviewHook hook;
    return hook;
}

QString PercentText(double zoom)
{
    // "%%1" yields a literal percent sign followed by the number, so 1.5 gives "%150" and 0.333
    // gives "%33".
    return QStringLiteral("%%1").arg(qRound(zoom * 100));
}

// The zoom is the user's, whatever report is shown: kept with the user's
// settings (<application name>/Preview.ini), not the installation's.
QSettings PreviewSettings()
{
    // Each call opens a new settings object; nothing is cached between reads and writes.
    return UserSettings(QStringLiteral("Preview"));
}
// Under ZoomKey the stored value is FitWidthKey, FitPageKey, or a whole percent such as "156"; the
// constructor parses all three forms.
const QString ZoomKey = QStringLiteral("Zoom");
const QString FitWidthKey = QStringLiteral("width");
const QString FitPageKey = QStringLiteral("page");

// Thumbnails are this wide (pixels).
constexpr int ThumbnailWidth = 96;

// Saving and opening share this filter for the prepared pages file and differ only in the title.
TDialogFilter PreparedPagesFilter(const QString& title)
{
    const QString extension = TfrxPreparedPagesFile::Extension;
    return {title, extension,
            QStringLiteral("Hazır rapor sayfaları (*%1)|*%1|Bütün dosyalar (*.*)|*.*").arg(extension), 1,
            QStringLiteral("PreparedPages")};
}

}  // namespace

// The toolbar and side panel are built before ApplyZoom and PagesChanged run, because those use
// zoomBox_, pageNumber_, pageTotal_, outline_, thumbnails_ and sidePanel_. pageView_ has no parent
// until the scroll area takes it as its widget.
TfrxPreviewForm::TfrxPreviewForm(TfrxReport& report, QWidget* parent)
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
    // The viewport's wheel events come to eventFilter, where Ctrl and the wheel zoom.
    scrollArea_->viewport()->installEventFilter(this);
    auto* splitter = new QSplitter(Qt::Horizontal, this);
    splitter->setAccessibleName(QStringLiteral("Önizleme bölmeleri"));
    splitter->addWidget(CreateSidePanel());
    splitter->addWidget(scrollArea_);
    splitter->setStretchFactor(1, 1);
    // The side panel starts twice a thumbnail's width, and the stretch factor gives the page view
    // any further space.
    splitter->setSizes({ThumbnailWidth * 2, width()});
    layout->addWidget(splitter, 1);

    statusBar_->setAccessibleName(QStringLiteral("Durum çubuğu"));
    statusBar_->setSizeGripEnabled(false);
    layout->addWidget(statusBar_);

    // The window opens at 80% of the primary screen's available size, when there is a screen.
    if (const QScreen* screen = QGuiApplication::primaryScreen())
        resize(screen->availableSize() * 0.8);
    // A stored value of "150" gives zoom 1.5. "width" or "page" gives zoom 1 and a fit mode. A
    // value that is missing or not a positive number also gives 1 with no fit.
    const QString zoom = PreviewSettings().value(ZoomKey).toString();
    const double percent = zoom.toDouble();
    // With a fit mode, the 1 is only a placeholder: ShowPage, called from PagesChanged, computes
    // the fitted zoom once a page is known.
    ApplyZoom(zoom == FitWidthKey || zoom == FitPageKey || percent <= 0 ? 1 : percent / 100,
              zoom == FitWidthKey ? TFit::Width : zoom == FitPageKey ? TFit::Page : TFit::None);
    PagesChanged();
}

QWidget* TfrxPreviewForm::CreateSidePanel()
{
    auto* tabs = sidePanel_ = new QTabWidget(this);
    tabs->setAccessibleName(QStringLiteral("Yan bölme"));
    outline_ = new QTreeWidget(tabs);
    outline_->setAccessibleName(QStringLiteral("İçindekiler"));
    outline_->setHeaderHidden(true);
    // A click, or Enter on the current entry, shows the record's page at its band.
    const auto jump = [this](QTreeWidgetItem* item) {
        SetPageNo(item->data(0, Qt::UserRole).toInt());
        // The scroll is set after SetPageNo because ShowPage resets it to the top of the page.
        scrollArea_->verticalScrollBar()->setValue(int(item->data(0, Qt::UserRole + 1).toDouble() * pageView_->Scale()));
    };
    // Both a mouse click and keyboard activation jump.
    connect(outline_, &QTreeWidget::itemClicked, this, jump);
    connect(outline_, &QTreeWidget::itemActivated, this, jump);
    tabs->addTab(outline_, QStringLiteral("İçindekiler"));
    thumbnails_ = new QListWidget(tabs);
    thumbnails_->setAccessibleName(QStringLiteral("Sayfalar"));
    thumbnails_->setViewMode(QListView::IconMode);
    thumbnails_->setFlow(QListView::TopToBottom);
    thumbnails_->setWrapping(false);
    thumbnails_->setMovement(QListView::Static);
    // Icons are 96 by 144 pixels, a 2:3 box sized for upright pages.
    thumbnails_->setIconSize(QSize(ThumbnailWidth, ThumbnailWidth * 3 / 2));
    thumbnails_->setUniformItemSizes(true);
    // White pages on the page view's grey, so that their edges show.
    QPalette stripColours = thumbnails_->palette();
    // The list's Base colour is replaced by the Dark role that the scroll area uses behind pages.
    stripColours.setColor(QPalette::Base, stripColours.color(QPalette::Dark));
    thumbnails_->setPalette(stripColours);
    // Clearing the list reports row -1, which is ignored here. ShowPage blocks signals when it
    // selects a row, so selecting a page does not call back here.
    connect(thumbnails_, &QListWidget::currentRowChanged, this, [this](int row) {
        if (row >= 0)
            SetPageNo(row);
    });
    // Pages are drawn small only when their place in the strip shows: a
    // report of a thousand certificates opens as fast without the strip.
    connect(thumbnails_->verticalScrollBar(), &QScrollBar::valueChanged, this, &TfrxPreviewForm::PaintThumbnails);
    connect(tabs, &QTabWidget::currentChanged, this, &TfrxPreviewForm::PaintThumbnails);
    // The viewport's resize and show events repaint thumbnails through eventFilter.
    thumbnails_->viewport()->installEventFilter(this);
    tabs->addTab(thumbnails_, QStringLiteral("Sayfalar"));
    return tabs;
}

// Disables every page-dependent action and widget when there are no pages; Open, Page setup, Edit
// and Close are not in those lists and stay usable.
void TfrxPreviewForm::PagesChanged()
{
    const bool hasPages = PageCount() > 0;
    for (QAction* action : pageActions_)
        action->setEnabled(hasPages);
    for (QWidget* widget : pageWidgets_)
        widget->setEnabled(hasPages);
    {
        // Blocked so that setRange clamping the spin box value does not reach SetPageNo; with no
        // pages the range is 0 to 0.
        const QSignalBlocker block(pageNumber_);
        pageNumber_->setRange(hasPages ? 1 : 0, PageCount());
    }
    pageTotal_->setText(QStringLiteral(" / %1 ").arg(PageCount()));
    // Indices of the old hit would point into pages that have been replaced, so the next search
    // starts afresh.
    foundPage_ = foundItem_ = -1;
    // Keeps the page number across a change when it still exists: with 10 pages, page 12 becomes
    // 9; with no pages it becomes 0.
    pageNo_ = std::clamp(pageNo_, 0, std::max(0, PageCount() - 1));
    FillOutline();
    FillThumbnails();
    // A report without an outline shows its pages in small instead.
    sidePanel_->setCurrentWidget(outline_->topLevelItemCount() > 0 ? static_cast<QWidget*>(outline_) : thumbnails_);
    ShowPage();
    statusBar_->clearMessage();
    if (!hasPages)
        statusBar_->showMessage(QStringLiteral("Raporda gösterilecek sayfa yok."));
}

void TfrxPreviewForm::FillOutline()
{
    // Entries from all pages share one stack, so a section can continue under a heading from an
    // earlier page.
    outline_->clear();
    // Each entry goes under the last one of a lower level before it.
    std::vector<QTreeWidgetItem*> parents;
    for (int page = 0; page < PageCount(); ++page)
        for (const TfrxOutlineEntry& entry : Page(page).Outline) {
            // The stack is cut to the entry's level, and the entry nests under what remains on
            // top. For levels 0, 1, 1, 0, the two 1s go under the first 0 and the second 0 is
            // top-level. A level 2 right after a level 0 just nests under that 0.
            parents.resize(std::min<std::size_t>(parents.size(), std::size_t(entry.Level)));
            auto* item = parents.empty() ? new QTreeWidgetItem(outline_) : new QTreeWidgetItem(parents.back());
            item->setText(0, entry.Text);
            item->setData(0, Qt::UserRole, page);
            item->setData(0, Qt::UserRole + 1, entry.Top);
            parents.push_back(item);
        }
    outline_->expandAll();
}

void TfrxPreviewForm::FillThumbnails()
{
    // Blocked so that clearing and refilling the list does not fire currentRowChanged into
    // SetPageNo.
    const QSignalBlocker block(thumbnails_);
    thumbnails_->clear();
    QPixmap blank(thumbnails_->iconSize());
    blank.fill(Qt::white);
    for (int page = 0; page < PageCount(); ++page) {
        auto* item = new QListWidgetItem(QIcon(blank), QString::number(page + 1), thumbnails_);
        item->setTextAlignment(Qt::AlignHCenter);
        // UserRole false marks a blank placeholder; PaintThumbnails draws it only when its row is
        // on screen.
        item->setData(Qt::UserRole, false);  // not drawn yet
    }
    PaintThumbnails();
}

void TfrxPreviewForm::PaintThumbnails()
{
    // Nothing is drawn while the strip is hidden (outline tab current, or the dialog not yet
    // shown); showEvent and the tab change call this again.
    if (!thumbnails_->isVisible() || thumbnails_->count() == 0)
        return;
    const QRect shown = thumbnails_->viewport()->rect();
    // Rows are found at the middle of the viewport, one pixel inside its top and bottom edges.
    const QModelIndex first = thumbnails_->indexAt(shown.topLeft() + QPoint(shown.width() / 2, 1));
    const QModelIndex last = thumbnails_->indexAt(QPoint(shown.width() / 2, shown.bottom() - 1));
    const int start = first.isValid() ? first.row() : 0;
    // Below the last page, or not laid out yet: as many as a strip shows.
    constexpr int ShownAtMost = 16;
    // With no row at the bottom, rows from start up to 16 further are drawn: with 100 pages and
    // start 0, rows 0 to 16; with 5 pages, rows 0 to 4.
    const int end = last.isValid() ? last.row() : std::min(thumbnails_->count() - 1, start + ShownAtMost);
    for (int row = start; row <= end; ++row) {
        QListWidgetItem* item = thumbnails_->item(row);
        if (item->data(Qt::UserRole).toBool())
            continue;
        const QSizeF size = Page(row).Size;
        // The page is scaled so its width becomes ThumbnailWidth pixels: a page 210 wide by 297
        // gives 0.457 and an image of 96 by 136. A zero width falls back to scale 1, and
        // expandedTo keeps the image at least 1 by 1.
        const double scale = size.width() > 0 ? ThumbnailWidth / size.width() : 1;
        QImage image((size * scale).toSize().expandedTo(QSize(1, 1)), QImage::Format_RGB32);
        image.fill(Qt::white);
        {
            // The painter lives in its own block so that painting finishes before the image
            // becomes the icon.
            QPainter painter(&image);
            TfrxPagePainter::Paint(Page(row), painter, scale);
        }
        item->setIcon(QIcon(QPixmap::fromImage(image)));
        item->setData(Qt::UserRole, true);
    }
}

void TfrxPreviewForm::CreateToolBar(QLayout* layout)
{
    auto* toolBar = new QToolBar(this);
    toolBar->setAccessibleName(QStringLiteral("Önizleme araçları"));
    // Navigation, zoom and search show icons with their names as tips;
    // printing, exporting and closing also show their names.
    toolBar->setToolButtonStyle(Qt::ToolButtonIconOnly);
    layout->addWidget(toolBar);
    // Needs the action to be on the toolbar already, so that its button exists; that button then
    // shows its text beside the icon.
    const auto showText = [toolBar](QAction* action) {
        if (auto* button = qobject_cast<QToolButton*>(toolBar->widgetForAction(action)))
            button->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    };
    // The tooltip carries the shortcut in the platform's own notation, such as "Yazdır (Ctrl+P)",
    // or just the text when there is none.
    const auto tip = [](QAction* action) {
        const QKeySequence key = action->shortcut();
        action->setToolTip(key.isEmpty() ? action->text()
                                         : QStringLiteral("%1 (%2)").arg(action->text(), key.toString(QKeySequence::NativeText)));
    };
    // Every action made here goes into pageActions_, so PagesChanged enables it only while pages
    // exist.
    const auto toolAction = [&](const QString& text, const QKeySequence& key, const QIcon& icon, auto slot) {
        QAction* action = toolBar->addAction(icon, text, this, slot);
        action->setShortcut(key);
        tip(action);
        pageActions_.push_back(action);
        return action;
    };

    showText(toolAction(QStringLiteral("Yazdır"), QKeySequence::Print,
               ControlIcon("print"), &TfrxPreviewForm::Print));
    auto* exportButton = new QToolButton(toolBar);
    exportButton->setText(QStringLiteral("Dışa aktar"));
    exportButton->setAccessibleName(exportButton->text());
    exportButton->setIcon(ControlIcon("export"));
    exportButton->setToolButtonStyle(Qt::ToolButtonTextBesideIcon);
    // The button is a widget, not an action, so it is tracked in pageWidgets_; InstantPopup opens
    // the menu on any click.
    exportButton->setPopupMode(QToolButton::InstantPopup);
    pageWidgets_.push_back(exportButton);
    auto* exportMenu = new QMenu(exportButton);
    exportMenu->setAccessibleName(exportButton->text());
    for (const TfrxExportFormat& format : ExportFormats())
        exportMenu->addAction(format.Caption, this, [this, filter = format.Filter] { Export(filter); });
    exportButton->setMenu(exportMenu);
    toolBar->addWidget(exportButton);
    toolAction(QStringLiteral("Hızlı PDF"), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_E),
               ControlIcon("export"), &TfrxPreviewForm::QuickExport);
    toolAction(QStringLiteral("Kaydet"), QKeySequence::Save, ControlIcon("post"), &TfrxPreviewForm::SavePages);
    // Added directly, not with toolAction, so that a file can be opened when the preview holds no
    // pages.
    QAction* open = toolBar->addAction(ControlIcon("refresh"), QStringLiteral("Aç"), this, &TfrxPreviewForm::LoadPages);
    open->setShortcut(QKeySequence::Open);
    tip(open);
    QAction* setup = toolBar->addAction(ControlIcon("edit"), QStringLiteral("Sayfa ayarları"), this,
                                        &TfrxPreviewForm::PageSetup);
    setup->setShortcut(QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_P));
    tip(setup);
    // Preparing again needs a template page (pages opened from a file give way to the report's own).
    setup->setEnabled(!report_.Pages().empty());
    QAction* edit = toolBar->addAction(ControlIcon("edit"), QStringLiteral("Düzenle"), this, &TfrxPreviewForm::Design);
    edit->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_E));
    tip(edit);
    // Edit needs both a design callback and template pages, since Design prepares the report again
    // afterwards.
    edit->setEnabled(report_.OnDesign && !report_.Pages().empty());
    toolBar->addSeparator();

    toolAction(QStringLiteral("İlk sayfa"), Qt::Key_Home,
               ControlIcon("first"), &TfrxPreviewForm::First);
    toolAction(QStringLiteral("Önceki sayfa"), Qt::Key_PageUp,
               ControlIcon("prior"), &TfrxPreviewForm::Prior);
    pageNumber_ = new QSpinBox(toolBar);
    pageNumber_->setAccessibleName(QStringLiteral("Sayfa numarası"));
    pageWidgets_.push_back(pageNumber_);
    // The spin box counts from 1 and SetPageNo from 0.
    connect(pageNumber_, &QSpinBox::valueChanged, this, [this](int number) { SetPageNo(number - 1); });
    toolBar->addWidget(pageNumber_);
    pageTotal_ = new QLabel(toolBar);
    pageTotal_->setAccessibleName(QStringLiteral("Sayfa sayısı"));
    toolBar->addWidget(pageTotal_);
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
    // Accepts a preset or typed text such as "150", "%150" or "150 %"; SetZoom clamps, so 1000
    // becomes 4 and shows "%400". Text that is not a positive number puts back the current zoom.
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
    pageWidgets_.push_back(findEdit_);
    connect(findEdit_, &QLineEdit::returnPressed, this, &TfrxPreviewForm::FindNext);
    toolBar->addWidget(findEdit_);
    // Attached to the dialog, not the toolbar, so the Find shortcut works without a button for it.
    QAction* focusFind = new QAction(QStringLiteral("Bul"), this);
    focusFind->setShortcut(QKeySequence::Find);
    connect(focusFind, &QAction::triggered, findEdit_, [this] {
        findEdit_->setFocus();
        findEdit_->selectAll();
    });
    QWidget::addAction(focusFind);
    toolAction(QStringLiteral("Öncekini bul"), QKeySequence::FindPrevious, ControlIcon("prior"),
               &TfrxPreviewForm::FindPrior);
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
    // at() throws std::out_of_range on a bad index, so callers clamp or check PageCount first.
    return report_.PreparedPages().at(index);
}

void TfrxPreviewForm::SetPageNo(int index)
{
    // With no pages any index becomes 0. Moving to the page already shown does nothing, so the
    // scroll position and status message stay.
    const int page = std::clamp(index, 0, std::max(0, PageCount() - 1));
    if (page == pageNo_)
        return;
    pageNo_ = page;
    statusBar_->clearMessage();
    ShowPage();
}

void TfrxPreviewForm::First() { SetPageNo(0); }
// Prior on the first page and Next on the last are clamped back to the same page and do nothing.
void TfrxPreviewForm::Prior() { SetPageNo(pageNo_ - 1); }
void TfrxPreviewForm::Next() { SetPageNo(pageNo_ + 1); }
void TfrxPreviewForm::Last() { SetPageNo(PageCount() - 1); }

void TfrxPreviewForm::ShowPage()
{
    // With no pages the view gets null.
    pageView_->SetPage(PageCount() > 0 ? &Page(pageNo_) : nullptr);
    // The highlight is set only when the last hit is on this page. std::get is safe here because
    // Search records only text items.
    if (foundPage_ == pageNo_ && foundItem_ >= 0)
        pageView_->SetHighlight(std::get<TfrxTextItem>(Page(pageNo_).Items[foundItem_]).Rect);
    // A fit is recomputed for every page, since prepared pages can differ in size.
    if (fit_ != TFit::None)
        ApplyZoom(FitZoom(fit_), fit_);
    // Signals are blocked so that updating the spin box and the strip does not call SetPageNo
    // again.
    const QSignalBlocker block(pageNumber_);
    pageNumber_->setValue(pageNo_ + 1);
    const QSignalBlocker blockStrip(thumbnails_);
    thumbnails_->setCurrentRow(PageCount() > 0 ? pageNo_ : -1);
    // Each page opens at its top; callers that want another place scroll after this.
    scrollArea_->verticalScrollBar()->setValue(0);
}

void TfrxPreviewForm::SetZoom(double zoom)
{
    // A zoom chosen by the user drops any fit mode, so ZoomIn from a fitted page multiplies the
    // fitted zoom.
    ApplyZoom(zoom, TFit::None);
    RememberZoom();
}
void TfrxPreviewForm::ZoomIn() { SetZoom(zoom_ * ZoomStep); }
void TfrxPreviewForm::ZoomOut() { SetZoom(zoom_ / ZoomStep); }
void TfrxPreviewForm::FitWidth()
{
    ApplyZoom(FitZoom(TFit::Width), TFit::Width);
    RememberZoom();
}

void TfrxPreviewForm::FitPage()
{
    ApplyZoom(FitZoom(TFit::Page), TFit::Page);
    RememberZoom();
}

void TfrxPreviewForm::ApplyZoom(double zoom, TFit fit)
{
    // Scale is pixels per millimetre: at 96 dpi and zoom 1 it is 96 / 25.4, about 3.78.
    zoom_ = std::clamp(zoom, MinZoom, MaxZoom);
    fit_ = fit;
    pageView_->SetScale(zoom_ * logicalDpiX() / 25.4);
    zoomBox_->setEditText(fit == TFit::Width ? FitWidthText : fit == TFit::Page ? FitPageText : PercentText(zoom_));
}

void TfrxPreviewForm::RememberZoom() const
{
    // A zoom of 1.5625 is stored as "156", and a fit mode as its key, so a fit is restored as a
    // fit and not as a fixed percentage.
    PreviewSettings().setValue(ZoomKey, fit_ == TFit::Width ? FitWidthKey
                                        : fit_ == TFit::Page ? FitPageKey
                                                             : QString::number(qRound(zoom_ * 100)));
}

double TfrxPreviewForm::FitZoom(TFit fit) const
{
    // With no page to measure, the zoom stays as it is.
    if (PageCount() == 0)
        return zoom_;
    // The page's size in pixels at zoom 1: an A4 page of 210 by 297 at 96 dpi gives about 794 by
    // 1123.
    const QSizeF pixels = Page(pageNo_).Size * (logicalDpiX() / 25.4);  // at zoom 1
    // Leave room for the frame and, when fitting the width, the vertical scroll bar.
    const QSize room = scrollArea_->maximumViewportSize()
                       - QSize(fit == TFit::Width ? scrollArea_->verticalScrollBar()->sizeHint().width() + 8 : 8, 8);
    // Fitting the page takes the smaller ratio. In a viewport of 800 by 600, an A4 page gives (800
    // - 8) / 794 ≈ 0.998 by width and (600 - 8) / 1123 ≈ 0.527 by height, so 0.527. ApplyZoom then
    // clamps the result.
    const double byWidth = room.width() / pixels.width();
    return fit == TFit::Width ? byWidth : std::min(byWidth, room.height() / pixels.height());
}

void TfrxPreviewForm::showEvent(QShowEvent* event)
{
    QDialog::showEvent(event);
    // Thumbnails skip drawing until the dialog is visible, so the first visible rows are drawn
    // here.
    PaintThumbnails();
}

void TfrxPreviewForm::resizeEvent(QResizeEvent* event)
{
    QDialog::resizeEvent(event);
    // A fitted zoom follows the window's size; a fixed percentage stays.
    if (fit_ != TFit::None)
        ApplyZoom(FitZoom(fit_), fit_);
}

bool TfrxPreviewForm::eventFilter(QObject* watched, QEvent* event)
{
    // A taller strip shows more pages.
    if (watched == thumbnails_->viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Show))
        PaintThumbnails();
    // Ctrl and the wheel zoom, as in other viewers.
    if (watched == scrollArea_->viewport() && event->type() == QEvent::Wheel) {
        // Each wheel event is one zoom step, whatever its size. The event is consumed whenever
        // Ctrl is held, even when it has no vertical movement, so the scroll area never scrolls
        // with Ctrl.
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
    // An empty search box does nothing, leaving the last hit and status as they were.
    if (!findEdit_->text().isEmpty())
        Find(findEdit_->text());
}

void TfrxPreviewForm::FindPrior()
{
    if (!findEdit_->text().isEmpty())
        FindPrevious(findEdit_->text());
}

bool TfrxPreviewForm::Find(const QString& text) { return Search(text, true); }
bool TfrxPreviewForm::FindPrevious(const QString& text) { return Search(text, false); }

bool TfrxPreviewForm::Search(const QString& text, bool forward)
{
    // New text forgets the last hit, so the search starts from the current page.
    if (text != foundText_) {
        foundText_ = text;
        foundPage_ = foundItem_ = -1;
    }
    // Both the wanted text and each item's text go through TurkishText::Fold before contains()
    // compares them.
    const QString wanted = TurkishText::Fold(text);
    struct THit {
        int Page;
        int Item;
        // The defaulted comparison orders by page and then item, and hits are collected in that
        // order, so the list is sorted for the binary searches below.
        auto operator<=>(const THit&) const = default;
    };
    std::vector<THit> hits;
    // Every call scans all pages again; no hit list is kept between calls.
    for (int page = 0; page < PageCount(); ++page) {
        const auto& items = Page(page).Items;
        for (int item = 0; item < int(items.size()); ++item)
            if (const auto* found = std::get_if<TfrxTextItem>(&items[item]);
                found && TurkishText::Fold(found->Text).contains(wanted))
                hits.push_back({page, item});
    }
    if (hits.empty()) {
        foundPage_ = foundItem_ = -1;
        pageView_->SetHighlight({});
        statusBar_->showMessage(QStringLiteral("\"%1\" bulunamadı.").arg(text));
        return false;
    }
    // From the last hit when it is on this page, else from the top of this page.
    const THit from = foundPage_ == pageNo_ ? THit{foundPage_, foundItem_} : THit{pageNo_, -1};
    auto hit = forward ? std::upper_bound(hits.begin(), hits.end(), from)
                       : std::lower_bound(hits.begin(), hits.end(), foundPage_ == pageNo_ ? from : THit{pageNo_ + 1, -1});
    if (forward && hit == hits.end())
        hit = hits.begin();
    else if (!forward)
        hit = hit == hits.begin() ? hits.end() - 1 : hit - 1;
    ShowFound(hit->Page, hit->Item);
    statusBar_->showMessage(QStringLiteral("\"%1\" bulundu: sayfa %2").arg(text).arg(hit->Page + 1));
    return true;
}

void TfrxPreviewForm::ShowFound(int page, int item)
{
    // pageNo_ is set directly instead of through SetPageNo, so that ShowPage runs even on the
    // current page and draws the new highlight.
    foundPage_ = page;
    foundItem_ = item;
    pageNo_ = page;
    ShowPage();
    // The hit's centre is converted to pixels and brought into view after ShowPage has scrolled to
    // the top.
    const QPointF centre = std::get<TfrxTextItem>(Page(page).Items[item]).Rect.center() * pageView_->Scale();
    scrollArea_->ensureVisible(int(centre.x()), int(centre.y()));
}

// These give the current highlight rectangle and status message to callers outside the dialog.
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
    // The range is the page count. The dialog has no cancel button, is window-modal, and appears
    // only if the work takes longer than 500 ms.
    QProgressDialog progress(label, QString(), 0, last - first + 1, this);
    progress.setCancelButton(nullptr);
    progress.setWindowTitle(windowTitle());
    progress.setAccessibleName(label);
    progress.setWindowModality(Qt::WindowModal);
    progress.setMinimumDuration(500);
    const TWaitCursor wait;
    for (int index = first; index <= last; ++index) {
        progress.setValue(index - first);
        // Each page is passed to the sink as a copy of the prepared page, not the page itself.
        sink.AddPage(TfrxPreparedPage(Page(index)));
    }
    // The sink is finished after the last page and before the dialog reaches its maximum, which
    // closes it.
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
    // This option offers printing only the page on screen.
    dialog.setOption(QAbstractPrintDialog::PrintCurrentPage);
    dialog.setMinMax(1, PageCount());
    if (!ExecutePrintDialog(dialog))
        return;
    int first = 0;
    int last = PageCount() - 1;
    // Page numbers in the dialog count from 1. From 3 to 2 of 5 pages gives first 2 and last
    // clamp(2, 3, 5) - 1 = 2, so only the third page prints.
    if (dialog.printRange() == QAbstractPrintDialog::PageRange) {
        first = std::clamp(dialog.fromPage(), 1, PageCount()) - 1;
        last = std::clamp(dialog.toPage(), first + 1, PageCount()) - 1;
    } else if (dialog.printRange() == QAbstractPrintDialog::CurrentPage) {
        first = last = pageNo_;
    }
    // A range left at the whole report prints every page.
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
    // The dialog opens in the report's export folder with the format's filter, and the name
    // defaults to the report's name plus the format's extension.
    SetDialogFilter(&dialog, format.Dialog, report_.ExportFolder);
    dialog.selectFile(BaseName() + format.Dialog.DefExt);
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    const QString fileName = chosen.first();
    const std::unique_ptr<TfrxPageSink> sink = format.Create(fileName, report_.ReportOptions());
    SendPages(*sink, 0, PageCount() - 1, QStringLiteral("Dışa aktarılıyor: %1").arg(QFileInfo(fileName).fileName()));
    statusBar_->showMessage(QStringLiteral("Dışa aktarıldı: %1").arg(QDir::toNativeSeparators(fileName)));
}

void TfrxPreviewForm::QuickExport()
{
    if (PageCount() == 0)
        return;
    // The folder is the one last used for report exports, else the report's export folder, else
    // the home folder.
    QString folder = LastFolders::Of(ReportExportKind);
    if (folder.isEmpty())
        folder = report_.ExportFolder.isEmpty() ? QDir::homePath() : report_.ExportFolder;
    const QString name = BaseName();
    // A report exported before stays: the new file takes the next free number.
    QString fileName = QDir(folder).filePath(name + QStringLiteral(".pdf"));
    // If "Rapor.pdf" exists the name becomes "Rapor (2).pdf", then "Rapor (3).pdf", until one is
    // free.
    for (int number = 2; QFileInfo::exists(fileName); ++number)
        fileName = QDir(folder).filePath(QStringLiteral("%1 (%2).pdf").arg(name).arg(number));
    // A failure of type Exception shows its message in the status bar instead of the success
    // message.
    if (Attempt([&] {
            const std::unique_ptr<TfrxPageSink> sink =
                ExportFormatOf(TfrxExportFilter::efPDF).Create(fileName, report_.ReportOptions());
            SendPages(*sink, 0, PageCount() - 1, QStringLiteral("Dışa aktarılıyor: %1").arg(QFileInfo(fileName).fileName()));
        }))
        statusBar_->showMessage(QStringLiteral("Dışa aktarıldı: %1").arg(QDir::toNativeSeparators(fileName)));
}

// Shows the wait cursor only while the work runs. Only Exception is caught; any other exception
// passes on to the caller.
bool TfrxPreviewForm::Attempt(const std::function<void()>& work)
{
    try {
        const TWaitCursor wait;
        work();
        return true;
    } catch (const Exception& error) {
        statusBar_->showMessage(error.Message());
        return false;
    }
}

QString TfrxPreviewForm::BaseName() const
{
    const QString name = report_.ReportOptions().Name;
    // An unnamed report uses "Rapor" for file names.
    return name.isEmpty() ? QStringLiteral("Rapor") : name;
}

void TfrxPreviewForm::SavePages()
{
    if (PageCount() == 0)
        return;
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptSave);
    SetDialogFilter(&dialog, PreparedPagesFilter(QStringLiteral("Hazır Sayfaları Kaydet")), report_.ExportFolder);
    dialog.selectFile(BaseName() + TfrxPreparedPagesFile::Extension);
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    // The report writes the file, and a failure appears in the status bar.
    if (Attempt([&] { report_.SavePreparedPages(chosen.first()); }))
        statusBar_->showMessage(QStringLiteral("Kaydedildi: %1").arg(QDir::toNativeSeparators(chosen.first())));
}

void TfrxPreviewForm::LoadPages()
{
    QFileDialog dialog(this);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    dialog.setFileMode(QFileDialog::ExistingFile);
    SetDialogFilter(&dialog, PreparedPagesFilter(QStringLiteral("Hazır Sayfaları Aç")), report_.ExportFolder);
    const QStringList chosen = ExecuteFileDialog(dialog);
    if (chosen.isEmpty())
        return;
    // When opening fails, the view's state is left as it was.
    if (!Attempt([&] { report_.LoadPreparedPages(chosen.first()); }))
        return;
    // Opened pages start at their first page, and PagesChanged rebuilds everything for them.
    pageNo_ = 0;
    PagesChanged();
    statusBar_->showMessage(QStringLiteral("Açıldı: %1").arg(QDir::toNativeSeparators(chosen.first())));
}

void TfrxPreviewForm::PageSetup()
{
    if (report_.Pages().empty())
        return;
    // The dialog starts from the first template page, and its choices are then applied to every
    // template page.
    TfrxPageSetupDialog dialog(report_.Pages().front(), this);
    if (!ExecutePageSetup(dialog))
        return;
    for (TfrxReportPage& page : report_.Pages())
        dialog.ApplyTo(page);
    PrepareAgain();
}

// The wait cursor ends before PagesChanged; the page number is kept when the new preparation still
// has that page.
void TfrxPreviewForm::PrepareAgain()
{
    {
        const TWaitCursor wait;
        report_.PrepareReport();
    }
    PagesChanged();
}

void TfrxPreviewForm::Design()
{
    if (!report_.OnDesign)
        return;
    // The callback gets this dialog, and the report is prepared again whatever the callback did.
    report_.OnDesign(this);
    PrepareAgain();
}

// The scope is given the same shared hook that ExecutePreview checks.
TfrxPreviewHookScope::TfrxPreviewHookScope(TfrxPreviewHook hook) : THookScope(Hook(), std::move(hook)) {}

void ExecutePreview(TfrxPreviewForm& preview)
{
    // When a hook is set, it receives the form in place of the modal exec.
    if (Hook())
        Hook()(preview);
    else
        preview.exec();
}
