/*
 * Decides how an export embeds a picture item. A grey or colour sequential JPEG passes through as
 * its own bytes; it is recognised by walking its marker segments up to the frame header. Other
 * pictures, and JPEGs stretched beyond MaxKeptDpi, are decoded through
 * TfrxPagePainter::DecodePicture at the requested resolution. A scaled-down JPEG is encoded as
 * JPEG again; anything else goes out as a QImage. The natural size in mm comes from the file's
 * resolution, or 96 dpi when a JPEG names none.
 */
#include "EmbeddedPicture.h"

#include <QBuffer>

namespace {

constexpr double MmPerInch = 25.4;

// The quality of a JPEG encoded anew from a photo scaled down.
constexpr int ReencodedQuality = 90;

quint16 BigEndian16(const QByteArray& bytes, qsizetype at)
{
    return quint16(uchar(bytes[at]) << 8 | uchar(bytes[at + 1]));
}

// `segment` is the 0xFF of the APP0 marker. The identifier starts 4 bytes in, after the marker and
// length; units sit at +11 and the X density at +12. Units 1 means dots per inch and 2 dots per
// centimetre; any other unit, or a zero density, gives 0. Example: units 1 with density 300 gives
// 300/25.4, about 11.81 dots per mm.
double JfifDotsPerMm(const QByteArray& bytes, qsizetype segment, quint16 length)
{
    // "JFIF\0", version (2), units (1), X density (2), Y density (2).
    if (length < 14 || bytes.mid(segment + 4, 5) != QByteArrayView("JFIF\0", 5))
        return 0;
    const int units = uchar(bytes[segment + 11]);
    const quint16 density = BigEndian16(bytes, segment + 12);
    if (density == 0)
        return 0;
    if (units == 1)
        return density / MmPerInch;
    if (units == 2)
        return density / 10.0;
    return 0;
}

QByteArray EncodedJpeg(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "JPEG", ReencodedQuality);
    return bytes;
}

QSizeF NaturalSize(QSize pixels, double dotsPerMm)
{
    // Pixels divided by dots per mm gives mm; callers pass only positive resolutions.
    return QSizeF(pixels) / dotsPerMm;
}

// Pixels of an image with no resolution of its own are screen pixels.
constexpr double DefaultDotsPerMm = 96 / MmPerInch;

}  // namespace

std::optional<TfrxJpegInfo> ReadJpegInfo(const QByteArray& bytes)
{
    // Every JPEG starts with the SOI marker FF D8.
    if (!bytes.startsWith("\xFF\xD8"))
        return std::nullopt;
    TfrxJpegInfo info;
    qsizetype at = 2;
    // Marker segments up to the frame header; each has its length after the marker.
    while (at + 4 <= bytes.size()) {
        if (uchar(bytes[at]) != 0xFF)
            return std::nullopt;
        const uchar marker = uchar(bytes[at + 1]);
        // An 0xFF right after an 0xFF is padding before a marker, so the code steps one byte and
        // reads the marker again.
        if (marker == 0xFF) {  // fill byte
            ++at;
            continue;
        }
        const quint16 length = BigEndian16(bytes, at + 2);
        // The length counts itself but not the marker, so the next segment starts at at + 2 +
        // length. A length that runs past the data means the headers are damaged.
        if (length < 2 || at + 2 + length > bytes.size())
            return std::nullopt;
        // Only the first APP0 segment sets the resolution.
        if (marker == 0xE0 && info.DotsPerMm == 0)
            info.DotsPerMm = JfifDotsPerMm(bytes, at, length);
        // Frame (SOF) markers run from C0 to CF, except C4 (Huffman tables), C8 (reserved) and CC
        // (arithmetic conditioning).
        const bool frame = marker >= 0xC0 && marker <= 0xCF && marker != 0xC4 && marker != 0xC8 && marker != 0xCC;
        if (frame) {
            if (length < 8)
                return std::nullopt;
            const int precision = uchar(bytes[at + 4]);
            // After the length come precision (at+4), height (at+5), width (at+7) and component
            // count (at+9); QSize takes the width first. The check length >= 8 ensures these bytes
            // are inside the segment.
            info.Pixels = QSize(BigEndian16(bytes, at + 7), BigEndian16(bytes, at + 5));
            info.Components = uchar(bytes[at + 9]);
            // Sequential means 8-bit precision with marker C0, C1 or C2: baseline, extended or
            // progressive Huffman.
            info.Sequential = precision == 8 && marker <= 0xC2;
            if (info.Pixels.isEmpty())
                return std::nullopt;
            return info;
        }
        if (marker == 0xD9 || marker == 0xDA)  // end of image or scan before any frame
            return std::nullopt;
        at += 2 + length;
    }
    return std::nullopt;
}

namespace TfrxPictureEmbedding {

TfrxEmbeddedPicture Embed(const TfrxPictureItem& item, double dpi)
{
    // The size in inches, so pixelsAt(d) is the pixel count the shown area holds at d dpi, at
    // least 1×1. Example: 50.8 mm at 600 dpi is 1200 pixels.
    const QSizeF shown = item.Rect.size() / MmPerInch;  // inches
    const auto pixelsAt = [&](double atDpi) { return (shown * atDpi).toSize().expandedTo(QSize(1, 1)); };
    const std::optional<TfrxJpegInfo> jpeg = ReadJpegInfo(item.Picture);
    const bool kept = jpeg && jpeg->Sequential && (jpeg->Components == 1 || jpeg->Components == 3);
    if (kept) {
        const QSize limit = pixelsAt(MaxKeptDpi);
        // An unstretched kept JPEG always passes through as it is. A stretched one passes only
        // while both of its sides fit within the 600 dpi limit of its shown size.
        if (!item.Stretched || (jpeg->Pixels.width() <= limit.width() && jpeg->Pixels.height() <= limit.height()))
            return {item.Picture, QImage(), jpeg->Pixels,
                    NaturalSize(jpeg->Pixels, jpeg->DotsPerMm > 0 ? jpeg->DotsPerMm : DefaultDotsPerMm)};
    }
    const QImage image = TfrxPagePainter::DecodePicture(item, pixelsAt(dpi));
    if (image.isNull())
        return {};
    // dotsPerMeter / 1000 is dots per mm. max(1, …) keeps an image with no resolution from
    // dividing by zero.
    const QSizeF natural(image.width() * 1000.0 / std::max(1, image.dotsPerMeterX()),
                         image.height() * 1000.0 / std::max(1, image.dotsPerMeterY()));
    if (kept)  // a photo scaled down stays a photo
        return {EncodedJpeg(image), QImage(), image.size(), natural};
    return {QByteArray(), image, image.size(), natural};
}

}  // namespace TfrxPictureEmbedding
