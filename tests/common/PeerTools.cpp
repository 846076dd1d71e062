/*
 * Finds the helper programs a test needs on PATH and runs LibreOffice conversions for tests.
 * RequirePeerTool either returns the program's path or reports it missing, and the caller passes
 * that path on to ConvertWithLibreOffice. Failures go to GoogleTest rather than being thrown, so
 * callers check for an empty result.
 */
#include "PeerTools.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>

#include <gtest/gtest.h>

namespace {

// GTEST_SKIP returns only from this function, so the caller still has to stop on the empty
// optional; on CI a missing tool fails the test instead.
void ReportMissingTool(const QString& program)
{
    if (qEnvironmentVariableIsSet("CI")) {
        ADD_FAILURE() << program.toStdString() << " is missing: ./test installs it";
        return;
    }
    GTEST_SKIP() << program.toStdString() << " is not installed: run ./test, which installs it";
}

}  // namespace

std::optional<QString> RequirePeerTool(const QString& program)
{
    const QString path = QStandardPaths::findExecutable(program);
    if (!path.isEmpty())
        return path;
    ReportMissingTool(program);
    return std::nullopt;
}

QString ConvertWithLibreOffice(const QString& soffice, const QString& file, const QString& convertTo,
                               const QString& outDir, const QString& inFilter)
{
    // A profile of its own, so that parallel tests and a running office do not meet.
    const QString profile = QDir(outDir).absoluteFilePath(QStringLiteral(".lo-profile"));
    QStringList arguments{QStringLiteral("--headless"), QStringLiteral("--norestore"),
                          QStringLiteral("-env:UserInstallation=file://") + profile};
    if (!inFilter.isEmpty())
        arguments << QStringLiteral("--infilter=") + inFilter;
    arguments << QStringLiteral("--convert-to") << convertTo << QStringLiteral("--outdir") << outDir << file;
    QProcess process;
    process.start(soffice, arguments);
    // 180000 ms is three minutes. A timeout and a nonzero exit code both count as failure, with
    // LibreOffice's standard error in the message.
    if (!process.waitForFinished(180000) || process.exitCode() != 0) {
        ADD_FAILURE() << "LibreOffice failed on " << file.toStdString() << ": "
                      << process.readAllStandardError().toStdString();
        return {};
    }
    // LibreOffice names its output after the input's complete base name and the part of convertTo
    // before the first colon. For example, "a.b.ods" with "pdf:options" gives "a.b.pdf" in outDir.
    const QString converted = QDir(outDir).absoluteFilePath(QFileInfo(file).completeBaseName() + u'.'
                                                            + convertTo.section(u':', 0, 0));
    if (!QFileInfo::exists(converted))
        ADD_FAILURE() << "LibreOffice wrote no " << converted.toStdString();
    // A run that exits 0 but writes nothing also gives an empty path.
    return QFileInfo::exists(converted) ? converted : QString();
}
