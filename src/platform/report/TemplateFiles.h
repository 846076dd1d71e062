#pragma once

#include <QByteArray>
#include <QString>

// Templates travel between schools: a template file and the files it names
// itself (its pictures) are read only up to MaxTemplateFileBytes each, and a
// name in a template is only followed to a regular file inside the
// template's own folder: a device, a pipe, a link or a path leading
// elsewhere is never opened.
constexpr qint64 MaxTemplateFileBytes = 16 * 1024 * 1024;

// The file's bytes; empty with `problem` set (a Turkish sentence) when the
// name is refused or the file cannot be read.
QByteArray ReadTemplateFile(const QString& folder, const QString& name, QString& problem);
