#include "FileDialogFilter.h"

#include <QFileDialog>
#include <QRegularExpression>

#include <utility>

namespace {

TFileDialogHook& Hook()
{
    static TFileDialogHook hook;
    return hook;
}

}  // namespace

QStringList NameFiltersOf(const QString& filter)
{
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        QString description = parts.at(i);
        description.remove(trailingPatterns);
        nameFilters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return nameFilters;
}

void SetDialogFilter(QDialog* dialog, const TDialogFilter& filter, const QString& initialDir)
{
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    if (!fileDialog)
        return;
    fileDialog->setWindowTitle(filter.Title);
    fileDialog->setDefaultSuffix(filter.DefExt.startsWith(u'.') ? filter.DefExt.mid(1) : filter.DefExt);
    const QStringList nameFilters = NameFiltersOf(filter.Filter);
    fileDialog->setNameFilters(nameFilters);
    if (filter.FltIdx >= 1 && filter.FltIdx <= nameFilters.size())
        fileDialog->selectNameFilter(nameFilters.at(filter.FltIdx - 1));
    fileDialog->setDirectory(initialDir);
}

QStringList ExecuteFileDialog(QFileDialog& dialog)
{
    if (Hook())
        return Hook()(dialog);
    return dialog.exec() == QDialog::Accepted ? dialog.selectedFiles() : QStringList();
}

TFileDialogHookScope::TFileDialogHookScope(TFileDialogHook hook) : THookScope(Hook(), std::move(hook)) {}
