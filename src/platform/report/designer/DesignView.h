#pragma once

#include "DesignDocument.h"

#include <QWidget>

#include <optional>

// The page being designed at its paper size, with rulers in millimetres,
// the grid and the bands; objects are picked, moved and resized here with
// the mouse and the keyboard. Every change goes through the document.
class TfrxDesignView : public QWidget {
    Q_OBJECT

public:
    explicit TfrxDesignView(TfrxDesignDocument& document, QWidget* parent = nullptr);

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
    // nullopt picks objects again.
    void SetInsertTool(std::optional<TfrxViewKind> kind);

signals:
    void ZoomChanged(double zoom);
    // A memo was double-clicked: its text is to be edited.
    void MemoEditRequested(TfrxObjectRef ref);

private:
    TfrxDesignDocument& document_;
};
