/*
 * Exports a two-page student report to RTF, PDF and XLS, then checks each file with outside tools:
 * LibreOffice's rendering of the RTF, poppler's word boxes and image lists for the PDF, and the
 * workbook reader plus xlrd for the XLS. The PageExports fixture builds one template page whose
 * objects exercise alignment, frames, RTF escaping, number detection and pictures. A test may add
 * objects, and each test calls SetPhoto before exporting, because the photo dataset has no data
 * until then. Words turns a PDF into positioned words, so two renderings of the same pages can be
 * paired word by word in order.
 */
#include "Peers.h"
#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/RtfExport.h"
#include "platform/report/XlsExport.h"
#include "platform/workbook/XLSWorkbook.h"

#include <gtest/gtest.h>

#include <QFile>
#include <QPdfWriter>
#include <QRegularExpression>
#include <QXmlStreamReader>

#include <algorithm>

namespace {

// Turkish dotted and dotless letters in both cases, so every export must carry non-ASCII text; the
// RTF test finds this title twice, once per page.
const QString Title = QStringLiteral("Mezuniyet Belgesi ğüşıöçİĞÜŞÖÇ");

// A 40 x 60 pixel dark green PNG, the photo for tests that need no JPEG.
QByteArray GreenPng()
{
    return FilledPicture({40, 60}, Qt::darkGreen, "PNG");
}

// A memo of SampleReports.h moved to its place (mm in the band).
std::unique_ptr<TfrxMemoView> Placed(std::unique_ptr<TfrxMemoView> memo, QRectF rect)
{
    memo->Left = rect.left();
    memo->Top = rect.top();
    memo->Width = rect.width();
    memo->Height = rect.height();
    return memo;
}

// A page per student (100 x 60 mm, 5 mm margins): a centred title, the
// name framed and filled, the identity number right-aligned, a note with
// RTF's special characters and a line break, a decimal number, a code with
// a leading zero, the photo, a line. Some edges lie within a millimetre of
// others: the workbook puts them in one row or column.
class PageExports : public ::testing::Test {
protected:
    void SetUp() override
    {
        // The code takes objects[0] to be the name memo that SmallPage puts on the band, and moves
        // it below the title.
        TfrxReportPage page = SmallPage(50, true);
        std::vector<std::unique_ptr<TfrxView>>& objects = page.Bands[0].Objects;
        auto& name = static_cast<TfrxMemoView&>(*objects[0]);  // the student's name
        name.Top = 10;
        name.Height = 6;
        // Framed on all four sides and filled, so xlrd can find a left border and a fill pattern
        // on the name's cell.
        name.Frame = {true, true, true, true, Qt::blue, 0.3};
        name.Fill = QColor(255, 255, 0);
        name.VAlign = TfrxVAlign::vaCenter;
        // The title spans the whole 90 mm between the 5 mm margins, so in the workbook it starts
        // in column 1 and is left-aligned there.
        auto title = Placed(Memo(Title), {0, 0, 90, 8});
        title->Font.Bold = true;
        title->Font.Size = 12;
        title->HAlign = TfrxHAlign::haCenter;
        title->VAlign = TfrxVAlign::vaCenter;
        objects.push_back(std::move(title));
        // Top 10.4 is within a millimetre of the name's top of 10, so both fall into row 2.
        // KimlikNo is an ftLargeint field, and the workbook must hold it as a number.
        auto number = Placed(Memo(QStringLiteral("[Table1.\"KimlikNo\"]")), {45, 10.4, 25, 6});
        number->HAlign = TfrxHAlign::haRight;
        objects.push_back(std::move(number));
        // Left 0.6 is within a millimetre of the other texts' left edge at 0, so the note shares
        // column 1. Braces and the backslash are RTF's special characters, and the line break
        // reads as a space in the sheet and in the PDF words.
        objects.push_back(Placed(Memo(QStringLiteral("a {b} \\ c\nikinci satır")), {0.6, 18, 40, 10}));
        // A decimal comma: the workbook must get the double 12.5, not text.
        objects.push_back(Placed(Memo(QStringLiteral("12,5")), {45, 18, 20, 5}));
        // The leading zero keeps this a string in the workbook.
        objects.push_back(Placed(Memo(QStringLiteral("0532")), {72, 18, 18, 5}));
        // The photo's bytes come from the Resim field of Table3. At 60 x 25 mm in the band it
        // stands at 65 x 30 mm on the page once the 5 mm margin is added.
        auto photo = std::make_unique<TfrxPictureView>();
        photo->Name = QStringLiteral("Resim");
        photo->Left = 60;
        photo->Top = 25;
        photo->Width = photo->Height = 24;
        photo->DataSet = QStringLiteral("Table3");
        photo->DataField = QStringLiteral("Resim");
        objects.push_back(std::move(photo));
        auto line = std::make_unique<TfrxLineView>();
        line->Name = QStringLiteral("Cizgi");
        line->Top = 48;
        line->Width = 90;
        objects.push_back(std::move(line));
        report_.Pages().push_back(std::move(page));
        // Table1 gives one page per student, so every export below expects 2 pages.
        report_.AddDataSet(&table1_);
        report_.AddDataSet(&table3_);
        table3_.RangeBegin = TfrxRange::rgCurrent;
    }

