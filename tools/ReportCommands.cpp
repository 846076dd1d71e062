#include "ReportCommands.h"

#include "platform/data/DataSource.h"
#include "platform/data/EDBQuery.h"
#include "platform/engine/EDBComponents.h"
#include "platform/engine/SqlLexer.h"
#include "platform/report/Report.h"

#include <QDir>
#include <QFileInfo>
#include <QTextStream>

namespace ReportCommands {
namespace {

const QString SessionName = QStringLiteral("ReportSession");
const QString DatabaseName = QStringLiteral("ReportDatabase");
const QString DatabaseFile = QStringLiteral("EDBDatabase.sqlite");

// A local session whose catalog names the folder's database.
class TFolderDatabase {
public:
    explicit TFolderDatabase(const QString& folder)
    {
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
    TEDBEngine engine_;
    TEDBSession* session_ = new TEDBSession(&engine_, &engine_);
    TEDBDatabase* database_ = new TEDBDatabase(&engine_);
};

}  // namespace

int Render(const QStringList& arguments)
{
    TFolderDatabase database(arguments[1]);
    TEDBQuery* students = database.Query(QStringLiteral("SELECT * FROM OgrenciBilgileri ORDER BY KayitNo"));
    TEDBQuery* parameters = database.Query(QStringLiteral("SELECT * FROM Parametreler ORDER BY KayitNo"));
    TEDBQuery* photos = database.Query(QStringLiteral("SELECT * FROM OgrenciResimleri WHERE KayitNo = :KayitNo"));
    TDataSource studentSource;
    studentSource.SetDataSet(students);
    photos->SetMasterSource(&studentSource);

    TfrxReport report;
    TfrxDBDataset table1(QStringLiteral("Table1"), students, &report);
    TfrxDBDataset table2(QStringLiteral("Table2"), parameters, &report);
    table2.RangeBegin = TfrxRange::rgCurrent;
    TfrxDBDataset table3(QStringLiteral("Table3"), photos, &report);
    table3.RangeBegin = TfrxRange::rgCurrent;
    for (TfrxDBDataset* dataSet : {&table1, &table2, &table3})
        report.AddDataSet(dataSet);

    if (!QFileInfo(arguments[0]).isFile())
        throw EFileError(QStringLiteral("\"%1\" rapor şablonu yok").arg(arguments[0]));
    report.LoadFromFile(arguments[0]);
    const int pages = report.ExportToPdf(arguments[2]);
    QTextStream err(stderr);
    for (const QString& warning : report.Warnings())
        err << warning << '\n';
    err << pages << " sayfa\n";
    return 0;
}

}  // namespace ReportCommands
