#include "LastFolders.h"

#include <QCoreApplication>
#include <QFileInfo>
#include <QSettings>

namespace {

QSettings UserSettings()
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(),
                     QStringLiteral("FileDialogs"));
}

QString Key(const QString& kind) { return QStringLiteral("LastFolders/") + kind; }

}  // namespace

namespace LastFolders {

QString Of(const QString& kind)
{
    if (kind.isEmpty())
        return {};
    const QString folder = UserSettings().value(Key(kind)).toString();
    return !folder.isEmpty() && QFileInfo(folder).isDir() ? folder : QString();
}

void Remember(const QString& kind, const QString& folder)
{
    if (kind.isEmpty())
        return;
    QSettings settings = UserSettings();
    if (folder.isEmpty())
        settings.remove(Key(kind));
    else
        settings.setValue(Key(kind), folder);
}

}  // namespace LastFolders