    // Builds a table holding the given picture and points Table3 at it. table3_ gets only a raw
    // pointer, so photos_ keeps the table alive for the rest of the test.
    void SetPhoto(const QByteArray& photo)
    {
        photos_ = Photos(photo);
        table3_.SetDataSet(photos_.get());
    }

    TestFolder folder_;
    TfrxReport report_;
    // Two students, hence two pages in each export. Both identity numbers exceed 32 bits, and the
    // XLS test expects them back as doubles.
    TableDataSet students_{
        std::vector<TDataSet::TFieldDef>{{"Adi", TFieldType::ftString, 30}, {"KimlikNo", TFieldType::ftLargeint}},
        std::vector<QVariantList>{{QStringLiteral("Ayşe Çağla Öztürk"), 12345678901LL},
                                  {QStringLiteral("İsmail Işık"), 23456789012LL}}};
    std::unique_ptr<TableDataSet> photos_;
    // table1_ and table3_ are declared after the data they point at, so they are built after it
    // and destroyed before it.
    TfrxDBDataset table1_{QStringLiteral("Table1"), &students_};
    // Table3 has no data until SetPhoto gives it some.
    TfrxDBDataset table3_{QStringLiteral("Table3"), nullptr};
};

// One word found by pdftotext: its page counted from 1, its text, and the top left corner of its
// box.
struct TWord {
    int Page;
    QString Text;
    QPointF TopLeft;  // mm from the page's top left corner
};

// The words of a PDF file, as poppler reads them.
std::vector<TWord> Words(const QString& pdf)
{
    std::vector<TWord> words;
    // pdftotext -bbox writes XHTML with a page element per page and a word element per word, whose
    // box is given in points; "-" sends the result to standard output, and that output is parsed
    // here.
    QXmlStreamReader xml(RunProgram(QStringLiteral("pdftotext"), {"-bbox", "-enc", "UTF-8", pdf, "-"}));
    int page = 0;
    // One point is 1/72 inch, so 25.4 / 72 ≈ 0.353 mm; for example a yMin of 85.04 pt is 30 mm.
    constexpr double mmPerPoint = 25.4 / 72;
    while (!xml.atEnd()) {
        if (xml.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (xml.name() == u"page") {
            ++page;
        } else if (xml.name() == u"word") {
            const QPointF topLeft(xml.attributes().value("xMin").toDouble() * mmPerPoint,
                                  xml.attributes().value("yMin").toDouble() * mmPerPoint);
            // readElementText consumes the word's end element, so the loop goes on with the next
            // element.
            words.push_back({page, xml.readElementText(), topLeft});
        }
    }
    return words;
}

TEST_F(PageExports, RtfShowsInLibreOfficeLikeThePrintedPage)
{
    // When RequireSoffice finds nothing, the test returns without any checks.
    const auto soffice = RequireSoffice();
    if (!soffice)
        return;
    // A JPEG photo travels as its own bytes, any other picture as PNG.
    for (const char* format : {"PNG", "JPEG"}) {
        SCOPED_TRACE(format);
        const QByteArray photo = FilledPicture({40, 60}, Qt::darkGreen, format);
        SetPhoto(photo);
        const QString rtf = folder_.Path("rapor.rtf");
        {
            // Scoped, so the exporter is destroyed before the file is read back.
            TfrxRtfExport exporter(rtf);
            EXPECT_EQ(report_.Export(exporter), 2);
        }
        // Our own PDF of the same pages is the reference for where LibreOffice must place every
        // word.
        ASSERT_EQ(report_.ExportToPdf(folder_.Path("rapor.pdf")), 2);

        const QByteArray bytes = folder_.Read("rapor.rtf");
        EXPECT_TRUE(bytes.startsWith("{\\rtf1"));
        if (QByteArrayView(format) == "JPEG") {
            EXPECT_EQ(bytes.count("\\jpegblip"), 2);
            // The JPEG's own bytes in hex, followed by '}', appear once per page, so the picture
            // was embedded unchanged.
            EXPECT_EQ(bytes.count(' ' + photo.toHex() + '}'), 2);
        } else {
            EXPECT_EQ(bytes.count("\\pngblip"), 2);
        }
        // Turkish letters travel as escapes; the file itself is ASCII.
        EXPECT_TRUE(std::all_of(bytes.begin(), bytes.end(), [](char c) { return uchar(c) < 0x80; }));

        // Clears the conversion left by the previous format's pass, so the checks below read only
        // this one.
        QDir(folder_.Path("lo")).removeRecursively();
        ASSERT_TRUE(ConvertWithSoffice(*soffice, {rtf}, "pdf", folder_.Path("lo"), QString()));
        const QString converted = folder_.Path("lo/rapor.pdf");
        const QString info = RunProgram(QStringLiteral("pdfinfo"), {converted});
        EXPECT_TRUE(info.contains(QRegularExpression("Pages:\\s+2\\n"))) << info.toStdString();
        const QRegularExpressionMatch size = QRegularExpression("Page size:\\s+([0-9.]+) x ([0-9.]+) pts").match(info);
        ASSERT_TRUE(size.hasMatch()) << info.toStdString();
        // Points to millimetres: 283.46 pt is 100 mm and 170.08 pt is 60 mm, within 0.1 mm.
        EXPECT_NEAR(size.captured(1).toDouble() * 25.4 / 72, 100, 0.1);
        EXPECT_NEAR(size.captured(2).toDouble() * 25.4 / 72, 60, 0.1);
        // The photo on each page, with its own pixels.
        const QString images = RunProgram(QStringLiteral("pdfimages"), {"-list", converted});
        // Each pdfimages -list row starts with the page number, the image number and "image",
        // followed by width and height; two 40 x 60 rows mean one photo per page at its own pixel
        // size.
        EXPECT_EQ(images.count(QRegularExpression("\\n +[12] +\\d+ +image +40 +60 ")), 2) << images.toStdString();

        // Every word where our own PDF printing puts it, within half a millimetre.
        const std::vector<TWord> printed = Words(folder_.Path("rapor.pdf"));
        const std::vector<TWord> shown = Words(converted);
        // Same count, same order: the words are paired by index.
        ASSERT_EQ(shown.size(), printed.size());
        for (std::size_t i = 0; i < printed.size(); ++i) {
            SCOPED_TRACE(printed[i].Text.toStdString());
            EXPECT_EQ(shown[i].Page, printed[i].Page);
            EXPECT_EQ(shown[i].Text, printed[i].Text);
            EXPECT_NEAR(shown[i].TopLeft.x(), printed[i].TopLeft.x(), 0.5);
            EXPECT_NEAR(shown[i].TopLeft.y(), printed[i].TopLeft.y(), 0.5);
        }
        QStringList texts;
        for (const TWord& word : shown)
            texts << word.Text;
        // Joined with spaces, the note's line break reads as a space, as the expected strings
        // show.
        const QString text = texts.join(u' ');
        EXPECT_EQ(text.count(Title), 2);
        for (const char* expected : {"Ayşe Çağla Öztürk 12345678901 a {b} \\ c ikinci satır 12,5 0532",
                                     "İsmail Işık 23456789012 a {b} \\ c ikinci satır 12,5 0532"})
            EXPECT_TRUE(text.contains(QString::fromUtf8(expected))) << text.toStdString();
    }
}

TEST_F(PageExports, PdfLaysTextsOutAsThePainterDoes)
{
    // Besides the fixture's texts: justified lines that run over the bottom, bottom-aligned, underlined
    // italic, one that runs over the right edge.
    std::vector<std::unique_ptr<TfrxView>>& objects = report_.Pages()[0].Bands[0].Objects;
    auto justified = Placed(Memo(QStringLiteral("Yukarıda kimlik bilgileri yazılı öğrenci öngörülen eğitimi "
                                                "başarıyla tamamlayarak bu belgeyi almaya hak kazanmıştır.")),
                            {0, 30, 55, 12});
    justified->HAlign = TfrxHAlign::haBlock;
    justified->VAlign = TfrxVAlign::vaBottom;
    objects.push_back(std::move(justified));
    auto bottom = Placed(Memo(QStringLiteral("Alt ÇİZGİ")), {0, 42, 30, 6});
    bottom->VAlign = TfrxVAlign::vaBottom;
    bottom->Font.Italic = bottom->Font.Underline = true;
    objects.push_back(std::move(bottom));
    auto over = Placed(Memo(QStringLiteral("Taşan uzun bir satır")), {32, 43, 10, 4});
    over->WordWrap = false;
    over->Font.Name = QStringLiteral("Times New Roman");
    objects.push_back(std::move(over));
    SetPhoto(GreenPng());

    const QString ours = folder_.Path("rapor.pdf");
    ASSERT_EQ(report_.ExportToPdf(ours), 2);
    const QString painted = folder_.Path("qt.pdf");
    {
        // The reference: the same pages painted through Qt's QPdfWriter at 600 dpi by
        // TfrxDeviceSink.
        QPdfWriter writer(painted);
        writer.setResolution(600);
        TfrxDeviceSink sink(writer);
        ASSERT_EQ(report_.Export(sink), 2);
    }
    const std::vector<TWord> expected = Words(painted);
    const std::vector<TWord> words = Words(ours);
    ASSERT_EQ(words.size(), expected.size());
    // The lower bound keeps the comparison from passing on output with almost no words.
    ASSERT_GT(words.size(), 40u);
    for (std::size_t i = 0; i < words.size(); ++i) {
        SCOPED_TRACE(expected[i].Text.toStdString());
        EXPECT_EQ(words[i].Page, expected[i].Page);
        EXPECT_EQ(words[i].Text, expected[i].Text);
        // One tenth of a millimetre, much tighter than the half millimetre allowed for
        // LibreOffice's rendering of the RTF.
        EXPECT_NEAR(words[i].TopLeft.x(), expected[i].TopLeft.x(), 0.1);
        EXPECT_NEAR(words[i].TopLeft.y(), expected[i].TopLeft.y(), 0.1);
    }
}

TEST_F(PageExports, PdfExportWritesObjectsOfNoSize)
{
    std::vector<std::unique_ptr<TfrxView>>& objects = report_.Pages()[0].Bands[0].Objects;
    // Every object gets width 0 and each memo height 0; the picture and the line keep their
    // heights.
    for (const auto& object : objects) {
        object->Width = 0;
        if (object->Kind() == TfrxViewKind::vkMemo)
            object->Height = 0;
    }
    SetPhoto(FilledPicture({40, 60}, Qt::darkGreen, "JPEG"));
    const QString pdf = folder_.Path("rapor.pdf");
    ASSERT_EQ(report_.ExportToPdf(pdf), 2);
    // Two page texts: both pages were written in spite of the zero-size objects.
    EXPECT_EQ(PdfPageTexts(pdf).size(), 2);
}

TEST_F(PageExports, PdfEmbedsAJpegPhotoAsItsOwnBytesWhereItIsShown)
{
    // The place is 24 x 24 mm: 567 pixels at 600 dpi.
    const QByteArray photo = FilledPicture({40, 60}, Qt::darkGreen, "JPEG");
    // 3000 pixels high is far more than the 567 that the place needs at 600 dpi. The picture is
    // scaled to 567 high and, keeping 2:3, to 378 wide, so its bytes change.
    const QByteArray camera = FilledPicture({2000, 3000}, Qt::darkGreen, "JPEG");
    const QByteArray png = GreenPng();
    // Each case gives the picture, the file type that pdfimages should extract, whether the
    // extracted bytes equal the source, and the expected pixel size.
    const struct {
        const char* name;
        QByteArray picture;
        const char* extension;  // of what pdfimages takes out
        bool ownBytes;
        QSize pixels;
    } cases[] = {
        {"JPEG photo", photo, "jpg", true, {40, 60}},
        {"JPEG scaled down", camera, "jpg", false, {378, 567}},
        {"PNG", png, "png", false, {40, 60}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        SetPhoto(c.picture);
        const QString pdf = folder_.Path("rapor.pdf");
        ASSERT_EQ(report_.ExportToPdf(pdf), 2);
        // Emptied on each pass, so that only the two images of this export are counted; -all
        // writes each image in the form it has in the PDF.
        QDir(folder_.Path("images")).removeRecursively();
        QDir().mkpath(folder_.Path("images"));
        RunProgram(QStringLiteral("pdfimages"), {"-all", pdf, folder_.Path("images/resim")});
        const QFileInfoList images = QDir(folder_.Path("images")).entryInfoList(QDir::Files, QDir::Name);
        ASSERT_EQ(images.size(), 2);
        for (const QFileInfo& image : images) {
            EXPECT_EQ(image.suffix(), c.extension);
            // Byte equality with the source is what ownBytes predicts: true only for the small
            // JPEG.
            EXPECT_EQ(folder_.Read("images/" + image.fileName()) == c.picture, c.ownBytes);
            EXPECT_EQ(QImage(image.filePath()).size(), c.pixels);
        }
        // Stretched into its place in proportion and centred: 16 x 24 mm from 69 x 30 mm on the page.
        RunProgram(QStringLiteral("pdftoppm"), {"-png", "-r", "50", "-f", "1", "-l", "1", "-singlefile", pdf,
                                                folder_.Path("sayfa")});
        const QImage page(folder_.Path("sayfa.png"));
        ASSERT_EQ(page.size(), QSize(197, 119));  // 100 x 60 mm at 50 dpi
        constexpr double pixelsPerMm = 50 / 25.4;
        // Millimetres to pixels at 50 dpi: (77, 42) mm becomes pixel (152, 83).
        const auto colourAt = [&](double x, double y) {
            return page.pixelColor((QPointF(x, y) * pixelsPerMm).toPoint());
        };
        // 77 mm lies inside the picture's 69 to 85 mm and 42 mm inside 30 to 54 mm; dark green is
        // about (0, 128, 0).
        const QColor inside = colourAt(77, 42);
        EXPECT_LT(inside.red(), 20);
        EXPECT_NEAR(inside.green(), 128, 12);
        EXPECT_LT(inside.blue(), 20);
        // 67 mm is inside the 65 to 89 mm place but left of the centred picture, so the page stays
        // white there.
        EXPECT_EQ(colourAt(67, 42), QColor(Qt::white));
    }
}

TEST_F(PageExports, RtfShowsAnEmptyFrameForAPictureItCannotRead)
{
    // Data that starts like a PNG but cannot be decoded as a picture.
    SetPhoto(QByteArray("\x89PNG\r\n\x1a\n broken", 16));
    TfrxRtfExport exporter(folder_.Path("rapor.rtf"));
    EXPECT_EQ(report_.Export(exporter), 2);
    const QByteArray bytes = folder_.Read("rapor.rtf");
    // No picture group is written for it.
    EXPECT_FALSE(bytes.contains("\\pict"));
    // A rectangle where the photo goes, 65 x 30 to 89 x 54 mm on the page, on each page.
    EXPECT_EQ(bytes.count("\\shpleft3685\\shptop1701\\shpright5046\\shpbottom3061"), 2);
    // The document is still closed after the failed picture.
    EXPECT_TRUE(bytes.trimmed().endsWith('}'));
}

TEST_F(PageExports, XlsPutsTextsInCellsByTheirPlaceAndNumbersAsNumbers)
{
    SetPhoto(GreenPng());
    const QString xls = folder_.Path("rapor.xls");
    TfrxXlsExport exporter(xls);
    EXPECT_EQ(report_.Export(exporter), 2);

    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(xls), 1);
    // Both pages go into one sheet; Worksheets is indexed from 1.
    ASSERT_EQ(workbook.Worksheets().Count(), 1);
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    // Rows 1 to 3 are page one, row 4 is the gap, and rows 5 to 7 are page two; columns start at
    // the left edges 0, 45 and 72 mm.
    const struct {
        int row;
        int column;
        QVariant value;
    } cells[] = {
        {1, 1, Title},
        {2, 1, QStringLiteral("Ayşe Çağla Öztürk")},
        {2, 2, 12345678901.0},
        {3, 1, QStringLiteral("a {b} \\ c ikinci satır")},
        {3, 2, 12.5},
        {3, 3, QStringLiteral("0532")},
        {4, 1, QVariant()},  // between the pages
        {5, 1, Title},
        {6, 1, QStringLiteral("İsmail Işık")},
        {6, 2, 23456789012.0},
        {7, 3, QStringLiteral("0532")},
    };
    for (const auto& c : cells) {
        SCOPED_TRACE(testing::Message() << "row " << c.row << ", column " << c.column);
        const QVariant value = sheet.Cells(c.row, c.column).Value();
        // The type is compared too, so 12.5 must be a double and "0532" a string.
        EXPECT_EQ(value.typeId(), c.value.typeId());
        EXPECT_EQ(value, c.value);
    }
    // Seven rows and three columns: the photo's left edge at 60 mm makes no column of its own.
    EXPECT_EQ(sheet.UsedRows(), 7);
    EXPECT_EQ(sheet.UsedColumns(), 3);

    // Without Python and xlrd, the formatting checks are left out.
    const auto python = RequirePython({"xlrd"});
    if (!python)
        return;
    // Formatting is not read back by the workbook layer: xlrd tells it.
    const QByteArray formats = RunPython(*python, R"(
import sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
for row, col in ((0, 0), (1, 0), (1, 1)):
    xf = book.xf_list[sheet.cell_xf_index(row, col)]
    print(book.font_list[xf.font_index].bold, xf.alignment.hor_align, xf.border.left_line_style > 0,
          xf.background.fill_pattern)
print(*(round(sheet.computed_column_width(c) / 256) for c in range(3)))
)",
                                         {xls});
    // Title: bold, left (it spans columns); name: framed and filled; number: right.
    // Columns as wide as the gaps between them (45 and 27 mm), the last as its text (18 mm).
    EXPECT_EQ(formats, "1 1 False 0\n0 1 True 1\n0 3 False 0\n24 15 10\n");
}

TEST_F(PageExports, UnwritableTargetsThrowAndLeaveNoFile)
{
    SetPhoto(GreenPng());
    const QString missingFolder = folder_.Path("yok/rapor");
    // The RTF exporter opens its file when it is built and throws there; the XLS exporter throws
    // only when Export writes.
    EXPECT_THROW(TfrxRtfExport(missingFolder + ".rtf"), EFileError);
    TfrxXlsExport xls(missingFolder + ".xls");
    try {
        report_.Export(xls);
        ADD_FAILURE() << "no error";
    } catch (const EFileError& error) {
        // The error names the path it could not write.
        EXPECT_TRUE(error.Message().contains(missingFolder + ".xls")) << error.Message().toStdString();
    }
    // An export that does not come to its end leaves no file behind.
    {
        TfrxRtfExport rtf(folder_.Path("yarim.rtf"));
        // A 100 x 60 mm page with nothing on it; the export is never finished.
        rtf.AddPage({{100, 60}, {}, {}});
    }
    EXPECT_FALSE(QFile::exists(folder_.Path("yarim.rtf")));
}

}  // namespace
