#pragma once

#include <QString>

// The program folder, ending in "/": the executable's folder, or, when that
// cannot be written or belongs to the system (it lies in /usr, where the
// package manager installs), the per-user data folder, where the shipped
// PrgData is copied the first time. Settings, passwords and local databases
// live there.
QString ProgramFolder();
// The same choice for the given executable's folder and per-user data folder.
QString ProgramFolder(const QString& executableFolder, const QString& userFolder);
