#include "PreparedPage.h"

#include <QBuffer>
#include <QFont>
#include <QImageReader>
#include <QPainter>

namespace {

// Pictures larger than this are not decoded: they paint as an empty frame.
constexpr qint64 MaxPicturePixels = 40'000'000;
// Text keeps this distance (mm) from the left and right edges, clear of a frame.
constexpr double TextPadding = 0.8;

class TItemPainter {
public:
    TItemPainter(QPainter& painter, double scale) : painter_(painter), scale_(scale) {}

    void operator()(const TfrxTextItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        if (item.Fill.isValid())
            painter_.fillRect(rect, item.Fill);
        QFont font(TfrxPagePainter::FontFamily(item.Font.Name));
        font.setPixelSize(std::max(1, qRound(item.Font.Size * 25.4 / 72 * scale_)));
        font.setBold(item.Font.Bold);
        font.setItalic(item.Font.Italic);
        font.setUnderline(item.Font.Underline);
        painter_.setFont(font);
        painter_.setPen(item.Font.Color);
        const double padding = TextPadding * scale_;
        painter_.drawText(rect.adjusted(padding, 0, -padding, 0), Flags(item), item.Text);
        DrawFrame(rect, item.Frame);
    }

    void operator()(const TfrxPictureItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        const QImage image = Decoded(item, rect.size().toSize());
        if (image.isNull()) {
            // An empty frame where a photo is missing, broken or too large.
            TfrxFrame frame = item.Frame;
            frame.Left = frame.Top = frame.Right = frame.Bottom = true;
            DrawFrame(rect, frame);
            return;
        }
        painter_.drawImage(Placed(item, rect, image.size()), image);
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
        painter_.setBrush(item.Fill.isValid() ? QBrush(item.Fill) : Qt::NoBrush);
        switch (item.Shape) {
        case TfrxShapeKind::skRectangle:
            painter_.drawRect(rect);
            break;
        case TfrxShapeKind::skRoundRectangle:
            painter_.drawRoundedRect(rect, 2 * scale_, 2 * scale_);
            break;
        case TfrxShapeKind::skEllipse:
            painter_.drawEllipse(rect);
            break;
        }
        painter_.setBrush(Qt::NoBrush);
    }

private:
    QRectF Scaled(const QRectF& mm) const
    {
        return {mm.left() * scale_, mm.top() * scale_, mm.width() * scale_, mm.height() * scale_};
    }

    static int Flags(const TfrxTextItem& item)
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

    // The picture decoded, no larger than the device pixels it covers.
    static QImage Decoded(const TfrxPictureItem& item, QSize target)
    {
        if (item.Picture.isEmpty())
            return {};
        QByteArray bytes = item.Picture;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::ReadOnly);
        QImageReader reader(&buffer);
        const QSize size = reader.size();
        if (!size.isValid() || qint64(size.width()) * size.height() > MaxPicturePixels)
            return {};
        if (item.Stretched && (size.width() > target.width() || size.height() > target.height()))
            reader.setScaledSize(size.scaled(target, item.KeepAspectRatio ? Qt::KeepAspectRatio : Qt::IgnoreAspectRatio));
        return reader.read();
    }

    static QRectF Placed(const TfrxPictureItem& item, const QRectF& rect, QSizeF image)
    {
        QSizeF size = image;
        if (item.Stretched)
            size = item.KeepAspectRatio ? image.scaled(rect.size(), Qt::KeepAspectRatio) : rect.size();
        if (!item.Center)
            return {rect.topLeft(), size};
        return {rect.center().x() - size.width() / 2, rect.center().y() - size.height() / 2, size.width(),
                size.height()};
    }

    QPainter& painter_;
    double scale_;
};

}  // namespace

namespace TfrxPagePainter {

void Paint(const TfrxPreparedPage& page, QPainter& painter, double scale)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    const TItemPainter itemPainter(painter, scale);
    for (const TfrxDrawItem& item : page.Items)
        std::visit(itemPainter, item);
    painter.restore();
}

QString FontFamily(const QString& name)
{
    static const QHash<QString, QString> metricTwins{
        {QStringLiteral("arial"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("helvetica"), QStringLiteral("Liberation Sans")},
        {QStringLiteral("times new roman"), QStringLiteral("Liberation Serif")},
        {QStringLiteral("courier new"), QStringLiteral("Liberation Mono")},
    };
    return metricTwins.value(name.toLower(), name);
}

}  // namespace TfrxPagePainter
