/*
 * Turns mouse, keyboard, wheel and drop input on the design surface into calls on the document. A
 * press chooses one drag kind by testing in order: insert tool, handle, band edge, object, band
 * title, otherwise rubber band. Moves show the drag only through the scene's Show* methods, and
 * release tells the document once; the document's Changed signal then ends the drag and rebuilds
 * the scene from the new state. The zoom sets a mm-to-pixel transform and keeps handles a fixed
 * pixel size. Arrow keys move or resize the selection, Delete removes objects or bands, and fields
 * dragged from the data tree drop as objects onto a band.
 */
#include "SurfaceView.h"

#include "DesignView.h"
#include "FieldDrag.h"
#include "SurfaceScene.h"

#include <QApplication>
#include <QDragEnterEvent>
#include <QKeyEvent>
#include <QMimeData>
#include <QMouseEvent>
#include <QScrollBar>
#include <QWheelEvent>

#include <algorithm>
#include <cmath>

namespace {

constexpr double MinZoom = 0.5;
constexpr double MaxZoom = 4;
constexpr double HandlePixels = 7;       // a handle's side on screen
constexpr double EdgePixels = 3;         // how near a band's lower edge a press resizes it
constexpr double FineStep = 0.1;         // mm: Ctrl+arrows
constexpr double MinInsertDrag = 1;      // mm: a shorter drag with the insert tool is a click

// An object inserted with a click rather than a drag.
QSizeF DefaultSize(TfrxViewKind kind)
{
    // Sizes in mm; a line gets height 0, so it lies horizontal.
    switch (kind) {
    case TfrxViewKind::vkMemo:
        return {40, 6};
    case TfrxViewKind::vkPicture:
        return {30, 40};
    case TfrxViewKind::vkLine:
        return {40, 0};
    case TfrxViewKind::vkBarcode:
        return {25, 25};
    default:
        return {30, 20};
    }
}

Qt::CursorShape CursorOf(Qt::Edges edges)
{
    // Example: Left|Top or Right|Bottom gives the ↖↘ cursor, Right|Top or Left|Bottom the ↗↙ one,
    // Left alone the horizontal one.
    const bool horizontal = edges & (Qt::LeftEdge | Qt::RightEdge);
    const bool vertical = edges & (Qt::TopEdge | Qt::BottomEdge);
    if (horizontal && vertical)
        return (edges == (Qt::LeftEdge | Qt::TopEdge) || edges == (Qt::RightEdge | Qt::BottomEdge))
                   ? Qt::SizeFDiagCursor
                   : Qt::SizeBDiagCursor;
    return horizontal ? Qt::SizeHorCursor : Qt::SizeVerCursor;
}

Qt::Edges Mirrored(Qt::Edges edges, Qt::Edge one, Qt::Edge other)
{
    // Swaps one and other where present and keeps the remaining edges, e.g. Right|Top with Left
    // and Right gives Left|Top.
    const Qt::Edges others = edges & ~(one | other);
    return others | (edges & one ? other : Qt::Edges()) | (edges & other ? one : Qt::Edges());
}

// Scene y grows downward, so Up is negative.
std::optional<QPointF> ArrowDirection(int key)
{
    switch (key) {
    case Qt::Key_Left:
        return QPointF(-1, 0);
    case Qt::Key_Right:
        return QPointF(1, 0);
    case Qt::Key_Up:
        return QPointF(0, -1);
    case Qt::Key_Down:
        return QPointF(0, 1);
    default:
        return std::nullopt;
    }
}

}  // namespace

