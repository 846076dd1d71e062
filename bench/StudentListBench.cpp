// Importing an Excel student list of 10,000 rows into an empty local
// database, the whole command as the clerk runs it (reading the workbook,
// locating, posting); it should take under 3 seconds. With a server, the
// same list is imported into a database there too.
// Run: build/bench/bench_student_list [rows]
//      scripts/with-test-postgres build/bench/bench_student_list [rows]

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/controls/MessageDlg.h"
#include "platform/data/EDBQuery.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QTemporaryDir>

#include <cstdio>

namespace {

// The list as the program exports it, one student of StudentValues a row.
QString WriteList(const QString& file, int rows)
{
    TXLSWorkbook workbook;
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    for (int i = 1; i <= rows; ++i) {
        const EngineParams values = StudentValues(i);
        const auto value = [&values](const char* name) {
            for (const auto& [key, v] : values) {
                if (key == QLatin1String(name))
                    return v;
            }
            return QVariant();
        };
        sheet.Cells(i + 1, 1).SetValue(value("Adi").toString() + u' ' + value("Soyadi").toString());
        sheet.Cells(i + 1, 2).SetValue(value("KimlikNo"));
        sheet.Cells(i + 1, 3).SetValue(value("BabaAdi"));
        sheet.Cells(i + 1, 4).SetValue(value("AnneAdi"));
        sheet.Cells(i + 1, 5).SetValue(value("DogumYeri").toString() + u' '
                                       + value("DogumTarihi").toDate().toString(QStringLiteral("dd.MM.yyyy")));
        sheet.Cells(i + 1, 6).SetValue(value("MeslekAlani").toString() + u'/' + value("MeslekDali").toString());
    }
    workbook.SaveAs(file);
    return file;
}

// Imports the list into the window's empty working database; the time
// and the students stored.
std::pair<double, int> Import(TBenchWindow& window, const QString& file)
{
    const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{file}; });
    const TMessageDlgHookScope yes([](const TMessageDlgRequest&) { return TModalResult::mrYes; });
    QElapsedTimer timer;
    timer.start();
    window.Form().ImportStudentList();
    return {timer.elapsed() / 1000.0, window.Form().QueryOgrenciler->RecordCount()};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int rows = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const QTemporaryDir kept;
    const QString file = WriteList(kept.filePath(QStringLiteral("liste.xls")), rows);

    std::pair<double, int> local;
    {
        TBenchWindow window;
        local = Import(window, file);
    }
    std::printf("import of %d rows: %.2f s (limit 3 s), %d students stored, peak %ld MB\n", rows, local.first,
                local.second, PeakMegabytes());
    const std::optional<BenchServer> server = ServerOfEnvironment();
    if (!server) {
        std::printf("import on the server: skipped (no server: run through scripts/with-test-postgres)\n");
        return local.second == rows ? 0 : 1;
    }
    TBenchWindow window(server);
    const auto [seconds, imported] = Import(window, file);
    std::printf("import on the server: %.2f s, %d students stored; server / local: %.2fx\n", seconds, imported,
                seconds / local.first);
    return local.second == rows && imported == rows ? 0 : 1;
}
