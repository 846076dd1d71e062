#include "BoundedFile.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>

namespace {

EFileError TooLarge(const QString& name, qint64 limit)
{
    return EFileError(QStringLiteral("\"%1\" çok büyük (en çok %2 MB); okunmadı").arg(name).arg(limit >> 20));
}

}  // namespace

QByteArray ReadBoundedFile(const QString& fileName, qint64 limit)
{
    const QFileInfo info(fileName);
    const QString name = info.fileName();
    // Looked at before opening: opening a pipe blocks until a writer comes.
    if (info.exists() && !info.isFile())
        throw EFileError(QStringLiteral("\"%1\" bir dosya değil; okunmadı").arg(name));
    if (info.size() > limit)
        throw TooLarge(name, limit);
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" okunamadı: %2").arg(name, file.errorString()));
    // The file may have grown since it was looked at: never read past the limit.
    QByteArray bytes = file.read(limit + 1);
    if (bytes.size() > limit)
        throw TooLarge(name, limit);
    return bytes;
}
