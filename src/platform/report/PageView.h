#pragma once

#include "PreparedPage.h"

#include <QRectF>
#include <QWidget>

// One prepared page painted at a scale, with an optional highlighted area
// (the text that a search found).
class TfrxPageView : public QWidget {
    Q_OBJECT

public:
    explicit TfrxPageView(QWidget* parent = nullptr);

    // The page is not owned and must outlive its display; null shows nothing.
    void SetPage(const TfrxPreparedPage* page);
    // Pixels per millimetre.
    void SetScale(double scale);
    double Scale() const { return scale_; }
    // In millimetres on the page; an empty rectangle highlights nothing.
    void SetHighlight(const QRectF& area);
    QRectF Highlight() const { return highlight_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    void Resize();

    const TfrxPreparedPage* page_ = nullptr;
    double scale_ = 1;
    QRectF highlight_;
};
