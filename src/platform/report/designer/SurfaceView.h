#pragma once

#include "DesignDocument.h"

#include <QGraphicsView>

#include <optional>

class TfrxSurfaceScene;

// The page on screen, and what the mouse and the keyboard do to it: pick,
// move, resize, insert, drop fields. It shows drags itself and tells the
// document once, on release.
class TfrxSurfaceView : public QGraphicsView {
    Q_OBJECT

public:
    explicit TfrxSurfaceView(TfrxDesignDocument& document, QWidget* parent = nullptr);

    TfrxSurfaceScene& Scene() const { return *scene_; }
    double Zoom() const { return zoom_; }
    void SetZoom(double zoom);
    // Screen pixels a millimetre spans at the current zoom.
    double PixelsPerMm() const;
    double GridStep() const { return gridStep_; }
    void SetGrid(double step, bool shown);
    std::optional<TfrxViewKind> InsertTool() const { return insertTool_; }
    void SetInsertTool(std::optional<TfrxViewKind> kind);
    QPoint ViewportPoint(int band, QPointF mm) const;

signals:
    void ZoomChanged(double zoom);
    void InsertToolChanged();
    void MemoEditRequested(TfrxObjectRef ref);

protected:
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void wheelEvent(QWheelEvent* event) override;
    void dragEnterEvent(QDragEnterEvent* event) override;
    void dragMoveEvent(QDragMoveEvent* event) override;
    void dropEvent(QDropEvent* event) override;
    void showEvent(QShowEvent* event) override;

private:
    enum class TDrag { None, Pending, Move, Resize, BandHeight, Rubber, Insert };

    // The band a field may be dropped on at `pos` (viewport), nullopt when none.
    std::optional<int> DropBand(const QDropEvent& event) const;
    QPointF Snapped(QPointF mm) const;
    void UpdateCursor(QPointF point);
    void Press(QPointF point, bool shift);
    void Drag(QPointF point);
    void Release();
    void CancelDrag();
    void InsertAt(QRectF rect);

    TfrxDesignDocument& document_;
    TfrxSurfaceScene* scene_;
    double zoom_ = 1;
    double gridStep_ = 1;
    bool gridShown_ = true;
    std::optional<TfrxViewKind> insertTool_;
    bool shown_ = false;

    // The drag under way.
    TDrag drag_ = TDrag::None;
    QPoint pressPos_;        // viewport
    QPointF pressPoint_;     // scene mm
    TfrxObjectRef pressed_;  // the object pressed, the one resized
    int band_ = -1;          // the band resized or inserted on
    Qt::Edges edges_;
    QRectF startRect_;       // the resized object's (band mm)
    double startHeight_ = 0;
    QPointF moved_;          // the snapped move so far
    QRectF rect_;            // the resized object's rect so far, the rubber band's
    double height_ = 0;
    bool shift_ = false;
};
