#pragma once

#include "platform/controls/HookScope.h"

#include <functional>

class QPrintDialog;

// Shows the system print dialog; true when the user chose to print.
bool ExecutePrintDialog(QPrintDialog& dialog);

// While a hook is set, ExecutePrintDialog asks it instead of showing the
// dialog: tests choose the printer (a PDF file) and the page range through it.
using TPrintDialogHook = std::function<bool(QPrintDialog&)>;

class TPrintDialogHookScope : public THookScope<TPrintDialogHook> {
public:
    explicit TPrintDialogHookScope(TPrintDialogHook hook);
};
