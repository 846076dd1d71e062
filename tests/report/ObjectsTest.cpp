/*
 * Tests report objects beyond memos, pictures, lines and shapes: check boxes, gradients on a memo
 * and on shapes, and rich text. Each test builds a TStudentReport with a given number of records,
 * appends a page from SmallPage with objects in its first band, and calls PrepareReport. It then
 * checks the prepared page's draw items in millimetres, the pixels painted by DrawPage, the text
 * in an exported PDF, or the cells of an exported workbook. The helpers CheckBox, GradientPage and
 * RichTextPage build the objects under test, and Warnings() collects the per-object errors the
 * tests expect.
 */
#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Expression.h"
#include "platform/report/Report.h"
#include "platform/report/RichText.h"
#include "platform/report/RtfExport.h"
#include "platform/report/XlsExport.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <QCoreApplication>

// Report objects beyond memos, pictures, lines and shapes, on prepared
// pages (mm) and in a PDF for a person to look at.

namespace {

// Builds a 5 mm square check box named Kutu, 1 mm below its band's top at the given left offset,
// with a dark blue mark and a black 0.2 frame on all four sides; the tests expect it to become a
// centred text item.
std::unique_ptr<TfrxCheckBoxView> CheckBox(const QString& expression, TfrxCheckStyle checked, TfrxCheckStyle unchecked,
                                           double left)
{
    auto box = std::make_unique<TfrxCheckBoxView>();
    box->Name = QStringLiteral("Kutu");
    box->Left = left;
    box->Top = 1;
    box->Width = box->Height = 5;
    box->Expression = expression;
    box->CheckedStyle = checked;
    box->UncheckedStyle = unchecked;
    box->Color = QColor(Qt::darkBlue);
    box->Frame = {true, true, true, true, QColor(Qt::black), 0.2};
    return box;
}

TEST(CheckBox, ShowsItsMarkWhereTheExpressionIsTrueInItsSquare)
{
    TStudentReport students(3);
    TfrxReport& report = students.Report;
    TfrxReportPage page = SmallPage(8, false);
    // True only for the second record, so in each marks string the middle character is the checked
    // style and the outer two are the unchecked one; a blank stands for csNone, which leaves the
    // item's text empty.
    const QString second = QStringLiteral("<Table1.\"Adi\"> = 'Öğrenci 2'");
    const struct {
        TfrxCheckStyle checked;
        TfrxCheckStyle unchecked;
        QString marks;  // for the three records
    } cases[] = {
        {TfrxCheckStyle::csCheck, TfrxCheckStyle::csNone, QStringLiteral(" \u2714 ")},
        {TfrxCheckStyle::csCheck, TfrxCheckStyle::csCross, QStringLiteral("\u2718\u2714\u2718")},
        {TfrxCheckStyle::csCross, TfrxCheckStyle::csNone, QStringLiteral(" \u2718 ")},
    };
    // Boxes sit at 50, 60 and 70 mm, which becomes 55, 65 and 75 mm after the 5 mm margin.
    for (std::size_t i = 0; i < std::size(cases); ++i)
        page.Bands[0].Objects.push_back(CheckBox(second, cases[i].checked, cases[i].unchecked, 50 + 10.0 * i));
    report.Pages().push_back(std::move(page));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
    ASSERT_EQ(report.PagesCount(), 1);

    const std::vector<TfrxDrawItem>& items = report.PreparedPages()[0].Items;
    // Each record's band yields the student's memo and then the three boxes, so box i of record r
    // is at r * 4 + 1 + i; for example, record 2, box 1 is item 10.
    ASSERT_EQ(items.size(), 3u * 4);  // per record: the name and three boxes
    for (int record = 0; record < 3; ++record)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << "record " << record << ", box " << i);
            const auto& box = std::get<TfrxTextItem>(items[record * 4 + 1 + i]);
            // 5 mm margins, records 8 mm apart, the box 1 mm down in its band.
            EXPECT_EQ(box.Rect, QRectF(55 + 10.0 * i, 5 + 8.0 * record + 1, 5, 5));
            const QChar mark = cases[i].marks[record];
            // A blank in marks means no text at all, not a space.
            EXPECT_EQ(box.Text, mark == u' ' ? QString() : QString(mark));
            EXPECT_EQ(box.Font.Color, QColor(Qt::darkBlue));
            EXPECT_EQ(box.HAlign, TfrxHAlign::haCenter);
            EXPECT_EQ(box.VAlign, TfrxVAlign::vaCenter);
            EXPECT_TRUE(box.Frame.Left && box.Frame.Bottom);
            // Four fifths of the 5 mm square: 4 mm = 11.3 pt.
            EXPECT_NEAR(box.Font.Size, 4 / 25.4 * 72, 1e-9);
        }

    // Across the three records there are two checks (record 2 in boxes 0 and 1) and three crosses
    // (records 1 and 3 in box 1, record 2 in box 2).
    const QString pdf = QCoreApplication::applicationDirPath() + "/../checkbox.pdf";
    report.ExportToPdf(pdf);
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count(QChar(0x2714)), 2) << texts[0].toStdString();
    EXPECT_EQ(texts[0].count(QChar(0x2718)), 3) << texts[0].toStdString();
}