TfrxSurfaceView::TfrxSurfaceView(TfrxDesignDocument& document, QWidget* parent)
    : QGraphicsView(parent), document_(document), scene_(new TfrxSurfaceScene(document, this))
{
    setScene(scene_);
    setAccessibleName(QStringLiteral("Tasarım yüzeyi"));
    setAccessibleDescription(QStringLiteral(
        "Oklar: seçileni ızgara adımı kadar taşır; Ctrl+oklar: 0,1 mm; Shift+oklar: boyutlandırır; "
        "Ctrl+Shift+oklar: 0,1 mm boyutlandırır; Delete: siler; Esc: seçimi bırakır; Ctrl+tekerlek: yakınlaştırır"));
    setFrameShape(QFrame::NoFrame);
    // A page narrower than the viewport stays centred; a taller one starts at the top.
    setAlignment(Qt::AlignHCenter | Qt::AlignTop);
    setFocusPolicy(Qt::StrongFocus);
    setAcceptDrops(true);
    setMouseTracking(true);
    // SetZoom keeps the view centre fixed; wheelEvent shifts the scroll bars afterwards to keep
    // the mouse point instead.
    setTransformationAnchor(AnchorViewCenter);
    // Any document change ends the drag and rebuilds, which also returns items a drag had moved to
    // their document places.
    connect(&document_, &TfrxDesignDocument::Changed, this, [this] {
        drag_ = TDrag::None;
        scene_->Rebuild();
    });
    connect(&document_, &TfrxDesignDocument::SelectionChanged, scene_, &TfrxSurfaceScene::ShowSelection);
    setTransform(QTransform::fromScale(PixelsPerMm(), PixelsPerMm()));
    // Handle side in mm so it shows 7 pixels: at 96 dpi and zoom 1 that is 7 / 3.78 ≈ 1.85 mm.
    scene_->SetHandleSize(HandlePixels / PixelsPerMm());
}

double TfrxSurfaceView::PixelsPerMm() const
{
    // Example: at 96 dpi, zoom 1 gives 96 / 25.4 ≈ 3.78 pixels per mm and zoom 2 gives 7.56.
    return zoom_ * logicalDpiX() / 25.4;
}

void TfrxSurfaceView::SetZoom(double zoom)
{
    // Out-of-range zooms are clamped (5 becomes 4); an unchanged zoom emits nothing.
    zoom = std::clamp(zoom, MinZoom, MaxZoom);
    if (zoom == zoom_)
        return;
    zoom_ = zoom;
    setTransform(QTransform::fromScale(PixelsPerMm(), PixelsPerMm()));
    scene_->SetHandleSize(HandlePixels / PixelsPerMm());
    emit ZoomChanged(zoom_);
}

void TfrxSurfaceView::SetGrid(double step, bool shown)
{
    // A negative step becomes 0, which Snapped treats as no grid.
    gridStep_ = std::max(0.0, step);
    gridShown_ = shown;
    scene_->SetGrid(gridStep_, gridShown_);
}

void TfrxSurfaceView::SetInsertTool(std::optional<TfrxViewKind> kind)
{
    if (kind == insertTool_)
        return;
    insertTool_ = kind;
    viewport()->setCursor(kind ? Qt::CrossCursor : Qt::ArrowCursor);
    emit InsertToolChanged();
}

QPoint TfrxSurfaceView::ViewportPoint(int band, QPointF mm) const
{
    return mapFromScene(scene_->BandOrigin(band) + mm);
}

QPointF TfrxSurfaceView::Snapped(QPointF mm) const
{
    if (gridStep_ <= 0)
        return mm;
    // Example: step 2.5 and x 6.3: 6.3 / 2.5 = 2.52 rounds to 3, giving 7.5.
    return {std::round(mm.x() / gridStep_) * gridStep_, std::round(mm.y() / gridStep_) * gridStep_};
}

void TfrxSurfaceView::showEvent(QShowEvent* event)
{
    QGraphicsView::showEvent(event);
    // The page opens at its top left corner, where a report begins.
    if (!std::exchange(shown_, true))
        ensureVisible(QRectF(sceneRect().topLeft(), QSizeF(1, 1)), 0, 0);
}

// Mouse.

