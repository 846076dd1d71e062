/*
 * Builds the report forms' OK and Cancel button box, parented to the dialog so it is deleted with
 * it, and can add it as a form's last row.
 */
#include "FormButtons.h"

#include <QDialogButtonBox>
#include <QFormLayout>
#include <QPushButton>

QDialogButtonBox* OkCancelButtons(QDialog& dialog)
{
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Ok | QDialogButtonBox::Cancel, &dialog);
    buttons->button(QDialogButtonBox::Ok)->setText(QStringLiteral("Tamam"));
    buttons->button(QDialogButtonBox::Cancel)->setText(QStringLiteral("Vazgeç"));
    // Accessible names copy the labels set just above, so the texts must be set first.
    for (QAbstractButton* button : buttons->buttons())
        button->setAccessibleName(button->text());
    QObject::connect(buttons, &QDialogButtonBox::accepted, &dialog, &QDialog::accept);
    QObject::connect(buttons, &QDialogButtonBox::rejected, &dialog, &QDialog::reject);
    return buttons;
}

void AddOkCancel(QDialog& dialog, QFormLayout& layout)
{
    layout.addRow(OkCancelButtons(dialog));
}
