/*
 * Fits the program's BGR colours into the 56-entry palette a 97-2003 workbook writes. The
 * constructor starts from the default table and gives each colour already present its own index.
 * It then overwrites unused default slots, from the last slot backwards, with the remaining
 * colours. A colour still left over maps to the nearest entry by squared RGB distance.
 */
#include "Palette.h"

#include <algorithm>
#include <set>

namespace {

// Drops the top byte and swaps the outer two: 0x00332211 as BGR becomes 0x112233 as RGB.
quint32 BgrToRgb(int bgr)
{
    const quint32 value = quint32(bgr) & 0xFFFFFF;
    return ((value & 0xFF) << 16) | (value & 0xFF00) | ((value >> 16) & 0xFF);
}

// Sum of squared per-channel differences; all three channels count alike.
int Distance(quint32 a, quint32 b)
{
    int sum = 0;
    for (int shift = 0; shift < 24; shift += 8) {
        const int d = int((a >> shift) & 0xFF) - int((b >> shift) & 0xFF);
        sum += d * d;
    }
    return sum;
}

}  // namespace

const std::array<quint32, TPalette::Size>& TPalette::DefaultColors()
{
    static const std::array<quint32, Size> colors{
        0x000000, 0xFFFFFF, 0xFF0000, 0x00FF00, 0x0000FF, 0xFFFF00, 0xFF00FF, 0x00FFFF,  // 8-15
        0x800000, 0x008000, 0x000080, 0x808000, 0x800080, 0x008080, 0xC0C0C0, 0x808080,  // 16-23
        0x9999FF, 0x993366, 0xFFFFCC, 0xCCFFFF, 0x660066, 0xFF8080, 0x0066CC, 0xCCCCFF,  // 24-31
        0x000080, 0xFF00FF, 0xFFFF00, 0x00FFFF, 0x800080, 0x800000, 0x008080, 0x0000FF,  // 32-39
        0x00CCFF, 0xCCFFFF, 0xCCFFCC, 0xFFFF99, 0x99CCFF, 0xFF99CC, 0xCC99FF, 0xFFCC99,  // 40-47
        0x3366FF, 0x33CCCC, 0x99CC00, 0xFFCC00, 0xFF9900, 0xFF6600, 0x666699, 0x969696,  // 48-55
        0x003366, 0x339966, 0x003300, 0x333300, 0x993300, 0x993366, 0x333399, 0x333333,  // 56-63
    };
    return colors;
}

TPalette::TPalette(const std::vector<int>& usedBgrColors) : colors_(DefaultColors())
{
    // The set removes duplicates and orders the colours, so the result does not depend on the
    // order or repeats of the input.
    const std::set<int> used(usedBgrColors.begin(), usedBgrColors.end());
    std::array<bool, Size> taken{};
    std::vector<int> missing;
    for (const int bgr : used) {
        const auto exact = std::find(colors_.begin(), colors_.end(), BgrToRgb(bgr));
        if (exact == colors_.end()) {
            missing.push_back(bgr);
            continue;
        }
        // A colour found among the defaults keeps that slot, and marking it taken stops a missing
        // colour from overwriting it.
        taken[size_t(exact - colors_.begin())] = true;
        indices_[bgr] = quint8(FirstIndex + (exact - colors_.begin()));
    }
    // Missing colours replace unused defaults from the end, where the rarely
    // wanted dark shades are.
    int slot = Size - 1;
    for (const int bgr : missing) {
        // slot only moves down, so each replacement claims a fresh slot.
        while (slot >= 0 && taken[size_t(slot)])
            --slot;
        // All slots hold needed colours. The nearest current entry stands in, possibly a replaced
        // one, and the table is left unchanged.
        if (slot < 0) {
            const auto nearest = std::min_element(colors_.begin(), colors_.end(), [&](quint32 a, quint32 b) {
                return Distance(a, BgrToRgb(bgr)) < Distance(b, BgrToRgb(bgr));
            });
            indices_[bgr] = quint8(FirstIndex + (nearest - colors_.begin()));
            continue;
        }
        colors_[size_t(slot)] = BgrToRgb(bgr);
        taken[size_t(slot)] = true;
        indices_[bgr] = quint8(FirstIndex + slot);
        custom_ = true;
    }
}
