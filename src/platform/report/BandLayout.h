#pragma once

#include "PreparedPage.h"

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

namespace TfrxBandLayout {

// Stretching memos grow to their text (no taller than `maxHeight`), the
// objects under a grown one (overlapping it from left to right) move down
// by its growth, the band grows by as much as its lowest object moved down,
// and MaxHeight memos reach down as far as they did before the band grew.
TfrxLaidOutBand LayOut(double height, std::vector<TfrxBandObject> objects, double maxHeight);

// Moves an item by `offset` mm.
void Move(TfrxDrawItem& item, QPointF offset);

}  // namespace TfrxBandLayout
