/*
 * Paints prepared pages with QPainter and holds the decisions on fonts, text flags, picture
 * decoding and placement that the exports share. Paint visits each page item with TItemPainter,
 * which scales millimetres to device units and draws texts, pictures, lines, shapes and barcodes.
 * Frames are added after each item's content. BarcodeImage reuses the same painter on an image,
 * giving exports without vectors a palette bitmap.
 */
#include "PreparedPage.h"

#include <QBuffer>
#include <QFont>
#include <QFontMetricsF>
#include <QImageReader>
#include <QLinearGradient>
#include <QPainter>

#include <limits>

namespace {

// Pictures larger than this are not decoded: they paint as an empty frame.
constexpr qint64 MaxPicturePixels = 40'000'000;

// Draws one kind of item per overload through std::visit; it holds the painter by reference and
// does not own it.
class TItemPainter {
public:
    TItemPainter(QPainter& painter, double scale) : painter_(painter), scale_(scale) {}

    void operator()(const TfrxTextItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        if (item.Fill.isValid())
            painter_.fillRect(rect, TfrxPagePainter::FillBrush(rect, item.Fill, item.Gradient));
        painter_.setFont(TfrxPagePainter::TextFont(item.Font, scale_));
        painter_.setPen(item.Font.Color);
        const double padding = TfrxPagePainter::TextPadding * scale_;
        // Padding narrows only the left and right sides. The frame is drawn after the text, so it
        // lies on top of it.
        painter_.drawText(rect.adjusted(padding, 0, -padding, 0), TfrxPagePainter::TextFlags(item), item.Text);
        DrawFrame(rect, item.Frame);
    }

    void operator()(const TfrxPictureItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        // Decoding targets the rectangle's size in device units, so a large photo stretched into a
        // small box is decoded small.
        const QImage image = TfrxPagePainter::DecodePicture(item, rect.size().toSize());
        if (image.isNull()) {
            DrawFrame(rect, TfrxPagePainter::MissingPictureFrame(item));
            return;
        }
        painter_.drawImage(TfrxPagePainter::PlacePicture(item, rect, image.size()), image);
        DrawFrame(rect, item.Frame);
    }

    void operator()(const TfrxLineItem& item) const
    {
        painter_.setPen(QPen(item.Color, item.Width * scale_));
        painter_.drawLine(QLineF(item.Line.p1() * scale_, item.Line.p2() * scale_));
    }

    void operator()(const TfrxShapeItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        painter_.setPen(QPen(item.Color, item.Width * scale_));
        painter_.setBrush(TfrxPagePainter::FillBrush(rect, item.Fill, item.Gradient));
        switch (item.Shape) {
        case TfrxShapeKind::skRectangle:
            painter_.drawRect(rect);
            break;
        case TfrxShapeKind::skRoundRectangle:
            // The corner radius is 2 mm in both directions.
            painter_.drawRoundedRect(rect, 2 * scale_, 2 * scale_);
            break;
        case TfrxShapeKind::skEllipse:
            painter_.drawEllipse(rect);
            break;
        }
        // The brush is cleared so it does not stay in the painter's state after this shape.
        painter_.setBrush(Qt::NoBrush);
    }

    // Module edges fall on whole device pixels, so that bars of one width
    // print equally wide at the printer's resolution.
    void operator()(const TfrxBarcodeItem& item) const
    {
        if (item.Fill.isValid())
            painter_.fillRect(Scaled(item.Rect), item.Fill);
        painter_.save();
        // Turning antialiasing off inside save and restore keeps bar edges hard without changing
        // how the rest of the page is drawn.
        painter_.setRenderHint(QPainter::Antialiasing, false);
        for (const QRectF& bar : item.Bars) {
            const QPointF from = bar.topLeft() * scale_;
            const QPointF to = bar.bottomRight() * scale_;
            // A QRect built from two points includes both corners, hence the -1. At 600 dpi (23.62
            // units per mm), a bar from 1.0 to 1.5 mm covers pixels 24 to 34. A bar starting at
            // 1.5 mm begins at 35, so neighbours neither overlap nor leave a gap.
            painter_.fillRect(QRect(QPoint(qRound(from.x()), qRound(from.y())),
                                    QPoint(qRound(to.x()) - 1, qRound(to.y()) - 1)),
                              item.Color);
        }
        painter_.restore();
    }

private:
    QRectF Scaled(const QRectF& mm) const
    {
        return {mm.left() * scale_, mm.top() * scale_, mm.width() * scale_, mm.height() * scale_};
    }

