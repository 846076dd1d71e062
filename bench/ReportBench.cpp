// Certificates at the size of a large graduation: the shipped certificate
// template printed to PDF for 1,000 students with a distinct 30 KB JPEG
// photo each, against 100 students in the same run, through the support
// tool's render command. Time should grow linearly (1,000 within 11x of
// 100) and the peak memory stay below 400 MB. Each photo must be embedded
// as its own bytes: the JPEG images pdfimages takes out of the PDF are
// compared with the stored photos.
//
// Measured in the same run against:
// - the floor: copying the photos out of the database into one file;
// - Qt's PDF writer painting the same pages (the printer path), which
//   decodes each photo and encodes it anew;
// - ReportLab (python3-reportlab) writing the same certificates from the
//   same template and database, whole process against our whole process
//   (parvolenkista-tool render); ours should take at most half its time;
// - the RTF export of the 1,000 certificates, its time and size;
// - LibreOffice converting the RTF export of 100 certificates to PDF
//   (soffice --headless --convert-to pdf), what a school without this
//   program would do, against our PDF of them.
// The certificates carry their verification codes (a QR code each), signed
// with a key made in the benchmark's program folder, as the program prints
// them; ReportLab's script leaves the codes out.
// The preview of the 1,000 certificates is measured too: preparing its
// pages (kept as display lists) and painting each of them once at screen
// size. A peer that is not installed is skipped with a message.
// Run: build/bench/bench_report

#include "BenchSupport.h"

#include "ReportCommands.h"
#include "VerifyCommands.h"

#include "db/fEdbModule.h"
#include "db/fEdbTables.h"
#include "platform/report/RtfExport.h"

#include <QApplication>
#include <QBuffer>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QSet>
#include <QStandardPaths>
#include <QUrl>

#include <cstdio>
#include <fstream>

namespace {

constexpr qsizetype PhotoBytes = 30 * 1024;
constexpr double MegaByte = 1024.0 * 1024.0;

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

double FileMegabytes(const QString& file) { return QFileInfo(file).size() / MegaByte; }

double Seconds(const QElapsedTimer& timer) { return timer.nsecsElapsed() / 1e9; }

struct TRun {
    double Seconds;
    long PeakMegabytes;
    double FileMegabytes;
};

// The shipped certificate as the program prints it: its verification codes
// signed with the key of the program folder the databases lie in.
struct TCertificate {
    QString Template;
    QString ProgramFolder;

    QString KeyFile() const { return QDir(ProgramFolder).filePath(VerifyCommands::KeyFileName); }
    // The render command's arguments for the folder's students.
    QStringList RenderArguments(const QString& folder, const QString& out) const
    {
        return {Template, folder, out, QStringLiteral("--key"), ProgramFolder};
    }
};

// Exports the folder's certificates through the render command, in this
// process, in the format the file's extension names.
TRun Render(const TCertificate& certificate, const QString& folder, const QString& out)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    if (ReportCommands::Render(certificate.RenderArguments(folder, out)) != 0)
        std::exit(1);
    return {Seconds(timer), PeakMegabytes(), FileMegabytes(out)};
}

// The same pages painted by Qt's PDF writer at the printer resolution.
TRun RenderWithQt(const TCertificate& certificate, const QString& folder, const QString& pdf)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    {
        ReportCommands::TFolderReport folderReport(certificate.Template, folder, certificate.KeyFile());
        QPdfWriter writer(pdf);
        writer.setResolution(600);
        TfrxDeviceSink sink(writer);
        folderReport.Report().Export(sink);
    }
    return {Seconds(timer), PeakMegabytes(), FileMegabytes(pdf)};
}

// The floor: every photo read from the database and written to one file.
TRun CopyPhotos(EngineConnection& db, const QString& file)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    QFile out(file);
    out.open(QIODevice::WriteOnly);
    const EngineResult photos = db.Execute(QStringLiteral("SELECT Resim FROM OgrenciResimleri ORDER BY KayitNo"));
    for (const QVariantList& row : photos.Rows)
        out.write(row[0].toByteArray());
    out.close();
    return {Seconds(timer), PeakMegabytes(), FileMegabytes(file)};
}

// Runs a program to its end; its time in seconds, or a negative number when it failed.
double TimeProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    QElapsedTimer timer;
    timer.start();
    process.start(program, arguments);
    if (!process.waitForFinished(30 * 60 * 1000) || process.exitStatus() != QProcess::NormalExit
        || process.exitCode() != 0) {
        std::fprintf(stderr, "%s failed: %s\n", qPrintable(program), process.readAllStandardError().constData());
        return -1;
    }
    return Seconds(timer);
}

