// The designer's menus, tool bar and the commands they run.
#include "Designer.h"

#include "DesignView.h"

#include "platform/controls/SvgIcon.h"

#include <QActionGroup>
#include <QMenu>
#include <QApplication>
#include <QClipboard>
#include <QDockWidget>
#include <QMenuBar>
#include <QMimeData>
#include <QToolBar>

#include <algorithm>

namespace {

// Copied objects go to the clipboard under this MIME type. Paste is enabled only when the
// clipboard holds it.
const QString ObjectsMime = QStringLiteral("application/x-parvolenkista-objects");

// Names an action (its object name; menus and tool buttons read out its
// text) and gives it its shortcuts, shown in its tooltip.
QAction* Named(QAction* action, const QString& name, const QList<QKeySequence>& keys)
{
    action->setObjectName(name);
    // The shortcuts are set on the action itself, so they work wherever the action is added.
    action->setShortcuts(keys);
    QStringList shown;
    for (const QKeySequence& key : keys)
        shown << key.toString(QKeySequence::NativeText);
    // For example, "Kaydet" with Ctrl+S gets the tooltip "Kaydet (Ctrl+S)" in the platform's
    // native key text. Several keys are joined with ", ", and an action with no keys gets just its
    // name.
    action->setToolTip(keys.isEmpty() ? name : QStringLiteral("%1 (%2)").arg(name, shown.join(QStringLiteral(", "))));
    return action;
}

QAction* NewAction(QObject* parent, const QString& text, const QList<QKeySequence>& keys = {})
{
    // The menu text also serves as the action's object name.
    return Named(new QAction(text, parent), text, keys);
}

// A command of `menu`, also on the tool bar when it has an icon.
template <typename Receiver, typename Slot>
QAction* AddCommand(Receiver* receiver, QMenu& menu, QToolBar& toolBar, const QString& text,
                    const QList<QKeySequence>& keys, Slot slot, const char* icon = nullptr)
{
    // The receiver is the action's parent, so the action lives as long as the designer does.
    QAction* action = NewAction(receiver, text, keys);
    QObject::connect(action, &QAction::triggered, receiver, slot);
    menu.addAction(action);
    // Only actions with an icon go on the tool bar; the others stay in the menu.
    if (icon) {
        action->setIcon(ControlIcon(icon));
        toolBar.addAction(action);
    }
    return action;
}

// The designer's own pictures: ":/designer/icons/<name>.svg".
QIcon DesignerIcon(const char* name)
{
    return SvgIcon(QStringLiteral(":/designer/icons/%1.svg").arg(QString::fromLatin1(name)));
}

QMenu* NewMenu(QMenuBar& bar, const QString& title)
{
    QMenu* menu = bar.addMenu(title);
    // The accessible name drops the mnemonic marker: "&Dosya" becomes "Dosya".
    menu->setAccessibleName(QString(title).remove(u'&'));
    // Without this, menus would not show the tooltips that list the shortcuts.
    menu->setToolTipsVisible(true);
    return menu;
}

}  // namespace

void TfrxDesigner::CreateCommands()
{
    auto* toolBar = addToolBar(QStringLiteral("Araçlar"));
    // Qt's saveState and restoreState find tool bars by object name, so the saved layout depends
    // on these names.
    toolBar->setObjectName(QStringLiteral("Araçlar"));
    toolBar->setAccessibleName(QStringLiteral("Araçlar"));
    CreateFileCommands(*toolBar);
    CreateEditCommands(*toolBar);
    auto* objects = addToolBar(QStringLiteral("Nesneler"));
    objects->setObjectName(QStringLiteral("Nesneler"));
    objects->setAccessibleName(QStringLiteral("Nesneler"));
    // The insert tools have their own tool bar, while the view commands are added to the first one
    // after the edit commands.
    CreateInsertCommands(*objects);
    CreateAlignCommands();
    CreateViewCommands(*toolBar);
    CreateReportCommands();
    // Command states are refreshed when the selection changes, when the document changes and when
    // the clipboard's content changes.
    connect(&document_, &TfrxDesignDocument::SelectionChanged, this, &TfrxDesigner::UpdateCommands);
    connect(&document_, &TfrxDesignDocument::Changed, this, &TfrxDesigner::UpdateCommands);
    connect(QApplication::clipboard(), &QClipboard::dataChanged, this, &TfrxDesigner::UpdateCommands);
    // States are set once here, before any of those signals arrive.
    UpdateCommands();
}

