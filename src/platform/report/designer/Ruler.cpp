/*
 * Paints a millimetre scale along one edge of the design surface, measured from the paper's
 * corner. PixelOf maps a distance through the surface's scene mapping, so the scale moves with the
 * paper when the surface scrolls or zooms. paintEvent chooses the tick spacing and the label
 * spacing from the surface's pixels per millimetre.
 */
#include "Ruler.h"

#include "SurfaceScene.h"
#include "SurfaceView.h"

#include <QPainter>

#include <cmath>

namespace {

constexpr double MinTickPixels = 4;  // closer ticks are left out

}  // namespace

TfrxRuler::TfrxRuler(Qt::Orientation orientation, const TfrxSurfaceView& surface, QWidget* parent)
    : QWidget(parent), orientation_(orientation), surface_(surface)
{
    setAccessibleName(orientation == Qt::Horizontal ? QStringLiteral("Yatay cetvel (mm)")
                                                    : QStringLiteral("Dikey cetvel (mm)"));
    if (orientation == Qt::Horizontal)
        setFixedHeight(Thickness);
    else
        setFixedWidth(Thickness);
}

QSize TfrxRuler::sizeHint() const
{
    return {Thickness, Thickness};
}

int TfrxRuler::PixelOf(double mm) const
{
    const QPointF corner = surface_.Scene().PaperRect().topLeft();
    // Scene units are millimetres here. The same distance is added on both axes, and only the
    // coordinate along the ruler is kept.
    const QPoint at = surface_.mapFromScene(corner + QPointF(mm, mm));
    return orientation_ == Qt::Horizontal ? at.x() : at.y();
}

void TfrxRuler::paintEvent(QPaintEvent*)
{
    QPainter painter(this);
    painter.fillRect(rect(), palette().window());
    painter.setPen(palette().color(QPalette::WindowText));
    QFont font = painter.font();
    font.setPixelSize(Thickness / 2 - 1);
    painter.setFont(font);
    const double pixels = surface_.PixelsPerMm();
    const int length = orientation_ == Qt::Horizontal ? width() : height();
    // Ticks every mm, 5 mm and 10 mm as far as they fit; numbers where the long ones are.
    const int every = pixels >= MinTickPixels ? 1 : pixels * 5 >= MinTickPixels ? 5 : 10;
    // Numbers go every 10 mm from 3 pixels a mm upward, and every 50 mm below that.
    const int labelled = pixels * 10 >= 30 ? 10 : 50;
    const double origin = PixelOf(0);
    // Finds the first tick at or before the ruler's start. With the corner at -130 pixels and 4
    // pixels a mm, it is at 32 mm, drawn at -2.
    const int first = int(std::floor(-origin / pixels / every)) * every;
    for (int mm = first; origin + mm * pixels <= length; mm += every) {
        const int at = int(std::lround(origin + mm * pixels));
        const int tick = mm % 10 == 0 ? Thickness / 2 : mm % 5 == 0 ? Thickness / 3 : Thickness / 5;
        if (orientation_ == Qt::Horizontal)
            painter.drawLine(at, Thickness - tick, at, Thickness);
        else
            painter.drawLine(Thickness - tick, at, Thickness, at);
        if (mm % labelled != 0)
            continue;
        const QString number = QString::number(mm);
        if (orientation_ == Qt::Horizontal)
            painter.drawText(at + 2, Thickness / 2 - 1, number);
        else {
            painter.save();
            painter.translate(Thickness / 2 - 1, at - 2);
            // Vertical numbers are turned to read upward and placed beside their tick.
            painter.rotate(-90);
            painter.drawText(0, 0, number);
            painter.restore();
        }
    }
}
