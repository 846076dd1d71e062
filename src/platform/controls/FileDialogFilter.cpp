/*
 * Prepares Qt's own file dialog from a TDialogFilter preset, runs it, and remembers where the user
 * last picked a file. SetDialogFilter turns the pipe-separated filter into Qt name filters,
 * installs a proxy that formats sizes and dates in Turkish, chooses the start folder and stores
 * the preset's kind on the dialog as a property. ExecuteFileDialog later reads that property to
 * remember the chosen folder under the same kind. A process-wide hook, set through
 * TFileDialogHookScope, takes the place of exec.
 */
#include "FileDialogFilter.h"

#include "LastFolders.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QFileSystemModel>
#include <QHeaderView>
#include <QIdentityProxyModel>
#include <QLocale>
#include <QRegularExpression>
#include <QTreeView>

#include <utility>

namespace {

TFileDialogHook& Hook()
{
    // A function-local static, so there is one hook for the whole process, empty until a scope
    // sets it.
    static TFileDialogHook hook;
    return hook;
}

// Where the dialog keeps the kind of its files.
constexpr char KindProperty[] = "fileKind";

// QFileSystemModel's columns.
constexpr int SizeColumn = 1;
constexpr int DateColumn = 3;

// The file list's sizes and dates in Turkish: Qt's file model writes them
// in the language of the desktop.
class TTurkishFileList : public QIdentityProxyModel {
public:
    using QIdentityProxyModel::QIdentityProxyModel;

    QVariant data(const QModelIndex& index, int role) const override
    {
        const auto* files = qobject_cast<const QFileSystemModel*>(sourceModel());
        // Roles other than display, and sources that are not a file-system model, pass through
        // unchanged.
        if (role != Qt::DisplayRole || !files)
            return QIdentityProxyModel::data(index, role);
        static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
        const QFileInfo file = files->fileInfo(mapToSource(index));
        switch (index.column()) {
        // Folders get no size text.
        case SizeColumn: return file.isDir() ? QString() : turkish.formattedDataSize(file.size());
        case DateColumn: return turkish.toString(file.lastModified(), QLocale::ShortFormat);
        default: return QIdentityProxyModel::data(index, role);
        }
    }
};

// The folder last used for the kind, else the given folder or, while that
// is not made yet (a data folder before its first photo), the nearest
// folder above it that is there.
QString StartFolder(const QString& kind, const QString& initialDir)
{
    // A remembered folder for the kind wins over initialDir.
    if (const QString last = LastFolders::Of(kind); !last.isEmpty())
        return last;
    if (initialDir.isEmpty())
        return QDir::homePath();
    // Climbs from the cleaned absolute path to the first existing folder. For example, a missing
    // "/data/photos/new" under an existing "/data" gives "/data". The climb stops at the root.
    QFileInfo folder(QDir::cleanPath(QFileInfo(initialDir).absoluteFilePath()));
    while (!folder.isDir() && !folder.isRoot())
        folder = QFileInfo(folder.absolutePath());
    return folder.absoluteFilePath();
}

}  // namespace

QStringList NameFiltersOf(const QString& filter)
{
    // Matches a trailing "(...)" at the end of a description, so "Excel (*.xls)" becomes "Excel"
    // before its patterns are added back.
    static const QRegularExpression trailingPatterns(QStringLiteral("\\s*\\([^()]*\\)\\s*$"));
    const QStringList parts = filter.split(u'|');
    QStringList nameFilters;
    // Steps through description and pattern pairs; a final description without patterns is
    // dropped. For example, "Excel (*.xls)|*.xls|Bütün (*.*)|*.*" gives "Excel (*.xls)" and "Bütün
    // (*)".
    for (qsizetype i = 0; i + 1 < parts.size(); i += 2) {
        QStringList patterns = parts.at(i + 1).split(u';', Qt::SkipEmptyParts);
        for (QString& pattern : patterns) {
            pattern = pattern.trimmed();
            if (pattern == u"*.*")
                pattern = QStringLiteral("*");
        }
        QString description = parts.at(i);
        description.remove(trailingPatterns);
        // The description is rebuilt from the parsed patterns, so its parentheses show exactly
        // what the filter matches.
        nameFilters.append(QStringLiteral("%1 (%2)").arg(description, patterns.join(u' ')));
    }
    return nameFilters;
}

void SetDialogFilter(QDialog* dialog, const TDialogFilter& filter, const QString& initialDir)
{
    auto* fileDialog = qobject_cast<QFileDialog*>(dialog);
    if (!fileDialog)
        return;
    // Proxy models apply only to Qt's own dialog, so this option is set before the proxy is
    // installed.
    fileDialog->setOption(QFileDialog::DontUseNativeDialog);
    // The check keeps a reused dialog from getting a second proxy.
    if (!dynamic_cast<TTurkishFileList*>(fileDialog->proxyModel())) {
        fileDialog->setProxyModel(new TTurkishFileList(fileDialog));
        // Dates shown whole ("treeView" is the dialog's list of details).
        if (auto* details = fileDialog->findChild<QTreeView*>(QStringLiteral("treeView")))
            details->header()->setSectionResizeMode(DateColumn, QHeaderView::ResizeToContents);
    }
    fileDialog->setWindowTitle(filter.Title);
    // Qt wants the suffix without its dot, so ".xls" becomes "xls".
    fileDialog->setDefaultSuffix(filter.DefExt.startsWith(u'.') ? filter.DefExt.mid(1) : filter.DefExt);
    const QStringList nameFilters = NameFiltersOf(filter.Filter);
    fileDialog->setNameFilters(nameFilters);
    // FltIdx is 1-based. Out of range, it leaves Qt's own first selection in place.
    if (filter.FltIdx >= 1 && filter.FltIdx <= nameFilters.size())
        fileDialog->selectNameFilter(nameFilters.at(filter.FltIdx - 1));
    fileDialog->setDirectory(StartFolder(filter.Kind, initialDir));
    // Read back by ExecuteFileDialog to know under which kind to remember the folder.
    fileDialog->setProperty(KindProperty, filter.Kind);
}

QStringList ExecuteFileDialog(QFileDialog& dialog)
{
    QStringList chosen;
    // The files a hook returns are remembered like real choices.
    if (Hook())
        chosen = Hook()(dialog);
    else if (dialog.exec() == QDialog::Accepted)
        chosen = dialog.selectedFiles();
    // Only the first file's folder is stored. For an empty kind, Remember stores nothing.
    if (!chosen.isEmpty())
        LastFolders::Remember(dialog.property(KindProperty).toString(), QFileInfo(chosen.first()).absolutePath());
    return chosen;
}

TFileDialogHookScope::TFileDialogHookScope(TFileDialogHook hook) : THookScope(Hook(), std::move(hook)) {}
