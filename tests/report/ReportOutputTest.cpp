/*
 * Tests what a prepared report puts out: texts per page through a page sink, pictures drawn with
 * QPainter, and JPEG and PDF files. It also tests the bounds kept on pictures read from files and
 * on variables that name each other. Most tests build a template from SmallPage and Memo, bind
 * in-memory students through TfrxDBDataset, then call PrepareReport or an export. They then
 * inspect pages, pixels, files or Warnings. Image tests sample pixel colours at millimetre
 * positions times scale to tell a painted picture from an empty frame.
 */
#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <functional>

#include <sys/stat.h>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QPainter>
#include <QtEndian>

namespace {

class TextSink : public TfrxPageSink {
public:
    // Each page becomes one entry whose texts are joined with '|', so page breaks show in the
    // expected strings.
    void AddPage(TfrxPreparedPage&& page) override
    {
        QStringList texts;
        for (const TfrxDrawItem& item : page.Items)
            if (const auto* text = std::get_if<TfrxTextItem>(&item))
                texts << text->Text;
        pages << texts.join(u'|');
    }
    QStringList pages;
};

TEST(ReportOutput, BandsBreakPagesAndPageNumbersCountThem)
{
    const struct {
        int records;
        QStringList pages;
    } cases[] = {
        {0, {"Başlık|Toplam 0|Sayfa 1 / 1"}},
        {3, {"Başlık|Öğrenci 1|Öğrenci 2|Öğrenci 3|Toplam 3|Sayfa 1 / 1"}},
        // 42 mm between the title and the footer: 10 mm rows, 3 under the title, 4 on later pages.
        {9,
         {"Başlık|Öğrenci 1|Öğrenci 2|Öğrenci 3|Sayfa 1 / 3", "Öğrenci 4|Öğrenci 5|Öğrenci 6|Öğrenci 7|Sayfa 2 / 3",
          "Öğrenci 8|Öğrenci 9|Toplam 9|Sayfa 3 / 3"}},
    };
    // Zero records still print the title, the summary with Line# 0 and one footer. Nine records
    // run to three pages, and TotalPages# already reads 3 on the first page.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        TfrxReport report;
        TfrxReportPage page = SmallPage(10, false);
        TfrxBand& title = page.Bands.emplace_back(TfrxBandKind::bkReportTitle);
        title.Height = 8;
        title.Objects.push_back(Memo(QStringLiteral("Başlık")));
        TfrxBand& summary = page.Bands.emplace_back(TfrxBandKind::bkReportSummary);
        summary.Height = 4;
        summary.Objects.push_back(Memo(QStringLiteral("Toplam [Line#]")));
        TfrxBand& footer = page.Bands.emplace_back(TfrxBandKind::bkPageFooter);
        footer.Height = 8;
        footer.Objects.push_back(Memo(QStringLiteral("Sayfa [Page#] / [TotalPages#]")));
        report.Pages().push_back(std::move(page));
        auto students = Students(c.records);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        TextSink sink;
        // Export returns the number of pages it handed to the sink, checked against the expected
        // page list.
        EXPECT_EQ(report.Export(sink), c.pages.size());
        EXPECT_EQ(sink.pages, c.pages);
        EXPECT_TRUE(report.Warnings().isEmpty());
    }
}