TEST(CheckBox, ABadExpressionLeavesTheBoxUncheckedAndIsNamed)
{
    TStudentReport students(1);
    TfrxReport& report = students.Report;
    TfrxReportPage page = SmallPage(8, false);
    page.Bands[0].Objects.push_back(
        CheckBox(QStringLiteral("<Table1.\"Yok\">"), TfrxCheckStyle::csCheck, TfrxCheckStyle::csCross, 50));
    report.Pages().push_back(std::move(page));
    // The result is not asserted; only the drawn mark and the warning are checked.
    report.PrepareReport();
    // Item 0 is the student's memo, item 1 the box.
    EXPECT_EQ(std::get<TfrxTextItem>(report.PreparedPages()[0].Items[1]).Text, QStringLiteral("\u2718"));
    ASSERT_EQ(report.Warnings().size(), 1);
    EXPECT_TRUE(report.Warnings()[0].startsWith(QStringLiteral("Kutu: "))) << report.Warnings()[0].toStdString();
}

// A memo and the three shapes, each with a gradient from white to a colour.
TfrxReportPage GradientPage()
{
    TfrxReportPage page = SmallPage(40, false);
    auto memo = Memo(QStringLiteral("Geçişli"), 0);
    memo->Width = 40;
    memo->Height = 20;
    memo->Fill = Qt::white;
    // Only the memo sets a direction; it fades horizontally from its white fill to blue.
    memo->Gradient = {QColor(Qt::blue), TfrxGradientDirection::gdHorizontal};
    TfrxBand& band = page.Bands[0];
    // SmallPage's own band objects are removed, so the memo is item 0 and the page holds exactly
    // four items.
    band.Objects.clear();
    band.Objects.push_back(std::move(memo));
    const TfrxShapeKind kinds[] = {TfrxShapeKind::skRectangle, TfrxShapeKind::skRoundRectangle, TfrxShapeKind::skEllipse};
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<TfrxShapeView>();
        shape->Name = QStringLiteral("Sekil%1").arg(i);
        shape->Shape = kinds[i];
        // Shapes at 45, 60 and 75 mm; after the 5 mm margin the ellipse's rect starts at 80.
        shape->Left = 45 + 15.0 * i;
        shape->Width = 12;
        shape->Height = 20;
        shape->Fill = Qt::white;
        // Only the end colour is set; the test expects gdVertical, the direction the Gradient
        // keeps otherwise.
        shape->Gradient.EndColor = QColor(Qt::red);
        band.Objects.push_back(std::move(shape));
    }
    return page;
}

