/*
 * Tests how a report lays out bands on prepared pages. Each test builds a page of bands and memos
 * with the helpers here, binds a TableDataSet as Table1, and calls PrepareReport. It then flattens
 * the prepared pages into TPrinted entries of page, rectangle and text, in print order. The checks
 * find texts by prefix and compare where they landed. Some cases also write a PDF for a person to
 * look at.
 */
#include "SampleReports.h"
#include "TestSupport.h"

#include "platform/report/PreparedPage.h"
#include "platform/report/Report.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QFontMetricsF>

#include <algorithm>
#include <functional>
#include <map>
#include <set>

// Layouts on prepared pages, in mm: stretching memos, groups with their
// aggregates, child bands and page bands left off the first or last page.

namespace {

// A text where it printed.
struct TPrinted {
    int Page;  // from 0
    QRectF Rect;
    QString Text;
};

// Walks the pages in order, and each page's items in order, keeping only text items; items of
// other kinds are dropped.
std::vector<TPrinted> Printed(const TfrxReport& report)
{
    std::vector<TPrinted> printed;
    for (std::size_t page = 0; page < report.PreparedPages().size(); ++page)
        for (const TfrxDrawItem& item : report.PreparedPages()[page].Items)
            if (const auto* text = std::get_if<TfrxTextItem>(&item))
                printed.push_back({int(page), text->Rect, text->Text});
    return printed;
}

// The texts that begin with `prefix`, in print order.
std::vector<TPrinted> Starting(const std::vector<TPrinted>& printed, const QString& prefix)
{
    std::vector<TPrinted> found;
    std::copy_if(printed.begin(), printed.end(), std::back_inserter(found),
                 [&](const TPrinted& p) { return p.Text.startsWith(prefix); });
    return found;
}

// Expects exactly one text with this prefix and returns the first. The reference points into the
// caller's printed vector, not into the local found copy, so it stays valid after return. With no
// match it returns a static entry on page -1.
const TPrinted& Only(const std::vector<TPrinted>& printed, const QString& text)
{
    const auto found = Starting(printed, text);
    EXPECT_EQ(found.size(), 1u) << text.toStdString();
    static const TPrinted none{-1, {}, {}};
    return found.empty() ? none : *std::find_if(printed.begin(), printed.end(),
                                                 [&](const TPrinted& p) { return p.Text.startsWith(text); });
}

std::unique_ptr<TfrxMemoView> MemoAt(const QString& name, const QString& text, QRectF rect,
                                     TfrxStretchMode stretch = TfrxStretchMode::smNone)
{
    // Memo from the test support gets the text and the top; the name, the rest of the rectangle
    // and the stretch mode are set here.
    auto memo = Memo(text, rect.top());
    memo->Name = name;
    memo->Left = rect.left();
    memo->Width = rect.width();
    memo->Height = rect.height();
    memo->StretchMode = stretch;
    return memo;
}

TfrxBand& AddBand(TfrxReportPage& page, TfrxBandKind kind, const QString& name, double height)
{
    // The reference returned lets callers go on setting the band, as the group tests set Condition
    // and ReprintOnNewPage.
    TfrxBand& band = page.Bands.emplace_back(kind);
    band.Name = name;
    band.Height = height;
    return band;
}

// Each line a text of its own: "Satır 1", "Satır 2", ...
QString Lines(int count)
{
    QStringList lines;
    for (int i = 1; i <= count; ++i)
        lines << QStringLiteral("Satır %1").arg(i);
    return lines.join(u'\n');
}

// For a person to look at: build/<name>.pdf.
void WritePdf(TfrxReport& report, const char* name)
{
    // The PDF goes one folder above the test binary's own folder.
    report.ExportToPdf(QCoreApplication::applicationDirPath() + "/../" + name + ".pdf");
}

// The text fits its rectangle wherever it is drawn.
void ExpectWhole(const TPrinted& printed, const TfrxFont& font)
{
    // At each resolution, mm are turned into pixels (at 300 dpi, 300 / 25.4 = 11.81 a mm), and the
    // room is the rectangle less TextPadding on the left and right.
    for (const double dpi : {96.0, 150.0, 300.0, 600.0}) {
        const double scale = dpi / 25.4;
        const double padding = TfrxPagePainter::TextPadding * scale;
        const QRectF room =
            QRectF(printed.Rect.topLeft() * scale, printed.Rect.size() * scale).adjusted(padding, 0, -padding, 0);
        const QRectF needed =
            QFontMetricsF(TfrxPagePainter::TextFont(font, scale)).boundingRect(room, Qt::TextWordWrap, printed.Text);
        EXPECT_LE(needed.height(), room.height() + 1e-6) << printed.Text.left(40).toStdString() << " at " << dpi << " dpi";
    }
}

// A band of 10 mm with a memo of 5 mm at its top holding `lines` lines, a
// memo under it, one beside it and a line under both; 5 mm margins.
TfrxReportPage StretchPage(TfrxStretchMode stretch, int lines)
{
    // Bands[0] of SmallPage is used as the data band, and its objects are replaced.
    TfrxReportPage page = SmallPage(10, false);
    page.PaperHeight = 100;
    TfrxBand& data = page.Bands[0];
    data.Objects.clear();
    // Uzun spans 1 to 6 mm down. Alti lies under it at 7 to 10 mm in the same columns, and Yani
    // lies beside it at 7 to 10 mm from 50 mm across. The framed Hucre fills 40 to 50 mm across
    // the band's whole height.
    data.Objects.push_back(MemoAt("Uzun", Lines(lines), {0, 1, 40, 5}, stretch));
    data.Objects.push_back(MemoAt("Alti", "Alt [Line#]", {0, 7, 40, 3}));
    data.Objects.push_back(MemoAt("Yani", "Yan [Line#]", {50, 7, 40, 3}));
    auto cell = MemoAt("Hucre", "Hücre", {40, 0, 10, 10}, TfrxStretchMode::smMaxHeight);
    cell->Frame.Left = cell->Frame.Top = cell->Frame.Right = cell->Frame.Bottom = true;
    data.Objects.push_back(std::move(cell));
    return page;
}

TEST(Layout, StretchingMemoGrowsItsBandAndMovesWhatIsUnderIt)
{
    const struct {
        const char* name;
        TfrxStretchMode stretch;
        int lines;
        bool grows;
    } cases[] = {
        {"no stretching: cut at 5 mm", TfrxStretchMode::smNone, 4, false},
        {"growing with 4 lines", TfrxStretchMode::smGrow, 4, true},
        {"growing, the text fits as designed", TfrxStretchMode::smGrow, 1, false},
        {"to the band's height with 4 lines", TfrxStretchMode::smMaxHeight, 4, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        report.Pages().push_back(StretchPage(c.stretch, c.lines));
        auto students = Students(2);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        ASSERT_TRUE(report.PrepareReport());
        ASSERT_EQ(report.PagesCount(), 1);
        const auto printed = Printed(report);
        const auto tall = Starting(printed, "Satır 1");
        ASSERT_EQ(tall.size(), 2u);
        // Growth is how much taller the memo printed than its 5 mm design; the band is expected to
        // grow by the same amount.
        const double growth = tall[0].Rect.height() - 5;
        if (c.grows) {
            EXPECT_GT(growth, 8);  // four lines of 10 pt need about 17 mm
            ExpectWhole(tall[0], TfrxFont{});
        } else {
            EXPECT_EQ(growth, 0);
        }
        for (int record = 0; record < 2; ++record) {
            SCOPED_TRACE(record);
            // With a 5 mm margin, record 0 starts at 5 and record 1 at 5 + 10 + growth, which is
            // 15 when nothing grows.
            const double top = 5 + record * (10 + growth);  // the band grows by as much
            EXPECT_DOUBLE_EQ(tall[record].Rect.top(), top + 1);
            const QString line = QString::number(record + 1);
            // Under the grown memo: moved down by its growth; beside it: where designed.
            EXPECT_DOUBLE_EQ(Only(printed, "Alt " + line).Rect.top(), top + 7 + growth);
            EXPECT_DOUBLE_EQ(Only(printed, "Yan " + line).Rect.top(), top + 7);
            // The cell of MaxHeight reaches the grown band's bottom.
            const QRectF cell = Starting(printed, "Hücre")[record].Rect;
            EXPECT_DOUBLE_EQ(cell.top(), top);
            EXPECT_DOUBLE_EQ(cell.bottom(), top + 10 + growth);
        }
        // Only the growing case with 4 lines is written out.
        if (c.stretch == TfrxStretchMode::smGrow && c.grows)
            WritePdf(report, "layout-stretch");
    }
}

TEST(Layout, AGrownBandThatNoLongerFitsStartsANewPageAndAHugeOneStopsAtThePage)
{
    // 50 mm between the margins; rows of 10 mm, the third with as many lines as given.
    const struct {
        int lines;
        int pages;
        int thirdPage;
        double thirdTop;
        double maxHeight;  // of the third's memo
        bool whole;        // its text not cut
        int fourthPage;
    } cases[] = {
        {1, 1, 0, 25, 5, true, 0},
        {8, 2, 1, 5, 50, true, 1},      // about 33 mm: no room under the first two
        {400, 3, 1, 5, 50, false, 2},  // as tall as the page's room at most, the next on a page of its own
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.lines);
        TfrxReport report;
        TfrxReportPage page = SmallPage(10, false);
        page.Bands[0].Objects.clear();
        // Records 1, 2 and 4 print Kısa and their line number; record 3 prints the variable
        // Satirlar, which holds the given number of lines.
        page.Bands[0].Objects.push_back(
            MemoAt("Metin", "[IIF(Line# = 3, Satirlar, 'Kısa ' + IntToStr(Line#))]", {0, 0, 40, 5},
                   TfrxStretchMode::smGrow));
        report.Pages().push_back(std::move(page));
        // A variable's value is an expression, so the lines are put in quotes to make a text
        // literal.
        report.Variables().AddItem("Satirlar", "'" + Lines(c.lines) + "'");
        auto students = Students(4);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_EQ(report.PagesCount(), c.pages);
        const auto printed = Printed(report);
        // With 1 line, the third row starts after two 10 mm rows, at 5 + 20 = 25. With 8 lines its
        // band needs about 38 mm, more than the 30 left under two rows, so it moves to the next
        // page at the 5 mm margin. With 400 lines it is cut to the 50 mm room, and the fourth row
        // takes a page of its own.
        const TPrinted& third = Only(printed, "Satır 1");
        EXPECT_EQ(third.Page, c.thirdPage);
        EXPECT_DOUBLE_EQ(third.Rect.top(), c.thirdTop);
        EXPECT_LE(third.Rect.height(), c.maxHeight);
        if (c.whole)
            ExpectWhole(third, TfrxFont{});
        // The fourth follows the grown band, or starts a page.
        const TPrinted& fourth = Only(printed, "Kısa 4");
        EXPECT_EQ(fourth.Page, c.fourthPage);
        // The third row's band is its 10 mm design plus the memo's growth over 5 mm; with 1 line
        // that is 10, so the fourth row starts at 25 + 10 = 35.
        const double thirdBand = 10 + third.Rect.height() - 5;
        EXPECT_NEAR(fourth.Rect.top(), c.fourthPage == c.thirdPage ? third.Rect.top() + thirdBand : 5, 1e-9);
    }
}

// Students of 2 schools and 3 fields, 40 a field, in the order they were
// entered: the fields take turns.
std::unique_ptr<TableDataSet> SchoolStudents()
{
    // Field i % 3 puts Elektrik-Elektronik at Zafer MTAL and the other two fields at Atatürk MTAL,
    // so the schools have 40 and 80 students. Puan is i % 10, and each field takes every third i.
    // Because 3 shares no factor with 10, each field's 40 scores run through 0 to 9 four times:
    // sum 180, mean 4,5, least 0, most 9.
    const QString fields[] = {"Bilişim", "Elektrik-Elektronik Teknolojileri", "Çocuk Gelişimi"};
    std::vector<QVariantList> rows;
    for (int i = 0; i < 120; ++i) {
        const int field = i % 3;
        rows.push_back({field == 1 ? "Zafer MTAL" : "Atatürk MTAL", fields[field], QStringLiteral("Öğrenci %1").arg(i + 1),
                        double(i % 10)});
    }
    return std::make_unique<TableDataSet>(std::vector<TDataSet::TFieldDef>{{"Okul", TFieldType::ftString, 40},
                                                                           {"Alan", TFieldType::ftString, 40},
                                                                           {"Adi", TFieldType::ftString, 20},
                                                                           {"Puan", TFieldType::ftFloat}},
                                          rows);
}

// A4 with a page header and footer, grouped by school then field, the
// school's and the field's headers repeated on each page.
TfrxReportPage GroupedPage()
{
    // The tests index these bands by position: 0 title, 1 page header, 2 school header, 3 field
    // header, 4 data, 5 field footer, 6 school footer, 7 summary, 8 page footer. The field
    // condition is written in angle brackets and the school's is not, so both forms are used.
    // COUNT(Ogrenci) is expected to count per group in the group footers, in all in the summary,
    // per page in the page footer, and as a running count in the rows.
    TfrxReportPage page;
    AddBand(page, TfrxBandKind::bkReportTitle, "Baslik", 10).Objects.push_back(MemoAt("Liste", "LİSTE", {0, 0, 190, 8}));
    AddBand(page, TfrxBandKind::bkPageHeader, "Sutunlar", 8).Objects.push_back(MemoAt("Sutun", "Sıra Adı", {0, 0, 190, 6}));
    TfrxBand& school = AddBand(page, TfrxBandKind::bkGroupHeader, "OkulBasi", 8);
    school.Condition = QStringLiteral("Table1.\"Okul\"");
    school.ReprintOnNewPage = true;
    school.Objects.push_back(MemoAt("OkulAdi", "Okul: [Table1.\"Okul\"]", {0, 0, 190, 7}));
    TfrxBand& field = AddBand(page, TfrxBandKind::bkGroupHeader, "AlanBasi", 8);
    field.Condition = QStringLiteral("<Table1.\"Alan\">");
    field.ReprintOnNewPage = true;
    field.Objects.push_back(MemoAt("AlanAdi", "Alan: [Table1.\"Alan\"]", {0, 0, 190, 7}));
    TfrxBand& data = AddBand(page, TfrxBandKind::bkMasterData, "Ogrenci", 6);
    data.DataSetName = QStringLiteral("Table1");
    data.Objects.push_back(MemoAt("Satir", "[Line#]. [Table1.\"Adi\"] ([Table1.\"Alan\"])", {0, 0, 150, 6}));
    data.Objects.push_back(MemoAt("Sayac", "Sayaç [COUNT(Ogrenci)]", {150, 0, 40, 6}));
    TfrxBand& fieldEnd = AddBand(page, TfrxBandKind::bkGroupFooter, "AlanSonu", 8);
    fieldEnd.Objects.push_back(MemoAt("AlanSayisi",
                                      "[Table1.\"Alan\"] alanı: [COUNT(Ogrenci)] öğrenci, puan toplamı "
                                      "[SUM(<Table1.\"Puan\">, Ogrenci)], ortalama [AVG(Table1.\"Puan\", Ogrenci)], "
                                      "en az [MIN(Table1.\"Puan\", Ogrenci)], en çok [MAX(Table1.\"Puan\", Ogrenci)]",
                                      {0, 0, 190, 7}));
    AddBand(page, TfrxBandKind::bkGroupFooter, "OkulSonu", 8)
        .Objects.push_back(MemoAt("OkulSayisi", "[Table1.\"Okul\"] okulu: [COUNT(Ogrenci)] öğrenci", {0, 0, 190, 7}));
    AddBand(page, TfrxBandKind::bkReportSummary, "Toplam", 8)
        .Objects.push_back(MemoAt("Genel", "Toplam: [COUNT(Ogrenci)] öğrenci", {0, 0, 190, 7}));
    AddBand(page, TfrxBandKind::bkPageFooter, "Alt", 8)
        .Objects.push_back(MemoAt("SayfaSayisi", "Bu sayfada [COUNT(Ogrenci)] öğrenci", {0, 0, 190, 7}));
    return page;
}

TEST(Layout, GroupsByTwoConditionsWithTheirCountsAndHeadersOnEachPage)
{
    TfrxReport report;
    report.Pages().push_back(GroupedPage());
    auto students = SchoolStudents();
    TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
    report.AddDataSet(&table1);
    ASSERT_TRUE(report.PrepareReport());
    // Warnings name faulty bands and aggregates; this layout must give none.
    EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
    WritePdf(report, "layout-groups");
    const auto printed = Printed(report);
    ASSERT_GE(report.PagesCount(), 3);

    // The schools, and the fields within them, in Turkish alphabetical
    // order; the students of a field in the order they were entered.
    std::vector<QString> order;
    // Headers reprinted on later pages repeat the previous text, so only changes are kept, which
    // gives the order of the groups. Ç comes after B and before E in Turkish order, and Elektrik
    // also belongs to the later school.
    for (const TPrinted& row : Starting(printed, "Alan: "))
        if (order.empty() || order.back() != row.Text)
            order.push_back(row.Text);
    EXPECT_EQ(order, (std::vector<QString>{"Alan: Bilişim", "Alan: Çocuk Gelişimi",
                                           "Alan: Elektrik-Elektronik Teknolojileri"}));
    std::map<QString, int> lastStudent;
    int line = 0;
    for (const TPrinted& p : printed) {
        // A row is its line number, a dot, the student's name and the field in parentheses.
        const qsizetype dot = p.Text.indexOf(". Öğrenci ");
        if (dot < 0)
            continue;
        EXPECT_EQ(p.Text.left(dot).toInt(), ++line);  // Line# counts on through the groups
        // dot + 10 skips the 10 characters of ". Öğrenci " to reach the student's number, which
        // ends at the next space.
        const int student = p.Text.mid(dot + 10, p.Text.indexOf(u' ', dot + 10) - dot - 10).toInt();
        const QString field = p.Text.section(u'(', 1).chopped(1);
        // Within a field the numbers must rise, which is their order of entry; lastStudent starts
        // at 0 for each field.
        EXPECT_GT(student, lastStudent[field]) << p.Text.toStdString();
        lastStudent[field] = student;
    }
    EXPECT_EQ(line, 120);

    // Counts per field, per school and in all; the running count in the rows.
    for (const char* total :
         {"Bilişim alanı: 40 öğrenci, puan toplamı 180, ortalama 4,5, en az 0, en çok 9",
          "Çocuk Gelişimi alanı: 40 öğrenci, puan toplamı 180, ortalama 4,5, en az 0, en çok 9",
          "Elektrik-Elektronik Teknolojileri alanı: 40 öğrenci, puan toplamı 180, ortalama 4,5, en az 0, en çok 9",
          "Atatürk MTAL okulu: 80 öğrenci", "Zafer MTAL okulu: 40 öğrenci", "Toplam: 120 öğrenci", "Sayaç 120"})
        Only(printed, QString::fromUtf8(total));

    // Each page: the column headings, then the headers of the groups going
    // on (repeated), rows within the footer's space, and the page's count.
    int counted = 0;
    for (int page = 0; page < report.PagesCount(); ++page) {
        SCOPED_TRACE(page);
        std::vector<TPrinted> texts;
        std::copy_if(printed.begin(), printed.end(), std::back_inserter(texts),
                     [&](const TPrinted& p) { return p.Page == page; });
        // Page 0 starts with the report title, so its column heading is the second text.
        const int first = page == 0 ? 1 : 0;  // the title on the first page
        ASSERT_GT(texts.size(), 4u);
        EXPECT_EQ(texts[first].Text, "Sıra Adı");
        EXPECT_TRUE(texts[first + 1].Text.startsWith("Okul: ")) << texts[first + 1].Text.toStdString();
        EXPECT_TRUE(texts[first + 2].Text.startsWith("Alan: ")) << texts[first + 2].Text.toStdString();
        int rowsOnPage = 0;
        for (const TPrinted& p : texts) {
            if (p.Text.contains(". Öğrenci "))
                ++rowsOnPage;
            if (!p.Text.startsWith("Bu sayfada")) {
                // A4 is 297 mm high; with a 10 mm bottom margin and the 8 mm page footer, no other
                // text may end below 279 mm.
                EXPECT_LE(p.Rect.bottom(), 297 - 10 - 8 + 1e-9) << p.Text.toStdString();
            }
        }
        // The page footer is the page's last text and counts only that page's rows, so the counts
        // over all pages add up to 120.
        EXPECT_EQ(texts.back().Text, QStringLiteral("Bu sayfada %1 öğrenci").arg(rowsOnPage));
        EXPECT_DOUBLE_EQ(texts.back().Rect.top(), 297 - 10 - 8);
        counted += rowsOnPage;
    }
    EXPECT_EQ(counted, 120);
}

// A condition may give numbers for some records and texts or nothing for
// others: the groups still come in one order, each once (a sort needs one).
TEST(Layout, GroupsOfMixedValuesComeNothingNumbersThenTexts)
{
    TfrxReport report;
    TfrxReportPage page = SmallPage(5, false);
    page.PaperHeight = 200;
    TfrxBand header(TfrxBandKind::bkGroupHeader);
    header.Name = QStringLiteral("Grup");
    header.Height = 5;
    // The condition gives Sayi (0 or -0) for Tur s, the text x for m, and the null Bos for b, so
    // one condition yields numbers, a text and nothing.
    header.Condition = QStringLiteral("IIF(Table1.\"Tur\" = 's', Table1.\"Sayi\", IIF(Table1.\"Tur\" = 'm', 'x', "
                                      "Table1.\"Bos\"))");
    header.Objects.push_back(MemoAt("GrupAdi", "Grup", {0, 0, 40, 5}));
    page.Bands.insert(page.Bands.begin(), std::move(header));
    report.Pages().push_back(std::move(page));
    // 1 to 3: numbers that differ only in their sign; 4 to 6: a text; 7 to 9: nothing.
    std::vector<QVariantList> rows;
    // The scrambled entry order shows that each group keeps its records in entry order: 8 9 7,
    // then 1 2 3, then 5 4 6.
    for (const int i : {5, 1, 8, 4, 2, 9, 6, 3, 7})
        rows.push_back({QStringLiteral("Öğrenci %1").arg(i), i <= 3 ? "s" : i <= 6 ? "m" : "b", i == 2 ? -0.0 : 0.0,
                        QVariant()});
    TableDataSet students({{"Adi", TFieldType::ftString, 20},
                           {"Tur", TFieldType::ftString, 1},
                           {"Sayi", TFieldType::ftFloat},
                           {"Bos", TFieldType::ftString, 1}},
                          rows);
    TfrxDBDataset table1(QStringLiteral("Table1"), &students);
    report.AddDataSet(&table1);
    ASSERT_TRUE(report.PrepareReport());
    QStringList order;
    for (const TPrinted& p : Printed(report))
        order << (p.Text == u"Grup" ? QStringLiteral("|") : p.Text.mid(8));
    // Nothing first, then one group of numbers with 0 and -0 together, then the text.
    EXPECT_EQ(order.join(u' '), "| 8 9 7 | 1 2 3 | 5 4 6");
}

TEST(Layout, AGroupStartsANewPageOrKeepsTogether)
{
    const struct {
        const char* name;
        bool startNewPage;
        bool keepTogether;
        bool splitsAGroup;
    } cases[] = {
        {"flowing", false, false, true},
        {"a page for each field", true, false, false},
        {"each field kept together", false, true, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        TfrxReportPage page = GroupedPage();
        // Erasing index 6 before index 2 keeps the first index pointing at the right band: the
        // school footer goes, then the school header, leaving 0 title, 1 columns, 2 field header,
        // 3 data.
        page.Bands.erase(page.Bands.begin() + 6);  // by field only: no school header and footer
        page.Bands.erase(page.Bands.begin() + 2);
        page.Bands[2].StartNewPage = c.startNewPage;
        page.Bands[2].KeepTogether = c.keepTogether;
        page.Bands[2].ReprintOnNewPage = false;
        page.Bands[3].Height = 24;  // 40 rows of 24 mm: 10 pages a field
        report.Pages().push_back(page);
        // 3 fields of 9 students: a field is 9 rows of 24 mm, 232 mm with its header and footer.
        std::vector<QVariantList> rows;
        // i % 3 gives 9 students to each of Bilişim, Muhasebe and Tekstil, taking turns.
        for (int i = 0; i < 27; ++i)
            rows.push_back({"Okul", i % 3 == 0 ? "Bilişim" : i % 3 == 1 ? "Muhasebe" : "Tekstil",
                            QStringLiteral("Öğrenci %1").arg(i + 1), 1.0});
        TableDataSet data({{"Okul", TFieldType::ftString, 40},
                           {"Alan", TFieldType::ftString, 40},
                           {"Adi", TFieldType::ftString, 20},
                           {"Puan", TFieldType::ftFloat}},
                          rows);
        TfrxDBDataset table1(QStringLiteral("Table1"), &data);
        report.AddDataSet(&table1);
        ASSERT_TRUE(report.PrepareReport());
        const auto printed = Printed(report);
        // Collects the pages each field's rows fell on; a field on more than one page is split.
        std::map<QString, std::set<int>> pagesOfField;
        for (const TPrinted& p : printed)
            if (p.Text.contains(". Öğrenci "))
                pagesOfField[p.Text.section(u'(', 1).chopped(1)].insert(p.Page);
        ASSERT_EQ(pagesOfField.size(), 3u);
        const bool split = std::any_of(pagesOfField.begin(), pagesOfField.end(),
                                       [](const auto& field) { return field.second.size() > 1; });
        EXPECT_EQ(split, c.splitsAGroup);
        // Unsplit fields are expected to take a page each. Their headers sit under the 8 mm column
        // heading and the 10 mm margin, at 18 mm, or at 28 mm under the 10 mm title on page 0.
        if (!c.splitsAGroup) {
            EXPECT_EQ(report.PagesCount(), 3);
            for (const TPrinted& header : Starting(printed, "Alan: "))  // at the top, under the columns
                EXPECT_DOUBLE_EQ(header.Rect.top(), header.Page == 0 ? 28 : 18) << header.Text.toStdString();
        }
        if (c.keepTogether)
            WritePdf(report, "layout-keep-together");
    }
}

TEST(Layout, ChildBandsFollowTheirParentAndPageBandsSkipTheFirstOrLastPage)
{
    const struct {
        const char* name;
        bool headerOnFirst, headerOnLast, footerOnFirst, footerOnLast;
        std::vector<bool> headers, footers;  // on pages 1 to 3
    } cases[] = {
        {"on every page", true, true, true, true, {true, true, true}, {true, true, true}},
        {"header not on the first", false, true, true, true, {false, true, true}, {true, true, true}},
        {"footer not on the last", true, true, true, false, {true, true, true}, {true, true, false}},
        {"neither on first nor last", false, false, false, false, {false, true, false}, {false, true, false}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        // 50 mm between the margins: a header of 5, a footer of 5, records of 10 with a child of 5.
        TfrxReportPage page = SmallPage(10, false);
        page.Bands[0].Name = QStringLiteral("Veri");
        // Ek follows Veri and Ek2 follows Ek, a chain of two children: 10 + 5 + 3 = 18 mm a
        // record.
        page.Bands[0].Child = QStringLiteral("Ek");
        TfrxBand& child = AddBand(page, TfrxBandKind::bkChild, "Ek", 5);
        child.Child = QStringLiteral("Ek2");
        child.Objects.push_back(MemoAt("EkMetin", "Ek [Table1.\"Adi\"]", {10, 0, 40, 5}));
        AddBand(page, TfrxBandKind::bkChild, "Ek2", 3).Objects.push_back(MemoAt("EkMetin2", "İkinci ek", {10, 0, 40, 3}));
        TfrxBand& header = AddBand(page, TfrxBandKind::bkPageHeader, "Ust", 5);
        header.PrintOnFirstPage = c.headerOnFirst;
        header.PrintOnLastPage = c.headerOnLast;
        header.Objects.push_back(MemoAt("UstMetin", "Üst [Page#]", {0, 0, 40, 5}));
        TfrxBand& footer = AddBand(page, TfrxBandKind::bkPageFooter, "Alt", 5);
        footer.PrintOnFirstPage = c.footerOnFirst;
        footer.PrintOnLastPage = c.footerOnLast;
        // TotalPages# needs the final page count, so every footer printed is expected to read n /
        // 3.
        footer.Objects.push_back(MemoAt("AltMetin", "Alt [Page#] / [TotalPages#]", {0, 0, 40, 5}));
        report.Pages().push_back(page);
        auto students = Students(5);  // 18 mm each: 2 a page
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
        // 50 mm less a 5 mm header and a 5 mm footer leaves 40, room for 2 records of 18. Even 45
        // mm, with one page band left off, holds only 2, so 5 records take 3 pages.
        ASSERT_EQ(report.PagesCount(), 3);
        const auto printed = Printed(report);
        for (int p = 0; p < 3; ++p) {
            SCOPED_TRACE(p);
            const QString n = QString::number(p + 1);
            EXPECT_EQ(Starting(printed, "Üst " + n).size(), c.headers[p] ? 1u : 0u);
            EXPECT_EQ(Starting(printed, "Alt " + n + " / 3").size(), c.footers[p] ? 1u : 0u);
        }
        for (int student = 1; student <= 5; ++student) {
            const TPrinted& record = Only(printed, QStringLiteral("Öğrenci %1").arg(student));
            const TPrinted& extra = Only(printed, QStringLiteral("Ek Öğrenci %1").arg(student));
            EXPECT_EQ(extra.Page, record.Page);
            // The child prints right under its parent's 10 mm band, and its memo at 10 mm from the
            // band's left plus the 5 mm margin.
            EXPECT_DOUBLE_EQ(extra.Rect.top(), record.Rect.top() + 10);
            EXPECT_DOUBLE_EQ(extra.Rect.left(), 15);
            // The records start under the header, or at the margin where it is left off.
            if (student % 2 == 1) {
                EXPECT_DOUBLE_EQ(record.Rect.top(), c.headers[record.Page] ? 10 : 5);
            }
        }
        const auto second = Starting(printed, "İkinci ek");
        ASSERT_EQ(second.size(), 5u);
        // The second child follows the first child's 5 mm band.
        EXPECT_DOUBLE_EQ(second[0].Rect.top(), Only(printed, "Ek Öğrenci 1").Rect.top() + 5);
        if (!c.headerOnFirst && !c.footerOnLast)
            WritePdf(report, "layout-child-first-last");
    }
}

TEST(Layout, BadBandsAndAggregatesAreNamedAndPrintingGoesOn)
{
    using TChange = std::function<void(TfrxReportPage&)>;
    // child makes a change that gives the data band the named child.
    const auto child = [](const char* name) { return [=](TfrxReportPage& page) { page.Bands[0].Child = name; }; };
    const struct {
        const char* name;
        TChange change;
        const char* text;
        const char* warning;
        const char* printed;
    } cases[] = {
        {"a missing child", child("Yok"), "x", "\"Veri\" bandının alt bandı \"Yok\" yok", "x"},
        {"a child naming itself", child("Ek"), "x", "\"Ek\" alt bandı kendine dönüyor", "x"},
        {"an aggregate over no data band", {}, "[COUNT(Yok)]", "\"Yok\" bir veri bandı değil", "Hatalı ifade"},
        {"a sum of texts", {}, "[SUM(Table1.\"Adi\", Veri)]", "SUM(Table1.\"Adi\"): \"Öğrenci 1\" bir sayı değil", "0"},
        {"an aggregate without its band", {}, "[SUM(Table1.\"Adi\")]", "SUM işlevi 2 değer alır", "Hatalı ifade"},
        {"a group without its data band",
         [](TfrxReportPage& page) { AddBand(page, TfrxBandKind::bkGroupHeader, "Sonda", 5); }, "x",
         "\"Sonda\" grup başlığının ardında veri bandı yok", "x"},
        {"a group footer more",
         [](TfrxReportPage& page) {
             // insert returns an iterator to the new footer, which sits right after the data band
             // with no group header anywhere on the page.
             page.Bands.insert(page.Bands.begin() + 1, TfrxBand(TfrxBandKind::bkGroupFooter))->Name = "Fazla";
         },
         "x", "\"Fazla\" grup alt bandının grup başlığı yok", "x"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TfrxReport report;
        TfrxReportPage page = SmallPage(10, false);
        page.Bands[0].Name = QStringLiteral("Veri");
        // The base page has a child Ek that names itself, but it is reached only in the case that
        // makes Veri name it.
        AddBand(page, TfrxBandKind::bkChild, "Ek", 5).Child = QStringLiteral("Ek");
        AddBand(page, TfrxBandKind::bkReportSummary, "Toplam", 5)
            .Objects.push_back(MemoAt("ToplamMetin", QString::fromUtf8(c.text), {0, 0, 90, 5}));
        if (c.change)
            c.change(page);
        report.Pages().push_back(page);
        auto students = Students(2);
        TfrxDBDataset table1(QStringLiteral("Table1"), students.get());
        report.AddDataSet(&table1);
        // Preparing must still succeed. Each fault becomes a warning, both records print, and the
        // summary prints its text: Hatalı ifade for an aggregate that cannot be evaluated, and 0
        // for a sum of texts.
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_TRUE(report.Warnings().join(u'\n').contains(QString::fromUtf8(c.warning)))
            << report.Warnings().join(u'\n').toStdString();
        EXPECT_EQ(Starting(Printed(report), "Öğrenci ").size(), 2u);
        EXPECT_EQ(Starting(Printed(report), QString::fromUtf8(c.printed)).size(), 1u);
    }
}

}  // namespace