void TfrxSurfaceView::mousePressEvent(QMouseEvent* event)
{
    // Other buttons are ignored and go to the parent widget.
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    CancelDrag();  // one whose release never came (a window took the mouse)
    setFocus(Qt::MouseFocusReason);
    pressPos_ = event->position().toPoint();
    // Press works in scene mm; the pixel press point is kept only for the drag-distance test.
    Press(mapToScene(pressPos_), event->modifiers() & Qt::ShiftModifier);
    event->accept();
}

void TfrxSurfaceView::Press(QPointF point, bool shift)
{
    pressPoint_ = point;
    shift_ = shift;
    // With the insert tool only a press inside a band area starts a drag; elsewhere the press does
    // nothing and the tool stays.
    if (insertTool_) {
        if (const auto band = scene_->BandAreaAt(point)) {
            drag_ = TDrag::Insert;
            band_ = *band;
            rect_ = QRectF(Snapped(point - scene_->BandOrigin(band_)), QSizeF(0, 0));
        }
        return;
    }
    // Handles are tested before band edges and objects, so a handle lying over another object
    // wins.
    if (const auto handle = scene_->HandleAt(point)) {
        drag_ = TDrag::Resize;
        std::tie(pressed_, edges_) = *handle;
        const TfrxView& view = document_.Object(pressed_);
        // Drag recomputes from startRect_ on every move; Release compares against it to skip a
        // resize that changed nothing.
        startRect_ = rect_ = QRectF(view.Left, view.Top, view.Width, view.Height);
        // A line running backwards: the handle on the right drags its Left end.
        if (view.Width < 0)
            edges_ = Mirrored(edges_, Qt::LeftEdge, Qt::RightEdge);
        if (view.Height < 0)
            edges_ = Mirrored(edges_, Qt::TopEdge, Qt::BottomEdge);
        return;
    }
    // The 3-pixel tolerance converted to mm at the current zoom.
    if (const auto band = scene_->BandEdgeAt(point, EdgePixels / PixelsPerMm())) {
        drag_ = TDrag::BandHeight;
        band_ = *band;
        startHeight_ = height_ = document_.Page().Bands[band_].Height;
        return;
    }
    // A copy, edited here and passed to Select whole.
    TfrxDesignSelection selection = document_.Selection();
    if (const auto ref = scene_->ObjectAt(point)) {
        pressed_ = *ref;
        const auto at = std::ranges::find(selection.Objects, *ref);
        const bool selected = at != selection.Objects.end();
        // Shift toggles the object in the selection; a plain click on an unselected object selects
        // it alone; a plain click on a selected one keeps the group so it can be dragged together.
        if (shift && selected)
            selection.Objects.erase(at);
        else if (shift)
            selection.Objects.push_back(*ref);
        else if (!selected)
            selection = {{*ref}, {}};
        // Picking objects always drops any selected bands.
        selection.Bands.clear();
        document_.Select(selection);
        // A Shift+click that took the object out leaves nothing to drag.
        drag_ = std::ranges::find(document_.Selection().Objects, *ref) != document_.Selection().Objects.end()
                    ? TDrag::Pending
                    : TDrag::None;
        return;
    }
    // A title bar click selects that band alone, or with Shift toggles it.
    if (const auto band = scene_->BandTitleAt(point)) {
        const auto at = std::ranges::find(selection.Bands, *band);
        if (!shift)
            selection = {{}, {*band}};
        else if (at != selection.Bands.end())
            selection.Bands.erase(at);
        else
            selection.Bands.push_back(*band);
        document_.Select(selection);
        return;
    }
    // An empty rect_ lets Release tell a plain click on empty space from a rubber-band drag.
    drag_ = TDrag::Rubber;
    rect_ = {};
}

