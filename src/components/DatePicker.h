#pragma once

#include "platform/controls/DBEdit.h"

#include <QDate>
#include <QDateTime>
#include <QPointer>
#include <QToolButton>

class QCalendarWidget;
class QMenu;

// A narrow calendar button beside the data-aware edit of a date field: it
// opens on the field's date (CurrentDate when the field is empty) and, when
// the calendar closes, returns the focus to the edit and writes a changed
// date into the field; a date-time field keeps its time of day. It does
// nothing when the edit, its data set or a date field is missing, or when
// the record cannot be changed.
class TDBEditDates : public QToolButton {
    Q_OBJECT

public:
    static inline const QString Version = QStringLiteral("4.2.4");

    explicit TDBEditDates(QWidget* parent = nullptr);

    TDBEdit* DBEdit() const { return dbEdit_; }
    void SetDBEdit(TDBEdit* edit) { dbEdit_ = edit; }
    QDate CurrentDate = QDate::currentDate();

    bool IsLinked() const;
    bool CheckEditable();

    QCalendarWidget* Calendar() const { return calendar_; }
    // The calendar's course: taking the date, closing up and leaving.
    void Enter();
    void CloseUp();

private:
    void Exit();
    void Open();

    QPointer<TDBEdit> dbEdit_;
    QMenu* popup_;
    QCalendarWidget* calendar_;
    bool editable_ = false;
    QDateTime valueOnEnter_;  // the field's value (or CurrentDate) when the calendar opened
};
