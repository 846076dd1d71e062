#pragma once

#include "ReportObjects.h"

#include "platform/controls/HookScope.h"

#include <QDialog>

#include <functional>
#include <vector>

// A template's dialog page as a form: its controls one under another, each
// with its caption, then OK and Cancel. Accepting it keeps the values in
// the page, where the report's expressions read them.
class TfrxDialogForm : public QDialog {
    Q_OBJECT

public:
    // The page must outlive the form.
    explicit TfrxDialogForm(TfrxDialogPage& page, QWidget* parent = nullptr);

    void accept() override;

private:
    TfrxDialogPage& page_;
    // The widget of each control, in the page's order (a label's too).
    std::vector<QWidget*> widgets_;
};

// Shows the form; true when the user accepted it.
bool ExecuteDialogForm(TfrxDialogForm& form);

// While a hook is set, ExecuteDialogForm hands the form to it instead of
// showing it; the form's result says whether it was accepted. Tests fill
// the form's controls in through it.
using TfrxDialogFormHook = std::function<void(TfrxDialogForm&)>;

class TfrxDialogFormHookScope : public THookScope<TfrxDialogFormHook> {
public:
    explicit TfrxDialogFormHookScope(TfrxDialogFormHook hook);
};
