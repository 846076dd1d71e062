#pragma once

#include "PreparedPage.h"

#include <QByteArray>
#include <QImage>
#include <QSize>

#include <optional>

// What the PDF and RTF exports embed for a picture: a JPEG photo as its own
// bytes where they can be, other pictures as decoded pixels.

// The facts of a JPEG file that embedding needs, read from its headers.
struct TfrxJpegInfo {
    QSize Pixels;
    int Components = 0;       // 1 grey, 3 colour, 4 CMYK
    bool Sequential = false;  // baseline, extended or progressive Huffman coding: what every reader shows
    double DotsPerMm = 0;     // from the JFIF header; 0 when it names none
};

// Null when the bytes are not a JPEG file or its headers are damaged.
std::optional<TfrxJpegInfo> ReadJpegInfo(const QByteArray& bytes);

struct TfrxEmbeddedPicture {
    QByteArray Jpeg;  // the JPEG to embed as it is; empty when Image holds the pixels
    QImage Image;     // the decoded picture when it is not embedded as JPEG
    QSize Pixels;     // of what is embedded
    QSizeF Natural;   // its own size in mm, from its resolution, for pictures that are not stretched

    bool IsNull() const { return Pixels.isEmpty(); }
};

namespace TfrxPictureEmbedding {

// A JPEG keeps its own bytes unless it is stretched into a place where it has
// more than this many dots per inch; only then it is decoded, scaled down
// and encoded anew.
constexpr double MaxKeptDpi = 600;

// The picture to embed for `item`. A JPEG in grey or colour with
// sequential or progressive coding, within MaxKeptDpi of its shown size (or
// not stretched), is passed on as it is. A larger one is decoded at `dpi`
// of its shown size and re-encoded as JPEG; any other picture is decoded, no
// larger than `dpi` of its shown size when stretched. Null when the picture
// is missing, broken or too large to decode.
TfrxEmbeddedPicture Embed(const TfrxPictureItem& item, double dpi);

}  // namespace TfrxPictureEmbedding
