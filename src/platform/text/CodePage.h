#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>

// The 8-bit code page of the program's files: Windows-1254 (Turkish), the
// "system ANSI code page" of the installations these files travel between.
// Files written on other systems name their code page; Windows-1252 (Western)
// is the other one we meet.
namespace CodePage {

enum class TAnsiCodePage { Windows1254, Windows1252 };

// Text to Windows-1254 bytes. A character the code page lacks becomes '?';
// `exact`, when given, tells whether every character was representable.
QByteArray ToAnsi(QStringView text, bool* exact = nullptr);
QByteArray ToAnsi(QStringView text, TAnsiCodePage codePage, bool* exact = nullptr);

// Windows-1254 bytes to text. The few byte values a code page leaves
// undefined map to the code points of the same value, so no byte is lost.
QString FromAnsi(QByteArrayView bytes);
QString FromAnsi(QByteArrayView bytes, TAnsiCodePage codePage);

// Decodes a text file of ours: a UTF-8 byte-order mark or valid UTF-8 that
// holds non-ASCII bytes reads as UTF-8 (a file edited on Linux), anything
// else as Windows-1254.
QString DecodeTextFile(QByteArrayView bytes);

}  // namespace CodePage
