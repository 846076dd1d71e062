#pragma once

#include "PreparedPage.h"

#include <QHash>
#include <QRawFont>
#include <QSizeF>

#include <cairo.h>

class QGlyphRun;

#include <map>
#include <memory>
#include <vector>

// Texts of the PDF export laid out as QPainter::drawText lays them out,
// as glyphs of cairo font faces.

// A text laid out in its rectangle, positions in device units from the rectangle's top left corner.
struct TfrxLaidOutText {
    struct TRun {
        cairo_font_face_t* Face;
        double PixelSize;
        std::vector<cairo_glyph_t> Glyphs;
    };
    std::vector<TRun> Runs;
    std::vector<QRectF> Underlines;
    bool Clipped = false;  // it runs over the rectangle
};

// The font files Qt's glyphs come from, as cairo font faces: Qt finds them
// through fontconfig, so fontconfig names the same file, and the glyph
// numbers of Qt's layout are valid in it. The faces live as long as this.
class TfrxFontFaces {
public:
    TfrxFontFaces();
    ~TfrxFontFaces();
    TfrxFontFaces(const TfrxFontFaces&) = delete;
    TfrxFontFaces& operator=(const TfrxFontFaces&) = delete;
    // Throws EFileError when fontconfig finds no file for it.
    cairo_font_face_t* Face(const QRawFont& font);

private:
    struct TDestroy {
        void operator()(cairo_font_face_t* face) const { cairo_font_face_destroy(face); }
    };
    std::map<QString, std::unique_ptr<cairo_font_face_t, TDestroy>> faces_;
};

// Lays texts out as QPainter::drawText does with the same flags: lines on
// whole units one under another, the block aligned vertically in the
// rectangle, each line horizontally, clipped where it runs over. The
// layouts are kept: most texts of a certificate (the labels) come again on
// every page.
class TfrxTextLayouts {
public:
    // `scale`: device units per mm; `size`: the text's rectangle in device units, without padding.
    explicit TfrxTextLayouts(double scale) : scale_(scale) {}
    std::shared_ptr<const TfrxLaidOutText> LaidOut(const TfrxTextItem& item, QSizeF size);

private:
    struct TKey {  // what makes two texts lay out alike: not their colour
        QString Text;
        QString FontName;
        double FontSize;
        int Style;
        QSizeF Size;
        int Flags;

        bool operator==(const TKey&) const = default;
        friend size_t qHash(const TKey& key, size_t seed = 0)
        {
            return qHashMulti(seed, key.Text, key.FontName, key.FontSize, key.Style, key.Size.width(),
                              key.Size.height(), key.Flags);
        }
    };
    static constexpr qsizetype MaxKept = 4096;

    TfrxLaidOutText LayOut(const TfrxTextItem& item, QSizeF size);
    void Add(TfrxLaidOutText& text, const QGlyphRun& run, QPointF origin);

    double scale_;
    TfrxFontFaces faces_;
    QHash<TKey, std::shared_ptr<const TfrxLaidOutText>> layouts_;
};
