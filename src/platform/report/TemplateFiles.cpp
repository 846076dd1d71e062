/*
 * Reads a file named by a template only when its resolved path lies inside the template's folder,
 * reporting a refusal or a read failure through `problem` instead of throwing.
 */
#include "TemplateFiles.h"

#include "platform/text/BoundedFile.h"
#include "platform/text/Exception.h"

#include <QDir>
#include <QFileInfo>

QByteArray ReadTemplateFile(const QString& folder, const QString& name, QString& problem)
{
    const QString root = QFileInfo(folder.isEmpty() ? QStringLiteral(".") : folder).canonicalFilePath();
    const QFileInfo info(QDir(folder).filePath(name));
    // The canonical path has links resolved: a link leading out is refused too.
    const QString path = info.canonicalFilePath();
    // A missing file has no canonical path and gets the same refusal; the added "/" keeps a root
    // "/t/a" from accepting "/t/ab/x".
    if (root.isEmpty() || path.isEmpty() || !path.startsWith(root + u'/')) {
        problem = QStringLiteral("\"%1\" şablonun klasöründe değil; okunmadı").arg(name);
        return {};
    }
    try {
        return ReadBoundedFile(path, MaxTemplateFileBytes);
    } catch (const EFileError& error) {
        problem = error.Message();
        return {};
    }
}
