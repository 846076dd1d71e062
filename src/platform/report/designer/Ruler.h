#pragma once

#include <QWidget>

class TfrxSurfaceView;

// Millimetres from the paper's corner along one side of the surface,
// following its scroll and zoom.
class TfrxRuler : public QWidget {
    Q_OBJECT

public:
    static constexpr int Thickness = 20;  // pixels

    TfrxRuler(Qt::Orientation orientation, const TfrxSurfaceView& surface, QWidget* parent = nullptr);

    QSize sizeHint() const override;
    // The viewport pixel (along the ruler) where `mm` from the paper's corner is.
    int PixelOf(double mm) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    Qt::Orientation orientation_;
    const TfrxSurfaceView& surface_;
};
