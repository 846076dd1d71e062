/*
 * Runs the render command. TFolderDatabase attaches a database folder to a private session under
 * fixed names. TFolderReport opens three queries on it and binds them as the report's data sets
 * before loading the template. Render exports the report in the format the output name picks, then
 * prints warnings and the page count to the standard error.
 */
#include "ReportCommands.h"
#include "VerifyCommands.h"

#include "components/VerificationFunction.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/EDBComponents.h"
#include "platform/engine/SqlLexer.h"
#include "platform/report/RtfExport.h"
#include "platform/report/XlsExport.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace ReportCommands {
namespace {

// Fixed names that tie the session, the database entry and each query opened through
// TFolderDatabase together.
const QString SessionName = QStringLiteral("ReportSession");
const QString DatabaseName = QStringLiteral("ReportDatabase");
const QString DatabaseFile = QStringLiteral("EDBDatabase.sqlite");

}  // namespace

// A local session whose catalog names the folder's database.
class TFolderDatabase {
public:
    explicit TFolderDatabase(const QString& folder)
    {
        // The folder counts as a database only when it holds the SQLite file, and this is checked
        // before any session is set up.
        if (!QFileInfo(QDir(folder).filePath(DatabaseFile)).isFile())
            throw EFileError(QStringLiteral("\"%1\" bir veritabanı klasörü değil (%2 yok)").arg(folder, DatabaseFile));
        session_->SessionName = SessionName;
        session_->Catalog().Execute(QStringLiteral("CREATE DATABASE %1\nPATH %2")
                                        .arg(QuoteSqlName(DatabaseName),
                                             QuoteSqlString(QFileInfo(folder).absoluteFilePath())));
        database_->SessionName = SessionName;
        database_->DatabaseName = DatabaseName;
        database_->Database = DatabaseName;
    }

    TEDBQuery* Query(const QString& sql)
    {
        auto* query = new TEDBQuery(&engine_);
        query->SessionName = SessionName;
        query->DatabaseName = DatabaseName;
        query->SetSQL({sql});
        return query;
    }

private:
    // Declared before the session and the database because their initializers pass its address,
    // and members are built in declaration order.
    TEDBEngine engine_;
    TEDBSession* session_ = new TEDBSession(&engine_, &engine_);
    TEDBDatabase* database_ = new TEDBDatabase(&engine_);
};

// database_ is the first member, so a folder without a database throws before the template is
// looked at; the template's existence is checked only after the three data sets are added.
TFolderReport::TFolderReport(const QString& templateFile, const QString& folder, const QString& keyFile)
    : database_(std::make_unique<TFolderDatabase>(folder))
{
    if (!keyFile.isEmpty())
        AddVerificationFunction(report_, keyFile);
    TEDBQuery* students = database_->Query(QStringLiteral("SELECT * FROM OgrenciBilgileri ORDER BY KayitNo"));
    TEDBQuery* parameters = database_->Query(QStringLiteral("SELECT * FROM Parametreler ORDER BY KayitNo"));
    TEDBQuery* photos = database_->Query(QStringLiteral("SELECT * FROM OgrenciResimleri WHERE KayitNo = :KayitNo"));
    studentSource_.SetDataSet(students);
    // The photo query's :KayitNo parameter is filled from the student source, so Table3 holds the
    // photo of Table1's current row.
    photos->SetMasterSource(&studentSource_);

    auto* table1 = new TfrxDBDataset(QStringLiteral("Table1"), students, &report_);
    auto* table2 = new TfrxDBDataset(QStringLiteral("Table2"), parameters, &report_);
    table2->RangeBegin = TfrxRange::rgCurrent;
    auto* table3 = new TfrxDBDataset(QStringLiteral("Table3"), photos, &report_);
    table3->RangeBegin = TfrxRange::rgCurrent;
    for (TfrxDBDataset* dataSet : {table1, table2, table3})
        report_.AddDataSet(dataSet);

    if (!QFileInfo(templateFile).isFile())
        throw EFileError(QStringLiteral("\"%1\" rapor şablonu yok").arg(templateFile));
    report_.LoadFromFile(templateFile);
}

// Defined here, where TFolderDatabase is complete, because the unique_ptr's deleter needs the full
// type.
TFolderReport::~TFolderReport() = default;

namespace {

// Writes the report in the format the output's extension names: .rtf, .xls, else PDF.
int Export(TfrxReport& report, const QString& fileName)
{
    // Lowercased, so out.RTF is written as RTF, while out.pdf, out.txt or a name without an
    // extension all give PDF; each branch returns the page count.
    const QString suffix = QFileInfo(fileName).suffix().toLower();
    if (suffix == u"rtf") {
        TfrxRtfExport rtf(fileName);
        return report.Export(rtf);
    }
    if (suffix == u"xls") {
        TfrxXlsExport xls(fileName);
        return report.Export(xls);
    }
    return report.ExportToPdf(fileName);
}

}  // namespace

int Render(const QStringList& arguments)
{
    // The tool's command table has checked the option's name.
    const QString keyFile = arguments.size() > 3 ? QDir(arguments[4]).filePath(VerifyCommands::KeyFileName) : QString();
    // With the option the arguments are template, folder, output, --key and program folder, so
    // arguments[4] is the folder whose key file signs the codes; with three arguments keyFile
    // stays empty.
    TFolderReport folderReport(arguments[0], arguments[1], keyFile);
    TfrxReport& report = folderReport.Report();
    const int pages = Export(report, arguments[2]);
    QTextStream err(stderr);
    for (const QString& warning : report.Warnings())
        err << warning << '\n';
    err << pages << " sayfa\n";
    return 0;
}

}  // namespace ReportCommands
