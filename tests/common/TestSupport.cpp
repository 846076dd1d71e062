/*
 * Gives tests a temporary folder to read and write, a scoped umask, permission and memory readings
 * from the system, runs of outside programs whose output the tests check, and encoded
 * single-colour pictures. The folder helpers throw std::runtime_error on failure, while program
 * runs report through GoogleTest expectations and still return what they got. PeakGrowthKb needs
 * ResetPeakMemory and the two MemoryKb readings in that order around the work.
 */
#include "TestSupport.h"

#include <QBuffer>
#include <QFile>
#include <QImage>
#include <QProcess>

#include <gtest/gtest.h>

#include <stdexcept>

#include <sys/stat.h>

#ifdef __GLIBC__
#include <malloc.h>
#endif

TestFolder::TestFolder()
{
    // Thrown at once so that a test never goes on without its folder.
    if (!dir_.isValid())
        throw std::runtime_error("cannot create a temporary folder");
}

QString TestFolder::Path(const QString& name) const { return dir_.filePath(name); }

QByteArray TestFolder::Read(const QString& name) const
{
    QFile file(Path(name));
    if (!file.open(QIODevice::ReadOnly))
        throw std::runtime_error("cannot read " + name.toStdString());
    return file.readAll();
}

void TestFolder::Write(const QString& name, const QByteArray& bytes) const
{
    QFile file(Path(name));
    // A short write counts as a failure, as much as a failed open.
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        throw std::runtime_error("cannot write " + name.toStdString());
}

QByteArray TestFolder::ReadFile(const QString& path)
{
    QFile file(path);
    // Unlike Read, a missing or unreadable file gives an empty array instead of an exception.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// ::umask returns the mask it replaces, which the destructor puts back.
UmaskScope::UmaskScope(unsigned mask) : earlier_(::umask(mask)) {}

UmaskScope::~UmaskScope() { ::umask(earlier_); }

int PermissionBits(const QString& path)
{
    struct stat status {};
    if (::stat(QFile::encodeName(path).constData(), &status) != 0)
        return -1;
    // Keeps the permission, setuid, setgid and sticky bits and drops the file-type bits: a plain
    // file of mode 0100600 gives 0600.
    return int(status.st_mode & 07777);
}

qint64 MemoryKb(const char* key)
{
    QFile status(QStringLiteral("/proc/self/status"));
    if (!status.open(QIODevice::ReadOnly))
        return -1;
    for (const QByteArray& line : status.readAll().split('\n')) {
        if (line.startsWith(key))
            return line.mid(qstrlen(key)).trimmed().split(' ').value(0).toLongLong();
    }
    return -1;
}

namespace {

bool ResetPeakMemory()
{
#ifdef __GLIBC__
    // Heap an earlier test freed would otherwise count as resident and be
    // reused unseen by the peak.
    malloc_trim(0);
#endif
    QFile refs(QStringLiteral("/proc/self/clear_refs"));
    // Writing "5" to clear_refs resets the peak resident size (VmHWM) to the current one. This
    // gives false where the file is not there or cannot be written.
    return refs.open(QIODevice::WriteOnly) && refs.write("5") == 1;
}

}  // namespace

std::optional<qint64> PeakGrowthKb(const std::function<void()>& work)
{
    // Also gives up when VmHWM cannot be read, so work runs only where both readings exist.
    if (!ResetPeakMemory() || MemoryKb("VmHWM:") < 0)
        return std::nullopt;
    const qint64 before = MemoryKb("VmRSS:");
    work();
    // With 50000 kB resident before and a peak of 80000 kB during work, the result is 30000.
    return MemoryKb("VmHWM:") - before;
}

QString RunProgram(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    // The expectations record failures without stopping, so the output is returned in every case.
    EXPECT_TRUE(process.waitForFinished(60'000)) << program.toStdString() << ": " << process.errorString().toStdString();
    EXPECT_EQ(process.exitCode(), 0) << program.toStdString() << ": " << process.readAllStandardError().toStdString();
    return QString::fromUtf8(process.readAllStandardOutput());
}

TProgramOutcome RunProgramOutcome(const QString& program, const QStringList& arguments)
{
    QProcess process;
    process.start(program, arguments);
    EXPECT_TRUE(process.waitForFinished(60'000)) << program.toStdString() << ": " << process.errorString().toStdString();
    // A program that crashes gets -1 in place of its exit code.
    return {process.exitStatus() == QProcess::NormalExit ? process.exitCode() : -1,
            QString::fromUtf8(process.readAllStandardOutput()), QString::fromUtf8(process.readAllStandardError())};
}

QStringList BarcodesInPicture(const QString& picture)
{
    // --raw: each code's text on a line of its own; exit code 4 when there is none.
    const TProgramOutcome zbarimg = RunProgramOutcome(QStringLiteral("zbarimg"), {QStringLiteral("--quiet"),
                                                                                  QStringLiteral("--raw"), picture});
    // Any other exit code is a zbarimg error. With exit code 4 the output is empty and
    // SkipEmptyParts gives an empty list.
    EXPECT_TRUE(zbarimg.ExitCode == 0 || zbarimg.ExitCode == 4) << zbarimg.Errors.toStdString();
    return zbarimg.Output.split(u'\n', Qt::SkipEmptyParts);
}

void PdfPageToPng(const QString& pdf, int page, int dpi, const QString& png)
{
    QString root = png;
    // png must end in ".png": "page.png" becomes the root "page", and with -singlefile pdftoppm
    // writes "page.png" again.
    root.chop(4);  // pdftoppm adds ".png"
    RunProgram(QStringLiteral("pdftoppm"), {QStringLiteral("-png"), QStringLiteral("-r"), QString::number(dpi),
                                            QStringLiteral("-f"), QString::number(page), QStringLiteral("-l"),
                                            QString::number(page), QStringLiteral("-singlefile"), pdf, root});
}

QStringList PdfPageTexts(const QString& pdf)
{
    QStringList pages = RunProgram(QStringLiteral("pdftotext"), {QStringLiteral("-enc"), QStringLiteral("UTF-8"), pdf,
                                                                 QStringLiteral("-")})
                            .split(u'\f');
    pages.removeLast();  // after the last page's form feed
    for (QString& page : pages)
        page = page.simplified();
    return pages;
}

QByteArray FilledPicture(QSize size, QColor color, const char* format)
{
    QImage image(size, QImage::Format_RGB32);
    image.fill(color);
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, format);
    return bytes;
}
