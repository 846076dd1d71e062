#pragma once

#include <QPointer>
#include <QWidget>

#include <array>
#include <functional>
#include <set>

class QToolButton;
class TDataSource;

enum class TNavigateBtn { nbFirst, nbPrior, nbNext, nbLast, nbInsert, nbDelete, nbEdit, nbPost, nbCancel, nbRefresh };
using TNavButtonSet = std::set<TNavigateBtn>;
inline constexpr std::size_t NavButtonCount = static_cast<std::size_t>(TNavigateBtn::nbRefresh) + 1;

// Every button, in the order they stand.
TNavButtonSet AllNavButtons();

// The buttons a navigator on this data source enables: moving towards the
// start unless at Bof, towards the end unless at Eof; inserting, editing,
// deleting (a record there is) and refreshing in browse, and inserting,
// editing and deleting only where the data set can be modified; posting and
// cancelling in edit and insert. None while the data set is closed.
TNavButtonSet EnabledNavButtons(const TDataSource* dataSource);

// A row of buttons that move through and edit the data set of a data
// source. Each button's hint is its tooltip and accessible name.
class TDBNavigator : public QWidget {
    Q_OBJECT

public:
    explicit TDBNavigator(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);

    TNavButtonSet VisibleButtons() const { return visible_; }
    void SetVisibleButtons(const TNavButtonSet& buttons);

    QString Hint(TNavigateBtn button) const;
    void SetHint(TNavigateBtn button, const QString& hint);

    QToolButton* Button(TNavigateBtn button) const;

    // What a click on the button does.
    void BtnClick(TNavigateBtn button);

    // Delete asks "Kayıt silinsin mi?" first.
    bool ConfirmDelete = true;
    // Runs before a button's action; raising EAbort there stops the action.
    std::function<void(TNavigateBtn)> BeforeAction;
    // Runs after a button's action.
    std::function<void(TNavigateBtn)> OnClick;

private:
    void UpdateButtons();

    std::array<QToolButton*, NavButtonCount> buttons_{};
    TNavButtonSet visible_;
    QPointer<TDataSource> dataSource_;
};