    // Each side is drawn as its own line along the rectangle's edge, so the pen is centred on the
    // edge.
    void DrawFrame(const QRectF& rect, const TfrxFrame& frame) const
    {
        if (!frame.Any())
            return;
        painter_.setPen(QPen(frame.Color, frame.Width * scale_));
        if (frame.Left)
            painter_.drawLine(rect.topLeft(), rect.bottomLeft());
        if (frame.Top)
            painter_.drawLine(rect.topLeft(), rect.topRight());
        if (frame.Right)
            painter_.drawLine(rect.topRight(), rect.bottomRight());
        if (frame.Bottom)
            painter_.drawLine(rect.bottomLeft(), rect.bottomRight());
    }

    QPainter& painter_;
    double scale_;
};

}  // namespace

namespace TfrxPagePainter {

void Paint(const TfrxPreparedPage& page, QPainter& painter, double scale)
{
    // Save and restore leave the caller's painter as it was. Antialiasing and smooth scaling apply
    // to every item except barcodes.
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TItemPainter itemPainter(painter, scale);
    for (const TfrxDrawItem& item : page.Items)
        std::visit(itemPainter, item);
    painter.restore();
}

QBrush FillBrush(const QRectF& rect, const QColor& fill, const TfrxGradient& gradient)
{
    if (!fill.isValid())
        return Qt::NoBrush;
    if (!gradient.Any())
        return fill;
    // A horizontal gradient runs along the top edge from left to right; any other direction runs
    // from top to bottom. The fill colour is at the start and EndColor at the end.
    QLinearGradient linear(rect.topLeft(), gradient.Direction == TfrxGradientDirection::gdHorizontal
                                               ? rect.topRight()
                                               : rect.bottomLeft());
    linear.setColorAt(0, fill);
    linear.setColorAt(1, gradient.EndColor);
    return linear;
}

QString FontFamily(const QString& name)
{
    static const QHash<QString, QString> metricTwins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    // The lookup ignores case; names without a twin come back unchanged.
    return metricTwins.value(name.toLower(), name);
}

QFont TextFont(const TfrxFont& font, double scale)
{
    QFont result(FontFamily(font.Name));
    // Points become millimetres (25.4 / 72) and then device units. A 10 pt font at 600 dpi gives
    // 10 × 25.4 / 72 × 23.62 ≈ 83.3, rounded to 83 pixels. No font is smaller than 1 pixel.
    result.setPixelSize(std::max(1, qRound(font.Size * 25.4 / 72 * scale)));
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

int TextFlags(const TfrxTextItem& item)
{
    int flags = item.WordWrap ? Qt::TextWordWrap : 0;
    switch (item.HAlign) {
    case TfrxHAlign::haLeft: flags |= Qt::AlignLeft; break;
    case TfrxHAlign::haCenter: flags |= Qt::AlignHCenter; break;
    case TfrxHAlign::haRight: flags |= Qt::AlignRight; break;
    case TfrxHAlign::haBlock: flags |= Qt::AlignJustify; break;
    }
    switch (item.VAlign) {
    case TfrxVAlign::vaTop: flags |= Qt::AlignTop; break;
    case TfrxVAlign::vaCenter: flags |= Qt::AlignVCenter; break;
    case TfrxVAlign::vaBottom: flags |= Qt::AlignBottom; break;
    }
    return flags;
}

double TextHeight(const TfrxTextItem& item)
{
    if (item.Text.isEmpty())
        return 0;
    double height = 0;
    // Each resolution rounds the pixel size differently, so the text may wrap differently. Taking
    // the largest height keeps the text from being cut off at any of them.
    for (const double dpi : {96.0, 144.0, 150.0, 300.0, 600.0, 1200.0}) {
        const double scale = dpi / 25.4;
        const double width = std::max(0.0, (item.Rect.width() - 2 * TextPadding) * scale);
        // The room is far taller than any text, so the bounding rectangle gives the whole height
        // the text needs.
        const QRectF room(0, 0, width, std::numeric_limits<int>::max() / 4.0);
        const QRectF needed = QFontMetricsF(TextFont(item.Font, scale)).boundingRect(room, TextFlags(item), item.Text);
        // Dividing by the scale turns device units back into millimetres.
        height = std::max(height, needed.height() / scale);
    }
    return height;
}

QImage DecodePicture(const TfrxPictureItem& item, QSize target)
{
    if (item.Picture.isEmpty())
        return {};
    // QBuffer reads from a non-const array, hence this local.
    QByteArray bytes = item.Picture;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::ReadOnly);
    QImageReader reader(&buffer);
    // QImageReader::size reads the header, so oversized pictures are turned down before any pixels
    // are decoded.
    const QSize size = reader.size();
    if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
        return {};
    // Only stretched pictures larger than the target are scaled while decoding; the rest are
    // decoded at full size.
    if (item.Stretched && (size.width() > target.width() || size.height() > target.height()))
        reader.setScaledSize(size.scaled(target, item.KeepAspectRatio ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio));
    return reader.read();
}

QRectF PlacePicture(const TfrxPictureItem& item, const QRectF& rect, QSizeF image)
{
    QSizeF size = image;
    if (item.Stretched)
        size = item.KeepAspectRatio ? image.scaled(rect.size(), Qt::KeepAspectRatio) : rect.size();
    if (!item.Center)
        return {rect.topLeft(), size};
    return {rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(), size.height()};
}

TfrxFrame MissingPictureFrame(const TfrxPictureItem& item)
{
    // An empty frame shows where a photo is missing, broken or too large.
    TfrxFrame frame = item.Frame;
    // The frame keeps its colour and width; only the sides are forced on.
    frame.Left = frame.Top = frame.Right = frame.Bottom = true;
    return frame;
}

QImage BarcodeImage(const TfrxBarcodeItem& item, double dpi)
{
    const double scale = dpi / 25.4;
    // A 40 × 15 mm barcode at 300 dpi (11.81 units per mm) gives 472 × 177 pixels; the image is
    // never smaller than 1 × 1.
    const QSize pixels = (item.Rect.size() * scale).toSize().expandedTo(QSize(1, 1));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    // The copy's rectangle and bars are moved so the barcode's top left corner lands on pixel 0,
    // 0.
    TfrxBarcodeItem placed = item;  // at the image's corner
    placed.Rect.moveTopLeft({0, 0});
    for (QRectF& bar : placed.Bars)
        bar.translate(-item.Rect.topLeft());
    {
        // The painter is scoped so that it is done with the image before the conversion below.
        QPainter painter(&image);
        TItemPainter(painter, scale)(placed);
    }
    // The palette holds transparent, the ground (also transparent without a fill) and the bar
    // colour. Threshold dithering without diffusion maps each pixel to one of them.
    const QList<QRgb> colours{qRgba(0, 0, 0, 0), item.Fill.isValid() ? item.Fill.rgba() : qRgba(0, 0, 0, 0),
                              item.Color.rgba()};
    return image.convertToFormat(QImage::Format_Indexed8, colours, Qt::ThresholdDither | Qt::AvoidDither);
}

}  // namespace TfrxPagePainter
