/*
 * Builds the navigator's tool buttons from a single table indexed by TNavigateBtn, runs each
 * button's data-set action when it is clicked, and keeps the enabled buttons in step with the data
 * source. EnabledNavButtons works out the enabled set only from the data set's state, Bof, Eof,
 * CanModify and IsEmpty. UpdateButtons reapplies that set when the data source reports a data or
 * state change, is replaced or is destroyed, and once at construction. Visibility and enabling are
 * kept apart: visible_ only hides buttons, and hidden buttons are still enabled or disabled like
 * the rest.
 */
#include "DBNavigator.h"

#include "MessageDlg.h"
#include "SvgIcon.h"

#include "platform/data/DataSource.h"

#include <QHBoxLayout>
#include <QToolButton>

namespace {

// One button's icon name and its Turkish hint.
struct TButtonLook {
    const char* Icon;  // of the controls' own icons
    const char16_t* Hint;
};

// By TNavigateBtn.
constexpr TButtonLook Looks[] = {
    {"first", u"İlk Kayıt"},  {"prior", u"Önceki Kayıt"}, {"next", u"Sonraki Kayıt"}, {"last", u"Son Kayıt"},
    {"add", u"Kayıt Ekle"},   {"remove", u"Kaydı Sil"},   {"edit", u"Değiştir"},      {"post", u"Kaydet"},
    {"cancel", u"Vazgeç"},    {"refresh", u"Güncelle"},
};

// Looks must have one entry per enum value; the assert fails the build when a button is added
// without one.
static_assert(std::size(Looks) == NavButtonCount);

// The enum values run from 0 to NavButtonCount - 1 in declaration order, so they index Looks and
// buttons_ directly.
constexpr std::size_t Index(TNavigateBtn button) { return static_cast<std::size_t>(button); }

}  // namespace

TNavButtonSet AllNavButtons()
{
    TNavButtonSet all;
    // std::set orders by enum value, so iterating the result yields the buttons in declaration
    // order, which the constructor uses as layout order.
    for (std::size_t i = 0; i < NavButtonCount; ++i)
        all.insert(static_cast<TNavigateBtn>(i));
    return all;
}

TNavButtonSet EnabledNavButtons(const TDataSource* dataSource)
{
    const TDataSetState state = dataSource ? dataSource->State() : TDataSetState::dsInactive;
    // No data source, or a closed data set, enables nothing.
    if (state == TDataSetState::dsInactive)
        return {};
    const TDataSet& dataSet = *dataSource->DataSet();
    TNavButtonSet enabled;
    if (!dataSet.Bof())
        enabled.insert({TNavigateBtn::nbFirst, TNavigateBtn::nbPrior});
    if (!dataSet.Eof())
        enabled.insert({TNavigateBtn::nbNext, TNavigateBtn::nbLast});
    // In edit or insert, only the moves allowed by Bof and Eof, plus Post and Cancel, are enabled.
    // Refresh, Insert, Edit and Delete stay off.
    if (state != TDataSetState::dsBrowse) {
        enabled.insert({TNavigateBtn::nbPost, TNavigateBtn::nbCancel});
        return enabled;
    }
    enabled.insert(TNavigateBtn::nbRefresh);
    if (dataSet.CanModify()) {
        enabled.insert({TNavigateBtn::nbInsert, TNavigateBtn::nbEdit});
        // Delete also needs a record to delete.
        if (!dataSet.IsEmpty())
            enabled.insert(TNavigateBtn::nbDelete);
    }
    return enabled;
}

TDBNavigator::TDBNavigator(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Kayıt gezgini"));
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(1);
    for (const TNavigateBtn button : AllNavButtons()) {
        const TButtonLook& look = Looks[Index(button)];
        auto* toolButton = new QToolButton(this);
        toolButton->setIcon(ControlIcon(look.Icon));
        toolButton->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Preferred);
        // The lambda captures the button's enum value, so each tool button calls BtnClick with its
        // own button.
        connect(toolButton, &QToolButton::clicked, this, [this, button] { BtnClick(button); });
        layout->addWidget(toolButton);
        buttons_[Index(button)] = toolButton;
        SetHint(button, QString::fromUtf16(look.Hint));
    }
    // Every button starts visible. With no data source yet, UpdateButtons then disables all of
    // them.
    SetVisibleButtons(AllNavButtons());
    UpdateButtons();
}

void TDBNavigator::SetDataSource(TDataSource* dataSource)
{
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource_) {
        connect(dataSource_, &TDataSource::DataChange, this, &TDBNavigator::UpdateButtons);
        connect(dataSource_, &TDataSource::StateChange, this, &TDBNavigator::UpdateButtons);
        connect(dataSource_, &QObject::destroyed, this, &TDBNavigator::UpdateButtons);
    }
    // Runs even for a null source, which turns all buttons off.
    UpdateButtons();
}

void TDBNavigator::SetVisibleButtons(const TNavButtonSet& buttons)
{
    visible_ = buttons;
    for (const TNavigateBtn button : AllNavButtons())
        Button(button)->setHidden(!visible_.contains(button));
}

QString TDBNavigator::Hint(TNavigateBtn button) const { return Button(button)->toolTip(); }

void TDBNavigator::SetHint(TNavigateBtn button, const QString& hint)
{
    Button(button)->setToolTip(hint);
    // The hint also serves as the button's accessible name.
    Button(button)->setAccessibleName(hint);
}

QToolButton* TDBNavigator::Button(TNavigateBtn button) const { return buttons_[Index(button)]; }

void TDBNavigator::BtnClick(TNavigateBtn button)
{
    TDataSet* dataSet = dataSource_ ? dataSource_->DataSet() : nullptr;
    // Without a data set nothing happens, and neither callback runs.
    if (!dataSet)
        return;
    // If BeforeAction throws, the exception leaves BtnClick, so neither the action nor OnClick
    // runs.
    if (BeforeAction)
        BeforeAction(button);
    switch (button) {
    case TNavigateBtn::nbFirst: dataSet->First(); break;
    case TNavigateBtn::nbPrior: dataSet->Prior(); break;
    case TNavigateBtn::nbNext: dataSet->Next(); break;
    case TNavigateBtn::nbLast: dataSet->Last(); break;
    // The insert button appends a record rather than inserting one at the current position.
    case TNavigateBtn::nbInsert: dataSet->Append(); break;
    case TNavigateBtn::nbDelete:
        // With ConfirmDelete off, the record is deleted at once. Otherwise only a Yes answer
        // deletes it.
        if (!ConfirmDelete || ConfirmDlg(this, QStringLiteral("Kayıt silinsin mi?")))
            dataSet->Delete();
        break;
    case TNavigateBtn::nbEdit: dataSet->Edit(); break;
    case TNavigateBtn::nbPost: dataSet->Post(); break;
    case TNavigateBtn::nbCancel: dataSet->Cancel(); break;
    case TNavigateBtn::nbRefresh: dataSet->Refresh(); break;
    }
    // Runs after every action, including a delete the user declined.
    if (OnClick)
        OnClick(button);
}

void TDBNavigator::UpdateButtons()
{
    // The enabled set is worked out afresh on each call, and every button is set from it.
    const TNavButtonSet enabled = EnabledNavButtons(dataSource_);
    for (const TNavigateBtn button : AllNavButtons())
        Button(button)->setEnabled(enabled.contains(button));
}
