#include "TestFiles.h"
#include "TestSupport.h"

#include "platform/workbook/XLSWorkbook.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>

#include <gtest/gtest.h>

namespace {

// The tool's standard output; a run that goes on printing far more than
// expected is stopped, so that a fault fails the test instead of filling memory.
QByteArray XlsToCsv(const QString& file, qsizetype enough)
{
    QProcess tool;
    tool.start(QStringLiteral(PARVO_TOOL), {QStringLiteral("xls2csv"), file});
    QByteArray output;
    QElapsedTimer clock;
    clock.start();
    while (tool.state() != QProcess::NotRunning && output.size() <= enough && clock.elapsed() < 60'000) {
        tool.waitForReadyRead(1000);
        output += tool.readAllStandardOutput();
    }
    if (tool.state() != QProcess::NotRunning) {
        tool.kill();
        tool.waitForFinished();
        ADD_FAILURE() << "still printing after " << output.size() << " bytes";
        return output;
    }
    output += tool.readAllStandardOutput();
    EXPECT_EQ(tool.exitCode(), 0) << tool.readAllStandardError().toStdString();
    return output;
}

}  // namespace

// Only the rows and columns that hold values are printed: a far corner cell
// costs one line, not the whole range up to it.
TEST(XlsToCsv, PrintsTheRowsAndColumnsThatHoldValues)
{
    const TestFolder folder;
    {
        TXLSWorkbook workbook;
        TXLSWorksheet& sheet = workbook.Worksheets().Add();
        sheet.Cells(1, 1).SetValue(QStringLiteral("Adı"));
        sheet.Cells(1, 3).SetValue(QStringLiteral("Soyadı"));
        sheet.Cells(3, 1).SetValue(QStringLiteral("Ali, Can"));
        sheet.Cells(65536, 256).SetValue(5);
        workbook.SaveAs(folder.Path("corner.xls"));
    }
    TXlsxParts parts;
    parts.SheetData = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>"
                      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>2</v></c></row>";
    folder.Write("corner.xlsx", XlsxOf(parts));

    const struct {
        const char* file;
        QByteArray csv;
    } cases[] = {
        {"corner.xls", "Adı,Soyadı,\r\n\"Ali, Can\",,\r\n,,5\r\n"},
        {"corner.xlsx", "1,\r\n,2\r\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.file);
        EXPECT_EQ(XlsToCsv(folder.Path(c.file), 4096), c.csv);
    }
}

// An ordinary list comes out whole and in order.
TEST(XlsToCsv, PrintsAListRowByRow)
{
    const TestFolder folder;
    constexpr int rows = 20'000;
    QByteArray expected;
    {
        TXLSWorkbook workbook;
        TXLSWorksheet& sheet = workbook.Worksheets().Add();
        for (int row = 1; row <= rows; ++row) {
            sheet.Cells(row, 1).SetValue(row);
            sheet.Cells(row, 2).SetValue(QStringLiteral("Öğrenci %1").arg(row));
            expected += QStringLiteral("%1,Öğrenci %1\r\n").arg(row).toUtf8();
        }
        workbook.SaveAs(folder.Path("list.xls"));
    }
    EXPECT_EQ(XlsToCsv(folder.Path("list.xls"), expected.size()), expected);
}

namespace {

struct ToolRun {
    int exitCode = -1;
    QString errors;
};

ToolRun CsvToXls(const QString& csv, const QString& xls)
{
    QProcess tool;
    tool.start(QStringLiteral(PARVO_TOOL), {QStringLiteral("csv2xls"), csv, xls});
    tool.waitForFinished(120'000);
    return {tool.exitCode(), QString::fromUtf8(tool.readAllStandardError())};
}

QByteArray Repeated(const QByteArray& part, int times)
{
    QByteArray bytes;
    for (int i = 0; i < times; ++i)
        bytes += part;
    return bytes;
}

}  // namespace

// A field that looks like a number no cell can hold stays text; a list wider
// or longer than an .xls sheet is refused with a message naming the limit,
// and nothing is written.
TEST(CsvToXls, KeepsHugeNumbersAsTextAndRefusesWhatASheetCannotHold)
{
    const TestFolder folder;
    folder.Write("huge.csv", "1.5e999,2.5\r\n");
    const ToolRun huge = CsvToXls(folder.Path("huge.csv"), folder.Path("huge.xls"));
    ASSERT_EQ(huge.exitCode, 0) << huge.errors.toStdString();
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(folder.Path("huge.xls")), 1);
    EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), QVariant(QStringLiteral("1.5e999")));
    EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 2).Value(), QVariant(2.5));

    const struct {
        const char* why;
        QByteArray csv;
        const char* told;
    } cases[] = {
        {"257 columns", "a\r\n" + Repeated("x,", 256) + "y\r\n", "2. kaydında 257 alan"},
        {"more columns than any sheet", Repeated(",", 16384) + "\r\n", "1. kaydında 16385 alan"},
        {"65,537 rows", Repeated("1\n", 65537), "65537 kayıt"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.why);
        folder.Write("big.csv", c.csv);
        const ToolRun run = CsvToXls(folder.Path("big.csv"), folder.Path("big.xls"));
        EXPECT_EQ(run.exitCode, 1);
        EXPECT_TRUE(run.errors.contains(QString::fromUtf8(c.told))) << run.errors.toStdString();
        EXPECT_FALSE(QFile::exists(folder.Path("big.xls")));
    }
}