// How many of the JPEG images in the PDF are byte for byte one of `photos`.
int PhotosKept(const QString& pdf, const QSet<QByteArray>& photos)
{
    QTemporaryDir images;
    const QStringList arguments{QStringLiteral("-all"), pdf, images.filePath(QStringLiteral("i"))};
    if (TimeProgram(QStringLiteral("pdfimages"), arguments) < 0)
        return -1;
    int kept = 0;
    for (const QFileInfo& image : QDir(images.path()).entryInfoList({QStringLiteral("*.jpg")}, QDir::Files)) {
        QFile file(image.filePath());
        file.open(QIODevice::ReadOnly);
        kept += photos.contains(file.readAll());
    }
    return kept;
}

struct TPreview {
    double PrepareSeconds;
    long PeakMegabytes;
    double PaintMilliseconds;  // per page
    int Pages;
};

TPreview Preview(const TCertificate& certificate, const QString& folder)
{
    ResetPeakMemory();
    ReportCommands::TFolderReport folderReport(certificate.Template, folder, certificate.KeyFile());
    TfrxReport& report = folderReport.Report();
    QElapsedTimer timer;
    timer.start();
    report.PrepareReport();
    const double prepare = Seconds(timer);
    timer.restart();
    const double scale = 96 / 25.4;  // a screen at zoom 1
    for (int page = 0; page < report.PagesCount(); ++page) {
        QImage image((report.PageSize(page) * scale).toSize(), QImage::Format_RGB32);
        image.fill(Qt::white);
        QPainter painter(&image);
        report.DrawPage(page, painter, scale);
    }
    const int pages = report.PagesCount();
    return {prepare, PeakMegabytes(), pages ? Seconds(timer) * 1000 / pages : 0, pages};
}

// Debian's python3-reportlab is installed for Debian's interpreter.
const QString Python = QStringLiteral("/usr/bin/python3");

bool HasReportLab()
{
    return QProcess::execute(Python, {QStringLiteral("-c"), QStringLiteral("import reportlab")}) == 0;
}

