/*
 * Tests how a report treats the data sets it reads. Each test builds the same template with
 * OneLinePerRecord: a title memo reads Table2 and a master band reads Table1. The tables are
 * in-memory ones made by Names, bound through TfrxDBDataset, and the report is then prepared or
 * exported. The checks cover the open state and cursor each data set is left with, which records
 * each range prints, and how absent data sets turn into warnings.
 */
#include "TableDataSet.h"
#include "TestSupport.h"

#include "platform/report/Report.h"

#include <gtest/gtest.h>

namespace {

std::unique_ptr<TableDataSet> Names(const QStringList& names)
{
    // Each row holds one value, matching the single "Adi" string field of width 20 declared below;
    // an empty list gives a table with no rows.
    std::vector<QVariantList> rows;
    for (const QString& name : names)
        rows.push_back({name});
    return std::make_unique<TableDataSet>(std::vector<TDataSet::TFieldDef>{{"Adi", TFieldType::ftString, 20}}, rows);
}

// A report with one master band listing Table1."Adi", and a title naming Table2."Adi".
void OneLinePerRecord(TfrxReport& report)
{
    TfrxReportPage page;
    TfrxBand& title = page.Bands.emplace_back(TfrxBandKind::bkReportTitle);
    title.Height = 10;
    auto heading = std::make_unique<TfrxMemoView>();
    heading->Name = QStringLiteral("Baslik");
    heading->Width = 100;
    heading->Height = 10;
    heading->Text = QStringLiteral("[Table2.\"Adi\"]");
    title.Objects.push_back(std::move(heading));
    TfrxBand& data = page.Bands.emplace_back(TfrxBandKind::bkMasterData);
    data.Height = 10;
    data.Name = QStringLiteral("Veri");
    data.DataSetName = QStringLiteral("Table1");
    auto memo = std::make_unique<TfrxMemoView>();
    memo->Width = 100;
    memo->Height = 10;
    // Line# numbers the band's records, so the first master record prints as "1. Ali".
    memo->Text = QStringLiteral("[Line#]. [Table1.\"Adi\"]");
    data.Objects.push_back(std::move(memo));
    report.Pages().push_back(std::move(page));
}

// The texts of the pages a report gives.
class TextSink : public TfrxPageSink {
public:
    void AddPage(TfrxPreparedPage&& page) override
    {
        // The texts of all pages land in one flat list in page order, so a test sees the whole
        // report as one sequence.
        for (const TfrxDrawItem& item : page.Items)
            if (const auto* text = std::get_if<TfrxTextItem>(&item))
                texts << text->Text;
    }
    QStringList texts;
};

TEST(ReportDataSet, ClosedDataSetsAreOpenedAndClosedAgainOpenOnesKeepTheirRecord)
{
    const struct {
        bool masterOpen;
        bool titleOpen;
    } cases[] = {{false, false}, {true, false}, {false, true}, {true, true}};
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << "master open " << c.masterOpen << ", title open " << c.titleOpen);
        auto master = Names({"Ali", "Ayşe", "Veli"});
        auto title = Names({"Birinci", "İkinci"});
        if (c.masterOpen) {
            master->Open();
            // Open starts on the first record, so one Next puts the cursor on record 2. Last on
            // the two-row title table also gives record 2, which is why both RecNo checks below
            // expect 2.
            master->Next();  // on Ayşe
        }
        if (c.titleOpen) {
            title->Open();
            title->Last();
        }
        TfrxReport report;
        OneLinePerRecord(report);
        TfrxDBDataset table1(QStringLiteral("Table1"), master.get(), &report);
        TfrxDBDataset table2(QStringLiteral("Table2"), title.get(), &report);
        report.AddDataSet(&table1);
        report.AddDataSet(&table2);
        ASSERT_TRUE(report.PrepareReport());
        EXPECT_TRUE(report.Warnings().isEmpty()) << report.Warnings().join(u'\n').toStdString();
        // Each data set must end as it started: closed ones are closed again after the report
        // opened them, and open ones stay open.
        EXPECT_EQ(master->Active(), c.masterOpen);
        EXPECT_EQ(title->Active(), c.titleOpen);
        if (c.masterOpen) {
            EXPECT_EQ(master->RecNo(), 2);
        }
        if (c.titleOpen) {
            EXPECT_EQ(title->RecNo(), 2);
        }
        // The master must have been opened exactly once in every case, whether by the test or by
        // the report.
        EXPECT_EQ(master->opens, 1);
    }
}

TEST(ReportDataSet, RangeAllGivesEveryRecordCurrentGivesOne)
{
    const struct {
        TfrxRange range;
        QStringList expected;
    } cases[] = {
        {TfrxRange::rgAll, {"İkinci", "1. Ali", "2. Ayşe", "3. Veli"}},
        {TfrxRange::rgCurrent, {"İkinci", "1. Ayşe"}},
    };
    for (const auto& c : cases) {
        auto master = Names({"Ali", "Ayşe", "Veli"});
        master->Open();
        master->Next();
        auto title = Names({"Birinci", "İkinci"});
        title->Open();
        title->Last();
        TfrxReport report;
        OneLinePerRecord(report);
        TfrxDBDataset table1(QStringLiteral("Table1"), master.get());
        // With rgAll the master prints every record from "1. Ali", even though its cursor sits on
        // Ayşe. With rgCurrent it prints only Ayşe, numbered 1.
        table1.RangeBegin = c.range;
        TfrxDBDataset table2(QStringLiteral("Table2"), title.get());
        // The title reads Table2 at its current record, the last one, so every case starts with
        // "İkinci".
        table2.RangeBegin = TfrxRange::rgCurrent;
        report.AddDataSet(&table1);
        report.AddDataSet(&table2);
        TextSink sink;
        report.Export(sink);
        EXPECT_EQ(sink.texts, c.expected);
    }
}

TEST(ReportDataSet, MissingDataSetIsAWarningNotAnError)
{
    TfrxReport report;
    OneLinePerRecord(report);
    // With no data sets added, preparing still succeeds and gives one page. The warnings come in
    // order: first the title memo's expression, then the master band's data set.
    ASSERT_TRUE(report.PrepareReport());
    EXPECT_EQ(report.PagesCount(), 1);
    EXPECT_EQ(report.Warnings(),
              QStringList({"Baslik: Hatalı ifade [Table2.\"Adi\"]: \"Table2\" veri kümesi yok",
                           "\"Veri\" bandının veri kümesi \"Table1\" yok"}));
}

}  // namespace
