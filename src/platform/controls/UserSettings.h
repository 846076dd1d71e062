#pragma once

#include <QCoreApplication>
#include <QSettings>

// Settings that are the user's own, not the installation's (a window's zoom,
// the last folders): "<name>.ini" in the user's configuration folder for
// the program.
inline QSettings UserSettings(const QString& name)
{
    return QSettings(QSettings::IniFormat, QSettings::UserScope, QCoreApplication::applicationName(), name);
}