void TfrxSurfaceView::mouseMoveEvent(QMouseEvent* event)
{
    const QPointF point = mapToScene(event->position().toPoint());
    if (drag_ == TDrag::None)
        return UpdateCursor(point);
    if (drag_ == TDrag::Pending) {
        // Under the platform drag distance in pixels the press stays a click and nothing moves.
        if ((event->position().toPoint() - pressPos_).manhattanLength() < QApplication::startDragDistance())
            return;
        drag_ = TDrag::Move;
    }
    Drag(point);
}

void TfrxSurfaceView::Drag(QPointF point)
{
    // Delta from the press, not the last move, so every move recomputes the whole drag and
    // rounding doesn't accumulate.
    const QPointF delta = point - pressPoint_;
    switch (drag_) {
    case TDrag::Move: {
        // Guides are shown only in the band of the first selected object.
        const TfrxSnap snap = document_.SnapMove(delta, gridStep_);
        moved_ = snap.Delta;
        scene_->ShowMoved(moved_);
        scene_->ShowGuides(document_.Selection().Objects.front().Band, snap.Guides);
        break;
    }
    case TDrag::Resize: {
        QRectF rect = startRect_;
        // Only one horizontal and one vertical edge moves. Example: box (10,10,40,6) dragged by
        // its right edge 5 mm gives width 45; by its left edge, left 15 and width 35.
        if (edges_ & Qt::LeftEdge)
            rect.setLeft(rect.left() + delta.x());
        else if (edges_ & Qt::RightEdge)
            rect.setRight(rect.right() + delta.x());
        if (edges_ & Qt::TopEdge)
            rect.setTop(rect.top() + delta.y());
        else if (edges_ & Qt::BottomEdge)
            rect.setBottom(rect.bottom() + delta.y());
        const TfrxSnap snap = document_.SnapResize(rect, edges_, gridStep_);
        rect_ = snap.Rect;
        scene_->ShowObjectRect(pressed_, rect_);
        scene_->ShowGuides(pressed_.Band, snap.Guides);
        break;
    }
    case TDrag::BandHeight:
        // Only y is snapped and height can't go below 0. Example: step 2.5, start 20, delta 3.4:
        // 23.4 snaps to 22.5.
        height_ = std::max(0.0, Snapped({0, startHeight_ + delta.y()}).y());
        scene_->ShowBandHeight(band_, height_);
        break;
    case TDrag::Rubber:
        // Normalised so dragging up or left still gives a positive rectangle.
        rect_ = QRectF(pressPoint_, point).normalized();
        scene_->ShowRubberBand(rect_);
        break;
    case TDrag::Insert:
        // The far corner is snapped in band mm and may lie above or left of the start, giving
        // negative sizes.
        rect_.setBottomRight(Snapped(point - scene_->BandOrigin(band_)));
        // Shifted back to scene mm for display.
        scene_->ShowRubberBand(rect_.translated(scene_->BandOrigin(band_)));
        break;
    case TDrag::None:
    case TDrag::Pending:
        break;
    }
}

void TfrxSurfaceView::mouseReleaseEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    Release();
    event->accept();
}

