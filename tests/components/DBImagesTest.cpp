/*
 * Tests a data-aware picture control bound to the blob column of an in-memory photo table. It
 * covers how the control tells a picture's kind from its first bytes, how it fits a picture into
 * its area and what it shows as the current record moves. It also covers how the control loads
 * pictures from files into the field and saves them back out. Bound wires the data set, data
 * source and control in that order and opens the data set last, so the control already shows the
 * first row once construction ends. The file tests write their inputs into a temporary folder.
 * They check that a refused or failed load leaves the data set in browse mode, with the field and
 * the shown picture unchanged.
 */
#include "TestSupport.h"
#include "components/DBImages.h"
#include "platform/data/DataSource.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QKeyEvent>
#include <QtEndian>

#include <gtest/gtest.h>

#include <random>

namespace {

// Photos in memory: a number and a picture per row.
class Photos : public TDataSet {
public:
    // These rows are handed to the data set when it opens; each pairs a record number with picture
    // bytes or a null value.
    std::vector<QVariantList> stored;
    bool canModify = true;
    bool CanModify() const override { return canModify; }

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override
    {
        fields = {{"KayitNo", TFieldType::ftInteger, 0, false}, {"Resim", TFieldType::ftBlob, 0, false}};
        rows = stored;
    }
    // Posting stores nothing, so the tests read the field through the data set rather than from
    // stored.
    void InternalPost(const QVariantList&, QVariantList&) override {}
    void InternalDelete(const QVariantList&) override {}
};

struct Bound {
    Photos data;
    TDataSource source;
    TDBImages control;
    explicit Bound(std::vector<QVariantList> rows)
    {
        data.stored = std::move(rows);
        source.SetDataSet(&data);
        control.SetDataSource(&source);
        control.SetDataField("Resim");
        data.Open();
    }
};

}  // namespace

TEST(DBImages, KindsAreToldByTheLeadingBytes)
{
    // Each entry pairs a leading byte sequence with the kind expected. A lone byte, an unlisted
    // header and empty data give gkNone.
    const struct {
        QByteArray data;
        TGraphic::TKind kind;
    } cases[] = {
        {"BM\x36\x00", TGraphic::gkBitmap},          {QByteArray("\x01\x00\x00\x01", 4), TGraphic::gkBitmap},
        {"\xFF\xD8\xFF\xE0", TGraphic::gkJpeg},      {"\xFF\xD8", TGraphic::gkJpeg},
        {"\xD7\xCD\xC6\x9A", TGraphic::gkMetafile}, {QByteArray("\x00\x00\x01\x00", 4), TGraphic::gkIcon},
        {"\xFF", TGraphic::gkNone},                  {"GIF89a", TGraphic::gkNone},
        {"", TGraphic::gkNone},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.data.toHex().toStdString());
        EXPECT_EQ(TGraphic::KindOf(c.data), c.kind);
    }
}

TEST(DBImages, TargetRectangles)
{
    // Each target is traced for a 100 by 100 area. A 40 by 20 picture that fits keeps its size
    // and, when centred, starts at ((100-40)/2, (100-20)/2) = (30, 40). A 200 by 100 picture
    // shrinks to 100 by 50 at y = 25, and a 100 by 300 picture becomes 33 by 100 at x = (100-33)/2
    // = 33. Stretch without proportion fills the area; with proportion, 40 by 20 grows to 100 by
    // 50. With neither stretch nor proportion, a larger picture keeps its own size.
    const struct {
        QSize picture;
        bool stretch, proportional, center;
        QRect target;
    } cases[] = {
        {{40, 20}, false, true, true, {30, 40, 40, 20}},    // smaller: own size, centred
        {{40, 20}, false, true, false, {0, 0, 40, 20}},
        {{200, 100}, false, true, true, {0, 25, 100, 50}},  // larger: shrunk, proportions kept
        {{100, 300}, false, true, true, {33, 0, 33, 100}},
        {{40, 20}, true, false, true, {0, 0, 100, 100}},    // stretched
        {{40, 20}, true, true, false, {0, 0, 100, 50}},
        {{200, 100}, false, false, false, {0, 0, 200, 100}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.picture.width());
        EXPECT_EQ(TDBImages::TargetRect(c.picture, {100, 100}, c.stretch, c.proportional, c.center), c.target);
    }
}

