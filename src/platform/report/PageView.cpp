/*
 * A widget that paints one prepared page at a pixels-per-millimetre scale and sizes itself to
 * exactly that. It can overlay a translucent highlight given in the page's millimetres.
 */
#include "PageView.h"

#include <QPainter>

TfrxPageView::TfrxPageView(QWidget* parent) : QWidget(parent)
{
    setAccessibleName(QStringLiteral("Rapor sayfası"));
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void TfrxPageView::SetPage(const TfrxPreparedPage* page)
{
    page_ = page;
    // A new page drops the old highlight, whose millimetres belong to the previous page.
    highlight_ = {};
    Resize();
    update();
}

void TfrxPageView::SetScale(double scale)
{
    scale_ = scale;
    Resize();
    update();
}

void TfrxPageView::SetHighlight(const QRectF& area)
{
    highlight_ = area;
    update();
}

void TfrxPageView::Resize()
{
    const QSizeF size = page_ ? page_->Size * scale_ : QSizeF(0, 0);
    // The page in mm times the scale: 210 x 297 mm at 2 gives 420 x 594 pixels, and no page gives
    // 0 x 0.
    setFixedSize(size.toSize());
}

void TfrxPageView::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), Qt::white);
    if (!page_)
        return;
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    TfrxPagePainter::Paint(*page_, painter, scale_);
    if (!highlight_.isEmpty()) {
        const QRectF area(highlight_.topLeft() * scale_, highlight_.size() * scale_);
        painter.fillRect(area, QColor(255, 220, 0, 90));
        painter.setPen(QPen(QColor(230, 120, 0), 2));
        painter.drawRect(area);
    }
}
