#pragma once

#include <QByteArray>
#include <QString>

// Files a template names itself (its pictures). Templates travel between
// schools, so a name is only followed to a regular file inside the
// template's own folder, of at most MaxTemplateFileBytes: a device, a pipe,
// a link or a path leading elsewhere is never opened.
constexpr qint64 MaxTemplateFileBytes = 16 * 1024 * 1024;

// The file's bytes; empty with `problem` set (a Turkish sentence) when the
// name is refused or the file cannot be read.
QByteArray ReadTemplateFile(const QString& folder, const QString& name, QString& problem);