void TfrxSurfaceView::Release()
{
    // drag_ is reset before any document call, and the guides and rubber band are hidden whatever
    // the drag was.
    const TDrag drag = std::exchange(drag_, TDrag::None);
    scene_->ShowGuides(-1, {});
    scene_->ShowRubberBand({});
    // Each branch tells the document once; its Changed() shows the result.
    switch (drag) {
    case TDrag::Pending:
        // A click on one of several selected objects picks it alone.
        if (!shift_ && document_.Selection().Objects.size() > 1)
            document_.Select({{pressed_}, {}});
        break;
    case TDrag::Move:
        // With no movement the document won't change and rebuild, so the items are put back here;
        // exchange clears moved_ for the next drag.
        if (moved_.isNull())
            scene_->ShowMoved({});
        else
            document_.MoveSelection(std::exchange(moved_, {}));
        break;
    case TDrag::Resize:
        // A resize that ends where it began tells the document nothing.
        if (rect_ == startRect_)
            break;
        // Lines keep their direction; other kinds are normalised so width and height come out
        // positive.
        document_.SetObjectRect(pressed_, document_.Object(pressed_).Kind() == TfrxViewKind::vkLine
                                              ? rect_
                                              : rect_.normalized());
        break;
    case TDrag::BandHeight:
        if (height_ != startHeight_)
            document_.ResizeBand(band_, height_);
        break;
    case TDrag::Rubber: {
        // A press on empty space with no movement clears the selection, or keeps it with Shift.
        if (rect_.isNull()) {
            if (!shift_)
                document_.Select({});
            break;
        }
        // Shift adds the touched objects to the current selection without duplicates; bands are
        // always dropped.
        TfrxDesignSelection selection = shift_ ? document_.Selection() : TfrxDesignSelection{};
        for (const TfrxObjectRef ref : scene_->ObjectsTouching(rect_))
            if (std::ranges::find(selection.Objects, ref) == selection.Objects.end())
                selection.Objects.push_back(ref);
        selection.Bands.clear();
        document_.Select(selection);
        break;
    }
    case TDrag::Insert:
        InsertAt(rect_);
        break;
    case TDrag::None:
        break;
    }
}

void TfrxSurfaceView::CancelDrag()
{
    // A drag in progress has only changed items, so rebuilding from the document restores them;
    // with no drag nothing happens.
    if (std::exchange(drag_, TDrag::None) != TDrag::None)
        scene_->Rebuild();  // shown as it was: the document never heard of the drag
}

void TfrxSurfaceView::InsertAt(QRectF rect)
{
    // Reached only from a press made with the tool set; the tool is dropped after one insert.
    const TfrxViewKind kind = *insertTool_;
    SetInsertTool(std::nullopt);
    // A click rather than a drag: the kind's usual size.
    const double least = std::max(gridStep_, MinInsertDrag);
    if (std::abs(rect.width()) < least && std::abs(rect.height()) < least)
        rect.setSize(DefaultSize(kind));
    // A line keeps the direction it was drawn in.
    document_.InsertObject(kind, band_, kind == TfrxViewKind::vkLine ? rect : rect.normalized());
}

void TfrxSurfaceView::mouseDoubleClickEvent(QMouseEvent* event)
{
    if (event->button() != Qt::LeftButton)
        return event->ignore();
    const auto ref = scene_->ObjectAt(mapToScene(event->position().toPoint()));
    // Only memos ask to be edited; a double click elsewhere is accepted and does nothing more.
    if (ref && document_.Object(*ref).Kind() == TfrxViewKind::vkMemo)
        emit MemoEditRequested(*ref);
    event->accept();
}

void TfrxSurfaceView::UpdateCursor(QPointF point)
{
    // Same priority as Press: insert tool, handle, band edge.
    Qt::CursorShape shape = Qt::ArrowCursor;
    if (insertTool_)
        shape = Qt::CrossCursor;
    else if (const auto handle = scene_->HandleAt(point))
        shape = CursorOf(handle->second);
    else if (scene_->BandEdgeAt(point, EdgePixels / PixelsPerMm()))
        shape = Qt::SizeVerCursor;
    viewport()->setCursor(shape);
}

// Keyboard.

