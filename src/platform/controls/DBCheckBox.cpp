#include "DBCheckBox.h"

TDBCheckBox::TDBCheckBox(const QString& caption, QWidget* parent) : TDBFieldControl<QCheckBox>(parent)
{
    setText(caption);
    setAccessibleName(caption);
    // Also a toggle from outside, as an assistive client's toggle action.
    connect(this, &QCheckBox::toggled, this, [this] { ValueChanged(); });
}

void TDBCheckBox::ShowField(const TField* field) { setChecked(field && field->AsBoolean()); }

void TDBCheckBox::WriteField(TField& field) { field.SetAsBoolean(isChecked()); }

void TDBCheckBox::nextCheckState()
{
    if (Link().Edit())
        QCheckBox::nextCheckState();
}