TEST(Gradient, RunsFromTheFillToItsEndColourInEveryDrawing)
{
    TStudentReport students(1);
    TfrxReport& report = students.Report;
    report.Pages().push_back(GradientPage());
    ASSERT_TRUE(report.PrepareReport());
    const auto& items = report.PreparedPages()[0].Items;
    ASSERT_EQ(items.size(), 4u);
    const auto& memo = std::get<TfrxTextItem>(items[0]);
    EXPECT_EQ(memo.Rect, QRectF(5, 5, 40, 20));
    EXPECT_EQ(memo.Gradient, (TfrxGradient{QColor(Qt::blue), TfrxGradientDirection::gdHorizontal}));
    const auto& ellipse = std::get<TfrxShapeItem>(items[3]);
    EXPECT_EQ(ellipse.Rect, QRectF(80, 5, 12, 20));
    EXPECT_EQ(ellipse.Gradient, (TfrxGradient{QColor(Qt::red), TfrxGradientDirection::gdVertical}));

    // Painted at 4 pixels per mm: white at the start, the end colour at the end.
    QImage image(400, 240, QImage::Format_RGB32);
    // A black background makes any unpainted sample fail the lightness check.
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        // At 4 pixels per mm, the 400 x 240 image covers 100 x 60 mm of the page.
        report.DrawPage(0, painter, 4);
    }
    // Converts a point in mm to its pixel; for example, (5.3, 15) reads pixel (21, 60).
    const auto at = [&](double x, double y) { return QColor(image.pixel(int(x * 4), int(y * 4))); };
    const struct {
        const char* where;
        QPointF start;
        QPointF end;
        QColor endColor;
    } cases[] = {
        {"memo, left to right", {5.3, 15}, {44.7, 15}, Qt::blue},
        {"rectangle, top to bottom", {51, 5.5}, {51, 24.5}, Qt::red},
        {"ellipse, top to bottom", {86, 6}, {86, 24}, Qt::red},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.where);
        // Near-white at the start, then at the end a hue within 10 of the end colour and high
        // saturation, so the fade has reached its end colour.
        EXPECT_GT(at(c.start.x(), c.start.y()).lightness(), 220);
        const QColor end = at(c.end.x(), c.end.y());
        EXPECT_NEAR(end.hue(), c.endColor.hue(), 10);
        EXPECT_GT(end.saturation(), 200);
    }

    // For a person to look at.
    report.ExportToPdf(QCoreApplication::applicationDirPath() + "/../gradient.pdf");
    TfrxRtfExport rtf(QCoreApplication::applicationDirPath() + "/../gradient.rtf");
    report.Export(rtf);
}

}  // namespace

