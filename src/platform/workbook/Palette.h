#pragma once

#include <QtGlobal>

#include <array>
#include <map>
#include <vector>

// The 56 colours a 97-2003 workbook may use (indices 8 to 63). Colours of the
// program are BGR integers; a colour the default palette lacks takes the slot
// of a default colour nobody uses, so that up to 56 distinct colours come out
// exact. Beyond that the nearest palette colour stands in.
class TPalette {
public:
    static constexpr int FirstIndex = 8;
    static constexpr int Size = 56;

    explicit TPalette(const std::vector<int>& usedBgrColors);

    // The palette index of a colour passed to the constructor.
    quint8 Index(int bgr) const { return indices_.at(bgr); }
    // Whether the palette differs from Excel's default one and must be written.
    bool IsCustom() const { return custom_; }
    // Colours as 0xRRGGBB, index FirstIndex first.
    const std::array<quint32, Size>& Colors() const { return colors_; }

    static const std::array<quint32, Size>& DefaultColors();

private:
    std::array<quint32, Size> colors_;
    std::map<int, quint8> indices_;
    bool custom_ = false;
};
