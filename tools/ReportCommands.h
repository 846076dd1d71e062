#pragma once

#include <QStringList>

// The subcommand "render <template.fr3> <database folder> <out.pdf>": prints
// a report template with the students of a local database, as the program
// does: Table1 all students (OgrenciBilgileri), Table2 the first record of
// Parametreler, Table3 the photo row of OgrenciResimleri whose KayitNo is
// Table1's (following it).
namespace ReportCommands {

// Returns the exit code; warnings and errors go to the standard error stream.
int Render(const QStringList& arguments);

}  // namespace ReportCommands
