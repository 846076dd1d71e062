#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/Report.h"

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

}  // namespace
