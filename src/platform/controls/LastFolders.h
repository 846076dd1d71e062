#pragma once

#include <QString>

// The folder where the user last chose a file of each kind ("Transfer",
// "ExcelList", ...), remembered for that user across runs: the program's
// own settings file belongs to the installation, which several users may
// share. Kept in the user's configuration folder, section "LastFolders" of
// <application name>/FileDialogs.ini (~/.config/Parvolenkista/FileDialogs.ini).
namespace LastFolders {

// The folder last used for the kind; empty when there is none or it has gone.
QString Of(const QString& kind);

// Remembers the folder for the kind; an empty folder forgets it.
void Remember(const QString& kind, const QString& folder);

}  // namespace LastFolders
