/*
 * Saves a generated list of 1500 students plus a heading as .xls once per test and checks it
 * through three readers. The first is python3-xlrd, run through a script that prints the cells and
 * formatting as JSON. The second is LibreOffice, converting the file to CSV, and the third is this
 * library's own reader. Tests whose external program is absent return early without checking
 * anything. The last test covers what SaveAs refuses and shows that a refusal leaves no file
 * behind.
 */
#include "Peers.h"
#include "StudentList.h"

#include "platform/text/Exception.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QDir>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include <gtest/gtest.h>

namespace {

// Enough students for shared strings over several CONTINUE records.
constexpr int Students = 1500;

// What python3-xlrd sees in a workbook: the first sheet's cells, the heading
// cell's formatting and the column widths.
const char* const XlrdDump = R"(
import json, sys, xlrd
book = xlrd.open_workbook(sys.argv[1], formatting_info=True)
sheet = book.sheet_by_index(0)
def cell(r, c):
    x = sheet.cell(r, c)
    if x.ctype == xlrd.XL_CELL_DATE:
        return ['date', '%04d-%02d-%02d' % xlrd.xldate_as_tuple(x.value, book.datemode)[:3]]
    return [{1: 'text', 2: 'number', 4: 'bool'}.get(x.ctype, str(x.ctype)), x.value]
xf = book.xf_list[sheet.cell_xf_index(0, 0)]
rgb = lambda index: '%02x%02x%02x' % tuple(book.colour_map[index])
print(json.dumps({
    'sheets': book.sheet_names(),
    'cells': [[cell(r, c) for c in range(sheet.ncols)] for r in range(sheet.nrows)],
    'bold': book.font_list[xf.font_index].bold,
    'align': xf.alignment.hor_align,
    'pattern': xf.background.fill_pattern,
    'fill': rgb(xf.background.pattern_colour_index),
    'borders': [xf.border.left_line_style, xf.border.right_line_style, xf.border.top_line_style, xf.border.bottom_line_style],
    'borderColors': [rgb(xf.border.left_colour_index), rgb(xf.border.top_colour_index)],
    'width': sheet.colinfo_map[0].width,
    'formats': [book.format_map[book.xf_list[sheet.cell_xf_index(1, c)].format_key].format_str for c in range(sheet.ncols)],
}, ensure_ascii=False))
)";

// Mirrors the script's cell pairs: xlrd reports Booleans as 1 or 0 and every other value that is
// not text or a date as a number, so both integer types compare as doubles.
QJsonArray ExpectedXlrdCell(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::QString:
        return {"text", value.toString()};
    case QMetaType::QDate:
        return {"date", value.toDate().toString(Qt::ISODate)};
    case QMetaType::Bool:
        return {"bool", value.toBool() ? 1 : 0};
    default:
        return {"number", value.toDouble()};
    }
}

class SavedStudentList : public ::testing::Test {
protected:
    // Each test gets a freshly saved file in its own test folder, so tests share no output.
    void SetUp() override
    {
        TXLSWorkbook workbook;
        FillStudentList(workbook, Students);
        fileName_ = folder_.Path("liste.xls");
        workbook.SaveAs(fileName_);
    }

    TestFolder folder_;
    QString fileName_;
};

}  // namespace

TEST_F(SavedStudentList, XlrdReadsTheValuesTheSheetNameAndTheHeadingFormat)
{
    const auto python = RequirePython({"xlrd"});
    if (!python)
        return;
    // An empty object means the script printed no JSON, for example after xlrd failed to open the
    // file.
    const QJsonObject dump = QJsonDocument::fromJson(RunPython(*python, XlrdDump, {fileName_})).object();
    ASSERT_FALSE(dump.isEmpty());
    EXPECT_EQ(dump["sheets"].toArray(), QJsonArray{QStringLiteral("Öğrenci Listesi")});
    const QJsonArray cells = dump["cells"].toArray();
    // One row per student plus the heading row.
    ASSERT_EQ(cells.size(), Students + 1);
    for (int row = 1; row <= Students + 1; ++row) {
        for (int col = 1; col <= StudentColumns; ++col) {
            const QJsonArray expected = ExpectedXlrdCell(StudentCell(row, col));
            const QJsonArray got = cells[row - 1].toArray()[col - 1].toArray();
            // ASSERT stops at the first differing cell, so a wrong column reports one line instead
            // of one line per row.
            ASSERT_EQ(got, expected) << "row " << row << " column " << col << ": "
                                     << QJsonDocument(got).toJson(QJsonDocument::Compact).toStdString();
        }
    }
    EXPECT_EQ(dump["bold"].toInt(), 1);
    EXPECT_EQ(dump["align"].toInt(), 2);  // centred
    EXPECT_EQ(dump["pattern"].toInt(), 1);  // solid
    EXPECT_EQ(dump["fill"].toString(), "a6caf0");  // BGR 15780518 as RGB
    EXPECT_EQ(dump["borders"].toArray(), (QJsonArray{1, 1, 1, 1}));  // thin
    EXPECT_EQ(dump["borderColors"].toArray(), (QJsonArray{"ff0000", "ff0000"}));
    // Excel's 30 characters plus the cell padding, in 1/256 of a character.
    EXPECT_NEAR(dump["width"].toDouble() / 256, NameColumnWidth + 5.0 / 7, 0.01);
    // The number formats of the first student row, one per column.
    EXPECT_EQ(dump["formats"].toArray(), (QJsonArray{"General", "0", "dd.mm.yyyy", "General", "General", "General"}));
}

