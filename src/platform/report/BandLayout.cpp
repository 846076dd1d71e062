/*
 * Lays out one band for printing: stretching text objects grow to their measured text, objects
 * under a grown one are pushed down, and the band's height grows by how far its lowest edge passes
 * its designed bottom. LayOut takes each item's bounds and needed height, assigns shifts in
 * top-to-bottom order so a push passes down a chain, then resizes texts and moves every item with
 * Move. TfrxTextHeights is owned by the caller and shared across calls, so a repeated text is
 * measured once.
 */
#include "BandLayout.h"

#include <algorithm>
#include <numeric>

namespace {

// The box an item covers. A line's two ends become a rectangle with non-negative sides, so a
// vertical or horizontal line gives zero width or height. Any other item gives its Rect.
QRectF Bounds(const TfrxDrawItem& item)
{
    return std::visit([](const auto& i) -> QRectF {
        if constexpr (requires { i.Line; })
            return QRectF(i.Line.p1(), i.Line.p2()).normalized();
        else
            return i.Rect;
    }, item);
}

// Whether `lower` lies under `upper` (at or below its bottom, sharing some of its width).
bool IsUnder(const QRectF& lower, const QRectF& upper)
{
    // Lets an object whose top lies a rounding hair above the other's bottom still count as under
    // it.
    constexpr double tolerance = 1e-6;
    if (lower.top() < upper.bottom() - tolerance)
        return false;
    // The shared horizontal span. Rectangles that only touch at an edge have left == right and do
    // not count, unless one of them is a line with no width.
    const double left = std::max(lower.left(), upper.left());
    const double right = std::min(lower.right(), upper.right());
    // A vertical line has no width: it counts where it stands inside the other.
    return left < right || (left == right && (lower.width() == 0 || upper.width() == 0));
}

}  // namespace

// Texts longer than MaxKeptLength are measured every time and never stored, which bounds the
// cache. The key holds everything that changes the height: font name, size, the three style bits
// packed as 1|2|4, the rect width and the painter's flags, each ended by a newline, then the text.
// Items that differ only in height or position share one entry.
double TfrxTextHeights::Of(const TfrxTextItem& item)
{
    if (item.Text.size() > MaxKeptLength)
        return TfrxPagePainter::TextHeight(item);
    const TfrxFont& font = item.Font;
    const QString key = QStringLiteral("%1\n%2\n%3\n%4\n%5\n")
                            .arg(font.Name)
                            .arg(font.Size, 0, 'g', 12)
                            .arg(int(font.Bold) | int(font.Italic) << 1 | int(font.Underline) << 2)
                            .arg(item.Rect.width(), 0, 'g', 12)
                            .arg(TfrxPagePainter::TextFlags(item))
                        + item.Text;
    if (const auto known = heights_.constFind(key); known != heights_.constEnd())
        return *known;
    // When the cache is full it is emptied at once rather than one entry being evicted; later
    // texts fill it again.
    if (heights_.size() >= MaxKept)
        heights_.clear();
    return *heights_.insert(key, TfrxPagePainter::TextHeight(item));
}

namespace TfrxBandLayout {

TfrxLaidOutBand LayOut(double height, std::vector<TfrxBandObject> objects, double maxHeight, TfrxTextHeights& heights)
{
    const std::size_t count = objects.size();
    // When nothing stretches, items keep their designed places and the band keeps its height. The
    // items are moved out of `objects`, which is taken by value.
    if (std::all_of(objects.begin(), objects.end(),
                    [](const TfrxBandObject& object) { return object.Stretch == TfrxStretchMode::smNone; })) {
        TfrxLaidOutBand band{height, {}};
        band.Items.reserve(count);
        for (TfrxBandObject& object : objects)
            band.Items.push_back(std::move(object.Item));
        return band;
    }
    std::vector<QRectF> designed(count);
    std::vector<double> needed(count);  // the height each object needs for itself
    for (std::size_t i = 0; i < count; ++i) {
        designed[i] = Bounds(objects[i].Item);
        needed[i] = designed[i].height();
        const auto* text = std::get_if<TfrxTextItem>(&objects[i].Item);
        // Only stretching texts grow, never below their designed height, and the text's measure is
        // capped at maxHeight. Example: designed 10, text needs 25, maxHeight 20: needed is 20.
        if (text && objects[i].Stretch != TfrxStretchMode::smNone)
            needed[i] = std::max(needed[i], std::min(heights.Of(*text), maxHeight));
    }
    // From the top down, each object moves by the most any grown object above it pushes.
    std::vector<std::size_t> order(count);
    std::iota(order.begin(), order.end(), 0);
    // A stable sort keeps the given order among objects with equal tops.
    std::stable_sort(order.begin(), order.end(),
                     [&](std::size_t a, std::size_t b) { return designed[a].top() < designed[b].top(); });
    std::vector<double> shift(count, 0);
    for (std::size_t n = 0; n < count; ++n) {
        const std::size_t i = order[n];
        for (std::size_t m = 0; m < n; ++m) {
            const std::size_t j = order[m];
            // How far j's bottom now lies below its designed bottom: its shift plus its growth.
            // Because j sorts earlier, its shift is already final. Example: j shifted 3 and grew
            // from 10 to 15, so push is 8.
            const double push = shift[j] + needed[j] - designed[j].height();
            if (push > 0 && IsUnder(designed[i], designed[j]))
                shift[i] = std::max(shift[i], push);
        }
    }
    double designedBottom = 0;
    double bottom = 0;
    for (std::size_t i = 0; i < count; ++i) {
        designedBottom = std::max(designedBottom, designed[i].bottom());
        // Example: objects at 0-10 and 20-30, the first grows to 15 and the second lies under it.
        // The second shifts 5, bottom is 20+5+10 = 35, designedBottom is 30, so growth is 5.
        bottom = std::max(bottom, designed[i].top() + shift[i] + needed[i]);
    }
    const double growth = std::max(0.0, bottom - designedBottom);

    TfrxLaidOutBand band{height + growth, {}};
    band.Items.reserve(count);
    for (std::size_t i = 0; i < count; ++i) {
        TfrxDrawItem& item = objects[i].Item;
        if (auto* text = std::get_if<TfrxTextItem>(&item)) {
            double newHeight = needed[i];
            // A MaxHeight text reaches down by the band's growth, minus its own shift, and is
            // never shorter than its text needs. Example: designed 10 at top 0, growth 5, shift 0:
            // height 15.
            if (objects[i].Stretch == TfrxStretchMode::smMaxHeight)
                newHeight = std::max(newHeight, designed[i].height() + growth - shift[i]);
            text->Rect.setHeight(newHeight);
        }
        Move(item, QPointF(0, shift[i]));
        band.Items.push_back(std::move(item));
    }
    return band;
}

// Lines move both ends and other items move their Rect. Items that also carry Bars move each bar
// by the same offset, so the bars keep their place in the rect.
void Move(TfrxDrawItem& item, QPointF offset)
{
    std::visit([&](auto& i) {
        if constexpr (requires { i.Line; })
            i.Line.translate(offset);
        else
            i.Rect.translate(offset);
        if constexpr (requires { i.Bars; }) {
            for (QRectF& bar : i.Bars)
                bar.translate(offset);
        }
    }, item);
}

}  // namespace TfrxBandLayout
