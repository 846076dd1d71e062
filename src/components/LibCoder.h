#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>

// The text coder for stored user names and passwords, and a Base64 encoder.
namespace LibCoder {

inline constexpr int CoderRows = 6;

// Position-dependent byte substitution over six self-inverse rows of 256
// bytes: byte k (0-based) uses row start + k, wrapping from `last` back to
// `first`. Coding twice with the same arguments gives the text back. Every
// row sends the printable Windows-1254 characters people type to printable
// characters an INI key or value can hold.
QByteArray CodeText(QByteArrayView text, int first, int last, int start);

// Row `row` (1-6) of the table, for inspection.
const QByteArray& CoderRow(int row);

// Standard Base64 (RFC 4648) with padding and no line breaks.
QString Base64Encode(QByteArrayView bytes);

}  // namespace LibCoder
