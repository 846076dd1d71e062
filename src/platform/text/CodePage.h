#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page of the program's files: Windows-1254 (Turkish), the
// "system ANSI code page" of the installations these files travel between.
namespace CodePage {

// Text to Windows-1254 bytes. A character the code page lacks becomes '?';
// `exact`, when given, tells whether every character was representable.
QByteArray ToAnsi(QStringView text, bool* exact = nullptr);

// Windows-1254 bytes to text. The few byte values the code page leaves
// undefined map to the code points of the same value, so no byte is lost.
QString FromAnsi(QByteArrayView bytes);

// Decodes a text file of ours: a UTF-8 byte-order mark or valid UTF-8 that
// holds non-ASCII bytes reads as UTF-8 (a file edited on Linux), anything
// else as Windows-1254.
QString DecodeTextFile(QByteArrayView bytes);

}  // namespace CodePage
