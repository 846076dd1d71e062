/*
 * Picks where the program keeps its data. It uses the executable's folder when that folder is
 * writable and outside /usr. Otherwise it uses the per-user data folder, seeded with a copy of the
 * PrgData folder shipped beside the executable. Either result ends in a slash.
 */
#include "ProgramFolder.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QStandardPaths>

namespace {

void CopyFolder(const QDir& from, const QDir& to)
{
    QDir().mkpath(to.path());
    // Walks recursively and includes hidden entries. QFile::copy leaves a file that already exists
    // at the target unchanged.
    for (const QFileInfo& entry : from.entryInfoList(QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (entry.isDir())
            CopyFolder(QDir(entry.filePath()), QDir(to.filePath(entry.fileName())));
        else
            QFile::copy(entry.filePath(), to.filePath(entry.fileName()));
    }
}

// The system's folders are the package manager's, also for root: FHS keeps
// /usr read only at run time.
bool IsOwnFolder(const QString& folder)
{
    const QFileInfo info(folder);
    // canonicalFilePath resolves links, so a link into /usr still counts as the system's.
    const QString path = info.canonicalFilePath();
    return info.isWritable() && path != u"/usr" && !path.startsWith(u"/usr/");
}

}  // namespace

QString ProgramFolder()
{
    return ProgramFolder(QCoreApplication::applicationDirPath(),
                         QStandardPaths::writableLocation(QStandardPaths::AppDataLocation));
}

QString ProgramFolder(const QString& executableFolder, const QString& userFolder)
{
    if (IsOwnFolder(executableFolder))
        return executableFolder + u'/';
    const QDir shipped(QDir(executableFolder).filePath(QStringLiteral("PrgData")));
    const QDir copied(QDir(userFolder).filePath(QStringLiteral("PrgData")));
    // Copied only while the user's PrgData is missing, so later changes to that copy are kept.
    if (!copied.exists() && shipped.exists())
        CopyFolder(shipped, copied);
    QDir().mkpath(userFolder);
    return userFolder + u'/';
}
