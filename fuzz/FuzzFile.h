#pragma once

#include <QByteArray>
#include <QFile>
#include <QString>
#include <QTemporaryDir>

#include <cstdint>
#include <cstdlib>

// Harnesses whose reader takes a file name write the input into a private
// temporary folder, made once and kept for the process.
inline QString FuzzFilePath(const QString& name)
{
    static const QTemporaryDir folder;
    return folder.filePath(name);
}

// The input as the file `name` in that folder; the path.
inline QString WriteFuzzFile(const QString& name, const uint8_t* data, size_t size)
{
    const QString path = FuzzFilePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate)
        || file.write(reinterpret_cast<const char*>(data), qint64(size)) != qint64(size))
        std::abort();  // the harness's own folder: nothing the input could cause
    return path;
}
