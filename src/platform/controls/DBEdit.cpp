#include "DBEdit.h"

#include "EditKeys.h"

#include <QApplication>

TDBEdit::TDBEdit(QWidget* parent) : TDBFieldControl<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
    EditingChanged();
}

void TDBEdit::ShowField(const TField* field)
{
    // Setting the same text again would drop the selection and the cursor:
    // a key that puts the record into edit must still type over the
    // selection.
    const QString shown = !field ? QString() : Editing() ? field->EditText() : field->AsString();
    if (text() != shown)
        setText(shown);
}

void TDBEdit::WriteField(TField& field) { field.SetEditText(text()); }

bool TDBEdit::ChangesValue(const QKeyEvent& event) const { return ChangesLineText(event); }

int TDBEdit::TextLimit() const
{
    const TField* field = Field();
    return field && field->DataType() == TFieldType::ftString ? field->Size() : 0;
}

// QLineEdit's own length limit would also cut a pasted text short without a
// word; only the typed character that finds no room is refused here.
void TDBEdit::keyPressEvent(QKeyEvent* event)
{
    const int limit = TextLimit();
    const bool typesText = !event->text().isEmpty() && event->text().front().isPrint()
                           && !(event->modifiers() & (Qt::ControlModifier | Qt::MetaModifier));
    if (limit > 0 && typesText && text().size() - selectedText().size() + event->text().size() > limit) {
        QApplication::beep();
        return;
    }
    TDBFieldControl<QLineEdit>::keyPressEvent(event);
}

// Outside edit the text cannot change but can still be selected and copied.
void TDBEdit::EditingChanged() { setReadOnly(!Editing()); }
