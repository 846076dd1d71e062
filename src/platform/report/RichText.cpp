/*
 * Parses a small tag markup into runs of text, one font per run, and lays the runs out as text
 * items inside a rectangle. Parse keeps a stack of fonts, where each open tag changes a copy of
 * the font around it, and it joins neighbouring text that has the same font. LayOut breaks runs at
 * line feeds, then into words and blanks, and places words from left to right. It wraps when a
 * word would cross the padded width. When a line ends, its items are set on one baseline. Sizes
 * are measured at MeasureScale and divided back to mm.
 */
#include "RichText.h"

#include "Expression.h"

#include <QFontMetricsF>
#include <QXmlStreamReader>

namespace {

// Words are measured at this resolution (device units per mm): the finest
// pages are drawn at, where rounded font sizes err least.
constexpr double MeasureScale = 1200 / 25.4;

// Every markup problem ends here as an EExpressionError; it never returns.
[[noreturn]] void Fail(const QString& why)
{
    throw EExpressionError(QStringLiteral("zengin metin okunamadı: %1").arg(why));
}

// Returns the font with the current start tag applied. Unknown tags throw, as do any attributes on
// b, i or u. A colour name QColor rejects is reported as an unknown attribute.
TfrxFont Changed(TfrxFont font, const QXmlStreamReader& xml)
{
    const QStringView tag = xml.name();
    if (tag == u"b")
        font.Bold = true;
    else if (tag == u"i")
        font.Italic = true;
    else if (tag == u"u")
        font.Underline = true;
    else if (tag != u"font")
        Fail(QStringLiteral("bilinmeyen <%1> etiketi").arg(tag));
    for (const QXmlStreamAttribute& attribute : xml.attributes()) {
        const QStringView value = attribute.value();
        if (tag == u"font" && attribute.name() == u"color" && QColor::isValidColorName(value)) {
            font.Color = QColor::fromString(value);
        } else if (tag == u"font" && attribute.name() == u"size") {
            bool number = false;
            const double size = value.toDouble(&number);
            // The negated test also rejects NaN: "0", "-3" and "1e4" fail, "12.5" passes.
            if (!number || !(size > 0 && size <= 1000))
                Fail(QStringLiteral("yazı boyu \"%1\" 0 ile 1000 arasında bir sayı değil").arg(value));
            font.Size = size;
        } else {
            Fail(QStringLiteral("<%1> etiketinde bilinmeyen \"%2\" özelliği").arg(tag, attribute.name()));
        }
    }
    return font;
}

}  // namespace

namespace TfrxRichText {

std::vector<TRun> Parse(const QString& markup, const TfrxFont& base)
{
    // The <r> wrapper gives the markup a single root, so plain text and sibling tags parse as XML,
    // with entities resolved by the reader.
    QXmlStreamReader xml(QStringLiteral("<r>") + markup + QStringLiteral("</r>"));
    std::vector<TfrxFont> fonts{base};  // the font of each open tag; the base for the root <r>
    std::vector<TRun> runs;
    // This consumes the root <r>, so fonts[0] stays `base` for text outside any tag.
    if (!xml.readNextStartElement())
        Fail(xml.errorString());
    while (!xml.atEnd()) {
        switch (xml.readNext()) {
        case QXmlStreamReader::StartElement:
            fonts.push_back(Changed(fonts.back(), xml));
            break;
        case QXmlStreamReader::EndElement:
            // Mismatched tags are reader errors, so each pop matches its push. The root's end tag
            // pops `base` last, and no text follows it.
            fonts.pop_back();
            break;
        case QXmlStreamReader::Characters:
            // "<b>a</b><b>c</b>" gives one bold run "ac".
            if (!runs.empty() && runs.back().Font == fonts.back())
                runs.back().Text += xml.text();
            else
                runs.push_back({xml.text().toString(), fonts.back()});
            break;
        default:
            break;
        }
    }
    if (xml.hasError())
        Fail(xml.errorString());
    return runs;
}

std::vector<TfrxTextItem> LayOut(const std::vector<TRun>& runs, const QRectF& rect)
{
    // Room for words inside the padding kept on both sides.
    const double width = rect.width() - 2 * TfrxPagePainter::TextPadding;
    std::vector<TfrxTextItem> items;
    std::vector<TfrxTextItem> line;  // placed from x 0, top 0 until the line ends
    double x = 0;
    double top = rect.top();
    const auto metrics = [](const TfrxFont& font) { return QFontMetricsF(TfrxPagePainter::TextFont(font, MeasureScale)); };
    const auto endLine = [&](const TfrxFont& current) {
        double ascent = 0;
        // A blank line from consecutive line feeds still advances by this font's height.
        double height = metrics(current).height() / MeasureScale;  // an empty line keeps its font's height
        if (!line.empty()) {
            height = 0;
            for (const TfrxTextItem& item : line) {
                ascent = std::max(ascent, metrics(item.Font).ascent() / MeasureScale);
                height = std::max(height, item.Rect.height());
            }
        }
        for (TfrxTextItem& item : line) {
            // Shared baseline: with ascents of 3 and 4 mm, the 3 mm item moves 1 mm down from the
            // line top.
            item.Rect.moveTop(top + ascent - metrics(item.Font).ascent() / MeasureScale);
            items.push_back(std::move(item));
        }
        line.clear();
        x = 0;
        top += height;
    };
    const auto place = [&](const QString& text, const TfrxFont& font, double textWidth) {
        const double height = metrics(font).height() / MeasureScale;
        // The item's own padding on both sides, and a little room for coarser resolutions.
        line.push_back({QRectF(rect.left() + x, 0, textWidth * 1.05 + 2 * TfrxPagePainter::TextPadding, height), text,
                        font, TfrxHAlign::haLeft, TfrxVAlign::vaTop, false, TfrxFrame(), QColor(), {}});
        // x advances by the measured width, not by the widened rectangle, so items overlap
        // slightly.
        x += textWidth;
    };
    const TfrxFont* last = nullptr;
    for (const TRun& run : runs) {
        last = &run.Font;
        const QStringList paragraphs = run.Text.split(u'\n');
        for (qsizetype p = 0; p < paragraphs.size(); ++p) {
            if (p > 0)
                endLine(run.Font);
            // Words and the blanks between them, in turn.
            const QString& text = paragraphs[p];
            qsizetype start = 0;
            while (start < text.size()) {
                // Groups a run of spaces or a run of non-spaces into one piece.
                const bool blank = text[start].isSpace();
                qsizetype end = start;
                while (end < text.size() && text[end].isSpace() == blank)
                    ++end;
                const QString piece = text.mid(start, end - start);
                const double pieceWidth = metrics(run.Font).horizontalAdvance(piece) / MeasureScale;
                if (!blank) {
                    // The x > 0 check keeps a word wider than the line from breaking an empty
                    // line; the word is placed anyway and overflows.
                    if (x > 0 && x + pieceWidth > width)
                        endLine(run.Font);
                    place(piece, run.Font, pieceWidth);
                } else if (x > 0) {
                    x += pieceWidth;  // blanks move on; none begins a line
                }
                start = end;
            }
        }
    }
    // The last line takes the last run's font. With no runs, no items are returned.
    if (last)
        endLine(*last);
    return items;
}

}  // namespace TfrxRichText
