/*
 * Drives the calendar popup of a data-aware date edit. A click runs Open, which calls Enter to set
 * the calendar to the field's date, shows the menu with a blocking exec, and then calls CloseUp,
 * which refocuses the edit and calls Exit to write the chosen date. Enter stores the starting
 * value and the editable_ flag that Exit relies on, so Exit is only meaningful after Enter.
 */
#include "DatePicker.h"

#include "platform/controls/DBEdit.h"
#include "platform/data/DataSource.h"

#include <QCalendarWidget>
#include <QMenu>
#include <QWidgetAction>

TDBEditDates::TDBEditDates(QWidget* parent)
    : QToolButton(parent), popup_(new QMenu(this)), calendar_(new QCalendarWidget(popup_))
{
    setFixedWidth(18);
    setFocusPolicy(Qt::NoFocus);  // no tab stop: the edit beside it is where typing goes
    setArrowType(Qt::DownArrow);
    setToolTip(QStringLiteral("Takvim"));
    setAccessibleName(toolTip());
    calendar_->setFirstDayOfWeek(Qt::Monday);
    auto* action = new QWidgetAction(popup_);
    action->setDefaultWidget(calendar_);
    popup_->addAction(action);
    // Picking a day closes the menu, which makes exec in Open return and so leads to CloseUp.
    connect(calendar_, &QCalendarWidget::clicked, popup_, &QMenu::close);
    connect(calendar_, &QCalendarWidget::activated, popup_, &QMenu::close);
    connect(this, &QToolButton::clicked, this, &TDBEditDates::Open);
}

bool TDBEditDates::IsLinked() const
{
    if (!dbEdit_ || !dbEdit_->DataSource())
        return false;
    const TDataSet* dataSet = dbEdit_->DataSource()->DataSet();
    return dataSet && dataSet->Active();
}

bool TDBEditDates::CheckEditable()
{
    // Field() is only asked for when the edit is linked to an active data set and names a field.
    const TField* field = IsLinked() && !dbEdit_->DataField().isEmpty() ? dbEdit_->Field() : nullptr;
    editable_ = field && (field->DataType() == TFieldType::ftDate || field->DataType() == TFieldType::ftDateTime);
    return editable_;
}

void TDBEditDates::Enter()
{
    // The calendar starts on CurrentDate at midnight, so an empty or non-date field opens on that
    // day.
    valueOnEnter_ = QDateTime(CurrentDate, QTime(0, 0));
    if (CheckEditable() && !dbEdit_->Field()->IsNull())
        valueOnEnter_ = ToQDateTime(dbEdit_->Field()->AsDateTime());
    calendar_->setSelectedDate(valueOnEnter_.date());
}

void TDBEditDates::Open()
{
    Enter();
    // The point puts the popup's right edge at the button's right edge, just below the button;
    // exec blocks until the menu closes.
    popup_->exec(mapToGlobal(QPoint(width() - popup_->sizeHint().width(), height())));
    CloseUp();
}

void TDBEditDates::CloseUp()
{
    if (dbEdit_)
        dbEdit_->setFocus(Qt::PopupFocusReason);
    Exit();
}

void TDBEditDates::Exit()
{
    const QDate date = calendar_->selectedDate();
    // An unchanged date writes nothing, so the record keeps its state.
    if (!editable_ || date == valueOnEnter_.date())
        return;
    TDataSet& dataSet = dbEdit_->Field()->DataSet();
    if (!dataSet.CanModify() || dbEdit_->ReadOnly())
        return;
    // The data set is switched to editing only when it is not already editing or inserting.
    if (dataSet.State() != TDataSetState::dsEdit && dataSet.State() != TDataSetState::dsInsert)
        dataSet.Edit();
    // The calendar picks the day; a date-time field keeps its time of day.
    dbEdit_->Field()->SetValue(QDateTime(date, valueOnEnter_.time()));
}