TEST_F(SavedStudentList, LibreOfficeShowsTheSameTexts)
{
    const auto soffice = RequireSoffice();
    if (!soffice)
        return;
    const QString outDir = folder_.Path("csv");
    ASSERT_TRUE(ConvertWithSoffice(*soffice, {fileName_}, "csv:Text - txt - csv (StarCalc):44,34,76", outDir));
    // The CSV is named after the input file and placed in the given output folder.
    const QStringList lines = QString::fromUtf8(TestFolder::ReadFile(QDir(outDir).filePath("liste.csv")))
                                  .split(u'\n', Qt::SkipEmptyParts);
    ASSERT_EQ(lines.size(), Students + 1);
    // Every 97th row is checked, starting with the heading: rows 1, 98 and so on up to 1456,
    // sixteen rows in all.
    for (int row = 1; row <= Students + 1; row += 97) {
        // trimmed removes any whitespace left at the line's end, such as a carriage return.
        const QStringList fields = lines[row - 1].trimmed().split(u',');
        ASSERT_EQ(fields.size(), StudentColumns) << lines[row - 1].toStdString();
        // Texts and the identity number in full; the date as its format shows it.
        EXPECT_EQ(fields[0], StudentCell(row, 1).toString());
        EXPECT_EQ(fields[1], StudentCell(row, 2).toString());
        const QVariant date = StudentCell(row, 3);
        // Heading cells are compared as text; dates are compared as the dd.mm.yyyy format displays
        // them.
        EXPECT_EQ(fields[2], date.typeId() == QMetaType::QDate ? date.toDate().toString("dd.MM.yyyy") : date.toString());
        EXPECT_EQ(fields[5], StudentCell(row, 6).toString());
    }
}

TEST_F(SavedStudentList, OurReaderGetsBackEveryValue)
{
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(fileName_), 1);
    ASSERT_EQ(workbook.Worksheets().Count(), 1);
    // Sheets are numbered from 1.
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    EXPECT_EQ(sheet.Name(), QStringLiteral("Öğrenci Listesi"));
    EXPECT_EQ(sheet.UsedRows(), Students + 1);
    for (int row = 1; row <= Students + 1; ++row) {
        for (int col = 1; col <= StudentColumns; ++col) {
            QVariant expected = StudentCell(row, col);
            if (expected.typeId() == QMetaType::LongLong)
                expected = expected.toDouble();  // numbers come back as double, like Excel's
            ASSERT_EQ(sheet.Cells(row, col).Value(), expected) << "row " << row << " column " << col;
        }
    }
}

TEST(XLSWorkbookSave, WhatTheFormatCannotHoldIsRefusedWithAMessage)
{
    TestFolder folder;
    const struct {
        const char* name;
        // Captureless lambdas convert to this plain function pointer.
        void (*fill)(TXLSWorkbook&);
    } cases[] = {
        {"no sheet", [](TXLSWorkbook&) {}},
        {"row 65,537", [](TXLSWorkbook& w) { w.Worksheets().Add().Cells(65'537, 1).SetValue(1); }},
        {"column 257", [](TXLSWorkbook& w) { w.Worksheets().Add().Cells(1, 257).SetValue(1); }},
        {"a too wide column's width", [](TXLSWorkbook& w) { w.Worksheets().Add().Cells(1, 300).SetColumnWidth(5); }},
        {"a text over 32,767 characters",
         [](TXLSWorkbook& w) { w.Worksheets().Add().Cells(1, 1).SetValue(QString(40'000, u'ş')); }},
    };
    // Each case starts from an empty workbook; the save must throw and must not leave a partial
    // file.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TXLSWorkbook workbook;
        c.fill(workbook);
        EXPECT_THROW(workbook.SaveAs(folder.Path("x.xls")), Exception);
        EXPECT_FALSE(QFileInfo::exists(folder.Path("x.xls")));
    }
    // Row 65,536 and column 256 are the last the format holds, so this corner saves.
    TXLSWorkbook workbook;
    workbook.Worksheets().Add().Cells(65'536, 256).SetValue(1);
    EXPECT_NO_THROW(workbook.SaveAs(folder.Path("corner.xls")));
    // A folder that does not exist gives EFileError, not a format refusal.
    EXPECT_THROW(workbook.SaveAs(folder.Path("missing/folder/x.xls")), EFileError);
}
