#pragma once

#include "platform/controls/FileDialogFilter.h"
#include "platform/text/DateTime.h"

#include <QString>

// The program's general settings and the values the main window keeps for
// the whole run. The formats themselves live in the global FormatSettings.
namespace fGeneller {

// Path of the program settings file; the main window sets it beside the
// executable before the first read.
inline QString ProgramSettingsFile = QStringLiteral("Program.ini");

inline int NewDate = 1;         // 1: the working date starts as today
inline bool AllReports = false; // accept report templates of any author
inline int AllExport = 0;       // kept as read
inline TDateTime WorkDate = Today();
inline QString LastDataDir;     // data folder of the last working database
// The password accepted for every user: key "SuperPassword" holds its
// argon2id hash; without the key it is the built-in one. Never written.
inline QString SuperPassword = QStringLiteral("Zelpak");

inline QString ProgramID;
inline QString ProgDir;         // the program folder, ending in "/"
inline QString ManualFile;
inline QString HtmlManualFile;  // the manual the program ships, used when ManualFile is missing
inline QString PrgDataDir;      // report templates
inline QString ReportAuthor;
inline QString PrgCaption;
inline QString PrgVersion;
inline QString PrgDateStr;
inline quint32 PrgVerInt = 0;

// The folder of each kind of file is remembered per user (LastFolders.h).
inline const QString ExcelListKind = QStringLiteral("ExcelList");
inline const QString TransferKind = QStringLiteral("Transfer");

inline const TDialogFilter XlsFileFilter{
    QStringLiteral("Excel Dosyası Seç"), QStringLiteral(".xls"),
    QStringLiteral("Excel Dosyaları (*.xls)|*.xls|Bütün Dosyalar (*.*)|*.*"), 1, ExcelListKind};
// The import offers the name the export wrote (.xls) and reads .xlsx too.
inline const TDialogFilter ExcelFileFilter{
    QStringLiteral("Excel Dosyası Seç"), QStringLiteral(".xls"),
    QStringLiteral("Excel Dosyaları (*.xls;*.xlsx)|*.xls;*.xlsx|Bütün Dosyalar (*.*)|*.*"), 1, ExcelListKind};
inline const TDialogFilter CsvFileFilter{
    QStringLiteral("\"csv\" Dosyası Seç"), QStringLiteral(".csv"),
    QStringLiteral("Virgüllü Data Dosyaları (*.csv)|*.csv|Bütün Dosyalar (*.*)|*.*"), 1, QStringLiteral("Csv")};
inline const TDialogFilter CdsFileFilter{
    QStringLiteral("\"cds\" Dosyası Seç"), QStringLiteral(".cds"),
    QStringLiteral("ClientDataset Dosyaları (*.cds)|*.cds|Bütün Dosyalar (*.*)|*.*"), 1, TransferKind};
// The merge's dialog: transfer files only.
inline const TDialogFilter CdsOpenFilter{
    QStringLiteral("Öğrenci Transfer Dosyası"), QStringLiteral(".cds"),
    QStringLiteral("ClientDataset dosyaları (*.cds)|*.cds"), 1, TransferKind};

// Reads the formats, the working date, the last data folder and the switches.
// A missing file or unreadable value leaves the value in effect.
void LoadProgramSettings();

// Writes them back; a file that cannot be written raises EFileError.
void SaveProgramSettings();

}  // namespace fGeneller
