/*
 * Hands the print dialog to a process-wide hook when one is set, otherwise runs it modally and
 * reports whether it was accepted.
 */
#include "PrintDialog.h"

#include <QPrintDialog>

namespace {

TPrintDialogHook& Hook()
{
    static TPrintDialogHook hook;
    return hook;
}

}  // namespace

bool ExecutePrintDialog(QPrintDialog& dialog)
{
    if (Hook())
        return Hook()(dialog);
    return dialog.exec() == QDialog::Accepted;
}

TPrintDialogHookScope::TPrintDialogHookScope(TPrintDialogHook hook) : THookScope(Hook(), std::move(hook)) {}