// The header of a bitmap claiming 50,000 x 50,000 pixels.
QByteArray HugeBitmapHeader()
{
    // The 54 bytes are the 14-byte file header plus the 40-byte info header; only the fields set
    // below are non-zero.
    QByteArray bytes(54, '\0');
    bytes[0] = 'B';
    bytes[1] = 'M';
    qToLittleEndian<quint32>(54, bytes.data() + 10);
    qToLittleEndian<quint32>(40, bytes.data() + 14);
    // Width and height sit at offsets 18 and 22, with 24 bits per pixel at offset 28. The pixel
    // data would take 50,000 x 50,000 x 3 = 7.5 GB, while the header carries none of it.
    qToLittleEndian<qint32>(50'000, bytes.data() + 18);
    qToLittleEndian<qint32>(50'000, bytes.data() + 22);
    qToLittleEndian<quint16>(1, bytes.data() + 26);
    qToLittleEndian<quint16>(24, bytes.data() + 28);
    return bytes;
}

QByteArray RedJpeg()
{
    return FilledPicture({40, 50}, Qt::red, "JPEG");
}

// A bitmap as the platform's graphic fields keep it, behind their 8-byte header.
QByteArray RedBitmapOfAGraphicField()
{
    const QByteArray bitmap = FilledPicture({40, 50}, Qt::red, "BMP");
    QByteArray header("\x01\x00\x00\x01\x00\x00\x00\x00", 8);
    // Bytes 4 to 7 of the header are overwritten with the bitmap's length in little-endian order;
    // the other header bytes stay as given.
    qToLittleEndian<quint32>(static_cast<quint32>(bitmap.size()), header.data() + 4);
    return header + bitmap;
}

// A small page whose band holds a 30 mm square picture at (50, 5) mm, its
// source set by `describe`.
TfrxReportPage PageWithPicture(const std::function<void(TfrxPictureView&)>& describe)
{
    TfrxReportPage page = SmallPage(50, true);
    auto picture = std::make_unique<TfrxPictureView>();
    picture->Left = 50;
    picture->Top = 5;
    picture->Width = picture->Height = 30;
    describe(*picture);
    // The picture goes into the first band of the page SmallPage made.
    page.Bands[0].Objects.push_back(std::move(picture));
    return page;
}

constexpr double scale = 4;  // pixels per mm

// A prepared page drawn at `scale` on white.
QImage Drawn(TfrxReport& report, int page)
{
    // 400 x 240 pixels is 100 x 60 mm at 4 pixels per mm, the page size checked below. The white
    // fill lets unpainted areas compare equal to Qt::white.
    QImage image(400, 240, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    report.DrawPage(page, painter, scale);
    return image;
}

TEST(ReportOutput, PicturesPaintOrLeaveAnEmptyFrame)
{
    const struct {
        const char* name;
        QByteArray photo;
        bool painted;
    } cases[] = {
        {"JPEG", RedJpeg(), true},
        {"bitmap of a graphic field", RedBitmapOfAGraphicField(), true},
        {"broken JPEG", QByteArray("\xFF\xD8\xFF\xE0 not really", 16), false},
        {"huge bitmap", HugeBitmapHeader(), false},
        {"no photo", QByteArray(), false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        report.Pages().push_back(PageWithPicture([](TfrxPictureView& picture) {
            picture.Name = QStringLiteral("Resim");
            picture.DataSet = QStringLiteral("Table3");
            picture.DataField = QStringLiteral("Resim");
        }));
        auto students = Students(2);
        auto photos = Photos(c.photo);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        TfrxDBDataset table3(QStringLiteral("Table3"), photos.get());
        // Table3 is read at its current record rather than iterated, while Table1 drives the
        // pages.
        table3.RangeBegin = TfrxRange::rgCurrent;
        report.AddDataSet(&table1);
        report.AddDataSet(&table3);

        ASSERT_TRUE(report.PrepareReport());
        // Two students give two pages; page index 1, the second, is checked and drawn.
        ASSERT_EQ(report.PagesCount(), 2);
        EXPECT_EQ(report.PageSize(1), QSizeF(100, 60));
        const QImage image = Drawn(report, 1);
        // (70, 25) mm is pixel (280, 100), the horizontal middle of the picture's 50 to 80 mm
        // span; (55, 25) mm is pixel (220, 100).
        const QColor centre = image.pixelColor(QPointF(70 * scale, 25 * scale).toPoint());
        const QColor leftEdge = image.pixelColor(QPointF(55 * scale, 25 * scale).toPoint());
        // A painted case needs a strongly red centre. Otherwise the centre must stay white while
        // the sample at 55 mm is darker than the background.
        if (c.painted) {
            EXPECT_GT(centre.red(), 200);
            EXPECT_LT(centre.green(), 60);
        } else {
            EXPECT_EQ(centre, QColor(Qt::white));
            EXPECT_LT(leftEdge.lightness(), 200);  // the empty frame, a thin grey line at this scale
        }
    }
}

// A template's own pictures are files beside it. A template that travels
// between schools may name anything: only regular files inside its folder
// and of a sane size are read; the rest prints an empty frame with a warning,
// and nothing blocks or fills the memory.
TEST(ReportOutput, TemplatePicturesAreOnlyFilesInsideTheTemplatesFolder)
{
    TestFolder outside;
    outside.Write("gizli.jpg", FilledPicture({20, 20}, Qt::red, "JPG"));
    TestFolder folder;
    // The template lives in its own subfolder, so the file in the separate TestFolder lies outside
    // it.
    QDir().mkpath(folder.Path("sablon"));
    const QString templates = folder.Path("sablon/");
    folder.Write("sablon/logo.jpg", FilledPicture({20, 20}, Qt::red, "JPG"));
    // 17 MiB of filler bytes stand for a file larger than any picture may be.
    folder.Write("sablon/buyuk.jpg", QByteArray(17 * 1024 * 1024, 'x'));
    // A named pipe: opening it for reading would wait for a writer, so the case passes only if the
    // pipe is not read.
    ASSERT_EQ(::mkfifo(QFile::encodeName(templates + "boru.jpg").constData(), 0600), 0);
    // A symbolic link inside the template folder whose target is the outside picture.
    ASSERT_TRUE(QFile::link(outside.Path("gizli.jpg"), templates + "baglanti.jpg"));
    const struct {
        const char* name;
        QString fileName;
        bool painted;
    } cases[] = {
        {"a picture beside the template", "logo.jpg", true},
        {"climbing out", "../../" + QFileInfo(outside.Path("gizli.jpg")).absoluteFilePath().mid(1), false},
        {"a full path outside", outside.Path("gizli.jpg"), false},
        {"a link leading outside", "baglanti.jpg", false},
        {"a device", "/dev/zero", false},
        {"a pipe", "boru.jpg", false},
        {"larger than any picture", "buyuk.jpg", false},
        {"a folder", ".", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        report.Pages().push_back(PageWithPicture([&](TfrxPictureView& picture) {
            picture.Name = QStringLiteral("Logo");
            picture.FileName = c.fileName;
        }));
        // The template's file name sets the folder that relative picture names are resolved
        // against.
        report.SetFileName(templates + "sablon.fr3");
        auto students = Students(1);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);

        ASSERT_TRUE(report.PrepareReport());
        const QImage image = Drawn(report, 0);
        const QColor centre = image.pixelColor(QPointF(70 * scale, 25 * scale).toPoint());
        EXPECT_EQ(centre.red() > 200 && centre.green() < 60, c.painted);
        // Warnings must be empty exactly when the picture painted, so each refused case has to
        // leave at least one warning.
        EXPECT_EQ(report.Warnings().isEmpty(), c.painted) << report.Warnings().join(u'\n').toStdString();
    }
}

TEST(ReportOutput, JpegPagesAreNumberedOnlyWhenThereAreSeveral)
{
    const struct {
        int records;
        QStringList files;
    } cases[] = {{1, {"sayfa.jpg"}}, {3, {"sayfa_1.jpg", "sayfa_2.jpg", "sayfa_3.jpg"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.records);
        TestFolder folder;
        TfrxReport report;
        report.Pages().push_back(SmallPage(10, true));
        report.Pages()[0].Orientation = TfrxOrientation::poLandscape;
        auto students = Students(c.records);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        QStringList expected;
        for (const QString& file : c.files)
            expected << folder.Path(file);
        // ExportToJpeg returns the files it wrote. One page keeps the given name; several get _1,
        // _2, ... before the extension.
        EXPECT_EQ(report.ExportToJpeg(folder.Path("sayfa.jpg"), 127), expected);
        for (const QString& file : expected) {
            const QImage image(file);
            // 127 dpi is 127 / 25.4 = 5 pixels per mm.
            EXPECT_EQ(image.size(), QSize(300, 500)) << file.toStdString();  // 60 x 100 mm at 127 dpi
        }
    }
}

TEST(ReportOutput, PdfExportRefusesAnEmptyTemplateAndAnUnwritableFile)
{
    TestFolder folder;
    TfrxReport report;
    // A report with no pages at all must throw Exception.
    EXPECT_THROW(report.ExportToPdf(folder.Path("bos.pdf")), Exception);
    report.Pages().push_back(SmallPage(10, false));
    try {
        // The folder "yok" is never created, so the file can't be written. EFileError is expected,
        // its message starting with the given text.
        report.ExportToPdf(folder.Path("yok/rapor.pdf"));
        ADD_FAILURE() << "no error";
    } catch (const EFileError& error) {
        EXPECT_TRUE(error.Message().startsWith("Rapor yazdırılamıyor")) << error.Message().toStdString();
    }
    // With a writable path the export returns the page count, 1, and the file must begin with the
    // PDF signature.
    EXPECT_EQ(report.ExportToPdf(folder.Path("rapor.pdf")), 1);
    EXPECT_TRUE(folder.Read("rapor.pdf").startsWith("%PDF-"));
}

// Variables V0, V1, ... with the values given, each naming the next.
TfrxVariables Chain(const QStringList& values)
{
    TfrxVariables variables;
    // Variable Vi holds values[i] as its expression, so a value naming V(i+1) links each variable
    // to the next.
    for (qsizetype i = 0; i < values.size(); ++i)
        variables.AddItem(QStringLiteral("V%1").arg(i), values[i]);
    return variables;
}

// "V1 + V1 + ..." naming the next variable `times` times at each of `levels` levels, then `last`.
QStringList Fanning(int times, int levels, const QString& last)
{
    QStringList values;
    for (int i = 0; i < levels; ++i)
        values << QStringList(times, QStringLiteral("V%1").arg(i + 1)).join(u" + ");
    return values << last;
}

// Crafted templates: variables naming each other must take neither the time
// nor the memory of the machine; what goes over a bound is a bad expression.
TEST(ReportOutput, VariablesNamingEachOtherAreBounded)
{
    // The quotes make each value a text literal. 65,536 characters doubled through 15 levels would
    // reach 2^15 x 65,536 = 2^31 characters.
    const QString text64k = QLatin1Char('\'') + QString(64 * 1024, u'x') + QLatin1Char('\'');
    const QString text500k = QLatin1Char('\'') + QString(500'000, u'x') + QLatin1Char('\'');
    const auto nested = [](int levels) {
        QStringList values;
        for (int i = 0; i < levels; ++i)
            values << QStringLiteral("(").repeated(250) + QStringLiteral("V%1").arg(i + 1) + QStringLiteral(")").repeated(250);
        return values << QStringLiteral("1");
    };
    const struct {
        const char* name;
        QStringList values;
        const char* memo;
        const char* printed;  // the memo's text, or
        const char* said;     // what its error says
    } cases[] = {
        {"ten times, eight levels", Fanning(10, 8, "1"), "[V0]", "100000000", nullptr},
        {"once per memo", Fanning(2, 3, "Line# + 10"), "[V0] [V1]", "88 44", nullptr},
        {"a text doubling per level", Fanning(2, 15, text64k), "[Length(V0)]", nullptr, "metin çok uzun"},
        {"long texts worked on again and again",
         {QStringLiteral("Length(UpperCase(V1)) + ").repeated(100) + QStringLiteral("0"), text500k}, "[V0]", nullptr,
         "ifadenin hesabı sınırı aşıyor"},
        {"deep through variables", nested(15), "[V0]", nullptr, "ifade çok derin"},
        {"a loop", {QStringLiteral("V1"), QStringLiteral("V0")}, "[V0]", nullptr, "kendine dönüyor"},
    };
    // In the first case, ten-fold fanning over eight levels gives 10^8 = 100000000. In "once per
    // memo", V3 is Line# + 10 = 11 for the only student, so V2 = 22, V1 = 44 and V0 = 88. Each of
    // the last four cases must end in exactly one warning.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        report.Variables() = Chain(c.values);
        TfrxReportPage page = SmallPage(10, false);
        // The memo under test becomes the band's only object, so the page's text is its output
        // alone.
        page.Bands[0].Objects.clear();
        page.Bands[0].Objects.push_back(Memo(QString::fromUtf8(c.memo)));
        report.Pages().push_back(std::move(page));
        auto students = Students(1);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        TextSink sink;
        // Even a failing expression leaves the export at one page.
        ASSERT_EQ(report.Export(sink), 1);
        if (c.printed) {
            EXPECT_EQ(sink.pages, QStringList{QString::fromUtf8(c.printed)});
            EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').left(200).toStdString();
        } else {
            EXPECT_EQ(report.Warnings().size(), 1);
            const QString warning = report.Warnings().value(0);
            EXPECT_TRUE(warning.startsWith(QStringLiteral("Metin: Hatalı ifade ["))) << warning.left(100).toStdString();
            EXPECT_TRUE(warning.contains(QString::fromUtf8(c.said))) << warning.right(100).toStdString();
            // The memo prints the warning in its own place, minus the leading "Metin: ".
            EXPECT_EQ(sink.pages, QStringList{warning.mid(QStringLiteral("Metin: ").size())});
        }
    }
}

}  // namespace

