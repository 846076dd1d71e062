#include "BoundedFile.h"

#include "Exception.h"

#include <QFile>
#include <QFileInfo>

#include <algorithm>

namespace {

constexpr qint64 StepBytes = 64 * 1024;

EFileError TooLarge(const QString& name, qint64 limit)
{
    return EFileError(QStringLiteral("\"%1\" çok büyük (en çok %2 MB); okunmadı").arg(name).arg(limit >> 20));
}

}  // namespace

std::optional<QByteArray> ReadAtMost(QIODevice& device, qint64 limit, const QString& name)
{
    // QIODevice::read(n) sets aside n bytes at once, whatever the file holds.
    QByteArray bytes;
    if (const qint64 size = device.size(); size > 0 && !device.isSequential())
        bytes.reserve(std::min(size, limit) + 1);
    char step[StepBytes];
    for (;;) {
        const qint64 read = device.read(step, std::min(StepBytes, limit + 1 - bytes.size()));
        if (read < 0)
            throw EFileError(QStringLiteral("\"%1\" okunamadı: %2").arg(name, device.errorString()));
        if (read == 0)
            return bytes;
        bytes.append(step, read);
        // The device may have grown since its size was looked at.
        if (bytes.size() > limit)
            return std::nullopt;
    }
}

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
    std::optional<QByteArray> bytes = ReadAtMost(file, limit, name);
    if (!bytes)
        throw TooLarge(name, limit);
    return *std::move(bytes);
}
