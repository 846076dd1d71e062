#include "DBEdit.h"

#include "EditKeys.h"

namespace {

// QLineEdit's own limit, for fields of no fixed size.
constexpr int UnlimitedLength = 32767;

}  // namespace

TDBEdit::TDBEdit(QWidget* parent) : TDBFieldControl<QLineEdit>(parent)
{
    connect(this, &QLineEdit::textChanged, this, [this] { ValueChanged(); });
    EditingChanged();
}

void TDBEdit::ShowField(const TField* field)
{
    // Setting the same length or text again would drop the selection and
    // the cursor: a key that puts the record into edit must still type over
    // the selection.
    const int length = field && field->DataType() == TFieldType::ftString && field->Size() > 0 ? field->Size()
                                                                                               : UnlimitedLength;
    if (maxLength() != length)
        setMaxLength(length);
    const QString shown = !field ? QString() : Editing() ? field->EditText() : field->AsString();
    if (text() != shown)
        setText(shown);
}

void TDBEdit::WriteField(TField& field) { field.SetEditText(text()); }

bool TDBEdit::ChangesValue(const QKeyEvent& event) const { return ChangesLineText(event); }

// Outside edit the text cannot change but can still be selected and copied.
void TDBEdit::EditingChanged() { setReadOnly(!Editing()); }
