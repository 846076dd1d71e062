#include "TurkishText.h"

#include <QCollator>
#include <QLocale>

namespace TurkishText {

QString Fold(const QString& text)
{
    static const QLocale turkish(QLocale::Turkish, QLocale::Turkey);
    return turkish.toLower(text);
}

int Compare(const QString& a, const QString& b)
{
    static const QCollator collator = [] {
        QCollator c{QLocale(QLocale::Turkish, QLocale::Turkey)};
        c.setCaseSensitivity(Qt::CaseInsensitive);
        return c;
    }();
    const int byAlphabet = collator.compare(a, b);
    // Texts the collator holds equal but that differ after folding (accents,
    // ignorable characters) still need an order to be told apart.
    return byAlphabet != 0 ? byAlphabet : Fold(a).compare(Fold(b));
}

namespace {

// Matches folded text against a folded pattern from the given positions.
bool Match(QStringView text, QStringView pattern, QChar escape)
{
    qsizetype t = 0;
    qsizetype p = 0;
    qsizetype starP = -1;
    qsizetype starT = 0;
    while (t < text.size()) {
        if (p < pattern.size()) {
            const QChar pc = pattern.at(p);
            if (pc == u'%') {
                starP = ++p;
                starT = t;
                continue;
            }
            const bool escaped = !escape.isNull() && pc == escape && p + 1 < pattern.size();
            const QChar literal = escaped ? pattern.at(p + 1) : pc;
            if ((!escaped && pc == u'_') || literal == text.at(t)) {
                p += escaped ? 2 : 1;
                ++t;
                continue;
            }
        }
        if (starP < 0)
            return false;
        p = starP;
        t = ++starT;
    }
    while (p < pattern.size() && pattern.at(p) == u'%')
        ++p;
    return p == pattern.size();
}

}  // namespace

bool Like(const QString& text, const QString& pattern, QChar escape)
{
    return Match(Fold(text), Fold(pattern), escape);
}

}  // namespace TurkishText
