/*
 * Lays out the design surface with a horizontal ruler above it, a vertical ruler at its left and
 * an empty square in the corner between them. Zoom, grid, insert-tool and viewport calls are
 * passed on to the surface. The rulers repaint when either scroll bar moves, when the document
 * changes and when the zoom changes, so they stay in step with what the surface shows. The view
 * keeps the grid step and the shown flag itself, and hands both to the surface whenever either one
 * changes.
 */
#include "DesignView.h"

#include "Ruler.h"
#include "SurfaceScene.h"
#include "SurfaceView.h"

#include <QGridLayout>
#include <QScrollBar>

namespace {

constexpr int FitPixels = 24;  // room left around the paper when fitting it

}  // namespace

TfrxDesignView::TfrxDesignView(TfrxDesignDocument& document, QWidget* parent)
    : QWidget(parent), surface_(new TfrxSurfaceView(document, this)),
      top_(new TfrxRuler(Qt::Horizontal, *surface_, this)), left_(new TfrxRuler(Qt::Vertical, *surface_, this))
{
    setAccessibleName(QStringLiteral("Tasarım sayfası"));
    auto* layout = new QGridLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    auto* corner = new QWidget(this);
    // The corner is exactly one ruler thick, so the rulers start where the surface's edges start.
    corner->setFixedSize(TfrxRuler::Thickness, TfrxRuler::Thickness);
    layout->addWidget(corner, 0, 0);
    layout->addWidget(top_, 0, 1);
    layout->addWidget(left_, 1, 0);
    layout->addWidget(surface_, 1, 1);
    // Focus given to the view goes on to the surface, which handles the keys.
    setFocusProxy(surface_);
    // The surface starts with the view's defaults: a 1 mm grid that is shown.
    surface_->SetGrid(gridStep_, gridShown_);

    const auto rulers = [this] {
        top_->update();
        left_->update();
    };
    connect(surface_->horizontalScrollBar(), &QScrollBar::valueChanged, this, rulers);
    connect(surface_->verticalScrollBar(), &QScrollBar::valueChanged, this, rulers);
    connect(&document, &TfrxDesignDocument::Changed, this, rulers);
    // The rulers are repainted before the zoom is passed on to whoever listens to the view.
    connect(surface_, &TfrxSurfaceView::ZoomChanged, this, [this, rulers](double zoom) {
        rulers();
        emit ZoomChanged(zoom);
    });
    connect(surface_, &TfrxSurfaceView::MemoEditRequested, this, &TfrxDesignView::MemoEditRequested);
    connect(surface_, &TfrxSurfaceView::InsertToolChanged, this, &TfrxDesignView::InsertToolChanged);
}

double TfrxDesignView::Zoom() const
{
    return surface_->Zoom();
}

void TfrxDesignView::SetZoom(double zoom)
{
    surface_->SetZoom(zoom);
}

double TfrxDesignView::ZoomFitting(double pixels, double mm) const
{
    // The surface's pixels per mm divided by its zoom gives the pixels per mm at zoom 1. For
    // example, with 824 pixels, 200 mm and 4 pixels per mm at zoom 1: (824 - 24) / 200 / 4 = 1.
    return (pixels - FitPixels) / mm / (surface_->PixelsPerMm() / surface_->Zoom());
}

void TfrxDesignView::FitWidth()
{
    const QRectF paper = surface_->Scene().PaperRect();
    SetZoom(ZoomFitting(surface_->viewport()->width(), paper.width()));
    // This is read after SetZoom, so it is the scene point at the viewport's centre under the new
    // zoom. Keeping its y leaves the vertical position as it was while the paper is centred
    // across.
    const QPointF centre = surface_->mapToScene(surface_->viewport()->rect().center());
    surface_->centerOn(paper.center().x(), centre.y());
}

void TfrxDesignView::FitPage()
{
    const QRectF paper = surface_->Scene().PaperRect();
    const QSize room = surface_->viewport()->size();
    // The smaller of the two zooms is used, so that both the width and the height of the paper
    // fit.
    SetZoom(std::min(ZoomFitting(room.width(), paper.width()), ZoomFitting(room.height(), paper.height())));
    surface_->centerOn(paper.center());
}

double TfrxDesignView::GridStep() const
{
    return gridStep_;
}

void TfrxDesignView::SetGridStep(double step)
{
    // A negative step is stored as 0.
    gridStep_ = std::max(0.0, step);
    surface_->SetGrid(gridStep_, gridShown_);
}

bool TfrxDesignView::GridShown() const
{
    return gridShown_;
}

void TfrxDesignView::SetGridShown(bool shown)
{
    gridShown_ = shown;
    surface_->SetGrid(gridStep_, gridShown_);
}

void TfrxDesignView::SetInsertTool(std::optional<TfrxViewKind> kind)
{
    surface_->SetInsertTool(kind);
}

std::optional<TfrxViewKind> TfrxDesignView::InsertTool() const
{
    return surface_->InsertTool();
}

QWidget* TfrxDesignView::Viewport() const
{
    return surface_->viewport();
}

QPoint TfrxDesignView::ViewportPoint(int band, QPointF mm) const
{
    return surface_->ViewportPoint(band, mm);
}
