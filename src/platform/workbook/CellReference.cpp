/*
 * Parses A1-style cell references and ranges into 1-based row and column numbers. One template
 * parser serves both UTF-16 views and Latin-1 byte views. ParseRange splits the text at the first
 * colon, parses each side, and throws when either side fails.
 */
#include "CellReference.h"

#include "WorkbookModel.h"

#include "platform/text/Exception.h"

namespace {

// For UTF-16 and for the UTF-8 bytes of XML attributes alike, where any byte
// past ASCII makes the reference malformed.
template <class View>
std::optional<TCellRef> ParseCellRefIn(View text)
{
    qsizetype i = 0;
    const auto skipDollar = [&] {
        if (i < text.size() && text[i] == u'$')
            ++i;
    };
    skipDollar();
    int col = 0;
    const qsizetype lettersStart = i;
    // Reads at most three letters, folding case by setting bit 0x20; "AB" gives 1*26 + 2 = 28.
    for (; i < text.size() && i - lettersStart < 3; ++i) {
        const char16_t c = char16_t(text[i].unicode() | 0x20);  // lower case for letters
        if (c < u'a' || c > u'z')
            break;
        col = col * 26 + (c - u'a' + 1);
    }
    if (i == lettersStart || col > MaxCols)
        return std::nullopt;
    skipDollar();
    qint64 row = 0;
    const qsizetype digitsStart = i;
    // Reads at most eight digits, so the row stays below 10^8 before it is checked against
    // MaxRows.
    for (; i < text.size() && i - digitsStart < 8; ++i) {
        const char16_t c = char16_t(text[i].unicode());
        if (c < u'0' || c > u'9')
            break;
        row = row * 10 + (c - u'0');
    }
    // Trailing text or a zero row fails, so "A0" and "A1B" are both rejected.
    if (i == digitsStart || i != text.size() || row < 1 || row > MaxRows)
        return std::nullopt;
    return TCellRef{int(row), col};
}

}  // namespace

std::optional<TCellRef> ParseCellRef(QStringView text) { return ParseCellRefIn(text); }
std::optional<TCellRef> ParseCellRef(QLatin1StringView text) { return ParseCellRefIn(text); }

TCellRange ParseRange(const QString& text)
{
    const qsizetype colon = text.indexOf(u':');
    const QStringView view(text);
    const auto first = ParseCellRef(colon < 0 ? view : view.first(colon));
    // Without a colon, the one reference serves as both corners; the corners are returned as
    // written, not reordered.
    const auto last = colon < 0 ? first : ParseCellRef(view.sliced(colon + 1));
    if (!first || !last)
        throw EConvertError(QStringLiteral("Geçersiz hücre başvurusu: %1").arg(text));
    return {first->Row, first->Col, last->Row, last->Col};
}