TEST(DBImages, ShowsTheFieldsPicture)
{
    // There are four rows: a JPEG, a null, a BMP, and a six-byte value whose leading bytes are
    // classed as a metafile.
    Bound bound({{1, FilledPicture({40, 20}, Qt::darkCyan, "JPG")}, {2, QVariant()}, {3, FilledPicture({40, 20}, Qt::darkCyan, "BMP")}, {4, QByteArray("\xD7\xCD\xC6\x9A\x00\x00", 6)}});
    TDBImages& control = bound.control;
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkJpeg);
    EXPECT_EQ(control.Picture().Image.size(), QSize(40, 20));

    bound.data.Next();
    EXPECT_TRUE(control.PictureLoaded());
    // A null field still counts as loaded, so PictureLoaded means the field was read, not that a
    // picture exists.
    EXPECT_TRUE(control.Picture().Empty()) << "a null field shows the background";
    bound.data.Next();
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkBitmap);
    EXPECT_FALSE(control.Picture().Image.isNull());
    bound.data.Next();
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkMetafile);
    // A metafile keeps its kind but has no image, so it is painted as the placeholder.
    EXPECT_TRUE(control.Picture().Image.isNull()) << "drawn as the placeholder";

    control.SetAutoDisplay(false);
    bound.data.First();
    // With AutoDisplay off, moving to another record leaves the picture unloaded until Return is
    // pressed on the control.
    EXPECT_FALSE(control.PictureLoaded());
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &enter);
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkJpeg);

    // Unknown kinds go to the owner.
    bound.data.Edit();
    // With no OnLoadUnknown handler set, bytes of no known kind leave the picture empty.
    bound.data.FieldByName("Resim").SetAsBytes("GIF89a-ish");
    control.SetAutoDisplay(true);
    EXPECT_TRUE(control.Picture().Empty());
    QString asked;
    control.OnLoadUnknown = [&](const QByteArray&, const QString& type) {
        asked = type;
        return QImage(3, 3, QImage::Format_RGB32);
    };
    // Writing the same bytes again reloads the field, so the newly set handler is asked; the image
    // it returns is kept with kind gkOther.
    bound.data.FieldByName("Resim").SetAsBytes("GIF89a-ish");
    EXPECT_EQ(asked, "GIF89a");
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkOther);
}

TEST(DBImages, LoadsAndSavesFiles)
{
    TestFolder folder;
    const QByteArray jpeg = FilledPicture({40, 20}, Qt::darkCyan, "JPG");
    folder.Write("foto.jpeg", jpeg);
    folder.Write("resim.png", FilledPicture({8, 6}, Qt::darkCyan, "PNG"));
    folder.Write("bozuk.png", "not a picture");
    Bound bound({{1, QVariant()}});
    TDBImages& control = bound.control;

    // Loading a file puts the data set into edit mode and writes the file's bytes into the field
    // as they were read.
    control.LoadFromFile(folder.Path("foto.jpeg"));
    EXPECT_EQ(bound.data.State(), TDataSetState::dsEdit);
    bound.data.Post();
    EXPECT_EQ(bound.data.FieldByName("Resim").AsBytes(), jpeg) << "the file's own bytes";

    // The typed extension is replaced by the one that matches the picture's kind, so asking for
    // kopya.png writes kopya.jpg. A name without an extension gets one added, and an empty name
    // fails.
    EXPECT_TRUE(control.SaveToFile(folder.Path("kopya.png")));
    EXPECT_EQ(folder.Read("kopya.jpg"), jpeg);
    EXPECT_TRUE(control.SaveToFile(folder.Path("adsiz")));
    EXPECT_TRUE(QFileInfo::exists(folder.Path("adsiz.jpg")));
    EXPECT_FALSE(control.SaveToFile(""));

    control.SaveOriginal = false;
    // With SaveOriginal off, the PNG is decoded and stored as a bitmap of the same 8 by 6 size.
    control.LoadFromFile(folder.Path("resim.png"));
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkBitmap) << "stored as a bitmap";
    EXPECT_EQ(control.Picture().Image.size(), QSize(8, 6));
    // A file that does not decode throws, and the earlier bitmap stays in the field.
    EXPECT_THROW(control.LoadFromFile(folder.Path("bozuk.png")), Exception);
    EXPECT_EQ(control.Picture().Kind, TGraphic::gkBitmap) << "the field stays as it was";

    // Esc brings back what the record holds.
    bound.data.Cancel();
    QKeyEvent escape(QEvent::KeyPress, Qt::Key_Escape, Qt::NoModifier);
    QCoreApplication::sendEvent(&control, &escape);
    EXPECT_EQ(control.Picture().Data, jpeg);

    // A data set that cannot be edited takes nothing.
    bound.data.canModify = false;
    control.SaveOriginal = true;
    folder.Write("baska.jpg", FilledPicture({5, 5}, Qt::darkCyan, "JPG"));
    // No exception is expected here: on a data set that cannot be modified, the load is dropped
    // without entering edit mode.
    control.LoadFromFile(folder.Path("baska.jpg"));
    EXPECT_EQ(bound.data.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(bound.data.FieldByName("Resim").AsBytes(), jpeg);
}

