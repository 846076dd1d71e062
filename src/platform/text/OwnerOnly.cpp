#include "OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace OwnerOnly {

bool MakeFolder(const QString& path)
{
    const QFileInfo info(QDir::cleanPath(QDir().absoluteFilePath(path)));
    if (info.isDir())
        return true;
    if (info.exists() || info.isRoot() || !MakeFolder(info.path()))
        return false;
    // Made closed from the start: no moment in which others could look in.
    return QDir().mkdir(info.filePath(), FolderPermissions) || QDir(info.filePath()).exists();
}

void MakeFile(const QString& path)
{
    QFile file(path);
    file.open(QIODevice::WriteOnly | QIODevice::NewOnly, FilePermissions);
}

}  // namespace OwnerOnly
