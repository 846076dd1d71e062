#include "TemplateFiles.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

QByteArray ReadTemplateFile(const QString& folder, const QString& name, QString& problem)
{
    const QString root = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    const QFileInfo info(QDir(folder).filePath(name));
    // The canonical path has links resolved: a link leading out is refused too.
    const QString path = info.canonicalFilePath();
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/')) {
        problem = QStringLiteral("\"%1\" şablonun klasöründe değil; okunmadı").arg(name);
        return {};
    }
    if (!QFileInfo(path).isFile() || QFileInfo(path).isSymLink()) {
        problem = QStringLiteral("\"%1\" bir dosya değil; okunmadı").arg(name);
        return {};
    }
    if (QFileInfo(path).size() > MaxTemplateFileBytes) {
        problem = QStringLiteral("\"%1\" çok büyük (en çok %2 MB); okunmadı").arg(name).arg(MaxTemplateFileBytes >> 20);
        return {};
    }
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) {
        problem = QStringLiteral("\"%1\" okunamadı: %2").arg(name, file.errorString());
        return {};
    }
    // The file may have grown since it was looked at: never read past the limit.
    QByteArray bytes = file.read(MaxTemplateFileBytes + 1);
    if (bytes.size() > MaxTemplateFileBytes) {
        problem = QStringLiteral("\"%1\" çok büyük (en çok %2 MB); okunmadı").arg(name).arg(MaxTemplateFileBytes >> 20);
        return {};
    }
    return bytes;
}
