#pragma once

#include <QString>

// Text comparison by Turkish rules without regard to case: "ALİ" equals
// "ali", "IŞIK" equals "ışık", and "ç" sorts between "c" and "d". The
// engine's case-insensitive collation and LIKE use these on every backend.
namespace TurkishText {

// Lower case by Turkish rules (I → ı, İ → i).
QString Fold(const QString& text);

// Negative, zero or positive like strcmp, by the Turkish alphabet.
int Compare(const QString& a, const QString& b);

// SQL LIKE: "%" any run, "_" one character, compared by Fold. `escape`,
// when not null, makes the next pattern character literal.
bool Like(const QString& text, const QString& pattern, QChar escape = {});

}  // namespace TurkishText
