#pragma once

#include <QString>
#include <QStringList>

class QDialog;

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
