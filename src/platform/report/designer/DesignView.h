#pragma once

#include "DesignDocument.h"

#include <QWidget>

#include <optional>

class TfrxRuler;
class TfrxSurfaceView;

// The page being designed at its paper size, with rulers in millimetres,
// the grid and the bands; objects are picked, moved and resized here with
// the mouse and the keyboard. Every change goes through the document.
class TfrxDesignView : public QWidget {
    Q_OBJECT

public:
    explicit TfrxDesignView(TfrxDesignDocument& document, QWidget* parent = nullptr);

    // A step of zooming in or out: a menu command, a notch of Ctrl+wheel.
    static constexpr double ZoomStep = 1.25;
    // 1 is 100 %: a millimetre as on paper at the screen's resolution.
    double Zoom() const;
    void SetZoom(double zoom);
    void FitWidth();
    void FitPage();
    double GridStep() const;  // mm
    void SetGridStep(double step);
    bool GridShown() const;
    void SetGridShown(bool shown);
    // The next click or drag on a band inserts an object of this kind;
    // nullopt picks objects again. Check boxes and rich text come only
    // from files: asking for them picks.
    void SetInsertTool(std::optional<TfrxViewKind> kind);
    std::optional<TfrxViewKind> InsertTool() const;

    // Where the mouse is pressed and fields are dropped; the keyboard's
    // focus is the widget behind it (focusProxy()).
    QWidget* Viewport() const;
    // The viewport pixel showing the point `mm` of a band (its area's top
    // left corner is 0, 0; its title bar is above, at negative y).
    QPoint ViewportPoint(int band, QPointF mm) const;

signals:
    void ZoomChanged(double zoom);
    // A memo was double-clicked: its text is to be edited.
    void MemoEditRequested(TfrxObjectRef ref);
    // The insert tool was chosen, or went back to picking after an insert.
    void InsertToolChanged();

private:
    // The zoom at which `mm` of paper fill `pixels` of the viewport.
    double ZoomFitting(double pixels, double mm) const;

    TfrxSurfaceView* surface_;
    TfrxRuler* top_;
    TfrxRuler* left_;
    bool gridShown_ = true;
    double gridStep_ = 1;
};
