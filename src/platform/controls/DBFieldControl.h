#pragma once

#include "platform/data/DataSource.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QMetaObject>
#include <QScopedValueRollback>
#include <QWidget>

// What every control showing one field shares: the data link, its
// properties, taking a change however it arrives, writing back on leaving
// the control and Escape undoing what was typed. A derived control shows
// the field, writes it, says which keys change its value and calls
// ValueChanged from its widget's change signals.
template <class Widget>
class TDBFieldControl : public Widget {
public:
    TDataSource* DataSource() const { return link_->DataSource(); }
    void SetDataSource(TDataSource* dataSource) { link_->SetDataSource(dataSource); }
    const QString& DataField() const { return link_->FieldName(); }
    void SetDataField(const QString& fieldName) { link_->SetFieldName(fieldName); }
    TField* Field() const { return link_->Field(); }
    // The user changed the value here since the field was last shown, and
    // it has not been written into the field yet.
    bool Modified() const { return link_->IsModified(); }

    // A read-only control shows the field but never changes it.
    bool ReadOnly() const { return link_->ReadOnly(); }
    void SetReadOnly(bool readOnly)
    {
        link_->SetReadOnly(readOnly);
        EditingChanged();
    }

protected:
    explicit TDBFieldControl(QWidget* parent) : Widget(parent), link_(new TFieldDataLink(this))
    {
        link_->OnDataChange = [this] { DataChanged(); };
        link_->OnActiveChange = [this] { DataChanged(); };
        link_->OnEditingChange = [this] { EditingChanged(); };
        link_->OnUpdateData = [this] {
            if (TField* field = link_->Field())
                WriteField(*field);
        };
    }

    TFieldDataLink& Link() const { return *link_; }
    // Whether the user may change the value right now.
    bool Editing() const { return link_->Editing(); }

    // The widget's value changed, however that came about: typed, picked,
    // or set from outside, as assistive technology (a screen reader, an
    // on-screen keyboard, dictation) sets a widget's text or toggles it.
    // That is a change of the record like typing; where the record cannot
    // change, the field's value comes back.
    void ValueChanged()
    {
        if (showing_)
            return;
        bool editing = false;
        try {
            // Entering edit shows the record again, which would drop the
            // value that has just come in.
            const QScopedValueRollback keep(keepShown_, true);
            editing = link_->Edit();
        } catch (...) {
            link_->Reset();
            throw;
        }
        if (!editing) {
            link_->Reset();
            return;
        }
        link_->Modified();
    }

    // Runs a change of the widget's content that the program makes (showing
    // the field, filling a list): it is no change of the record.
    template <class Change>
    void ShowingChange(Change&& change)
    {
        const QScopedValueRollback showing(showing_, true);
        change();
    }
    void ShowCurrentField()
    {
        ShowingChange([this] { ShowField(link_->Field()); });
    }

    // Shows the field; null while there is none (no data set, closed).
    virtual void ShowField(const TField* field) = 0;
    virtual void WriteField(TField& field) = 0;
    virtual bool ChangesValue(const QKeyEvent& event) const = 0;
    virtual void EditingChanged() {}

    void keyPressEvent(QKeyEvent* event) override
    {
        if (event->key() == Qt::Key_Escape && link_->IsModified()) {
            link_->Reset();
            return;
        }
        // Not editable now: the key is dropped rather than changing a
        // value the record would not take.
        if (ChangesValue(*event) && !link_->Edit())
            return;
        Widget::keyPressEvent(event);
    }

    void focusOutEvent(QFocusEvent* event) override
    {
        Widget::focusOutEvent(event);
        // A popup or another window taking the focus is no leaving of the control.
        if (event->reason() == Qt::PopupFocusReason || event->reason() == Qt::ActiveWindowFocusReason)
            return;
        try {
            link_->UpdateRecord();
        } catch (...) {
            // The user corrects the refused value where it was typed.
            QMetaObject::invokeMethod(this, [this] { this->setFocus(); }, Qt::QueuedConnection);
            throw;
        }
    }

private:
    void DataChanged()
    {
        const TField* field = link_->Field();
        if (field && this->accessibleName().isEmpty())
            this->setAccessibleName(field->DisplayLabel());
        if (!keepShown_)
            ShowCurrentField();
        EditingChanged();
    }

    TFieldDataLink* link_;
    bool showing_ = false;    // the program is changing the widget
    bool keepShown_ = false;  // a change that came in is being taken
};