void TfrxSurfaceView::keyPressEvent(QKeyEvent* event)
{
    const TfrxDesignSelection& selection = document_.Selection();
    const auto direction = ArrowDirection(event->key());
    if (direction && !selection.Objects.empty()) {
        const auto modifiers = event->modifiers();
        // Example: grid 2.5 and Left gives (-2.5, 0); with Ctrl (-0.1, 0).
        const QPointF step = *direction * (modifiers & Qt::ControlModifier ? FineStep : gridStep_);
        // Shift changes the selection's size by the step instead of moving it.
        if (modifiers & Qt::ShiftModifier)
            document_.ResizeSelection({step.x(), step.y()});
        else
            document_.MoveSelection(step);
        return event->accept();
    }
    // Objects are deleted first; bands go only when no object is selected.
    if (event->key() == Qt::Key_Delete && !selection.Objects.empty()) {
        document_.DeleteSelection();
        return event->accept();
    }
    if (event->key() == Qt::Key_Delete && !selection.Bands.empty()) {
        std::vector<int> bands = selection.Bands;
        std::ranges::sort(bands, std::greater<>());  // the later ones first: the indexes stay right
        // The macro groups the deletions so one undo restores them all.
        document_.UndoStack().beginMacro(QStringLiteral("Bant sil"));
        for (const int band : bands)
            document_.DeleteBand(band);
        document_.UndoStack().endMacro();
        return event->accept();
    }
    // Escape does the first that applies: cancel the drag, drop the insert tool, clear the
    // selection.
    if (event->key() == Qt::Key_Escape) {
        if (drag_ != TDrag::None)
            CancelDrag();
        else if (insertTool_)
            SetInsertTool(std::nullopt);
        else
            document_.Select({});
        return event->accept();
    }
    // Other keys go to the base view, e.g. for scrolling.
    QGraphicsView::keyPressEvent(event);
}

void TfrxSurfaceView::wheelEvent(QWheelEvent* event)
{
    // Without Ctrl the wheel scrolls as usual.
    if (!(event->modifiers() & Qt::ControlModifier))
        return QGraphicsView::wheelEvent(event);
    // The point under the mouse stays under it.
    const QPoint mouse = event->position().toPoint();
    const QPointF anchor = mapToScene(mouse);
    // One notch is 120 units and multiplies the zoom by ZoomStep; two notches by its square, and
    // turning back divides.
    SetZoom(zoom_ * std::pow(TfrxDesignView::ZoomStep, event->angleDelta().y() / 120.0));
    // How far the anchor moved on screen; scrolling by that brings it back under the mouse, within
    // the scroll bars' range.
    const QPoint shift = mapFromScene(anchor) - mouse;
    horizontalScrollBar()->setValue(horizontalScrollBar()->value() + shift.x());
    verticalScrollBar()->setValue(verticalScrollBar()->value() + shift.y());
    event->accept();
}

// Fields dropped from the data tree.

std::optional<int> TfrxSurfaceView::DropBand(const QDropEvent& event) const
{
    // Only field drags count, and only over a band's area, not its title bar.
    if (!event.mimeData() || !TfrxFieldDrag::Field(*event.mimeData()))
        return std::nullopt;
    return scene_->BandAreaAt(mapToScene(event.position().toPoint()));
}

void TfrxSurfaceView::dragEnterEvent(QDragEnterEvent* event)
{
    // Entering anywhere is accepted so that moves over the bands are offered.
    if (event->mimeData() && TfrxFieldDrag::Field(*event->mimeData()))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrxSurfaceView::dragMoveEvent(QDragMoveEvent* event)
{
    // Accepted only over a band area, so the cursor shows refusal elsewhere.
    if (DropBand(*event))
        event->acceptProposedAction();
    else
        event->ignore();
}

void TfrxSurfaceView::dropEvent(QDropEvent* event)
{
    const auto band = DropBand(*event);
    if (!band)
        return event->ignore();
    // DropBand has already checked that the data holds a field.
    const TfrxDraggedField field = *TfrxFieldDrag::Field(*event->mimeData());
    // The drop point relative to the band's origin, snapped to the grid.
    const QPointF at = Snapped(mapToScene(event->position().toPoint()) - scene_->BandOrigin(*band));
    document_.DropField(*band, at, field.DataSet, field.Field, field.Blob);
    event->acceptProposedAction();
    // Focus returns to the surface after the drop, so keys act here.
    setFocus(Qt::OtherFocusReason);
}
