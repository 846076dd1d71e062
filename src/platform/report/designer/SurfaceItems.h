#pragma once

#include "platform/report/ReportObjects.h"

#include <QGraphicsItem>
#include <QImage>

#include <memory>
#include <optional>
#include <vector>

// The pieces the design surface is drawn from. Scene units are millimetres.

// How a band's title bar reads: its kind in Turkish and its name, with the
// data set of a master data band ("Ana veri: MasterData1 (Table1)").
QString BandCaption(const TfrxBand& band);

// The paper at its size, its margins dashed.
class TfrxPaperItem : public QGraphicsItem {
public:
    TfrxPaperItem(const TfrxReportPage& page, double height);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

private:
    QRectF paper_;
    QRectF printable_;
};

// A band: its title bar above (negative y), its area from 0 to Height with
// the grid; objects are its children, placed in band millimetres.
class TfrxBandItem : public QGraphicsItem {
public:
    static constexpr double TitleHeight = 5;  // mm

    TfrxBandItem(const TfrxBand& band, double width);

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    double Height() const { return height_; }
    void SetHeight(double height);
    void SetSelected(bool selected);
    void SetGrid(double step, bool shown);
    QRectF Area() const { return {0, 0, width_, height_}; }
    QRectF Title() const { return {0, -TitleHeight, width_, TitleHeight}; }

private:
    QString caption_;
    double width_;
    double height_;
    bool selected_ = false;
    double gridStep_ = 0;
    bool gridShown_ = false;
};

// An object drawn as it will print, enough to be recognised.
class TfrxObjectItem : public QGraphicsItem {
public:
    // `picture`: the image of a picture's file, null when it has none.
    TfrxObjectItem(const TfrxView& view, QImage picture, QGraphicsItem* parent);

    QRectF boundingRect() const override;
    QPainterPath shape() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    const TfrxView& View() const { return *view_; }
    // The object's box in band mm (a line's may run backwards).
    QRectF Rect() const { return {view_->Left, view_->Top, view_->Width, view_->Height}; }
    // Shown at another place or size while a drag lasts; the document is
    // told on release.
    void SetRect(const QRectF& rect);

private:
    std::unique_ptr<TfrxView> view_;
    QImage picture_;
};

// The eight handles of each selected object, over everything.
class TfrxHandlesItem : public QGraphicsItem {
public:
    TfrxHandlesItem();

    QRectF boundingRect() const override;
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    // Boxes in scene mm; `size` is a handle's side in mm at the current zoom.
    void SetBoxes(std::vector<QRectF> boxes, double size);
    // The handle under `point` (scene mm): the box's index and the edges it drags.
    std::optional<std::pair<int, Qt::Edges>> HandleAt(QPointF point) const;

private:
    std::vector<std::pair<QRectF, Qt::Edges>> Handles(const QRectF& box) const;

    std::vector<QRectF> boxes_;
    double size_ = 1;
    QRectF bounds_;
};

// The lines where a dragged object meets another's edge, across its band.
class TfrxGuidesItem : public QGraphicsItem {
public:
    QRectF boundingRect() const override { return bounds_; }
    void paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget* widget) override;

    void SetLines(std::vector<QLineF> lines);

private:
    std::vector<QLineF> lines_;
    QRectF bounds_;
};