// LibreOffice converting `rtf` to PDF in `outDir` with a profile of its own,
// made beforehand so that its first start is not measured.
double ConvertWithSoffice(const QString& soffice, const QString& rtf, const QString& outDir, const QString& warmUp)
{
    static const QTemporaryDir profile;
    const QString profileUrl = QUrl::fromLocalFile(profile.path()).toString();
    const QStringList arguments{QStringLiteral("-env:UserInstallation=") + profileUrl, QStringLiteral("--headless"),
                                QStringLiteral("--convert-to"), QStringLiteral("pdf"), QStringLiteral("--outdir"),
                                outDir};
    if (TimeProgram(soffice, arguments + QStringList{warmUp}) < 0)
        return -1;
    return TimeProgram(soffice, arguments + QStringList{rtf});
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    QTemporaryDir folder;
    const QDir dir(folder.path());
    TEdbModule module(folder.path() + u'/');
    const QString templateFile = QStringLiteral(PARVO_TEMPLATES "/Sertifika.fr3");
    const TCertificate certificate{templateFile, folder.path()};
    std::map<int, TRun> runs;
    TRun floor{};
    QSet<QByteArray> photos;
    for (const int students : {100, 1000}) {
        const QString name = QString::number(students);
        module.DatabaseCreate(*module.DBDataDir, name);
        fEdbTables::CreateDataTables(*module.DBDataDir);
        EngineConnection& db = module.DBDataDir->Connection();
        db.Execute(QStringLiteral("INSERT INTO Parametreler (OkulunAdi, OkulMuduru, MudurUnvani, EgitimMuduru, "
                                  "ValininAdi, BelgeResimli) VALUES ('Merkez Mesleki Eğitim Merkezi', 'Hüseyin "
                                  "Yılmaz', 'Okul Müdürü', 'Nur Çelik', 'Ahmet Şen', True)"));
        FillStudents(db, students, &PhotoOf);
        if (students == 1000)
            floor = CopyPhotos(db, dir.filePath(QStringLiteral("photos.bin")));
        module.DBDataDir->Close();
        runs[students] = Render(certificate, dir.filePath(name), dir.filePath(name + QStringLiteral(".pdf")));
    }
    const QString thousand = dir.filePath(QStringLiteral("1000"));
    const TRun qt = RenderWithQt(certificate, thousand, dir.filePath(QStringLiteral("qt.pdf")));
    const TRun rtf = Render(certificate, thousand, dir.filePath(QStringLiteral("1000.rtf")));
    for (int i = 1; i <= 1000; ++i)
        photos.insert(PhotoOf(i));
    const int kept = PhotosKept(dir.filePath(QStringLiteral("1000.pdf")), photos);
    const int keptByQt = PhotosKept(dir.filePath(QStringLiteral("qt.pdf")), photos);

    std::printf("floor: the 1000 photos copied out of the database in %.2f s (%.1f MB)\n", floor.Seconds,
                floor.FileMegabytes);
    for (const auto& [students, run] : runs)
        std::printf("%5d certificates to PDF: %6.2f s, peak %4ld MB, PDF %6.1f MB\n", students, run.Seconds,
                    run.PeakMegabytes, run.FileMegabytes);
    std::printf("1000 certificates with Qt's PDF writer: %.2f s, peak %ld MB, PDF %.1f MB (%.1fx our time)\n",
                qt.Seconds, qt.PeakMegabytes, qt.FileMegabytes, qt.Seconds / runs[1000].Seconds);
    std::printf("photos embedded as their own bytes: %d of 1000 (Qt's writer: %d)\n", kept, keptByQt);
    std::printf("1000 certificates to RTF: %.2f s, %.1f MB\n", rtf.Seconds, rtf.FileMegabytes);
    const double ratio = runs[1000].Seconds / runs[100].Seconds;
    std::printf("time 1000 / 100: %.2fx (limit 11x); peak %ld MB (limit 400 MB)\n", ratio, runs[1000].PeakMegabytes);

    // Whole processes: the support tool against ReportLab.
    bool fastEnough = true;
    const QString tool = QStringLiteral(PARVO_TOOL);
    const QStringList render{QStringLiteral("render")};
    const double ours = TimeProgram(tool, render + certificate.RenderArguments(thousand, dir.filePath(QStringLiteral("tool.pdf"))));
    std::printf("parvolenkista-tool render, 1000 certificates: %.2f s\n", ours);
    if (!HasReportLab()) {
        std::printf("ReportLab peer skipped: python3-reportlab is not installed\n");
    } else {
        const QString peerPdf = dir.filePath(QStringLiteral("reportlab.pdf"));
        const double peer = TimeProgram(Python,
                                        {QStringLiteral(PARVO_BENCH_DIR "/certificates_reportlab.py"), templateFile,
                                         QDir(thousand).filePath(QStringLiteral("EDBDatabase.sqlite")), peerPdf});
        std::printf("ReportLab, 1000 certificates: %.2f s, PDF %.1f MB, photos as their own bytes: %d; "
                    "ours takes %.2f of its time (limit 0.5)\n",
                    peer, FileMegabytes(peerPdf), PhotosKept(peerPdf, photos), ours / peer);
        fastEnough = peer > 0 && ours > 0 && ours / peer <= 0.5;
    }

    // LibreOffice printing our RTF export of 100 certificates, against our PDF of them.
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (soffice.isEmpty()) {
        std::printf("LibreOffice peer skipped: soffice is not installed\n");
    } else {
        const QString hundred = dir.filePath(QStringLiteral("100"));
        const QString rtf100 = dir.filePath(QStringLiteral("100.rtf"));
        const double export100 = TimeProgram(tool, render + certificate.RenderArguments(hundred, rtf100));
        const double pdf100 =
            TimeProgram(tool, render + certificate.RenderArguments(hundred, dir.filePath(QStringLiteral("tool100.pdf"))));
        const QString warmUp = dir.filePath(QStringLiteral("warmup.rtf"));
        {
            QFile file(warmUp);
            file.open(QIODevice::WriteOnly);
            file.write("{\\rtf1 .\\par}");
        }
        const double converted = ConvertWithSoffice(soffice, rtf100, dir.filePath(QStringLiteral("lo")), warmUp);
        std::printf("100 certificates: RTF export %.2f s (%.1f MB), LibreOffice converting it to PDF %.2f s; "
                    "our PDF %.2f s: LibreOffice takes %.0fx our time\n",
                    export100, FileMegabytes(rtf100), converted, pdf100, (export100 + converted) / pdf100);
    }

    const TPreview preview = Preview(certificate, thousand);
    std::printf("preview of %d certificates: prepared in %.2f s, peak %ld MB, %.1f ms to paint a page\n", preview.Pages,
                preview.PrepareSeconds, preview.PeakMegabytes, preview.PaintMilliseconds);
    const bool ok = ratio <= 11 && runs[1000].PeakMegabytes < 400 && kept == 1000 && fastEnough
                    && preview.Pages == 1000 && preview.PeakMegabytes < 400;
    return ok ? 0 : 1;
}