void TfrxDesigner::CreateFileCommands(QToolBar& toolBar)
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("&Dosya"));
    const auto add = [&](const QString& text, const QList<QKeySequence>& keys, auto slot, const char* icon = nullptr) {
        return AddCommand(this, *menu, toolBar, text, keys, slot, icon);
    };
    add(QStringLiteral("Yeni"), {QKeySequence(Qt::CTRL | Qt::Key_N)}, &TfrxDesigner::NewReport, "add");
    add(QStringLiteral("Aç"), {QKeySequence(Qt::CTRL | Qt::Key_O)}, &TfrxDesigner::OpenReport, "refresh");
    // Save's bool result is ignored when the action triggers it.
    add(QStringLiteral("Kaydet"), {QKeySequence(Qt::CTRL | Qt::Key_S)}, &TfrxDesigner::Save, "post");
    add(QStringLiteral("Farklı kaydet"), {QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_S)}, &TfrxDesigner::SaveAs);
    menu->addSeparator();
    add(QStringLiteral("Önizleme"), {QKeySequence(Qt::CTRL | Qt::Key_P), QKeySequence(Qt::Key_F5)},
        &TfrxDesigner::Preview, "print");
    menu->addSeparator();
    // Closing goes through closeEvent, so unsaved changes are asked about there.
    add(QStringLiteral("Kapat"), {}, &QWidget::close);
    toolBar.addSeparator();
}

void TfrxDesigner::CreateEditCommands(QToolBar& toolBar)
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("Dü&zen"));
    QUndoStack& undo = document_.UndoStack();
    // The undo stack's actions say what they undo ("Geri al Taşı"); their
    // tool buttons keep to the short name.
    const auto named = [&](QAction* action, const QString& text, const QList<QKeySequence>& keys) {
        menu->addAction(Named(action, text, keys));
        // The icon text keeps to the short name, while the menu text changes with whatever is on
        // the stack.
        action->setIconText(text);
        toolBar.addAction(action);
    };
    named(undo.createUndoAction(this, QStringLiteral("Geri al")), QStringLiteral("Geri al"),
          {QKeySequence(Qt::CTRL | Qt::Key_Z)});
    named(undo.createRedoAction(this, QStringLiteral("Yinele")), QStringLiteral("Yinele"),
          {QKeySequence(Qt::CTRL | Qt::Key_Y), QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_Z)});
    menu->addSeparator();
    const auto add = [&](const QString& text, const QList<QKeySequence>& keys, auto slot, const char* icon = nullptr) {
        return AddCommand(this, *menu, toolBar, text, keys, slot, icon);
    };
    // Cut, Copy and Duplicate need at least one selected object. Cut and Duplicate go through Run
    // because the document may refuse them; Copy does not go through Run.
    NeedsSelection(add(QStringLiteral("Kes"), {QKeySequence(Qt::CTRL | Qt::Key_X)},
                       [this] { Run([this] { CopyToClipboard(document_.CutSelection()); }); }),
                   1);
    NeedsSelection(add(QStringLiteral("Kopyala"), {QKeySequence(Qt::CTRL | Qt::Key_C)},
                       [this] { CopyToClipboard(document_.CopySelection()); }),
                   1);
    // Whether Paste is enabled depends on the clipboard and the target band, not on a plain object
    // count, so UpdateCommands handles it itself.
    paste_ = add(QStringLiteral("Yapıştır"), {QKeySequence(Qt::CTRL | Qt::Key_V)},
                 [this] { Run([this] { PasteFromClipboard(); }); });
    NeedsSelection(add(QStringLiteral("Çoğalt"), {QKeySequence(Qt::CTRL | Qt::Key_D)},
                       [this] { Run([this] { document_.DuplicateSelection(); }); }),
                   1);
    // Selected objects are deleted if there are any; otherwise the first selected band is deleted.
    // Objects take precedence when both objects and bands are selected.
    const auto deleteSelected = [this] {
        Run([this] {
            if (!document_.Selection().Objects.empty())
                document_.DeleteSelection();
            else if (!document_.Selection().Bands.empty())
                document_.DeleteBand(document_.Selection().Bands.front());
        });
    };
    // Delete is enabled by UpdateCommands when anything at all is selected.
    delete_ = add(QStringLiteral("Sil"), {QKeySequence(Qt::Key_Delete)}, deleteSelected, "remove");
    menu->addSeparator();
    // Select All is enabled by UpdateCommands while any band holds objects.
    selectAll_ = add(QStringLiteral("Tümünü seç"), {QKeySequence(Qt::CTRL | Qt::Key_A)}, &TfrxDesigner::SelectAll);
    toolBar.addSeparator();
}

