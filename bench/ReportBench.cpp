// Certificates at the size of a large graduation: the shipped certificate
// template printed to PDF for 1,000 students with a distinct 30 KB JPEG
// photo each, against 100 students in the same run, through the support
// tool's render command. Time should grow linearly (1,000 within 11x of
// 100), the peak memory stay below 400 MB, and each photo be embedded once
// as a JPEG (a DCTDecode image object), not as raw pixels. The preview of the
// 1,000 certificates is measured too: preparing its pages (kept as display
// lists) and painting each of them once at screen size.
// Run: build/bench/bench_report

#include "BenchSupport.h"

#include "ReportCommands.h"

#include "db/fEdbModule.h"
#include "db/fEdbTables.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <cstdio>
#include <fstream>

namespace {

constexpr qsizetype PhotoBytes = 30 * 1024;

void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

// A portrait of its own for each student: a gradient with noise, saved at
// the highest JPEG quality that stays within 30 KB.
QByteArray PhotoOf(int student)
{
    QImage image(240, 320, QImage::Format_RGB32);
    QRandomGenerator random(static_cast<quint32>(student));
    for (int y = 0; y < image.height(); ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const int noise = int(random.bounded(48));
            line[x] = qRgb((x + student) % 200 + noise, (y * 3 / 4 + student * 7) % 200 + noise, 120 + noise);
        }
    }
    QByteArray bytes;
    for (int quality = 90; quality >= 10; quality -= 5) {
        bytes.clear();
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", quality);
        if (bytes.size() <= PhotoBytes)
            break;
    }
    return bytes;
}

struct TRun {
    double Seconds;
    long PeakMegabytes;
    double FileMegabytes;
    qsizetype JpegImages;
    qsizetype Images;
};

TRun Render(const QString& templateFile, const QString& folder, const QString& pdf)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    if (ReportCommands::Render({templateFile, folder, pdf}) != 0)
        std::exit(1);
    const double seconds = timer.elapsed() / 1000.0;
    const long peak = PeakMegabytes();
    QFile file(pdf);
    file.open(QIODevice::ReadOnly);
    const QByteArray bytes = file.readAll();
    return {seconds, peak, bytes.size() / (1024.0 * 1024.0), bytes.count("/Filter /DCTDecode"),
            bytes.count("/Subtype /Image")};
}

struct TPreview {
    double PrepareSeconds;
    long PeakMegabytes;
    double PaintMilliseconds;  // per page
    int Pages;
};

TPreview Preview(const QString& templateFile, const QString& folder)
{
    ResetPeakMemory();
    ReportCommands::TFolderReport folderReport(templateFile, folder);
    TfrxReport& report = folderReport.Report();
    QElapsedTimer timer;
    timer.start();
    report.PrepareReport();
    const double prepare = timer.elapsed() / 1000.0;
    timer.restart();
    const double scale = 96 / 25.4;  // a screen at zoom 1
    for (int page = 0; page < report.PagesCount(); ++page) {
        QImage image((report.PageSize(page) * scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(page, painter, scale);
    }
    const int pages = report.PagesCount();
    return {prepare, PeakMegabytes(), pages ? double(timer.elapsed()) / pages : 0, pages};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    TEdbModule module(folder.path() + u'/');
    const QString templateFile = QStringLiteral(PARVO_TEMPLATES "/Sertifika.fr3");
    std::vector<std::pair<int, TRun>> runs;
    for (const int students : {100, 1000}) {
        const QString name = QString::number(students);
        module.DatabaseCreate(*module.DBDataDir, name);
        fEdbTables::CreateDataTables(*module.DBDataDir);
        EngineConnection& db = module.DBDataDir->Connection();
        db.Execute(QStringLiteral("INSERT INTO Parametreler (OkulunAdi, OkulMuduru, MudurUnvani, EgitimMuduru, "
                                  "ValininAdi, BelgeResimli) VALUES ('Merkez Mesleki Eğitim Merkezi', 'Hüseyin "
                                  "Yılmaz', 'Okul Müdürü', 'Nur Çelik', 'Ahmet Şen', True)"));
        FillStudents(db, students, &PhotoOf);
        module.DBDataDir->Close();
        const QString pdf = QDir(folder.path()).filePath(name + QStringLiteral(".pdf"));
        runs.emplace_back(students, Render(templateFile, QDir(folder.path()).filePath(name), pdf));
    }
    for (const auto& [students, run] : runs)
        std::printf("%5d certificates: %6.2f s, peak %4ld MB, PDF %6.1f MB, %lld images, %lld of them DCTDecode\n",
                    students, run.Seconds, run.PeakMegabytes, run.FileMegabytes, qlonglong(run.Images),
                    qlonglong(run.JpegImages));
    const TRun& small = runs[0].second;
    const TRun& large = runs[1].second;
    const double ratio = large.Seconds / small.Seconds;
    std::printf("time 1000 / 100: %.2fx (limit 11x); peak %ld MB (limit 400 MB)\n", ratio, large.PeakMegabytes);
    const TPreview preview = Preview(templateFile, QDir(folder.path()).filePath(QStringLiteral("1000")));
    std::printf("preview of %d certificates: prepared in %.2f s, peak %ld MB, %.1f ms to paint a page\n", preview.Pages,
                preview.PrepareSeconds, preview.PeakMegabytes, preview.PaintMilliseconds);
    const bool ok = ratio <= 11 && large.PeakMegabytes < 400 && large.JpegImages == 1000 && large.Images == 1000
                    && small.JpegImages == 100 && preview.Pages == 1000 && preview.PeakMegabytes < 400;
    return ok ? 0 : 1;
}
