#pragma once

#include <QDialog>

#include <functional>

class QDialogButtonBox;
class QFormLayout;

// What the report's own forms (page setup, dialog pages, the designer's) share.

// The form's Turkish OK ("Tamam") and Cancel ("Vazgeç") buttons, wired to
// accept and reject it; the caller lays them out.
QDialogButtonBox* OkCancelButtons(QDialog& dialog);
// The same buttons as the form's last row.
void AddOkCancel(QDialog& dialog, QFormLayout& layout);

// Runs the form: through `hook` when one is set (its result then says
// whether it was accepted), else modally; true when accepted.
template <typename TForm>
bool ExecuteForm(const std::function<void(TForm&)>& hook, TForm& form)
{
    if (hook) {
        hook(form);
        return form.result() == QDialog::Accepted;
    }
    return form.exec() == QDialog::Accepted;
}
