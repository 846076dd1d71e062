#pragma once

#include "PreparedPage.h"

#include <QHash>

#include <vector>

// One object of a band as printed this time: what it draws (from the band's
// top left corner, as designed) and how it stretches.
struct TfrxBandObject {
    TfrxDrawItem Item;
    TfrxStretchMode Stretch = TfrxStretchMode::smNone;
};

// A band laid out: its objects where they print and its height.
struct TfrxLaidOutBand {
    double Height = 0;
    std::vector<TfrxDrawItem> Items;
};

// The heights texts need in their width (TfrxPagePainter::TextHeight),
// kept: the same texts come again in many records, and in both passes of a
// report that counts its pages.
class TfrxTextHeights {
public:
    double Of(const TfrxTextItem& item);

private:
    // At most 64 MB of texts: a long text is measured each time.
    static constexpr qsizetype MaxKept = 65536;
    static constexpr qsizetype MaxKeptLength = 512;
    QHash<QString, double> heights_;
};

namespace TfrxBandLayout {

// Stretching memos grow to their text (no taller than `maxHeight`), the
// objects under a grown one (overlapping it from left to right) move down
// by its growth, the band grows by as much as its lowest object moved down,
// and MaxHeight memos reach down as far as they did before the band grew.
TfrxLaidOutBand LayOut(double height, std::vector<TfrxBandObject> objects, double maxHeight,
                       TfrxTextHeights& heights);

// Moves an item by `offset` mm.
void Move(TfrxDrawItem& item, QPointF offset);

}  // namespace TfrxBandLayout
