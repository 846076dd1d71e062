#pragma once

#include "platform/data/DataSource.h"
#include "platform/report/Report.h"

#include <QStringList>

#include <memory>

// The subcommand "render <template.fr3> <database folder> <out>": prints a
// report template with the students of a local database, as the program
// does: Table1 all students (OgrenciBilgileri), Table2 the first record of
// Parametreler, Table3 the photo row of OgrenciResimleri whose KayitNo is
// Table1's (following it). The output's extension picks the format: .rtf,
// .xls, anything else PDF.
namespace ReportCommands {

class TFolderDatabase;

// A template loaded with those three data sets on a local database folder.
// Throws EFileError when the folder holds no database or the template is missing.
class TFolderReport {
public:
    TFolderReport(const QString& templateFile, const QString& folder);
    ~TFolderReport();
    TfrxReport& Report() { return report_; }

private:
    std::unique_ptr<TFolderDatabase> database_;
    TDataSource studentSource_;
    TfrxReport report_;
};

// Returns the exit code; warnings and errors go to the standard error stream.
int Render(const QStringList& arguments);

}  // namespace ReportCommands
