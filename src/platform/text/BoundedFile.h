#pragma once

#include <QByteArray>
#include <QString>

// Files that come from outside (templates, photos) are read only when they
// are regular files, and never past a limit: a device such as /dev/zero, a
// pipe that nobody writes or a file of gigabytes would otherwise take the
// program's memory or block it for good.
//
// Throws EFileError with a Turkish sentence naming the file when it is no
// regular file, is larger than `limit` bytes or cannot be read.
QByteArray ReadBoundedFile(const QString& fileName, qint64 limit);
