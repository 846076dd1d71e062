#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Report.h"
#include "platform/report/RtfExport.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

#include <QCoreApplication>

// Report objects beyond memos, pictures, lines and shapes, on prepared
// pages (mm) and in a PDF for a person to look at.

namespace {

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
    const auto data = Students(3);
    TfrxDBDataset table1(QStringLiteral("Table1"), data.get());
    TfrxReport report;
    report.AddDataSet(&table1);
    TfrxReportPage page = SmallPage(8, false);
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
    for (std::size_t i = 0; i < std::size(cases); ++i)
        page.Bands[0].Objects.push_back(CheckBox(second, cases[i].checked, cases[i].unchecked, 50 + 10.0 * i));
    report.Pages().push_back(std::move(page));
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
    ASSERT_EQ(report.PagesCount(), 1);

    const std::vector<TfrxDrawItem>& items = report.PreparedPages()[0].Items;
    ASSERT_EQ(items.size(), 3u * 4);  // per record: the name and three boxes
    for (int record = 0; record < 3; ++record)
        for (std::size_t i = 0; i < std::size(cases); ++i) {
            SCOPED_TRACE(testing::Message() << "record " << record << ", box " << i);
            const auto& box = std::get<TfrxTextItem>(items[record * 4 + 1 + i]);
            // 5 mm margins, records 8 mm apart, the box 1 mm down in its band.
            EXPECT_EQ(box.Rect, QRectF(55 + 10.0 * i, 5 + 8.0 * record + 1, 5, 5));
            const QChar mark = cases[i].marks[record];
            EXPECT_EQ(box.Text, mark == u' ' ? QString() : QString(mark));
            EXPECT_EQ(box.Font.Color, QColor(Qt::darkBlue));
            EXPECT_EQ(box.HAlign, TfrxHAlign::haCenter);
            EXPECT_EQ(box.VAlign, TfrxVAlign::vaCenter);
            EXPECT_TRUE(box.Frame.Left && box.Frame.Bottom);
            // Four fifths of the 5 mm square: 4 mm = 11.3 pt.
            EXPECT_NEAR(box.Font.Size, 4 / 25.4 * 72, 1e-9);
        }

    const QString pdf = QCoreApplication::applicationDirPath() + "/../checkbox.pdf";
    report.ExportToPdf(pdf);
    const QStringList texts = PdfPageTexts(pdf);
    ASSERT_EQ(texts.size(), 1);
    EXPECT_EQ(texts[0].count(QChar(0x2714)), 2) << texts[0].toStdString();
    EXPECT_EQ(texts[0].count(QChar(0x2718)), 3) << texts[0].toStdString();
}

TEST(CheckBox, ABadExpressionLeavesTheBoxUncheckedAndIsNamed)
{
    const auto data = Students(1);
    TfrxDBDataset table1(QStringLiteral("Table1"), data.get());
    TfrxReport report;
    report.AddDataSet(&table1);
    TfrxReportPage page = SmallPage(8, false);
    page.Bands[0].Objects.push_back(
        CheckBox(QStringLiteral("<Table1.\"Yok\">"), TfrxCheckStyle::csCheck, TfrxCheckStyle::csCross, 50));
    report.Pages().push_back(std::move(page));
    report.PrepareReport();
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
    memo->Gradient = {QColor(Qt::blue), TfrxGradientDirection::gdHorizontal};
    TfrxBand& band = page.Bands[0];
    band.Objects.clear();
    band.Objects.push_back(std::move(memo));
    const TfrxShapeKind kinds[] = {TfrxShapeKind::skRectangle, TfrxShapeKind::skRoundRectangle, TfrxShapeKind::skEllipse};
    for (int i = 0; i < 3; ++i) {
        auto shape = std::make_unique<TfrxShapeView>();
        shape->Name = QStringLiteral("Sekil%1").arg(i);
        shape->Shape = kinds[i];
        shape->Left = 45 + 15.0 * i;
        shape->Width = 12;
        shape->Height = 20;
        shape->Fill = Qt::white;
        shape->Gradient.EndColor = QColor(Qt::red);
        band.Objects.push_back(std::move(shape));
    }
    return page;
}

TEST(Gradient, RunsFromTheFillToItsEndColourInEveryDrawing)
{
    const auto data = Students(1);
    TfrxDBDataset table1(QStringLiteral("Table1"), data.get());
    TfrxReport report;
    report.AddDataSet(&table1);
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
    image.fill(Qt::black);
    {
        QPainter painter(&image);
        report.DrawPage(0, painter, 4);
    }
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
