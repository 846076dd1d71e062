/*
 * Checks for python3 with given modules and for LibreOffice, runs python scripts, and converts
 * files with soffice for the tests. Every outside run goes through Run, which waits with a timeout
 * and gathers the exit state and both output streams into a TRun. The public functions turn a
 * failed TRun into a skip or a GoogleTest failure. ConvertWithSoffice shares one LibreOffice
 * profile folder across all its calls in the test program.
 */
#include "Peers.h"

#include <QDir>
#include <QFileInfo>
#include <QUrl>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>

#include <gtest/gtest.h>

namespace {

// Skipping returns from the function it is written in, so it has one of its own.
void ReportMissing(const QString& what)
{
    // On CI a missing program fails the test instead of skipping it.
    if (qEnvironmentVariableIsSet("CI")) {
        ADD_FAILURE() << what.toStdString() << " is needed on CI";
        return;
    }
    GTEST_SKIP() << what.toStdString() << " is missing; install it to run this test";
}

// One program run: Ok is true only for a normal exit with code 0; Output and Errors are its
// standard output and standard error.
struct TRun {
    bool Ok = false;
    QByteArray Output;
    QByteArray Errors;
};

TRun Run(const QString& program, const QStringList& arguments, int timeoutMs = 120'000)
{
    QProcess process;
    process.start(program, arguments);
    // A program that does not start, or outlasts timeoutMs (120 s by default), is killed and
    // waited for. Its Errors then hold a note of Run's own in place of the program's standard
    // error.
    if (!process.waitForStarted() || !process.waitForFinished(timeoutMs)) {
        process.kill();
        process.waitForFinished();
        return {false, {}, program.toUtf8() + " did not run to its end"};
    }
    return {process.exitStatus() == QProcess::NormalExit && process.exitCode() == 0, process.readAllStandardOutput(),
            process.readAllStandardError()};
}

}  // namespace

std::optional<QString> RequirePython(const QStringList& modules)
{
    // Debian's modules belong to its own python; a python of pyenv may come first on PATH.
    for (const QString& python : {QStringLiteral("/usr/bin/python3"), QStringLiteral("python3")}) {
        // Importing the modules is the check. For example, {"xlrd", "xlwt"} runs python3 -c
        // "import xlrd,xlwt", which exits nonzero if any one is missing; the first python that
        // succeeds is returned.
        if (Run(python, {QStringLiteral("-c"), QStringLiteral("import ") + modules.join(u',')}).Ok)
            return python;
    }
    // The message names the Debian package of the first module: {"openpyxl"} gives "python3 with
    // openpyxl (Debian python3-openpyxl)".
    ReportMissing(QStringLiteral("python3 with %1 (Debian python3-%2)").arg(modules.join(u','), modules.first()));
    return std::nullopt;
}

std::optional<QString> RequireSoffice()
{
    const QString soffice = QStandardPaths::findExecutable(QStringLiteral("soffice"));
    if (!soffice.isEmpty())
        return soffice;
    ReportMissing(QStringLiteral("LibreOffice (soffice, Debian libreoffice-calc and libreoffice-writer)"));
    return std::nullopt;
}

QByteArray RunPython(const QString& python, const char* script, const QStringList& arguments)
{
    // The script goes inline after -c, so the extra arguments reach it as sys.argv[1:].
    const TRun run = Run(python, QStringList{QStringLiteral("-c"), QString::fromUtf8(script)} + arguments);
    if (!run.Ok) {
        ADD_FAILURE() << "python failed: " << run.Errors.toStdString();
        return {};
    }
    return run.Output;
}

// The default inFilter of ConvertWithSoffice.
const QString Utf8CsvFilter = QStringLiteral("CSV:44,34,76,1,,1055,false,false,false,false,false,false,true");

bool ConvertWithSoffice(const QString& soffice, const QStringList& inputs, const QString& format, const QString& outDir,
                        const QString& inFilter)
{
    // A profile of its own keeps a running LibreOffice of the user out of it;
    // one per test program spares the profile's first start.
    static const QTemporaryDir profile;
    // The static folder is made on the first call and removed when the program ends. Its path is
    // turned into a file URL, since UserInstallation takes one.
    QStringList arguments{QStringLiteral("-env:UserInstallation=") + QUrl::fromLocalFile(profile.path()).toString(),
                          QStringLiteral("--headless")};
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    arguments << QStringLiteral("--convert-to") << format << QStringLiteral("--outdir") << outDir;
    // A single soffice run converts all inputs together.
    const TRun run = Run(soffice, arguments + inputs);
    for (const QString& input : inputs) {
        // Each input is expected under its complete base name with the part of format before the
        // first colon: "a.b.csv" with "xlsx" gives "a.b.xlsx" in outDir.
        const QString expected = QDir(outDir).filePath(QFileInfo(input).completeBaseName() + u'.'
                                                       + format.section(u':', 0, 0));
        // A failed run fails on the first input, so its errors are reported once.
        if (!run.Ok || !QFileInfo::exists(expected)) {
            ADD_FAILURE() << "soffice did not convert " << input.toStdString() << " to " << format.toStdString() << ": "
                          << run.Errors.toStdString();
            return false;
        }
    }
    return true;
}
