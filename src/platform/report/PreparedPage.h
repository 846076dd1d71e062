#pragma once

#include "ReportObjects.h"

#include <QByteArray>
#include <QLineF>
#include <QRectF>
#include <QSizeF>

#include <variant>
#include <vector>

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
};

struct TfrxPictureItem {
    QRectF Rect;
    QByteArray Picture;
    bool Stretched;
    bool KeepAspectRatio;
    bool Center;
    TfrxFrame Frame;
};

struct TfrxLineItem {
    QLineF Line;
    QColor Color;
    double Width;
};

struct TfrxShapeItem {
    QRectF Rect;
    TfrxShapeKind Shape;
    QColor Color;
    double Width;
    QColor Fill;
};

using TfrxDrawItem = std::variant<TfrxTextItem, TfrxPictureItem, TfrxLineItem, TfrxShapeItem>;

struct TfrxPreparedPage {
    QSizeF Size;  // mm
    std::vector<TfrxDrawItem> Items;
};

namespace TfrxPagePainter {

// Paints a page with its top left corner at the painter's origin; `scale`
// is device units per millimetre.
void Paint(const TfrxPreparedPage& page, QPainter& painter, double scale);

// The family drawn for a template's font name ("Arial" is Liberation Sans).
QString FontFamily(const QString& name);

}  // namespace TfrxPagePainter
