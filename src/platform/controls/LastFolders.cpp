/*
 * Keeps one folder per kind in the "FileDialogs" user settings, under the key "LastFolders/"
 * followed by the kind. An empty kind is neither read nor written.
 */
#include "LastFolders.h"
#include "UserSettings.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

QString Key(const QString& kind) { return QStringLiteral("LastFolders/") + kind; }

}  // namespace

namespace LastFolders {

QString Of(const QString& kind)
{
    if (kind.isEmpty())
        return {};
    const QString folder = UserSettings(QStringLiteral("FileDialogs")).value(Key(kind)).toString();
    // A stored path that is no longer a directory reads as empty, so callers fall back to their
    // own start folder.
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Remember(const QString& kind, const QString& folder)
{
    if (kind.isEmpty())
        return;
    QSettings settings = UserSettings(QStringLiteral("FileDialogs"));
    // An empty folder removes the key rather than storing an empty value.
    if (folder.isEmpty())
        settings.remove(Key(kind));
    else
        settings.setValue(Key(kind), folder);
}

}  // namespace LastFolders
