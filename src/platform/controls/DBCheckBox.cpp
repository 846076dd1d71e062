#include "DBCheckBox.h"

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : TDBFieldControl<QCheckBox>(parent)
{
    setText(caption);
    setAccessibleName(caption);
}

void TDBCheckBox::ShowField(const TField* field) { setChecked(field && field->AsBoolean()); }

void TDBCheckBox::WriteField(TField& field) { field.SetAsBoolean(isChecked()); }

void TDBCheckBox::nextCheckState()
{
    if (!Link().Edit())
        return;
    QCheckBox::nextCheckState();
    Link().Modified();
}
