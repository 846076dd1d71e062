#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

#include <optional>

// Reads the bytes of a named section of an ELF file (32 or 64 bits, little
// or big endian). Every offset and size is checked against the file, so a
// damaged file, a file of another kind, a missing section or one without
// bytes in the file (such as .bss) all give nothing.
namespace ExecutableSection {

std::optional<QByteArray> FindSection(QByteArrayView image, QByteArrayView name);

// A missing or unreadable file gives nothing as well.
std::optional<QByteArray> ReadSection(const QString& fileName, QByteArrayView name);

}  // namespace ExecutableSection
