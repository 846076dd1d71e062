/*
 * Turns report texts into positioned glyphs of cairo font faces for the PDF export. LaidOut looks
 * a text up in a cache keyed by everything that affects its layout, and otherwise calls LayOut.
 * LayOut runs QTextLayout with the painter's font and flags, places the lines and aligns them,
 * then hands each glyph run to Add. Add asks TfrxFontFaces for the cairo face of the run's font,
 * which is found through fontconfig and kept for the object's life, and records glyph positions
 * and underline rectangles.
 */
#include "PdfTextLayout.h"

#include "platform/text/Exception.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QTextLayout>

#include <cairo-ft.h>
#include <fontconfig/fontconfig.h>

#include <cmath>

namespace {

// Lets fontconfig patterns be held by unique_ptr, so each one is destroyed on every return from
// Face and on its throw.
struct TPatternDeleter {
    void operator()(FcPattern* pattern) const { FcPatternDestroy(pattern); }
};
using TPattern = std::unique_ptr<FcPattern, TPatternDeleter>;

}  // namespace

TfrxFontFaces::TfrxFontFaces() = default;
TfrxFontFaces::~TfrxFontFaces() = default;

cairo_font_face_t* TfrxFontFaces::Face(const QRawFont& font)
{
    // Faces are cached per family and style; the newline keeps the two parts of the key apart.
    const QString key = font.familyName() + u'\n' + font.styleName();
    auto found = faces_.find(key);
    if (found != faces_.end())
        return found->second.get();
    const QByteArray family = font.familyName().toUtf8();
    const QByteArray style = font.styleName().toUtf8();
    const TPattern pattern(FcPatternCreate());
    FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(family.constData()));
    FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(style.constData()));
    // Configuration and default substitution fill in what the pattern lacks before matching, as
    // FcFontMatch expects.
    FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
    FcDefaultSubstitute(pattern.get());
    FcResult result = FcResultNoMatch;
    const TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
    if (!match)
        throw EFileError(
            QStringLiteral("Rapor yazdırılamıyor: \"%1\" yazı tipi bulunamadı").arg(font.familyName()));
    // The map owns the new face and destroys it with this object; the returned pointer stays valid
    // until then.
    return faces_.emplace(key, cairo_ft_font_face_create_for_pattern(match.get())).first->second.get();
}

std::shared_ptr<const TfrxLaidOutText> TfrxTextLayouts::LaidOut(const TfrxTextItem& item, QSizeF size)
{
    const TfrxFont& font = item.Font;
    // Style packs bold, italic and underline into bits 0, 1 and 2: bold and underlined gives 1 | 4
    // = 5.
    TKey key{item.Text, font.Name, font.Size, font.Bold | font.Italic << 1 | font.Underline << 2, size,
             TfrxPagePainter::TextFlags(item)};
    auto found = layouts_.find(key);
    if (found == layouts_.end()) {
        // Once MaxKept layouts are stored, the whole cache is dropped rather than trimmed. Callers
        // still holding a shared_ptr keep their own layout alive.
        if (layouts_.size() >= MaxKept)
            layouts_.clear();
        found = layouts_.emplace(std::move(key), std::make_shared<const TfrxLaidOutText>(LayOut(item, size)));
    }
    return found.value();
}

TfrxLaidOutText TfrxTextLayouts::LayOut(const TfrxTextItem& item, QSizeF size)
{
    const QFont font = TfrxPagePainter::TextFont(item.Font, scale_);
    QString text = item.Text;
    // QTextLayout takes LineSeparator as a forced break, so each '\n' becomes one, as
    // QPainter::drawText treats it.
    text.replace(u'\n', QChar::LineSeparator);
    QTextLayout layout(text, font);
    QTextOption option;
    option.setWrapMode(item.WordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
    // Only justification is left to Qt; right and centre alignment are applied per line below as
    // offsets from the left.
    option.setAlignment(item.HAlign == TfrxHAlign::haBlock ? Qt::AlignJustify : Qt::AlignLeft);
    if (!item.WordWrap)
        option.setFlags(QTextOption::IncludeTrailingSpaces);
    layout.setTextOption(option);
    // Without word wrap, lines get a large fixed width so that only separators break them; a
    // negative width counts as zero.
    const double lineWidth = item.WordWrap ? std::max(0.0, size.width()) : double(0x01000000);
    const double leading = QFontMetricsF(font).leading();
    double height = -leading;
    double width = 0;
    layout.beginLayout();
    for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
        line.setLineWidth(lineWidth);
        height = std::ceil(height + leading);
        line.setPosition(QPointF(0, height));
        height += line.height();
        width = std::max(width, line.naturalTextWidth());
        if (height >= size.height())  // the lines below would be cut off: the painter lays out none of them
            break;
    }
    layout.endLayout();

    TfrxLaidOutText result;
    // The text is clipped when any line is wider than the rectangle or the lines reach below it;
    // the last line created may overrun.
    result.Clipped = size.width() < width || size.height() < height;
    double top = 0;
    // Vertical alignment moves the whole block. A block taller than the rectangle gets a negative
    // top when it is aligned to the bottom or centre.
    if (item.VAlign == TfrxVAlign::vaBottom)
        top = size.height() - height;
    else if (item.VAlign == TfrxVAlign::vaCenter)
        top = (size.height() - height) / 2;
    for (int i = 0; i < layout.lineCount(); ++i) {
        const QTextLine line = layout.lineAt(i);
        double left = 0;
        if (item.HAlign == TfrxHAlign::haRight)
            left = size.width() - line.horizontalAdvance();
        else if (item.HAlign == TfrxHAlign::haCenter)
            left = (size.width() - line.horizontalAdvance()) / 2;
        for (const QGlyphRun& run : line.glyphRuns())
            Add(result, run, QPointF(left, top));
    }
    return result;
}

void TfrxTextLayouts::Add(TfrxLaidOutText& text, const QGlyphRun& run, QPointF origin)
{
    const QRawFont font = run.rawFont();
    const QList<quint32> indexes = run.glyphIndexes();
    const QList<QPointF> positions = run.positions();
    // Runs without glyphs add nothing, so positions.first() below always has an element.
    if (indexes.isEmpty())
        return;
    // The run's pixel size, in device units here, goes with its face.
    TfrxLaidOutText::TRun& out = text.Runs.emplace_back(TfrxLaidOutText::TRun{faces_.Face(font), font.pixelSize(), {}});
    out.Glyphs.reserve(indexes.size());
    for (qsizetype i = 0; i < indexes.size(); ++i)
        out.Glyphs.push_back({indexes[i], origin.x() + positions[i].x(), origin.y() + positions[i].y()});
    if (run.underline()) {
        // The underline spans the run's bounds horizontally and sits underlinePosition below the
        // first glyph's baseline. It is at least one unit thick.
        const QRectF bounds = run.boundingRect().translated(origin);
        text.Underlines.emplace_back(bounds.left(), origin.y() + positions.first().y() + font.underlinePosition(),
                                     bounds.width(), std::max(1.0, font.lineThickness()));
    }
}
