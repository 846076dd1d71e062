#pragma once

#include <QString>

// The Turkish national identity number (T.C. Kimlik No): 11 digits, the
// first not 0, the 10th and 11th digits check digits of the ones before.
// Foreigners' numbers and numbers of other countries need not follow it,
// so a failing number is something to warn about, not to refuse.
namespace KimlikNo {

// Why the text is no valid identity number, as the end of a Turkish
// sentence ("11 haneli olmalı; yazılan 10 haneli"); empty when it is one.
QString Problem(const QString& text);

}  // namespace KimlikNo
