#pragma once

#include "DesignDocument.h"

#include <QDateTime>
#include <QGraphicsScene>
#include <QHash>
#include <QImage>

#include <map>

class TfrxBandItem;
class TfrxObjectItem;
class TfrxHandlesItem;
class TfrxGuidesItem;
class QGraphicsRectItem;

// The designed page as items, in millimetres: the paper, the bands stacked
// as they print, each under its title bar, and their objects. It shows what
// the document holds; a drag moves only the items it drags until the
// document is told.
class TfrxSurfaceScene : public QGraphicsScene {
    Q_OBJECT

public:
    explicit TfrxSurfaceScene(const TfrxDesignDocument& document, QObject* parent = nullptr);

    // Everything again from the document.
    void Rebuild();
    // The handles of the selected objects and the selected bands' title bars.
    void ShowSelection();
    void SetGrid(double step, bool shown);
    // A handle's side in mm (it keeps its size on screen at any zoom).
    void SetHandleSize(double size);

    QRectF PaperRect() const;
    // The top left corner of a band's area in scene mm.
    QPointF BandOrigin(int band) const;
    std::optional<int> BandAreaAt(QPointF point) const;
    std::optional<int> BandTitleAt(QPointF point) const;
    // The band whose lower edge is within `tolerance` mm of `point`.
    std::optional<int> BandEdgeAt(QPointF point, double tolerance) const;
    // The topmost object under `point`.
    std::optional<TfrxObjectRef> ObjectAt(QPointF point) const;
    // The objects a rubber band (scene mm) touches, in drawing order.
    std::vector<TfrxObjectRef> ObjectsTouching(const QRectF& rect) const;
    // The selected object whose handle is under `point`, and the edges it drags.
    std::optional<std::pair<TfrxObjectRef, Qt::Edges>> HandleAt(QPointF point) const;

    // While dragging: the selection shown moved by `delta`, an object shown
    // at `rect` (band mm), a band shown `height` tall, the snap's guides on
    // `band`, the rubber band (empty: none).
    void ShowMoved(QPointF delta);
    void ShowObjectRect(TfrxObjectRef ref, const QRectF& rect);
    void ShowBandHeight(int band, double height);
    void ShowGuides(int band, const std::vector<TfrxGuide>& guides);
    void ShowRubberBand(const QRectF& rect);

private:
    QImage PictureOf(const TfrxView& view);
    void Stack();

    const TfrxDesignDocument& document_;
    std::vector<TfrxBandItem*> bands_;
    std::map<TfrxObjectRef, TfrxObjectItem*> objects_;
    TfrxHandlesItem* handles_ = nullptr;
    TfrxGuidesItem* guides_ = nullptr;
    QGraphicsRectItem* rubber_ = nullptr;
    QGraphicsItem* paper_ = nullptr;
    double gridStep_ = 1;
    bool gridShown_ = true;
    double handleSize_ = 1.5;
    // Picture files read once (by name and time written) however often the scene is built.
    QHash<QString, std::pair<QDateTime, QImage>> pictures_;
};
