/*
 * Builds icons whose pictures are drawn from SVG resources at the exact pixel size asked for, so
 * they stay sharp at any scale. SvgIcon wraps a resource path in a private icon engine, and
 * ControlIcon turns a bare name into a path in the controls' icon folder. Rendered pixmaps go into
 * the global pixmap cache, keyed by path, size and mode, so repeated requests skip the SVG
 * renderer.
 */
#include "SvgIcon.h"

#include <QFile>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QPixmap>
#include <QPixmapCache>
#include <QSvgRenderer>

#include <utility>

namespace {

// Drawing the picture itself (not through Qt's SVG icon plugin) keeps the
// icons whatever plugins the machine has.
class TSvgIconEngine : public QIconEngine {
public:
    explicit TSvgIconEngine(QString resource) : resource_(std::move(resource)) {}

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override
    {
        // The rect is in device-independent units, so it is multiplied by the pixel ratio to get
        // enough pixels: 16×16 at ratio 2 renders 32×32.
        painter->drawPixmap(rect, pixmap(rect.size() * painter->device()->devicePixelRatio(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State) override
    {
        // The state is left out of the key because the drawing never depends on it.
        const QString key = QStringLiteral("SvgIcon|%1|%2x%3|%4").arg(resource_).arg(size.width()).arg(size.height()).arg(mode);
        QPixmap pixmap;
        if (QPixmapCache::find(key, &pixmap))
            return pixmap;
        QImage image(size, QImage::Format_ARGB32_Premultiplied);
        image.fill(Qt::transparent);
        {
            QPainter painter(&image);
            painter.setRenderHint(QPainter::Antialiasing);
            if (mode == QIcon::Disabled)
                painter.setOpacity(0.35);
            QSvgRenderer(resource_).render(&painter, QRectF(QPointF(), size));
        }
        pixmap = QPixmap::fromImage(std::move(image));
        QPixmapCache::insert(key, pixmap);
        return pixmap;
    }

    QIconEngine* clone() const override { return new TSvgIconEngine(resource_); }
    QString key() const override { return QStringLiteral("TSvgIconEngine"); }
    bool isNull() override { return !QFile::exists(resource_); }

private:
    QString resource_;
};

}  // namespace

QIcon SvgIcon(const QString& resource) { return QIcon(new TSvgIconEngine(resource)); }

QIcon ControlIcon(const char* name)
{
    return SvgIcon(QStringLiteral(":/controls/icons/%1.svg").arg(QLatin1StringView(name)));
}
