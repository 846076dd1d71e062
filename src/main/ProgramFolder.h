#pragma once

#include <QString>

// The program folder, ending in "/": the executable's folder, or, when that
// cannot be written, the per-user data folder, where the shipped PrgData is
// copied the first time. Settings, passwords and local databases live there.
QString ProgramFolder();
