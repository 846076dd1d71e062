/*
 * Builds the design surface's items from the document and answers the view's hit tests in scene
 * millimetres. Rebuild empties the scene, then adds a band item for each page band with each of
 * its objects as a child, then the handles, the guides and a hidden rubber-band rectangle. Stack
 * then lays the bands down the page and sizes the paper to fit, and ShowSelection draws the
 * handles. The Show* methods only move or resize items while a drag lasts and leave the document
 * alone. Decoded pictures are kept in pictures_ by full path and write time, so a rebuild reads
 * only files that are new or have changed.
 */
#include "SurfaceScene.h"

#include "SurfaceItems.h"

#include "platform/report/TemplateFiles.h"

#include <QDir>
#include <QFileInfo>
#include <QGraphicsRectItem>
#include <QPen>

#include <algorithm>

namespace {

constexpr double BandGap = 1;     // mm between a band and the next one's title bar
constexpr double Surround = 10;   // mm of grey around the paper

}  // namespace

TfrxSurfaceScene::TfrxSurfaceScene(const TfrxDesignDocument& document, QObject* parent)
    : QGraphicsScene(parent), document_(document)
{
    setBackgroundBrush(QColor(128, 128, 128));
    // Must run here: the view's constructor calls SetHandleSize, which reaches ShowSelection and
    // uses handles_ at once.
    Rebuild();
}

QImage TfrxSurfaceScene::PictureOf(const TfrxView& view)
{
    // Only picture views with a file name get an image; any other view gets a null QImage, which
    // the item draws as having no picture.
    const auto* picture = dynamic_cast<const TfrxPictureView*>(&view);
    if (!picture || picture->FileName.isEmpty())
        return {};
    // Read as printing reads it: only a file inside the template's folder.
    const QString folder = QFileInfo(document_.FileName()).absolutePath();
    const QString key = QDir(folder).filePath(picture->FileName);
    // A changed write time rereads the file; an unchanged one reuses the decoded image, so
    // repeated rebuilds don't reread.
    const QDateTime written = QFileInfo(key).lastModified();
    auto cached = pictures_.find(key);
    if (cached == pictures_.end() || cached->first != written) {
        // Whatever ReadTemplateFile reports in problem is not shown here; data that doesn't decode
        // gives a null QImage and the object is drawn without a picture.
        QString problem;
        cached = pictures_.insert(key, {written, QImage::fromData(ReadTemplateFile(folder, picture->FileName, problem))});
    }
    return cached->second;
}

void TfrxSurfaceScene::Rebuild()
{
    // clear() deletes every item, so the stored pointers are reset below; paper_ is nulled because
    // Stack deletes it, and deleting it again would free it twice.
    clear();
    bands_.clear();
    objects_.clear();
    const TfrxReportPage& page = document_.Page();
    // Bands span the printable width, e.g. 210 mm paper with 10 mm margins each side gives bands
    // 190 mm wide.
    const double width = page.PageWidth() - page.LeftMargin - page.RightMargin;
    paper_ = nullptr;
    // b is the document's band index, the same number used in selection.Bands and in each object's
    // key {b, i}.
    for (int b = 0; b < int(page.Bands.size()); ++b) {
        const TfrxBand& band = page.Bands[b];
        auto* item = new TfrxBandItem(band, width);
        item->SetGrid(gridStep_, gridShown_);
        addItem(item);
        bands_.push_back(item);
        for (int i = 0; i < int(band.Objects.size()); ++i)
            objects_[{b, i}] = new TfrxObjectItem(*band.Objects[i], PictureOf(*band.Objects[i]), item);
    }
    // Made after the bands so ShowSelection always has handles to fill; guides and rubber band get
    // z-values above everything else.
    handles_ = new TfrxHandlesItem;
    addItem(handles_);
    guides_ = new TfrxGuidesItem;
    guides_->setZValue(1001);
    addItem(guides_);
    // A zero-width pen is cosmetic in Qt: the dashed outline stays one pixel wide at any zoom.
    rubber_ = addRect({}, QPen(QColor(0, 90, 200), 0, Qt::DashLine), QColor(0, 90, 200, 30));
    rubber_->setZValue(1002);
    rubber_->hide();
    // Stack must run before ShowSelection, since the handle boxes are mapped to the scene through
    // the band positions it sets.
    Stack();
    ShowSelection();
}

void TfrxSurfaceScene::Stack()
{
    const TfrxReportPage& page = document_.Page();
    // Example: top margin 10, first band 20 high: its title bar covers 10 to 15, its area starts
    // at 15, and the next title bar starts at 15 + 20 + 1 = 36.
    double y = page.TopMargin;
    for (TfrxBandItem* band : bands_) {
        y += TfrxBandItem::TitleHeight;
        band->setPos(page.LeftMargin, y);
        y += band->Height() + BandGap;
    }
    // The paper grows below its real height only when the stacked bands run past it, e.g. bands
    // ending at 320 on 297 mm paper.
    const double height = std::max(page.PageHeight(), y + page.BottomMargin);
    // The paper item takes its height when it is made, so each restack replaces it; deleting a
    // QGraphicsItem also removes it from the scene.
    delete paper_;
    paper_ = new TfrxPaperItem(page, height);
    paper_->setZValue(-1);
    addItem(paper_);
    setSceneRect(PaperRect().adjusted(-Surround, -Surround, Surround, Surround));
}

QRectF TfrxSurfaceScene::PaperRect() const
{
    return paper_->boundingRect().adjusted(0, 0, -1, -1);
}

