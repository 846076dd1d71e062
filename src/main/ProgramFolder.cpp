#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

void CopyFolder(const QDir& from, const QDir& to)
{
    QDir().mkpath(to.path());
    for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            CopyFolder(QDir(entry.filePath()), QDir(to.filePath(entry.fileName())));
        else
            QFile::copy(entry.filePath(), to.filePath(entry.fileName()));
    }
}

}  // namespace

QString ProgramFolder()
{
    const QString executableFolder = QCoreApplication::applicationDirPath();
    if (QFileInfo(executableFolder).isWritable())
        return executableFolder + u'/';
    const QString userFolder = QStandardPaths::writableLocation(QStandardPaths::AppDataLocation);
    const QDir shipped(QDir(executableFolder).filePath(QStringLiteral("PrgData")));
    const QDir copied(QDir(userFolder).filePath(QStringLiteral("PrgData")));
    if (!copied.exists() && shipped.exists())
        CopyFolder(shipped, copied);
    QDir().mkpath(userFolder);
    return userFolder + u'/';
}
