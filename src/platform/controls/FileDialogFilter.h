#pragma once

#include "HookScope.h"

#include <QString>
#include <QStringList>

#include <functional>

class QDialog;
class QFileDialog;

// A preset for open and save dialogs. `Filter` holds description|pattern
// pairs, patterns separated by ";" ("Excel (*.xls)|*.xls|Bütün (*.*)|*.*");
// `FltIdx` is the 1-based entry selected first. `Kind` names the kind of
// file under which the folder last chosen is remembered for the user
// (LastFolders.h); empty, nothing is remembered.
struct TDialogFilter {
    QString Title;
    QString DefExt;
    QString Filter;
    int FltIdx = 1;
    QString Kind;
};

// The filter as Qt name filters: "Excel (*.xls *.xlsx)". "*.*" means every
// file, as it does for the program's users, and becomes "*".
QStringList NameFiltersOf(const QString& filter);

// Applies the preset to a file dialog; any other dialog is left unchanged.
// The dialog starts in the folder last used for the preset's kind, else in
// `initialDir` (the nearest folder above it that exists; the user's home
// folder when it is empty). It is Qt's
// own dialog, not the desktop's, so that its buttons, texts and dates are
// Turkish whatever the desktop's language.
void SetDialogFilter(QDialog* dialog, const TDialogFilter& filter, const QString& initialDir);

// Shows the dialog and returns the chosen files; empty when cancelled. The
// folder of the first file chosen is remembered for the dialog's kind.
QStringList ExecuteFileDialog(QFileDialog& dialog);

// While a hook is set, ExecuteFileDialog asks it instead of showing the
// dialog (set up as the command left it): tests choose files through it.
using TFileDialogHook = std::function<QStringList(QFileDialog&)>;

class TFileDialogHookScope : public THookScope<TFileDialogHook> {
public:
    explicit TFileDialogHookScope(TFileDialogHook hook);
};
