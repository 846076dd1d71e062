/*
 * Round-trips prepared report pages through TfrxPreparedPagesFile. SamplePages builds three pages
 * that use every item kind, with values picked to show lossy storage. Write turns them into bytes,
 * and Read must give back equal pages that write the same bytes again. The second test damages a
 * good file in chosen ways and cuts it at every length, and expects Read to throw ETemplateError
 * with the matching message each time.
 */
#include "TestSupport.h"

#include "platform/report/PreparedPagesFile.h"
#include "platform/report/TemplateFile.h"

#include <gtest/gtest.h>

#include <QDataStream>

#include <limits>

namespace {

// One page with every kind of item, odd numbers and colours, and an outline.
std::vector<TfrxPreparedPage> SamplePages()
{
    // The only picture; its size fixes where the first page's width lies in the damaged-file test.
    const QByteArray photo = FilledPicture(QSize(8, 10), Qt::darkCyan, "JPG");
    TfrxFont font;
    font.Name = QStringLiteral("Times New Roman");
    // A fractional point size and an alpha of 200 check that fractions and transparency survive.
    font.Size = 11.5;
    font.Bold = font.Underline = true;
    font.Color = QColor::fromRgb(10, 20, 30, 200);
    TfrxFrame frame;
    frame.Left = frame.Bottom = true;
    // Given as HSV: the colour read back must keep that spec rather than turn into RGB.
    frame.Color = QColor::fromHsv(120, 200, 100);
    frame.Width = 0.35;
    TfrxPreparedPage first{QSizeF(210, 297), {}, {}};
    first.Items.push_back(TfrxTextItem{QRectF(10.1, 20.2, 30.3, 4.4), QStringLiteral("Şükrü Öztürk\nİkinci satır"), font,
                                       TfrxHAlign::haBlock, TfrxVAlign::vaBottom, false, frame, QColor(Qt::yellow),
                                       {QColor(Qt::green), TfrxGradientDirection::gdHorizontal}});
    first.Items.push_back(TfrxPictureItem{QRectF(150, 20, 30, 40), photo, true, false, true, frame});
    first.Items.push_back(TfrxLineItem{QLineF(10, 100, 200, 100.5), QColor(Qt::red), 0.7});
    // 1.0 / 3 has no exact decimal form; after reading, it is compared bit for bit.
    first.Items.push_back(TfrxShapeItem{QRectF(1.0 / 3, 2, 3, 4), TfrxShapeKind::skEllipse, QColor(Qt::blue), 0.2, QColor(Qt::white),
                                        {QColor(Qt::black), TfrxGradientDirection::gdVertical}});
    // Each outline entry holds a text, a level and a position in mm; the second entry nests under
    // the first at the same height.
    first.Outline = {{QStringLiteral("Makine"), 0, 20.2}, {QStringLiteral("Şükrü Öztürk"), 1, 20.2}};
    TfrxPreparedPage second{QSizeF(297, 210), {}, {}};
    // The same photo again: written once, shared when read.
    second.Items.push_back(TfrxPictureItem{QRectF(0, 0, 30, 40), photo, false, true, false, {}});
    // The bars are stored as their own rectangles; the second colour is an invalid QColor, which
    // must survive as such.
    second.Items.push_back(TfrxBarcodeItem{QRectF(150, 70, 24, 24), QStringLiteral("PV1|101|Iğdır"),
                                           {QRectF(151, 71, 2.5, 0.5), QRectF(154, 71.5, 1.0 / 3, 7)},
                                           QColor(Qt::black), QColor()});
    // An empty rect, an empty text and a default font: empty values must round-trip too.
    second.Items.push_back(TfrxTextItem{QRectF(), QString(), TfrxFont(), TfrxHAlign::haLeft, TfrxVAlign::vaTop, true, {}, {}, {}});
    // A third, blank page in a third size.
    return {first, second, TfrxPreparedPage{QSizeF(100, 60), {}, {}}};
}

TEST(PreparedPagesFile, ReadsBackExactlyAndWritesTheSameBytesAgain)
{
    const std::vector<TfrxPreparedPage> pages = SamplePages();
    const QByteArray bytes = TfrxPreparedPagesFile::Write(pages);
    const std::vector<TfrxPreparedPage> read = TfrxPreparedPagesFile::Read(bytes);
    EXPECT_EQ(read, pages);
    // Writing what was read gives the same bytes, so Read keeps everything that Write stores.
    EXPECT_EQ(TfrxPreparedPagesFile::Write(read), bytes);
    // QRectF compares loosely; the numbers themselves come back bit for bit.
    EXPECT_EQ(std::get<TfrxShapeItem>(read[0].Items[3]).Rect.left(), 1.0 / 3);
    EXPECT_EQ(std::get<TfrxTextItem>(read[0].Items[0]).Frame.Color.spec(), QColor::Hsv);
    // The photo is stored once: the file is smaller than two copies of it.
    const QByteArray photo = std::get<TfrxPictureItem>(pages[0].Items[1]).Picture;
    // The photo is on two pages, yet its bytes occur once in the file.
    EXPECT_EQ(bytes.count(photo), 1);
    // No pages round-trip to no pages.
    EXPECT_TRUE(TfrxPreparedPagesFile::Read(TfrxPreparedPagesFile::Write({})).empty());
}

// Every damaged file is refused with a sentence, never read in part.
TEST(PreparedPagesFile, RefusesDamagedFiles)
{
    const QByteArray good = TfrxPreparedPagesFile::Write(SamplePages());
    // Overwrites the 8 bytes at offset with a double as QDataStream writes it, big-endian by
    // default.
    const auto withNumberAt = [&](qsizetype offset, double number) {
        QByteArray bytes = good;
        QByteArray encoded;
        QDataStream(&encoded, QIODevice::WriteOnly) << number;
        bytes.replace(offset, 8, encoded);
        return bytes;
    };
    // The first page's width follows the magic, version and the picture table.
    const qsizetype pictureBytes = std::get<TfrxPictureItem>(SamplePages()[0].Items[1]).Picture.size();
    // 8 bytes of magic, 2 of version, 4 for the picture count, 4 for the one picture's length, the
    // picture itself, then 4 more bytes before the width.
    const qsizetype firstWidth = 8 + 2 + 4 + 4 + pictureBytes + 4;
    // Writing 210, the true width, at that offset must give back the same file, which proves the
    // offset.
    ASSERT_EQ(withNumberAt(firstWidth, 210), good);
    const struct {
        const char* what;
        QByteArray bytes;
        const char* message;
    } cases[] = {
        {"empty", QByteArray(), "hazır rapor sayfaları dosyası değil"},
        {"a template", QByteArrayLiteral("<?xml version=\"1.0\"?><TfrxReport/>"), "hazır rapor sayfaları dosyası değil"},
        {"a later version", QByteArray(good).replace(9, 1, "\x02"), "bu sürüm okuyamıyor"},
        {"cut short", good.left(good.size() - 3), "dosya yarıda kesilmiş"},
        {"more after the pages", good + "x", "sayfalardan sonra fazladan veri var"},
        {"a picture count past the end", QByteArray(good).replace(10, 4, "\x7f\xff\xff\xff"),
         "bir sayı dosyanın boyunu aşıyor"},
        {"a width not a number", withNumberAt(firstWidth, std::numeric_limits<double>::quiet_NaN()),
         "bir ölçü sınırların dışında"},
        {"a width past the bounds", withNumberAt(firstWidth, 1e9), "bir ölçü sınırların dışında"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        try {
            TfrxPreparedPagesFile::Read(c.bytes);
            ADD_FAILURE() << "read";
        } catch (const ETemplateError& error) {
            // Each reason is wrapped in the same "Dosya okunamadı: %1." sentence.
            EXPECT_EQ(error.Message(), QStringLiteral("Dosya okunamadı: %1.").arg(QString::fromUtf8(c.message)));
        }
    }
    // Cut anywhere: refused.
    for (qsizetype size = 0; size < good.size(); ++size)
        EXPECT_THROW(TfrxPreparedPagesFile::Read(good.left(size)), ETemplateError) << size;
}

}  // namespace