TEST(DBImages, AFileItCannotShowLeavesTheFieldAsItWas)
{
    TestFolder folder;
    const QByteArray jpeg = FilledPicture({40, 20}, Qt::darkCyan, "JPG");
    folder.Write("metin.jpg", "Bu bir resim değil.");
    folder.Write("resim.png", FilledPicture({40, 20}, Qt::darkCyan, "PNG"));
    folder.Write("bozuk.jpg", jpeg.left(20) + QByteArray(300, 'x'));
    folder.Write("bos.jpg", {});
    // Every bad input is tried both as it is and converted to a bitmap. A PNG kept as it is fails,
    // but converted it would load, so that pairing is skipped. yok.jpg is never written, so it
    // tests a missing file.
    for (const bool original : {true, false}) {
        for (const char* name : {"metin.jpg", "resim.png", "bozuk.jpg", "bos.jpg", "yok.jpg"}) {
            if (!original && QByteArrayView(name) == "resim.png")
                continue;  // converted to a bitmap, a PNG is a picture
            SCOPED_TRACE(std::string(name) + (original ? " as it is" : " as a bitmap"));
            Bound bound({{1, jpeg}});
            bound.control.SaveOriginal = original;
            EXPECT_THROW(bound.control.LoadFromFile(folder.Path(name)), Exception);
            EXPECT_EQ(bound.data.State(), TDataSetState::dsBrowse);
            EXPECT_EQ(bound.data.FieldByName("Resim").AsBytes(), jpeg);
            EXPECT_EQ(bound.control.Picture().Data, jpeg);
        }
    }
}

TEST(DBImages, APhotoFileOverTheLimitIsRefusedUnread)
{
    TestFolder folder;
    const QByteArray jpeg = FilledPicture({40, 20}, Qt::darkCyan, "JPG");
    QFile large(folder.Path("buyuk.jpg"));
    ASSERT_TRUE(large.open(QIODevice::WriteOnly) && large.write(jpeg) == jpeg.size()
                && large.resize(TDBImages::MaxPictureFileBytes + 1));  // sparse
    large.close();
    Bound bound({{1, jpeg}});
    try {
        bound.control.LoadFromFile(folder.Path("buyuk.jpg"));
        ADD_FAILURE() << "a file over the limit was taken";
    } catch (const Exception& error) {
        // The refusal is recognised by its message text, and the field keeps its JPEG.
        EXPECT_TRUE(error.Message().contains(QStringLiteral("çok büyük"))) << error.Message().toStdString();
    }
    EXPECT_EQ(bound.data.FieldByName("Resim").AsBytes(), jpeg);
}

TEST(DBImages, ABitmapOfAGraphicFieldIsSavedAsABitmapFile)
{
    TestFolder folder;
    const QByteArray bitmap = FilledPicture({12, 8}, Qt::darkCyan, "BMP");
    // Row 1 puts an 8-byte header before the bitmap, and the header's last four bytes receive the
    // bitmap's length in little-endian order. Row 2 holds the bare bitmap.
    QByteArray header("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    qToLittleEndian<quint32>(static_cast<quint32>(bitmap.size()), header.data() + 4);
    Bound bound({{1, header + bitmap}, {2, bitmap}});
    for (const char* name : {"alanli", "yalin"}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(bound.control.Picture().Image.size(), QSize(12, 8));
        ASSERT_TRUE(bound.control.SaveToFile(folder.Path(name)));
        // Both rows save the same plain bitmap file, so the header is not written out.
        EXPECT_EQ(folder.Read(QString::fromLatin1(name) + ".bmp"), bitmap);
        bound.data.Next();
    }
}

TEST(DBImages, DamagedPicturesShowThePlaceholder)
{
    // A fixed seed makes the 300 damaged pictures the same on every run.
    std::mt19937 random(3);
    const QByteArray jpeg = FilledPicture({64, 48}, Qt::darkCyan, "JPG");
    const QByteArray bitmap = FilledPicture({64, 48}, Qt::darkCyan, "BMP");
    std::vector<QVariantList> rows;
    for (int i = 0; i < 300; ++i) {
        const QByteArray& source = i % 2 ? jpeg : bitmap;
        // Each row is the source cut to a random length below its size, then up to seven random
        // bytes are overwritten. Every tenth row is instead replaced by fewer than 64 copies of
        // one random byte.
        QByteArray damaged = source.left(static_cast<qsizetype>(random() % source.size()));
        for (int flips = static_cast<int>(random() % 8); flips > 0 && !damaged.isEmpty(); --flips)
            damaged[static_cast<qsizetype>(random() % damaged.size())] = static_cast<char>(random());
        if (i % 10 == 0)
            damaged = QByteArray(static_cast<qsizetype>(random() % 64), static_cast<char>(random()));
        rows.push_back({i, damaged});
    }
    Bound bound(rows);
    int drawn = 0;
    for (int i = 0; i < 300; ++i, bound.data.Next()) {
        ASSERT_TRUE(bound.control.PictureLoaded());
        drawn += !bound.control.Picture().Image.isNull();
        bound.control.grab();  // painting a damaged picture must not fail either
    }
    // At least one damaged picture still decodes and at least one does not, so both the drawing
    // path and the placeholder path were taken.
    EXPECT_GT(drawn, 0);
    EXPECT_LT(drawn, 300);
}
