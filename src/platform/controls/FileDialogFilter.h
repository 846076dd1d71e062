#pragma once

#include "HookScope.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QFileDialog;

// A preset for open and save dialogs. `Filter` holds description|pattern
// pairs, patterns separated by ";" ("Excel (*.xls)|*.xls|Bütün (*.*)|*.*");
// `FltIdx` is the 1-based entry selected first.
struct TDialogFilter {
    QString Title;
    QString DefExt;
    QString Filter;
    int FltIdx = 1;
};

// The filter as Qt name filters: "Excel (*.xls *.xlsx)". "*.*" means every
// file, as it does for the program's users, and becomes "*".
QStringList NameFiltersOf(const QString& filter);

// Applies the preset to a file dialog; any other dialog is left unchanged.
void SetDialogFilter(QDialog* dialog, const TDialogFilter& filter, const QString& initialDir);

// Shows the dialog and returns the chosen files; empty when cancelled.
QStringList ExecuteFileDialog(QFileDialog& dialog);

// While a hook is set, ExecuteFileDialog asks it instead of showing the
// dialog (set up as the command left it): tests choose files through it.
using TFileDialogHook = std::function<QStringList(QFileDialog&)>;

class TFileDialogHookScope : public THookScope<TFileDialogHook> {
public:
    explicit TFileDialogHookScope(TFileDialogHook hook);
};