void TfrxDesigner::CreateInsertCommands(QToolBar& toolBar)
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("&Ekle"));
    // The tools are one choice: picking (Esc in the page) or the kind the next click inserts.
    tools_ = new QActionGroup(this);
    QAction* pick = tools_->addAction(NewAction(this, QStringLiteral("Seç")));
    pick->setToolTip(QStringLiteral("Seç (Esc)"));
    pick->setIcon(DesignerIcon("pick"));
    pick->setCheckable(true);
    pick->setChecked(true);
    // Picking clears the insert tool in the view.
    connect(pick, &QAction::triggered, this, [this] { view_->SetInsertTool(std::nullopt); });
    toolBar.addAction(pick);
    const struct {
        const char* Text;
        TfrxViewKind Kind;
        const char* Icon;
    } tools[] = {
        {"Metin", TfrxViewKind::vkMemo, "memo"},           {"Resim", TfrxViewKind::vkPicture, "picture"},
        {"Çizgi", TfrxViewKind::vkLine, "line"},           {"Şekil", TfrxViewKind::vkShape, "shape"},
        {"Barkod", TfrxViewKind::vkBarcode, "barcode"},    {"Onay kutusu", TfrxViewKind::vkCheckBox, "checkbox"},
        {"Zengin metin", TfrxViewKind::vkRichText, "richtext"},
    };
    int number = 0;
    for (const auto& tool : tools) {
        // The shortcuts follow the table order from Ctrl+1 to Ctrl+7, so the memo tool is Ctrl+1
        // and rich text is Ctrl+7; the digit keys are consecutive key codes.
        QAction* action = NewAction(this, QString::fromUtf8(tool.Text), {QKeySequence(Qt::CTRL | (Qt::Key_1 + number++))});
        action->setIcon(DesignerIcon(tool.Icon));
        action->setCheckable(true);
        // The kind is stored as an int, so the handler below can find the action for the view's
        // current tool.
        action->setData(int(tool.Kind));
        tools_->addAction(action);
        connect(action, &QAction::triggered, this, [this, kind = tool.Kind] {
            view_->SetInsertTool(kind);
            // Focus moves to the view, so the next click or key goes to the page.
            view_->setFocus();
        });
        menu->addAction(action);
        toolBar.addAction(action);
    }
    // The page puts a tool away after its insert and on Esc: the buttons follow.
    connect(view_, &TfrxDesignView::InsertToolChanged, this, [this, pick] {
        const std::optional<TfrxViewKind> tool = view_->InsertTool();
        for (QAction* action : tools_->actions()) {
            // With no tool in the view, the pick action is checked; otherwise the action whose
            // data equals the tool's kind is checked. When a check box or rich text is asked for
            // and the view goes back to picking, the pick button ends up checked.
            if (action == pick ? !tool : (tool && action->data().toInt() == int(*tool)))
                action->setChecked(true);
        }
    });
    menu->addSeparator();
    // Bands appear in the menu only; each one is added through the document, which may refuse it.
    const std::pair<const char*, TfrxBandKind> bands[] = {
        {"Rapor başlığı", TfrxBandKind::bkReportTitle}, {"Sayfa başlığı", TfrxBandKind::bkPageHeader},
        {"Grup başlığı", TfrxBandKind::bkGroupHeader},  {"Ana veri", TfrxBandKind::bkMasterData},
        {"Grup altlığı", TfrxBandKind::bkGroupFooter},  {"Rapor özeti", TfrxBandKind::bkReportSummary},
        {"Sayfa altlığı", TfrxBandKind::bkPageFooter},
    };
    for (const auto& [text, kind] : bands) {
        QAction* action = NewAction(this, QString::fromUtf8(text));
        connect(action, &QAction::triggered, this, [this, kind] { Run([this, kind] { document_.AddBand(kind); }); });
        menu->addAction(action);
    }
}

