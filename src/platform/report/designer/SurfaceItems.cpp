/*
 * Draws the designer's surface as graphics items in scene units of millimetres: the paper with its
 * printable area, each band with its grid and title strip, each report object in its kind's look,
 * the selection handles and the alignment guides. An object item draws from its own clone of the
 * view, and SetRect keeps that clone in step with the item's position. Items whose geometry
 * changes call prepareGeometryChange before changing what boundingRect reads. The handles item
 * reports which box and which edges a point falls on.
 */
#include "SurfaceItems.h"

#include <QPainter>
#include <QPainterPathStroker>
#include <QStyleOptionGraphicsItem>

#include <cmath>

namespace {

constexpr double TextGap = 0.5;             // mm between a box's edge and its text
constexpr double MinGridPixels = 6;         // grid lines closer than this are thinned out
constexpr double LineHitWidth = 1.5;        // mm: how near a line a click picks it
const QColor GridColour(232, 232, 232);
const QColor OutlineColour(170, 170, 170);  // of what prints no frame
const QColor HandleColour(0, 90, 200);
const QColor GuideColour(230, 0, 120);

QFont FontOf(const TfrxFont& font)
{
    QFont result(font.Name);
    result.setPointSizeF(font.Size);
    result.setBold(font.Bold);
    result.setItalic(font.Italic);
    result.setUnderline(font.Underline);
    return result;
}

// Text in a font sized in points, into a box in mm: drawn in device pixels
// of 100 % so that a point is as tall as on paper.
void DrawText(QPainter* painter, const QRectF& rect, const TfrxFont& font, int flags, const QString& text)
{
    // At 96 dpi a pixel is 25.4/96 mm, about 0.26 mm. Scaling by this makes one unit a pixel, so
    // the font's point size resolves as at 100 %, and the box is divided back into pixels.
    const double unit = 25.4 / painter->device()->logicalDpiY();  // mm a pixel
    painter->save();
    painter->scale(unit, unit);
    painter->setFont(FontOf(font));
    painter->setPen(font.Color);
    painter->drawText(QRectF(rect.topLeft() / unit, rect.size() / unit), flags, text);
    painter->restore();
}

const TfrxFont CaptionFont{QStringLiteral("Sans Serif"), 7};

int Flags(TfrxHAlign h, TfrxVAlign v, bool wrap)
{
    constexpr Qt::Alignment horizontal[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight, Qt::AlignJustify};
    constexpr Qt::Alignment vertical[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
    // The alignments are indexed by the enums' integer values, so these must run left, centre,
    // right, justify and top, centre, bottom from 0.
    return int(horizontal[int(h)] | vertical[int(v)]) | (wrap ? Qt::TextWordWrap : 0);
}

QBrush FillOf(const QColor& fill, const TfrxGradient& gradient, const QRectF& rect)
{
    // An invalid fill colour means no fill at all, whether or not a gradient is set.
    if (!fill.isValid())
        return Qt::NoBrush;
    if (!gradient.Any())
        return fill;
    // A horizontal gradient runs from the left edge to the right; any other runs from the top to
    // the bottom.
    const QPointF end = gradient.Direction == TfrxGradientDirection::gdHorizontal ? rect.topRight() : rect.bottomLeft();
    QLinearGradient linear(rect.topLeft(), end);
    linear.setColorAt(0, fill);
    linear.setColorAt(1, gradient.EndColor);
    return linear;
}

// The frame's sides; a box without one is outlined faintly, for the designer only.
void DrawFrame(QPainter* painter, const QRectF& rect, const TfrxFrame& frame)
{
    if (!frame.Any()) {
        // A pen of width 0 is cosmetic, one pixel wide at any zoom.
        painter->setPen(QPen(OutlineColour, 0, Qt::DotLine));
        painter->setBrush(Qt::NoBrush);
        painter->drawRect(rect);
        return;
    }
    // The frame's width is in scene units, millimetres, and square caps close the corners where
    // the sides meet.
    painter->setPen(QPen(frame.Color, frame.Width, Qt::SolidLine, Qt::SquareCap));
    if (frame.Left)
        painter->drawLine(rect.topLeft(), rect.bottomLeft());
    if (frame.Top)
        painter->drawLine(rect.topLeft(), rect.topRight());
    if (frame.Right)
        painter->drawLine(rect.topRight(), rect.bottomRight());
    if (frame.Bottom)
        painter->drawLine(rect.bottomLeft(), rect.bottomRight());
}

// A box standing for what the designer does not draw as printed.
void DrawLabelled(QPainter* painter, const QRectF& rect, const QString& label)
{
    painter->fillRect(rect, QColor(245, 245, 250));
    DrawText(painter, rect.adjusted(TextGap, TextGap, -TextGap, -TextGap), CaptionFont,
             Qt::AlignCenter | Qt::TextWordWrap, label);
}

// A landscape with the sun: where a picture will be.
void DrawPictureMark(QPainter* painter, const QRectF& rect)
{
    painter->fillRect(rect, QColor(240, 244, 248));
    // The mark is a square half as large as the box's shorter side, centred in the box; a box of
    // no width or height gets only the fill.
    const double side = std::min(rect.width(), rect.height()) / 2;
    if (side <= 0)
        return;
    const QRectF mark(rect.center() - QPointF(side / 2, side / 2), QSizeF(side, side));
    painter->setPen(QPen(QColor(120, 140, 160), 0));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(mark);
    painter->drawEllipse(QRectF(mark.left() + side * 0.6, mark.top() + side * 0.15, side * 0.2, side * 0.2));
    const QPointF hills[] = {{mark.left(), mark.bottom()},
                             {mark.left() + side * 0.35, mark.top() + side * 0.45},
                             {mark.left() + side * 0.6, mark.top() + side * 0.75},
                             {mark.left() + side * 0.75, mark.top() + side * 0.6},
                             {mark.right(), mark.bottom()}};
    painter->drawPolyline(hills, std::size(hills));
}

void DrawImage(QPainter* painter, const QRectF& rect, const QImage& image, const TfrxPictureView& picture)
{
    QRectF target = rect;
    if (!picture.Stretched)
        target.setSize(QSizeF(image.size()) * 25.4 / 96);
    else if (picture.KeepAspectRatio)
        target.setSize(QSizeF(image.size()).scaled(rect.size(), Qt::KeepAspectRatio));
    if (picture.Center)
        target.moveCenter(rect.center());
    painter->save();
    // Clipping keeps an unstretched or centred image from spilling past the box.
    painter->setClipRect(rect);
    painter->drawImage(target, image);
    painter->restore();
}

QString KindCaption(TfrxBandKind kind)
{
    switch (kind) {
    case TfrxBandKind::bkReportTitle:
        return QStringLiteral("Rapor başlığı");
    case TfrxBandKind::bkPageHeader:
        return QStringLiteral("Sayfa başlığı");
    case TfrxBandKind::bkMasterData:
        return QStringLiteral("Ana veri");
    case TfrxBandKind::bkPageFooter:
        return QStringLiteral("Sayfa altlığı");
    case TfrxBandKind::bkReportSummary:
        return QStringLiteral("Rapor özeti");
    case TfrxBandKind::bkGroupHeader:
        return QStringLiteral("Grup başlığı");
    case TfrxBandKind::bkGroupFooter:
        return QStringLiteral("Grup altlığı");
    case TfrxBandKind::bkChild:
        return QStringLiteral("Alt bant");
    }
    // A kind outside the enum gives an empty caption.
    return {};
}

}  // namespace

QString BandCaption(const TfrxBand& band)
{
    QString caption = KindCaption(band.Kind) + QStringLiteral(": ") + band.Name;
    // The data set's name is added only for master data bands, as in "Ana veri: Band1 (Orders)".
    if (band.Kind == TfrxBandKind::bkMasterData && !band.DataSetName.isEmpty())
        caption += QStringLiteral(" (%1)").arg(band.DataSetName);
    return caption;
}

// Paper.

TfrxPaperItem::TfrxPaperItem(const TfrxReportPage& page, double height)
    : paper_(0, 0, page.PageWidth(), height),
      printable_(QPointF(page.LeftMargin, page.TopMargin),
                 QPointF(page.PageWidth() - page.RightMargin, page.PageHeight() - page.BottomMargin))
{
}

QRectF TfrxPaperItem::boundingRect() const
{
    // The shadow is drawn 0.6 mm down and to the right, inside the extra millimetre.
    return paper_.adjusted(0, 0, 1, 1);  // with its shadow
}

void TfrxPaperItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    // The shadow is painted first and the white paper over it, which leaves a grey edge at the
    // right and bottom.
    painter->fillRect(paper_.translated(0.6, 0.6), QColor(150, 150, 150));
    painter->fillRect(paper_, Qt::white);
    painter->setPen(QPen(QColor(140, 140, 140), 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    // The dashed rectangle marks the page's margins.
    painter->drawRect(printable_);
}

// Bands.

TfrxBandItem::TfrxBandItem(const TfrxBand& band, double width)
    : caption_(BandCaption(band)), width_(width), height_(band.Height)
{
    setFlag(ItemUsesExtendedStyleOption);
}

QRectF TfrxBandItem::boundingRect() const
{
    // The title strip sits above y 0, at negative y, and the extra 0.5 mm below leaves room for
    // the bottom line's pen.
    return QRectF(0, -TitleHeight, width_, TitleHeight + height_).adjusted(0, 0, 0, 0.5);
}

void TfrxBandItem::SetHeight(double height)
{
    // The bounding rect depends on height_, so the scene must be told before height_ changes.
    prepareGeometryChange();
    height_ = height;
}

void TfrxBandItem::SetSelected(bool selected)
{
    if (selected_ != selected) {
        selected_ = selected;
        update();
    }
}

void TfrxBandItem::SetGrid(double step, bool shown)
{
    gridStep_ = step;
    gridShown_ = shown;
    update();
}

void TfrxBandItem::paint(QPainter* painter, const QStyleOptionGraphicsItem* option, QWidget*)
{
    const QRectF area = Area();
    const QRectF exposed = option->exposedRect;
    // The world transform's horizontal scale is the number of device pixels a millimetre takes at
    // this zoom.
    const double pixels = painter->worldTransform().m11();  // a mm on screen
    if (gridShown_ && gridStep_ > 0 && pixels > 0) {
        // The step is widened to a whole multiple of the grid so that lines stay at least 6 pixels
        // apart; a 1 mm grid at 2 pixels a mm is drawn every 3 mm.
        const double step = gridStep_ * std::ceil(MinGridPixels / (gridStep_ * pixels));
        // Only the exposed part of the area is drawn, with lines on multiples of the step measured
        // from the band's origin.
        const QRectF drawn = area.intersected(exposed);
        std::vector<QLineF> lines;
        for (double x = std::ceil(drawn.left() / step) * step; x <= drawn.right(); x += step)
            lines.emplace_back(x, drawn.top(), x, drawn.bottom());
        for (double y = std::ceil(drawn.top() / step) * step; y <= drawn.bottom(); y += step)
            lines.emplace_back(drawn.left(), y, drawn.right(), y);
        painter->setPen(QPen(GridColour, 0));
        painter->drawLines(lines.data(), int(lines.size()));
    }
    painter->setPen(QPen(OutlineColour, 0, Qt::DashLine));
    painter->setBrush(Qt::NoBrush);
    painter->drawRect(area);
    painter->setPen(QPen(QColor(110, 110, 110), 0));
    painter->drawLine(area.bottomLeft(), area.bottomRight());  // dragged to resize the band
    // The title is skipped when only the area needs repainting.
    if (!exposed.intersects(Title()))
        return;
    painter->fillRect(Title(), selected_ ? QColor(255, 214, 140) : QColor(221, 230, 241));
    DrawText(painter, Title().adjusted(1, 0, -1, 0), CaptionFont, Qt::AlignLeft | Qt::AlignVCenter, caption_);
}

// Objects.

TfrxObjectItem::TfrxObjectItem(const TfrxView& view, QImage picture, QGraphicsItem* parent)
    : QGraphicsItem(parent), view_(view.Clone()), picture_(std::move(picture))
{
    // Text is slow to draw: a dragged object is blitted rather than drawn again.
    setCacheMode(DeviceCoordinateCache);
    // Drawing is in item coordinates starting at 0, 0; the view's own position places the item.
    setPos(view.Left, view.Top);
}

QRectF TfrxObjectItem::boundingRect() const
{
    constexpr double pen = 1;  // room for the widest frame or line
    // normalized covers a line whose Width or Height is negative, and the 1 mm margin leaves room
    // for pens drawn across the edge.
    return QRectF(0, 0, view_->Width, view_->Height).normalized().adjusted(-pen, -pen, pen, pen);
}

QPainterPath TfrxObjectItem::shape() const
{
    QPainterPath path;
    if (view_->Kind() != TfrxViewKind::vkLine) {
        // Every kind except a line is hit anywhere in its box.
        path.addRect(QRectF(0, 0, view_->Width, view_->Height).normalized());
        return path;
    }
    path.moveTo(0, 0);
    path.lineTo(view_->Width, view_->Height);
    QPainterPathStroker stroker;
    // A line is hit within a 1.5 mm wide band along it, from 0, 0 to Width, Height.
    stroker.setWidth(LineHitWidth);
    return stroker.createStroke(path);
}

void TfrxObjectItem::SetRect(const QRectF& rect)
{
    prepareGeometryChange();
    // The clone's position is updated together with the item's, so both name the same place.
    view_->Left = rect.left();
    view_->Top = rect.top();
    view_->Width = rect.width();
    view_->Height = rect.height();
    setPos(rect.topLeft());
}

void TfrxObjectItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    const QRectF box(0, 0, view_->Width, view_->Height);
    const QRectF inner = box.adjusted(TextGap, TextGap, -TextGap, -TextGap);
    switch (view_->Kind()) {
    case TfrxViewKind::vkMemo: {
        // The static_cast relies on Kind() naming the view's real type.
        const auto& memo = static_cast<const TfrxMemoView&>(*view_);
        painter->fillRect(box, FillOf(memo.Fill, memo.Gradient, box));
        DrawText(painter, inner, memo.Font, Flags(memo.HAlign, memo.VAlign, memo.WordWrap), memo.Text);
        // The frame is drawn last, over the fill and the text.
        DrawFrame(painter, box, memo.Frame);
        break;
    }
    case TfrxViewKind::vkPicture: {
        const auto& picture = static_cast<const TfrxPictureView&>(*view_);
        if (picture_.isNull())
            DrawPictureMark(painter, box);
        else
            DrawImage(painter, box, picture_, picture);
        // A picture bound to data shows its data set and field in its top-left corner, as in
        // "Orders.Photo".
        if (!picture.DataField.isEmpty())
            DrawText(painter, inner, CaptionFont, Qt::AlignLeft | Qt::AlignTop,
                     QStringLiteral("%1.%2").arg(picture.DataSet, picture.DataField));
        DrawFrame(painter, box, picture.Frame);
        break;
    }
    case TfrxViewKind::vkLine: {
        const auto& line = static_cast<const TfrxLineView&>(*view_);
        painter->setPen(QPen(line.Color, line.LineWidth));
        painter->drawLine(QPointF(0, 0), QPointF(line.Width, line.Height));
        break;
    }
    case TfrxViewKind::vkShape: {
        const auto& shape = static_cast<const TfrxShapeView&>(*view_);
        painter->setPen(QPen(shape.Color, shape.LineWidth));
        painter->setBrush(FillOf(shape.Fill, shape.Gradient, box));
        if (shape.Shape == TfrxShapeKind::skEllipse)
            painter->drawEllipse(box);
        else if (shape.Shape == TfrxShapeKind::skRoundRectangle)
            painter->drawRoundedRect(box, 2, 2);
        else
            painter->drawRect(box);
        break;
    }
    case TfrxViewKind::vkBarcode: {
        const auto& barcode = static_cast<const TfrxBarcodeView&>(*view_);
        const QString type = barcode.BarType == TfrxBarType::btQR ? QStringLiteral("QR") : QStringLiteral("Code 128");
        DrawLabelled(painter, box, QStringLiteral("Barkod (%1)\n%2").arg(type, barcode.Text));
        DrawFrame(painter, box, {});
        break;
    }
    case TfrxViewKind::vkCheckBox: {
        const auto& check = static_cast<const TfrxCheckBoxView&>(*view_);
        DrawLabelled(painter, box, QStringLiteral("☑ %1").arg(check.Expression));
        DrawFrame(painter, box, check.Frame);
        break;
    }
    case TfrxViewKind::vkRichText: {
        const auto& rich = static_cast<const TfrxRichTextView&>(*view_);
        // Rich text gets its fill without a gradient, and its text is drawn plainly, wrapped from
        // the top left.
        painter->fillRect(box, FillOf(rich.Fill, {}, box));
        DrawText(painter, inner, rich.Font, Qt::AlignLeft | Qt::AlignTop | Qt::TextWordWrap, rich.Text);
        DrawFrame(painter, box, rich.Frame);
        break;
    }
    }
}

// Handles.

TfrxHandlesItem::TfrxHandlesItem()
{
    // A z value of 1000 draws the handles above items of lower z.
    setZValue(1000);
}

QRectF TfrxHandlesItem::boundingRect() const
{
    return bounds_;
}

void TfrxHandlesItem::SetBoxes(std::vector<QRectF> boxes, double size)
{
    prepareGeometryChange();
    boxes_ = std::move(boxes);
    size_ = size;
    bounds_ = {};
    for (const QRectF& box : boxes_)
        bounds_ = bounds_.united(box.adjusted(-size_, -size_, size_, size_));
    // At 0, 0, the item's local coordinates are the scene's, in which the boxes are given.
    setPos(0, 0);
}

std::vector<std::pair<QRectF, Qt::Edges>> TfrxHandlesItem::Handles(const QRectF& box) const
{
    const auto at = [&](double x, double y, Qt::Edges edges) {
        // Each handle is a square of side size_, centred on its point.
        return std::pair{QRectF(x - size_ / 2, y - size_ / 2, size_, size_), edges};
    };
    const double cx = box.center().x();
    const double cy = box.center().y();
    // The handles run clockwise from the top-left corner, through each corner and mid-side, each
    // with the edges it stands for.
    return {at(box.left(), box.top(), Qt::LeftEdge | Qt::TopEdge),
            at(cx, box.top(), Qt::TopEdge),
            at(box.right(), box.top(), Qt::RightEdge | Qt::TopEdge),
            at(box.right(), cy, Qt::RightEdge),
            at(box.right(), box.bottom(), Qt::RightEdge | Qt::BottomEdge),
            at(cx, box.bottom(), Qt::BottomEdge),
            at(box.left(), box.bottom(), Qt::LeftEdge | Qt::BottomEdge),
            at(box.left(), cy, Qt::LeftEdge)};
}

std::optional<std::pair<int, Qt::Edges>> TfrxHandlesItem::HandleAt(QPointF point) const
{
    const QPointF local = point - pos();
    // Boxes are searched from the last, which paint draws last, so where handles overlap, the one
    // on top is found.
    for (int i = int(boxes_.size()) - 1; i >= 0; --i)
        for (const auto& [rect, edges] : Handles(boxes_[i]))
            if (rect.contains(local))
                return std::pair{i, edges};
    return std::nullopt;
}

void TfrxHandlesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QPen(Qt::white, 0));
    painter->setBrush(HandleColour);
    for (const QRectF& box : boxes_)
        for (const auto& handle : Handles(box))
            painter->drawRect(handle.first);
}

// Guides.

void TfrxGuidesItem::SetLines(std::vector<QLineF> lines)
{
    prepareGeometryChange();
    lines_ = std::move(lines);
    bounds_ = {};
    for (const QLineF& line : lines_)
        bounds_ = bounds_.united(QRectF(line.p1(), line.p2()).normalized().adjusted(-0.5, -0.5, 0.5, 0.5));
}

void TfrxGuidesItem::paint(QPainter* painter, const QStyleOptionGraphicsItem*, QWidget*)
{
    painter->setPen(QPen(GuideColour, 0, Qt::DashLine));
    // All guides are drawn with one dashed cosmetic pen, one pixel wide at any zoom.
    painter->drawLines(lines_.data(), int(lines_.size()));
}
