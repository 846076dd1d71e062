#pragma once

#include "ReportObjects.h"

#include <QByteArray>
#include <QLineF>
#include <QRectF>
#include <QSizeF>

#include <variant>
#include <vector>

class QBrush;
class QFont;
class QImage;
class QPainter;

// A prepared page: what to draw, in millimetres from the page's top left
// corner. Pictures are kept as their encoded bytes (shared with the data
// set's value) and decoded only when painted.
struct TfrxTextItem {
    QRectF Rect;
    QString Text;
    TfrxFont Font;
    TfrxHAlign HAlign;
    TfrxVAlign VAlign;
    bool WordWrap;
    TfrxFrame Frame;
    QColor Fill;
    TfrxGradient Gradient = {};  // from Fill

    bool operator==(const TfrxTextItem&) const = default;
};

struct TfrxPictureItem {
    QRectF Rect;
    QByteArray Picture;
    bool Stretched;
    bool KeepAspectRatio;
    bool Center;
    TfrxFrame Frame;

    bool operator==(const TfrxPictureItem&) const = default;
};

struct TfrxLineItem {
    QLineF Line;
    QColor Color;
    double Width;

    bool operator==(const TfrxLineItem&) const = default;
};

struct TfrxShapeItem {
    QRectF Rect;
    TfrxShapeKind Shape;
    QColor Color;
    double Width;
    QColor Fill;
    TfrxGradient Gradient = {};  // from Fill

    bool operator==(const TfrxShapeItem&) const = default;
};

// A barcode as its dark areas, in mm on the page; the text it carries goes
// with it for the exports that keep texts only.
struct TfrxBarcodeItem {
    QRectF Rect;
    QString Text;
    std::vector<QRectF> Bars;
    QColor Color;
    QColor Fill;

    bool operator==(const TfrxBarcodeItem&) const = default;
};

using TfrxDrawItem = std::variant<TfrxTextItem, TfrxPictureItem, TfrxLineItem, TfrxShapeItem, TfrxBarcodeItem>;

// A record of a band with an OutlineText, as the preview's outline lists
// it: its text, its depth (groups inside groups, the records innermost) and
// where its band starts on the page (mm).
struct TfrxOutlineEntry {
    QString Text;
    int Level = 0;
    double Top = 0;

    bool operator==(const TfrxOutlineEntry&) const = default;
};

struct TfrxPreparedPage {
    QSizeF Size;  // mm
    std::vector<TfrxDrawItem> Items;
    std::vector<TfrxOutlineEntry> Outline;

    bool operator==(const TfrxPreparedPage&) const = default;
};

namespace TfrxPagePainter {

// Paints a page with its top left corner at the painter's origin; `scale`
// is device units per millimetre.
void Paint(const TfrxPreparedPage& page, QPainter& painter, double scale);

// The brush that fills `rect` (device units) with `fill`, or with the
// gradient from it; no brush when `fill` is invalid.
QBrush FillBrush(const QRectF& rect, const QColor& fill, const TfrxGradient& gradient);

// The family drawn for a template's font name ("Arial" is Liberation Sans).
QString FontFamily(const QString& name);

// What painting decides for texts and pictures, shared with the exports
// that lay pages out themselves.

// Text keeps this distance (mm) from the left and right edges, clear of a frame.
constexpr double TextPadding = 0.8;
// The font of a text at `scale` device units per millimetre.
QFont TextFont(const TfrxFont& font, double scale);
// Qt's alignment and wrapping flags for a text item.
int TextFlags(const TfrxTextItem& item);
// The height (mm) the item's text needs in its width: the most it needs at
// the resolutions pages are drawn at (screens, JPEG, printers, PDF), whose
// rounded font sizes differ.
double TextHeight(const TfrxTextItem& item);

// The picture decoded, no larger than `target` pixels when it is stretched;
// a null image when it is missing, broken or over 40 megapixels.
QImage DecodePicture(const TfrxPictureItem& item, QSize target);
// Where a picture of `image` size lands in `rect` (both in the same unit).
QRectF PlacePicture(const TfrxPictureItem& item, const QRectF& rect, QSizeF image);
// The frame drawn where a picture cannot be shown: all four edges.
TfrxFrame MissingPictureFrame(const TfrxPictureItem& item);

// A barcode drawn at `dpi` for exports that draw no vectors: the bars lie on
// whole pixels, so the image is one of its two colours and a transparent
// ground (a palette image, small and quick to write).
QImage BarcodeImage(const TfrxBarcodeItem& item, double dpi);

}  // namespace TfrxPagePainter
