/*
 * Builds a Qt dialog from a dialog page's controls. On accept it writes each widget's value back
 * into its control as text: edits as typed, dates in ISO form, combo boxes as the chosen text,
 * check boxes as 1 or 0. The constructor fills widgets_ in the order of page.Controls, and accept
 * pairs them by index. ExecuteDialogForm runs the form through a shared hook slot, which a
 * TfrxDialogFormHookScope sets for its lifetime.
 */
#include "DialogForm.h"

#include "FormButtons.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QLabel>
#include <QLineEdit>

namespace {

// The one hook slot shared by ExecuteDialogForm and every hook scope, built on first use.
TfrxDialogFormHook& Hook()
{
    static TfrxDialogFormHook hook;
    return hook;
}

// The date format shown and typed.
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

}  // namespace

TfrxDialogForm::TfrxDialogForm(TfrxDialogPage& page, QWidget* parent) : QDialog(parent), page_(page)
{
    setWindowTitle(page.Caption.isEmpty() ? page.Name : page.Caption);
    setAccessibleName(windowTitle());
    auto* form = new QFormLayout(this);
    for (const TfrxDialogControl& control : page.Controls) {
        const QString name = control.Caption.isEmpty() ? control.Name : control.Caption;
        QWidget* widget = nullptr;
        switch (control.Kind) {
        case TfrxDialogControlKind::dcLabel:
            widget = new QLabel(name, this);
            break;
        case TfrxDialogControlKind::dcEdit: {
            auto* edit = new QLineEdit(control.Value, this);
            widget = edit;
            break;
        }
        case TfrxDialogControlKind::dcDateEdit: {
            // The value is stored as an ISO date; an empty or unreadable value shows today
            // instead.
            const QDate date = QDate::fromString(control.Value, Qt::ISODate);
            auto* edit = new QDateEdit(date.isValid() ? date : QDate::currentDate(), this);
            edit->setDisplayFormat(DateFormat);
            edit->setCalendarPopup(true);
            widget = edit;
            break;
        }
        case TfrxDialogControlKind::dcComboBox: {
            auto* box = new QComboBox(this);
            box->addItems(control.Items.split(u'\n', Qt::SkipEmptyParts));
            // findText gives -1 for a value that is not among the items; max turns that into the
            // first item.
            box->setCurrentIndex(std::max(0, box->findText(control.Value)));
            widget = box;
            break;
        }
        case TfrxDialogControlKind::dcCheckBox: {
            auto* box = new QCheckBox(name, this);
            box->setChecked(control.Value == u"1");
            widget = box;
            break;
        }
        }
        widget->setAccessibleName(name);
        // Labels and check boxes show their caption themselves.
        if (control.Kind == TfrxDialogControlKind::dcLabel || control.Kind == TfrxDialogControlKind::dcCheckBox)
            form->addRow(widget);
        else
            form->addRow(name + u':', widget);
        widgets_.push_back(widget);
    }
    AddOkCancel(*this, *form);
}

void TfrxDialogForm::accept()
{
    // Indexing page_.Controls by i relies on widgets_ holding exactly one widget per control, in
    // the same order. Labels match none of the casts, so their values stay as they were.
    for (std::size_t i = 0; i < widgets_.size(); ++i) {
        TfrxDialogControl& control = page_.Controls[i];
        if (const auto* edit = qobject_cast<const QLineEdit*>(widgets_[i]))
            control.Value = edit->text();
        else if (const auto* date = qobject_cast<const QDateEdit*>(widgets_[i]))
            control.Value = date->date().toString(Qt::ISODate);
        else if (const auto* box = qobject_cast<const QComboBox*>(widgets_[i]))
            control.Value = box->currentText();
        else if (const auto* check = qobject_cast<const QCheckBox*>(widgets_[i]))
            control.Value = check->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
    }
    QDialog::accept();
}

bool ExecuteDialogForm(TfrxDialogForm& form)
{
    return ExecuteForm(Hook(), form);
}

TfrxDialogFormHookScope::TfrxDialogFormHookScope(TfrxDialogFormHook hook) : THookScope(Hook(), std::move(hook)) {}
