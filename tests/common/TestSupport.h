#pragma once

#include <QByteArray>
#include <QColor>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

#include <functional>
#include <optional>

// A fresh folder for one test, removed afterwards.
class TestFolder {
public:
    TestFolder();
    QString Path(const QString& name) const;  // a file or folder inside it
    QByteArray Read(const QString& name) const;
    void Write(const QString& name, const QByteArray& bytes) const;
    // Any file's bytes, empty when it cannot be read.
    static QByteArray ReadFile(const QString& path);

private:
    QTemporaryDir dir_;
};

// A umask for the test's lifetime of this object; the earlier one comes back.
class UmaskScope {
public:
    explicit UmaskScope(unsigned mask);
    ~UmaskScope();
    UmaskScope(const UmaskScope&) = delete;
    UmaskScope& operator=(const UmaskScope&) = delete;

private:
    unsigned earlier_;
};

// A file's or folder's permission bits as stat gives them (0600, 0755...),
// -1 when it is not there.
int PermissionBits(const QString& path);

// The resident memory of this process, or its peak since the last reset,
// in kB ("VmRSS:", "VmHWM:" of /proc/self/status); -1 where it cannot be read.
qint64 MemoryKb(const char* key);
// How far the peak resident memory rose above the memory in use while
// `work` ran, in kB (freed heap is given back and the peak reset first:
// Linux, /proc/self/clear_refs); nullopt, without running `work`, where
// the peak cannot be measured.
std::optional<qint64> PeakGrowthKb(const std::function<void()>& work);

// Runs a program to its end; its standard output, with a test failure when
// it cannot run or fails.
QString RunProgram(const QString& program, const QStringList& arguments);

// How a program ended: its exit code and what it wrote.
struct TProgramOutcome {
    int ExitCode = -1;
    QString Output;
    QString Errors;
};
// Runs a program to its end whatever its exit code; a test failure when it cannot run.
TProgramOutcome RunProgramOutcome(const QString& program, const QStringList& arguments);

// The barcodes zbarimg finds in a picture file, each one's text (none
// when it finds none).
QStringList BarcodesInPicture(const QString& picture);
// One page of a PDF file (from 1) drawn at `dpi` into `png` by pdftoppm.
void PdfPageToPng(const QString& pdf, int page, int dpi, const QString& png);

// The text of each page of a PDF file (pdftotext), runs of blanks and line
// breaks as single blanks.
QStringList PdfPageTexts(const QString& pdf);

// A picture of one colour, encoded as `format` ("PNG", "JPG", "BMP").
QByteArray FilledPicture(QSize size, QColor color, const char* format);

#include <ostream>

// Readable QString values in test failure messages.
inline void PrintTo(const QString& text, std::ostream* out) { *out << '"' << text.toStdString() << '"'; }