void TfrxSurfaceScene::ShowSelection()
{
    const TfrxDesignSelection& selection = document_.Selection();
    std::vector<QRectF> boxes;
    // Selected refs with no item are skipped. Each box is the object's extent normalised, so a
    // line drawn backwards still gets a box with positive size.
    for (const TfrxObjectRef ref : selection.Objects)
        if (const auto item = objects_.find(ref); item != objects_.end())
            boxes.push_back(item->second->mapRectToScene(
                QRectF(0, 0, item->second->View().Width, item->second->View().Height).normalized()));
    handles_->SetBoxes(std::move(boxes), handleSize_);
    // Each band item is highlighted exactly when its index is in selection.Bands.
    for (int b = 0; b < int(bands_.size()); ++b)
        bands_[b]->SetSelected(std::ranges::find(selection.Bands, b) != selection.Bands.end());
}

void TfrxSurfaceScene::SetGrid(double step, bool shown)
{
    gridStep_ = step;
    gridShown_ = shown;
    // Stored as well so that the bands made by a later Rebuild get the same grid.
    for (TfrxBandItem* band : bands_)
        band->SetGrid(step, shown);
}

void TfrxSurfaceScene::SetHandleSize(double size)
{
    handleSize_ = size;
    ShowSelection();
}

QPointF TfrxSurfaceScene::BandOrigin(int band) const
{
    return bands_.at(band)->pos();
}

std::optional<int> TfrxSurfaceScene::BandAreaAt(QPointF point) const
{
    // Areas exclude title bars and gaps, so a point there or in the margins gives nullopt.
    for (int b = 0; b < int(bands_.size()); ++b)
        if (bands_[b]->Area().contains(point - bands_[b]->pos()))
            return b;
    return std::nullopt;
}

std::optional<int> TfrxSurfaceScene::BandTitleAt(QPointF point) const
{
    for (int b = 0; b < int(bands_.size()); ++b)
        if (bands_[b]->Title().contains(point - bands_[b]->pos()))
            return b;
    return std::nullopt;
}

std::optional<int> TfrxSurfaceScene::BandEdgeAt(QPointF point, double tolerance) const
{
    for (int b = 0; b < int(bands_.size()); ++b) {
        const QPointF local = point - bands_[b]->pos();
        // The point may lie just above or below the lower edge; bands sit 6 mm apart (title plus
        // gap), so with small tolerances only one band can match.
        if (local.x() >= 0 && local.x() <= bands_[b]->Area().width()
            && std::abs(local.y() - bands_[b]->Height()) <= tolerance)
            return b;
    }
    return std::nullopt;
}

std::optional<TfrxObjectRef> TfrxSurfaceScene::ObjectAt(QPointF point) const
{
    std::optional<TfrxObjectRef> found;
    for (const auto& [ref, item] : objects_)  // in drawing order: the last one found is on top
        if (item->shape().contains(item->mapFromScene(point)))
            found = ref;
    return found;
}

std::vector<TfrxObjectRef> TfrxSurfaceScene::ObjectsTouching(const QRectF& rect) const
{
    std::vector<TfrxObjectRef> touched;
    for (const auto& [ref, item] : objects_)
        if (item->mapToScene(item->shape()).intersects(rect))
            touched.push_back(ref);
    return touched;
}

std::optional<std::pair<TfrxObjectRef, Qt::Edges>> TfrxSurfaceScene::HandleAt(QPointF point) const
{
    const auto handle = handles_->HandleAt(point);
    if (!handle)
        return std::nullopt;
    // The handle's index is its box's position, which ShowSelection filled in the order of
    // Selection().Objects.
    return std::pair{document_.Selection().Objects.at(handle->first), handle->second};
}

void TfrxSurfaceScene::ShowMoved(QPointF delta)
{
    // Each item goes to its document position plus delta, so calls don't add up and ShowMoved({})
    // puts everything back.
    for (const TfrxObjectRef ref : document_.Selection().Objects)
        if (const auto item = objects_.find(ref); item != objects_.end())
            item->second->setPos(QPointF(item->second->View().Left, item->second->View().Top) + delta);
    handles_->setPos(delta);
}

void TfrxSurfaceScene::ShowObjectRect(TfrxObjectRef ref, const QRectF& rect)
{
    // at() throws for a ref that has no item; the handles are redrawn afterwards.
    objects_.at(ref)->SetRect(rect);
    ShowSelection();
}

void TfrxSurfaceScene::ShowBandHeight(int band, double height)
{
    // Restacking moves every later band and the paper, so the handles are recomputed afterwards.
    bands_.at(band)->SetHeight(height);
    Stack();
    ShowSelection();
}

void TfrxSurfaceScene::ShowGuides(int band, const std::vector<TfrxGuide>& guides)
{
    std::vector<QLineF> lines;
    // A band outside the list, such as the -1 passed on release, clears all guides.
    if (band >= 0 && band < int(bands_.size())) {
        const QRectF area = bands_[band]->mapRectToScene(bands_[band]->Area());
        for (const TfrxGuide& guide : guides) {
            // Position is an offset from the band's top left; a vertical guide uses only its x, a
            // horizontal one only its y.
            const QPointF at = area.topLeft() + QPointF(guide.Position, guide.Position);
            if (guide.Orientation == Qt::Vertical)
                lines.emplace_back(at.x(), area.top(), at.x(), area.bottom());
            else
                lines.emplace_back(area.left(), at.y(), area.right(), at.y());
        }
    }
    guides_->SetLines(std::move(lines));
}

void TfrxSurfaceScene::ShowRubberBand(const QRectF& rect)
{
    // A rect with no positive width or height hides the rectangle, as on release.
    rubber_->setVisible(!rect.isEmpty());
    rubber_->setRect(rect.normalized());
}