namespace {

// A page with a rich text object of 90 x 20 mm, 10 mm down in a 30 mm band.
TfrxReportPage RichTextPage(const QString& markup)
{
    // With the 5 mm page margin, the object's rect becomes (5, 15, 90, 20).
    TfrxReportPage page = SmallPage(30, false);
    auto rich = std::make_unique<TfrxRichTextView>();
    rich->Name = QStringLiteral("Zengin");
    rich->Top = 10;
    rich->Width = 90;
    rich->Height = 20;
    rich->Frame = {true, true, true, true, QColor(Qt::black), 0.2};
    rich->Text = markup;
    page.Bands[0].Objects.push_back(std::move(rich));
    return page;
}

TEST(RichText, RunsKeepTheirFontsOnOneBaselineAndWrapAsWords)
{
    TStudentReport students(1);
    TfrxReport& report = students.Report;
    // The bold field reference expands to the student's name, which splits into two word items;
    // the line feed breaks the line, and the entities come out as literal angle brackets.
    report.Pages().push_back(
        RichTextPage(QStringLiteral("Sayın <b>[Table1.\"Adi\"]</b>, <i>tebrikler</i> <font color=\"#c00000\" size=\"16\">"
                                    "<u>başarı</u></font>\nyeni satır &lt;etiket&gt;")));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();

    std::vector<TfrxTextItem> texts;
    for (const TfrxDrawItem& item : report.PreparedPages()[0].Items)
        texts.push_back(std::get<TfrxTextItem>(item));
    // The student's memo, the box, then a word (or the part of one in a run) each.
    ASSERT_EQ(texts.size(), 1u + 1 + 9);
    const TfrxTextItem& box = texts[1];
    EXPECT_EQ(box.Rect, QRectF(5, 15, 90, 20));
    EXPECT_TRUE(box.Text.isEmpty());
    EXPECT_TRUE(box.Frame.Left);
    QStringList words;
    for (std::size_t i = 2; i < texts.size(); ++i)
        words << texts[i].Text;
    // The comma after the bold run is its own item, because each run's part of a word is drawn
    // separately.
    EXPECT_EQ(words, (QStringList{"Sayın", "Öğrenci", "1", ",", "tebrikler", "başarı", "yeni", "satır", "<etiket>"}));
    const auto word = [&](int i) -> const TfrxTextItem& { return texts[2 + i]; };
    EXPECT_FALSE(word(0).Font.Bold);
    EXPECT_TRUE(word(1).Font.Bold && word(2).Font.Bold);
    EXPECT_FALSE(word(3).Font.Bold);
    EXPECT_TRUE(word(4).Font.Italic);
    EXPECT_TRUE(word(5).Font.Underline);
    EXPECT_EQ(word(5).Font.Color, QColor(0xc0, 0, 0));
    EXPECT_EQ(word(5).Font.Size, 16);
    // Left to right from the box's left edge, on one baseline: the larger word reaches higher.
    EXPECT_DOUBLE_EQ(word(0).Rect.left(), 5);
    // Word 3, the comma, is left out here because it is checked for exact adjacency below.
    for (const int i : {1, 2, 4, 5})
        EXPECT_GT(word(i).Rect.left(), word(i - 1).Rect.left() + 1) << i;
    // The comma right after the name's end, with no blank between.
    const double one = QFontMetricsF(TfrxPagePainter::TextFont(word(2).Font, 1200 / 25.4)).horizontalAdvance(u'1');
    EXPECT_NEAR(word(3).Rect.left(), word(2).Rect.left() + one / (1200 / 25.4), 1e-9);
    // Baseline in mm: top plus the font's ascent, measured at the same scale.
    const auto baseline = [](const TfrxTextItem& item) {
        return item.Rect.top() + QFontMetricsF(TfrxPagePainter::TextFont(item.Font, 1200 / 25.4)).ascent() / (1200 / 25.4);
    };
    EXPECT_NEAR(baseline(word(0)), baseline(word(5)), 1e-9);
    // Equal baselines with a 16 pt word mean the larger word's rect starts higher.
    EXPECT_LT(word(5).Rect.top(), word(0).Rect.top());
    // The line feed starts a line under the tallest of the first.
    EXPECT_DOUBLE_EQ(word(6).Rect.left(), 5);
    // The second line starts no higher than the bottom of the tallest first-line word.
    EXPECT_GE(word(6).Rect.top(), word(5).Rect.bottom() - 1e-9);

    report.ExportToPdf(QCoreApplication::applicationDirPath() + "/../richtext.pdf");
}

TEST(RichText, BadMarkupPrintsItsMessageAndIsNamed)
{
    // An unclosed bold tag, an unknown tag, a negative size and an unaccepted attribute; each must
    // make Parse throw, and inside a report each must become exactly one warning carrying the
    // object's name and the message.
    const QString cases[] = {QStringLiteral("<b>açık"), QStringLiteral("<blink>x</blink>"),
                             QStringLiteral("<font size=\"-1\">x</font>"), QStringLiteral("<font face=\"x\">x</font>")};
    for (const QString& markup : cases) {
        SCOPED_TRACE(markup.toStdString());
        EXPECT_THROW(TfrxRichText::Parse(markup, TfrxFont()), EExpressionError);
        TStudentReport students(1);
        TfrxReport& report = students.Report;
        report.Pages().push_back(RichTextPage(markup));
        report.PrepareReport();
        ASSERT_EQ(report.Warnings().size(), 1);
        EXPECT_TRUE(report.Warnings()[0].startsWith(QStringLiteral("Zengin: zengin metin okunamadı: ")));
    }
}

// A check box and rich text are text items: a workbook keeps them in cells.
TEST(RichText, ExcelKeepsTheWordsAndTheCheckMark)
{
    TStudentReport students(1);
    TfrxReport& report = students.Report;
    TfrxReportPage page = RichTextPage(QStringLiteral("Sayın <b>[Table1.\"Adi\"]</b>"));
    // 1 = 1 holds for every record, so the box shows the check mark.
    page.Bands[0].Objects.push_back(CheckBox(QStringLiteral("1 = 1"), TfrxCheckStyle::csCheck, TfrxCheckStyle::csNone, 60));
    report.Pages().push_back(std::move(page));
    TestFolder folder;
    TfrxXlsExport xls(folder.Path("nesneler.xls"));
    report.Export(xls);
    TXLSWorkbook workbook;
    // The test expects Open to return 1 when the file is read.
    ASSERT_EQ(workbook.Open(folder.Path("nesneler.xls")), 1);
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    QStringList values;
    // Scans the used range from 1 and joins the non-empty cells with '|', so each word only has to
    // appear somewhere in the sheet, whichever cells it landed in.
    for (int row = 1; row <= sheet.UsedRows(); ++row)
        for (int column = 1; column <= sheet.UsedColumns(); ++column)
            if (const QString value = sheet.Cells(row, column).Value().toString(); !value.isEmpty())
                values << value;
    const QString all = values.join(u'|');
    for (const QString& text : {QStringLiteral("Sayın"), QStringLiteral("Öğrenci"), QStringLiteral("\u2714")})
        EXPECT_TRUE(all.contains(text)) << all.toStdString();
}

}  // namespace
