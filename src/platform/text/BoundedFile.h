#pragma once

#include <QByteArray>
#include <QString>

#include <optional>

class QIODevice;

// Files that come from outside (templates, photos, settings) are read only
// when they are regular files, and never past a limit: a device such as
// /dev/zero, a pipe that nobody writes or a file of gigabytes would otherwise
// take the program's memory or block it for good.

// The rest of an open device, read in steps so that memory follows what is
// there rather than the limit; nullopt when it holds more than `limit`
// bytes. Throws EFileError (naming `name`) when the device cannot be read.
std::optional<QByteArray> ReadAtMost(QIODevice& device, qint64 limit, const QString& name);

// Throws EFileError with a Turkish sentence naming the file when it is no
// regular file, is larger than `limit` bytes or cannot be read.
QByteArray ReadBoundedFile(const QString& fileName, qint64 limit);
