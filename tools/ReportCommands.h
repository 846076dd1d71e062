#pragma once

#include "platform/data/DataSource.h"
#include "platform/report/Report.h"

#include <QStringList>

#include <memory>

// The subcommand "render <template.fr3> <database folder> <out> [--key
// <program folder>]": prints a report template with the students of a local
// database, as the program does: Table1 all students (OgrenciBilgileri),
// Table2 the first record of Parametreler, Table3 the photo row of
// OgrenciResimleri whose KayitNo is Table1's (following it). The output's
// extension picks the format: .rtf, .xls, anything else PDF. With a program
// folder, certificates' verification codes are signed with that
// installation's key (made there when it has none), as the program signs
// them; without, the tool has no key and VerificationCode is unknown.
namespace ReportCommands {

class TFolderDatabase;

// A template loaded with those three data sets on a local database folder,
// signing verification codes with the key in `keyFile` when one is named.
// Throws EFileError when the folder holds no database or the template is missing.
class TFolderReport {
public:
    TFolderReport(const QString& templateFile, const QString& folder, const QString& keyFile = {});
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