void TfrxDesigner::CreateAlignCommands()
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("&Hizala"));
    const struct {
        const char* Text;
        int Objects;  // selected at least
        std::function<void(TfrxDesignDocument&)> Command;
    } commands[] = {
        {"Solları hizala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alLefts); }},
        {"Sağları hizala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alRights); }},
        {"Üstleri hizala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alTops); }},
        {"Altları hizala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alBottoms); }},
        {"Yatay ortala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alHorizontalCentres); }},
        {"Dikey ortala", 2, [](TfrxDesignDocument& d) { d.Align(TfrxAlignment::alVerticalCentres); }},
        {nullptr, 0, {}},
        {"Aynı genişlik", 2, [](TfrxDesignDocument& d) { d.SameWidth(); }},
        {"Aynı yükseklik", 2, [](TfrxDesignDocument& d) { d.SameHeight(); }},
        {"Yatay eşit aralık", 3, [](TfrxDesignDocument& d) { d.SpaceEvenly(Qt::Horizontal); }},
        {"Dikey eşit aralık", 3, [](TfrxDesignDocument& d) { d.SpaceEvenly(Qt::Vertical); }},
        {nullptr, 0, {}},
        {"Öne getir", 1, [](TfrxDesignDocument& d) { d.BringToFront(); }},
        {"Arkaya gönder", 1, [](TfrxDesignDocument& d) { d.SendToBack(); }},
    };
    for (const auto& command : commands) {
        if (!command.Text) {
            menu->addSeparator();
            continue;
        }
        QAction* action = NewAction(this, QString::fromUtf8(command.Text));
        // The command is copied into the slot. The inner lambda refers to that copy only while Run
        // calls it, which happens synchronously.
        connect(action, &QAction::triggered, this,
                [this, run = command.Command] { Run([this, &run] { run(document_); }); });
        menu->addAction(action);
        // The thresholds are two objects for aligning and sizing, three for even spacing and one
        // for changing the stacking order.
        NeedsSelection(action, command.Objects);
    }
}

void TfrxDesigner::CreateViewCommands(QToolBar& toolBar)
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("&Görünüm"));
    const auto add = [&](const QString& text, const QList<QKeySequence>& keys, auto slot, const char* icon = nullptr) {
        return AddCommand(this, *menu, toolBar, text, keys, slot, icon);
    };
    // Each step multiplies or divides the zoom by 1.25, so zooming in from 1 gives 1.25, then
    // 1.5625.
    add(QStringLiteral("Yakınlaştır"), {QKeySequence(Qt::CTRL | Qt::Key_Plus), QKeySequence(Qt::CTRL | Qt::Key_Equal)},
        [this] { view_->SetZoom(view_->Zoom() * TfrxDesignView::ZoomStep); }, "zoom-in");
    add(QStringLiteral("Uzaklaştır"), {QKeySequence(Qt::CTRL | Qt::Key_Minus)},
        [this] { view_->SetZoom(view_->Zoom() / TfrxDesignView::ZoomStep); }, "zoom-out");
    add(QStringLiteral("Gerçek boyut"), {QKeySequence(Qt::CTRL | Qt::Key_0)}, [this] { view_->SetZoom(1); });
    add(QStringLiteral("Sayfa genişliği"), {}, [this] { view_->FitWidth(); });
    add(QStringLiteral("Tam sayfa"), {}, [this] { view_->FitPage(); });
    menu->addSeparator();
    gridShown_ = add(QStringLiteral("Izgarayı göster"), {QKeySequence(Qt::CTRL | Qt::Key_G)},
                     [this](bool shown) { view_->SetGridShown(shown); });
    gridShown_->setCheckable(true);
    QMenu* steps = menu->addMenu(QStringLiteral("Izgara aralığı"));
    steps->setAccessibleName(QStringLiteral("Izgara aralığı"));
    gridSteps_ = new QActionGroup(this);
    // The offered steps are in millimetres; RestoreSettings checks the one that matches the view.
    for (const double step : {1.0, 2.5, 5.0, 10.0}) {
        // "%L1" uses the locale's decimal separator for 2.5. Because the group is the parent, Qt
        // puts the action into the group, which keeps the choice exclusive.
        QAction* action = NewAction(gridSteps_, QStringLiteral("%L1 mm").arg(step));
        action->setCheckable(true);
        action->setData(step);
        connect(action, &QAction::triggered, this, [this, step] { view_->SetGridStep(step); });
        steps->addAction(action);
    }
    menu->addSeparator();
    // Only docks that already exist are listed; the constructor creates both before
    // CreateCommands.
    for (QDockWidget* dock : findChildren<QDockWidget*>())
        menu->addAction(Named(dock->toggleViewAction(), dock->windowTitle(), {}));
}

void TfrxDesigner::CreateReportCommands()
{
    QMenu* menu = NewMenu(*menuBar(), QStringLiteral("&Rapor"));
    QAction* variables = NewAction(this, QStringLiteral("Değişkenler"));
    connect(variables, &QAction::triggered, this, &TfrxDesigner::EditVariables);
    QAction* setup = NewAction(this, QStringLiteral("Sayfa ayarı"));
    connect(setup, &QAction::triggered, this, &TfrxDesigner::EditPageSetup);
    menu->addActions({variables, setup});
    menu->addSeparator();
    // Where bands of one kind follow each other (groups inside groups, data
    // bands), their order is what prints first.
    const auto moveBand = [this](int by) {
        Run([this, by] {
            // The band actions are enabled only while a band is selected and there is a neighbour
            // in that direction, so there is always a front band here.
            const int band = document_.Selection().Bands.front();
            document_.MoveBand(band, band + by);
        });
    };
    bandUp_ = NewAction(this, QStringLiteral("Bandı yukarı taşı"), {QKeySequence(Qt::CTRL | Qt::Key_PageUp)});
    connect(bandUp_, &QAction::triggered, this, [moveBand] { moveBand(-1); });
    bandDown_ = NewAction(this, QStringLiteral("Bandı aşağı taşı"), {QKeySequence(Qt::CTRL | Qt::Key_PageDown)});
    connect(bandDown_, &QAction::triggered, this, [moveBand] { moveBand(1); });
    menu->addActions({bandUp_, bandDown_});
}

void TfrxDesigner::NeedsSelection(QAction* action, int objects)
{
    // The action is recorded here; its state is set in UpdateCommands.
    selectionActions_.emplace_back(action, objects);
}

void TfrxDesigner::UpdateCommands()
{
    const TfrxDesignSelection& selection = document_.Selection();
    for (const auto& [action, objects] : selectionActions_)
        action->setEnabled(int(selection.Objects.size()) >= objects);
    delete_->setEnabled(!selection.Objects.empty() || !selection.Bands.empty());
    const QMimeData* clipboard = QApplication::clipboard()->mimeData();
    // Paste needs a target band and the objects' MIME format on the clipboard.
    paste_->setEnabled(PasteBand() >= 0 && clipboard && clipboard->hasFormat(ObjectsMime));
    const auto& bands = document_.Page().Bands;
    selectAll_->setEnabled(std::ranges::any_of(bands, [](const TfrxBand& band) { return !band.Objects.empty(); }));
    const int band = selection.Bands.empty() ? -1 : selection.Bands.front();
    // Up needs a band that is not the first. Down needs a selected band that is not the last.
    bandUp_->setEnabled(band > 0);
    bandDown_->setEnabled(band >= 0 && band + 1 < int(bands.size()));
}

int TfrxDesigner::PasteBand() const
{
    const TfrxDesignSelection& selection = document_.Selection();
    // A selected band wins over the band of a selected object.
    if (!selection.Bands.empty())
        return selection.Bands.front();
    return selection.Objects.empty() ? -1 : selection.Objects.front().Band;
}

void TfrxDesigner::CopyToClipboard(const QByteArray& objects)
{
    // Qt's clipboard takes ownership of the MIME data.
    auto* data = new QMimeData;
    data->setData(ObjectsMime, objects);
    // The same bytes are also offered as UTF-8 text, so other programs can paste them as text.
    data->setText(QString::fromUtf8(objects));
    QApplication::clipboard()->setMimeData(data);
}

void TfrxDesigner::PasteFromClipboard()
{
    const QMimeData* data = QApplication::clipboard()->mimeData();
    const int band = PasteBand();
    // The conditions are checked again, because the clipboard or the selection may have changed
    // since the action was enabled.
    if (data && data->hasFormat(ObjectsMime) && band >= 0)
        document_.Paste(data->data(ObjectsMime), band);
}

void TfrxDesigner::SelectAll()
{
    TfrxDesignSelection all;
    const auto& bands = document_.Page().Bands;
    // Every object of every band is selected, ordered by band and then by index.
    for (int band = 0; band < int(bands.size()); ++band)
        for (int index = 0; index < int(bands[band].Objects.size()); ++index)
            all.Objects.push_back({band, index});
    document_.Select(std::move(all));
}
