/*
 * Tests reading the facts of a JPEG from its headers and embedding report pictures. Jpeg builds an
 * in-memory JPEG of one flat colour with a chosen size, pixel format, scan mode and resolution.
 * Photo wraps those bytes in a picture item placed in a fixed 30 x 40 mm rectangle. The tests pass
 * the bytes to ReadJpegInfo and to TfrxPictureEmbedding::Embed at 300 dpi. They check which
 * pictures keep their own JPEG bytes, which are re-encoded smaller, which are decoded to an image,
 * and which give nothing.
 */
#include "TestSupport.h"

#include "platform/report/EmbeddedPicture.h"

#include <gtest/gtest.h>

#include <QBuffer>
#include <QImage>
#include <QImageWriter>

namespace {

enum class TCoding { Baseline, Progressive };

QByteArray Jpeg(QSize size, QImage::Format format = QImage::Format_RGB32, TCoding coding = TCoding::Baseline,
                int dpi = 300)
{
    QImage image(size, format);
    image.fill(Qt::darkCyan);
    // Qt stores resolution per metre: 300 dpi becomes qRound(300 / 0.0254) = 11811 dots per metre,
    // which ReadJpegInfo is expected to read back as about 11.81 dots per mm.
    image.setDotsPerMeterX(qRound(dpi / 0.0254));
    image.setDotsPerMeterY(qRound(dpi / 0.0254));
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    QImageWriter writer(&buffer, "JPEG");
    // Only the request made to the writer differs between the two codings; size, colour and
    // resolution stay the same.
    writer.setProgressiveScanWrite(coding == TCoding::Progressive);
    // EXPECT rather than ASSERT, because a function that returns a value cannot use ASSERT; on
    // failure the test goes on with whatever bytes were written.
    EXPECT_TRUE(writer.write(image));
    return bytes;
}

TfrxPictureItem Photo(const QByteArray& bytes, bool stretched)
{
    // The rectangle is in mm, so at 300 dpi the place needs 354 x 472 pixels; only the bytes and
    // the stretched flag vary between callers.
    return {QRectF(10, 10, 30, 40), bytes, stretched, true, false, {}};
}

}  // namespace

TEST(EmbeddedPicture, ReadsTheFactsOfAJpegFromItsHeaders)
{
    const std::optional<TfrxJpegInfo> colour = ReadJpegInfo(Jpeg({240, 320}));
    ASSERT_TRUE(colour);
    EXPECT_EQ(colour->Pixels, QSize(240, 320));
    EXPECT_EQ(colour->Components, 3);
    EXPECT_TRUE(colour->Sequential);
    EXPECT_NEAR(colour->DotsPerMm, 300 / 25.4, 0.01);
    const std::optional<TfrxJpegInfo> grey = ReadJpegInfo(Jpeg({20, 30}, QImage::Format_Grayscale8));
    ASSERT_TRUE(grey);
    EXPECT_EQ(grey->Components, 1);
    EXPECT_TRUE(ReadJpegInfo(Jpeg({20, 30}, QImage::Format_RGB32, TCoding::Progressive))->Sequential);

    const QByteArray whole = Jpeg({20, 30});
    // The first place this two-byte marker occurs is where the cut-off inputs below are made, once
    // right before it and once six bytes after it.
    const qsizetype frame = whole.indexOf("\xFF\xC0");
    ASSERT_GT(frame, 0);
    // Each entry must be refused: empty bytes, a PNG, the JPEG cut at or just after that marker,
    // and a six-byte fragment; the hex prefix names the failing one.
    for (const QByteArray& notJpeg : {QByteArray(), FilledPicture({20, 30}, Qt::red, "PNG"), whole.left(frame),
                                      whole.left(frame + 6), QByteArray("\xFF\xD8\xFF\xE0\xFF\xFF", 6)})
        EXPECT_FALSE(ReadJpegInfo(notJpeg)) << notJpeg.toHex().left(40).toStdString();
}

TEST(EmbeddedPicture, KeepsAJpegsOwnBytesUnlessItMustBeScaledDownALot)
{
    // The place is 30 x 40 mm: 709 x 945 pixels at 600 dpi, 354 x 472 at 300 dpi.
    const QByteArray photo = Jpeg({240, 320});
    const QByteArray grey = Jpeg({240, 320}, QImage::Format_Grayscale8);
    const QByteArray progressive = Jpeg({240, 320}, QImage::Format_RGB32, TCoding::Progressive);
    // 709 x 945 is exactly the place at 600 dpi, twice the embedding resolution, and is still
    // expected to be kept as it is.
    const QByteArray atTheLimit = Jpeg({709, 945});
    // Far more pixels than the place needs, so when stretched it is expected to be re-encoded at
    // the place's 300 dpi size of 354 x 472.
    const QByteArray camera = Jpeg({1500, 2000});
    const QByteArray png = FilledPicture({40, 60}, Qt::red, "PNG");
    const struct {
        const char* name;
        QByteArray picture;
        bool stretched;
        bool kept;         // the very bytes
        bool jpeg;         // embedded as a JPEG
        QSize pixels;
    } cases[] = {
        {"photo", photo, true, true, true, {240, 320}},
        {"grey photo", grey, true, true, true, {240, 320}},
        {"progressive photo", progressive, true, true, true, {240, 320}},
        {"photo at 600 dpi", atTheLimit, true, true, true, {709, 945}},
        {"camera picture", camera, true, false, true, {354, 472}},
        {"camera picture not stretched", camera, false, true, true, {1500, 2000}},
        {"PNG", png, true, false, false, {40, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TfrxEmbeddedPicture embedded = TfrxPictureEmbedding::Embed(Photo(c.picture, c.stretched), 300);
        ASSERT_FALSE(embedded.IsNull());
        // Kept means byte for byte the input; a re-encoded JPEG differs from it even though it is
        // still a JPEG.
        EXPECT_EQ(embedded.Jpeg == c.picture, c.kept);
        EXPECT_EQ(!embedded.Jpeg.isEmpty(), c.jpeg);
        // Exactly one of Jpeg and Image carries the picture: a JPEG result leaves Image null, and
        // a PNG leaves Jpeg empty.
        EXPECT_EQ(embedded.Image.isNull(), c.jpeg);
        EXPECT_EQ(embedded.Pixels, c.pixels);
        if (c.jpeg)
            EXPECT_EQ(ReadJpegInfo(embedded.Jpeg)->Pixels, c.pixels);
        else
            EXPECT_EQ(embedded.Image.size(), c.pixels);
    }
    // Its own size from its resolution: 240 x 320 pixels at 300 dpi.
    const QSizeF natural = TfrxPictureEmbedding::Embed(Photo(photo, false), 300).Natural;
    // 240 pixels at 300 / 25.4 = 11.811 dots per mm give 240 / 11.811 = 20.32 mm; 320 pixels give
    // 27.09 mm.
    EXPECT_NEAR(natural.width(), 20.32, 0.01);
    EXPECT_NEAR(natural.height(), 27.09, 0.01);
}

TEST(EmbeddedPicture, EmbedsNothingForAMissingOrBrokenPicture)
{
    const QByteArray photo = Jpeg({240, 320});
    // Empty bytes, a JPEG cut before its frame marker, and a text that only begins like a GIF must
    // all give a null result.
    for (const QByteArray& broken : {QByteArray(), photo.left(photo.indexOf("\xFF\xC0")), QByteArray("GIF89a broken")})
        EXPECT_TRUE(TfrxPictureEmbedding::Embed(Photo(broken, true), 300).IsNull()) << broken.size();
}
