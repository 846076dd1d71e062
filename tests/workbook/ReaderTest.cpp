/*
 * Checks that TXLSWorkbook reads cell values, their QVariant types and sheet names from several
 * sources: files written by LibreOffice, xlwt and openpyxl, hand-built xlsx parts covering each
 * kind of cell and XML text markup, and a hand-built Excel 95 stream. Tests that need an outside
 * program return early when the Require helpers find none, so they pass there without checking
 * anything. ExpectCells compares each listed cell by value and by type, with rows and columns
 * counted from 1.
 */
#include "Peers.h"
#include "TestFiles.h"

#include "platform/workbook/GsfArchive.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QDir>

#include <optional>
#include <tuple>

#include <gtest/gtest.h>

namespace {

// One cell to check by 1-based row and column; an invalid QVariant means the cell must read as
// empty.
struct TExpectedCell {
    int Row;
    int Col;
    QVariant Value;
};

// The type is checked apart from the value, so the kind of value is part of each expectation: an
// integer 2 where 2.0 is expected fails here.
void ExpectCells(const TXLSWorksheet& sheet, const std::vector<TExpectedCell>& cells)
{
    for (const TExpectedCell& cell : cells) {
        const QVariant value = sheet.Cells(cell.Row, cell.Col).Value();
        EXPECT_EQ(value, cell.Value) << sheet.Name().toStdString() << " row " << cell.Row << " column " << cell.Col
                                     << ": " << value.toString().toStdString();
        EXPECT_EQ(value.typeId(), cell.Value.typeId()) << "row " << cell.Row << " column " << cell.Col;
    }
}

// The Turkish letters outside ASCII in upper and lower case, used as cell text and passed to the
// Python writers as an argument.
const QString Turkish = QStringLiteral("ĞÜŞİÖÇ ğüşıöç");

}  // namespace

// LibreOffice evaluates the formulas of the CSV it reads and writes their
// results into the .xls and .xlsx files it makes.
TEST(XLSWorkbookOpen, ReadsLibreOfficesXlsAndXlsx)
{
    const auto soffice = RequireSoffice();
    if (!soffice)
        return;
    TestFolder folder;
    // The fifth column's values are quoted because they use a decimal comma, which would otherwise
    // split the field.
    folder.Write("liste.csv", QStringLiteral("Adı,Sayı,Tarih,Formül,Ondalık\n"
                                             "Şükrü Öğün,12345678901,2005-03-01,=B2*2,\"2,5\"\n"
                                             "%1,7,1999-12-31,=B3+1,\"-0,125\"\n")
                                  .arg(Turkish)
                                  .toUtf8());
    // Formula cells read as the results LibreOffice computed: 12345678901 * 2 = 24691357802 and 7
    // + 1 = 8. Row 4 lies past the data and reads as empty.
    const std::vector<TExpectedCell> expected{
        {1, 1, QStringLiteral("Adı")},    {1, 4, QStringLiteral("Formül")},
        {2, 1, QStringLiteral("Şükrü Öğün")}, {2, 2, 12345678901.0}, {2, 3, QDate(2005, 3, 1)}, {2, 4, 24691357802.0},
        {2, 5, 2.5},  {3, 1, Turkish}, {3, 2, 7.0}, {3, 3, QDate(1999, 12, 31)}, {3, 4, 8.0}, {3, 5, -0.125},
        {4, 1, QVariant()},
    };
    // Each format is converted into its own folder, so the rename below finds only that format's
    // file.
    for (const QString format : {"xls", "xlsx"}) {
        SCOPED_TRACE(format.toStdString());
        const QString outDir = folder.Path(format);
        ASSERT_TRUE(ConvertWithSoffice(*soffice, {folder.Path("liste.csv")}, format, outDir));
        TXLSWorkbook workbook;
        // By content: the extension says nothing.
        const QString renamed = QDir(outDir).filePath("liste.dat");
        QFile::rename(QDir(outDir).filePath("liste." + format), renamed);
        ASSERT_EQ(workbook.Open(renamed), 1);
        ASSERT_EQ(workbook.Worksheets().Count(), 1);
        ExpectCells(workbook.Worksheets()[1], expected);
    }
}

TEST(XLSWorkbookOpen, ReadsXlwtsXls)
{
    // xlwt writes the file and xlrd reads back the formula result used as the reference.
    const auto python = RequirePython({"xlwt", "xlrd"});
    if (!python)
        return;
    TestFolder folder;
    const QString fileName = folder.Path("xlwt.xls");
    // The script receives the file name and the Turkish text as sys.argv[1] and [2]; xlwt counts
    // rows and columns from 0, so write(0, 7, ...) is cell (1, 8) here.
    RunPython(*python, R"(
import datetime, sys, xlwt
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Öğrenciler')
sheet.write(0, 0, sys.argv[2])
sheet.write(0, 1, 12345678901)
sheet.write(0, 2, -3.75)
sheet.write(0, 3, datetime.date(2005, 3, 1), xlwt.easyxf(num_format_str='dd.mm.yyyy'))
sheet.write(0, 4, datetime.datetime(2023, 6, 30, 14, 5, 9), xlwt.easyxf(num_format_str='dd.mm.yyyy hh:mm:ss'))
sheet.write(0, 5, True)
sheet.write(0, 6, False)
sheet.write(0, 7, xlwt.Formula('B1*2'))
sheet.write(1, 0, 7)
book.add_sheet('İkinci').write(2, 1, 'b')
book.save(sys.argv[1])
)",
              {fileName, Turkish});
    // xlwt stores an empty text as its formulas' result; xlrd's reading of
    // the cell is the reference.
    const QByteArray formula =
        RunPython(*python, "import sys, xlrd; print(repr(xlrd.open_workbook(sys.argv[1]).sheet_by_index(0).cell(0, 7).value))",
                  {fileName})
            .trimmed();
    // xlrd prints an empty text as '', which maps to an empty QVariant; any other printed value is
    // taken as a number.
    const QVariant formulaResult = formula == "''" ? QVariant() : QVariant(formula.toDouble());
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.Open(fileName), 1);
    ASSERT_EQ(workbook.Worksheets().Count(), 2);
    EXPECT_EQ(workbook.Worksheets()[1].Name(), QStringLiteral("Öğrenciler"));
    EXPECT_EQ(workbook.Worksheets()[2].Name(), QStringLiteral("İkinci"));
    // Numbers read as doubles, integer writes such as 7 included; the two format strings turn
    // serials into a QDate and a QDateTime, and True and False come back as bools.
    ExpectCells(workbook.Worksheets()[1], {{1, 1, Turkish},
                                           {1, 2, 12345678901.0},
                                           {1, 3, -3.75},
                                           {1, 4, QDate(2005, 3, 1)},
                                           {1, 5, QDateTime(QDate(2023, 6, 30), QTime(14, 5, 9))},
                                           {1, 6, true},
                                           {1, 7, false},
                                           {1, 8, formulaResult},
                                           {2, 1, 7.0}});
    // write(2, 1, 'b') is C3 in xlwt's 0-based counting; A1 of that sheet was never written.
    ExpectCells(workbook.Worksheets()[2], {{3, 2, QStringLiteral("b")}, {1, 1, QVariant()}});
}

TEST(XLSWorkbookOpen, ReadsOpenpyxlsXlsx)
{
    const auto python = RequirePython({"openpyxl"});
    if (!python)
        return;
    TestFolder folder;
    // Each file is written under one date system, and the reader must take the system from the
    // file, since the same serial means a different day in each.
    for (const bool date1904 : {false, true}) {
        SCOPED_TRACE(date1904 ? "1904 date system" : "1900 date system");
        const QString fileName = folder.Path(date1904 ? "1904.xlsx" : "1900.xlsx");
        // argv[3] switches the book to the 1904 epoch before any cell is written.
        RunPython(*python, R"(
import datetime, sys, openpyxl
from openpyxl.utils.datetime import CALENDAR_MAC_1904
book = openpyxl.Workbook()
if sys.argv[3] == '1':
    book.epoch = CALENDAR_MAC_1904
sheet = book.active
sheet.title = 'Öğrenci Listesi'
sheet.append([sys.argv[2], 12345678901, 2.5, datetime.date(2005, 3, 1), datetime.datetime(2023, 6, 30, 14, 5, 9), True, False])
sheet['A2'] = sys.argv[2]
sheet['B2'] = 38412
sheet['B2'].number_format = 'dd.mm.yyyy'
sheet['C2'] = 0.125
sheet['C2'].number_format = '0.00%'
sheet['D2'] = 0.75
sheet['D2'].number_format = 'h:mm'
sheet['E2'] = '=B1*2'
book.create_sheet('İkinci')['C3'] = 'son'
book.save(sys.argv[1])
)",
                  {fileName, Turkish, date1904 ? "1" : "0"});
        TXLSWorkbook workbook;
        ASSERT_EQ(workbook.Open(fileName), 1);
        ASSERT_EQ(workbook.Worksheets().Count(), 2);
        EXPECT_EQ(workbook.Worksheets()[1].Name(), QStringLiteral("Öğrenci Listesi"));
        // Serial 38412 in the 1904 system is 1462 days later than in the 1900 system: 2005-03-01
        // becomes 2009-03-02.
        const QDate serial38412 = date1904 ? QDate(2009, 3, 2) : QDate(2005, 3, 1);
        // D2 holds 0.75 under h:mm, a time only, so it reads as 18:00 on day 0 of the file's
        // system, 1899-12-30 or 1904-01-01. C2's percent format leaves 0.125 a number, and the
        // real dates openpyxl wrote read the same under both systems.
        ExpectCells(workbook.Worksheets()[1],
                    {{1, 1, Turkish},
                     {1, 2, 12345678901.0},
                     {1, 3, 2.5},
                     {1, 4, QDate(2005, 3, 1)},
                     {1, 5, QDateTime(QDate(2023, 6, 30), QTime(14, 5, 9))},
                     {1, 6, true},
                     {1, 7, false},
                     {2, 1, Turkish},  // the same shared string again
                     {2, 2, serial38412},
                     {2, 3, 0.125},
                     {2, 4, QDateTime(QDate(date1904 ? 1904 : 1899, date1904 ? 1 : 12, date1904 ? 1 : 30), QTime(18, 0))},
                     {2, 5, QVariant()}});  // openpyxl saves no formula results
        ExpectCells(workbook.Worksheets()[2], {{3, 3, QStringLiteral("son")}});
    }
}

// What Excel writes but the peers do not: inline and rich texts, cached
// formula texts, ISO dates, errors, cells and rows without references.
TEST(XLSWorkbookOpen, ReadsEveryKindOfXlsxCell)
{
    TXlsxParts parts;
    // The second string joins its runs' texts, keeps the trailing space under xml:space, and drops
    // the rPh text, so it reads as "Ağaç ".
    parts.SharedStrings = "<si><t>A</t></si><si><r><t>Ağ</t></r><r><rPr/><t xml:space=\"preserve\">aç </t></r>"
                          "<rPh sb=\"0\" eb=\"1\"><t>okunuş</t></rPh></si>";
    // Format 164 has date and time codes, so a serial under it becomes a QDateTime; 165 puts a
    // quoted word before a digit and leaves its number a number. The cellStyleXfs entry is never
    // chosen by a cell's s index: the A2 cell without s reads 2.0, not a date.
    parts.Styles = "<numFmts count=\"1\"><numFmt numFmtId=\"164\" formatCode=\"[$-41F]dd\\ mmmm\\ yyyy\\ hh:mm\"/>"
                   "<numFmt numFmtId=\"165\" formatCode=\"&quot;gün&quot;\\ 0\"/></numFmts>"
                   "<cellStyleXfs count=\"1\"><xf numFmtId=\"14\"/></cellStyleXfs>"
                   "<cellXfs count=\"5\"><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/><xf numFmtId=\"164\"/>"
                   "<xf numFmtId=\"10\"/><xf numFmtId=\"165\"/></cellXfs>";
    // A cell without r takes the column after the previous cell, and a row without r the row after
    // the previous one, giving J1 and row 2. The error cell reads as empty, the str cell as its
    // cached text, and 38412.5 under format 164 as noon.
    parts.SheetData = "<row r=\"1\">"
                      "<c r=\"A1\" t=\"inlineStr\"><is><r><t>Şu</t></r><r><t>be</t></r></is></c>"
                      "<c r=\"B1\" t=\"s\"><v>1</v></c>"
                      "<c r=\"C1\" t=\"str\"><f>A1&amp;\"x\"</f><v>hesap</v></c>"
                      "<c r=\"D1\" t=\"b\"><v>1</v></c>"
                      "<c r=\"E1\" t=\"e\"><f>1/0</f><v>#DIV/0!</v></c>"
                      "<c r=\"F1\" t=\"d\"><v>2023-06-30T00:00:00</v></c>"
                      "<c r=\"G1\" s=\"1\"><v>38412</v></c>"
                      "<c r=\"H1\" s=\"2\"><v>38412.5</v></c>"
                      "<c r=\"I1\" s=\"3\"><v>0.5</v></c>"
                      "<c s=\"4\"><v>3</v></c>"  // J1, after I1
                      "</row>"
                      "<row><c><f>1+1</f><v>2</v></c><c r=\"C2\" t=\"s\"><v>0</v></c></row>"  // row 2
                      "<row r=\"1048576\"><c r=\"XFD1048576\"><v>1E+300</v></c></row>";
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.OpenData(XlsxOf(parts)), 1);
    ExpectCells(workbook.Worksheets()[1], {{1, 1, QStringLiteral("Şube")},
                                           {1, 2, QStringLiteral("Ağaç ")},
                                           {1, 3, QStringLiteral("hesap")},
                                           {1, 4, true},
                                           {1, 5, QVariant()},
                                           {1, 6, QDate(2023, 6, 30)},
                                           {1, 7, QDate(2005, 3, 1)},
                                           {1, 8, QDateTime(QDate(2005, 3, 1), QTime(12, 0))},
                                           {1, 9, 0.5},
                                           {1, 10, 3.0},
                                           {2, 1, 2.0},
                                           {2, 3, QStringLiteral("A")},
                                           {1'048'576, 16'384, 1e300}});
    EXPECT_EQ(workbook.Worksheets()[1].Name(), "Liste");

    // Only the workbook properties change, so the same G1 serial 38412 now reads four years and a
    // day later.
    parts.WorkbookProperties = "<workbookPr date1904=\"1\"/>";
    // Opening again on the same workbook replaces the first file's sheet, so sheet 1 shows the new
    // reading.
    ASSERT_EQ(workbook.OpenData(XlsxOf(parts)), 1);
    ExpectCells(workbook.Worksheets()[1], {{1, 7, QDate(2009, 3, 2)}});
}

// The markup an XML writer may use around a text: each case is the content
// of an inline string's <t>, read back as the text, or refused.
TEST(XLSWorkbookOpen, ReadsXmlTextAsWritten)
{
    // Each accepted case reads as the decoded text: references up to U+1F600 become their
    // characters, CDATA is kept verbatim with its &amp; undecoded, comments vanish, and CR LF and
    // a lone CR become LF. An empty <t> reads as an empty cell. The refused cases are entities XML
    // does not predefine, references without ';', a bare '&', code point 0 or one past U+10FFFF, a
    // truncated UTF-8 sequence and an unclosed CDATA.
    const struct {
        const char* name;
        QByteArray content;
        std::optional<QVariant> value;  // nothing: the file is refused
    } cases[] = {
        {"predefined entities", "&amp;&lt;&gt;&quot;&apos;", QString("&<>\"'")},
        {"decimal references", "&#65;&#287;&#128512;", QStringLiteral("A\u011F\U0001F600")},
        {"hexadecimal references", "&#x41;&#x11f;&#x1F600;", QStringLiteral("A\u011F\U0001F600")},
        {"a reference beside UTF-8", "\xC5\x9E&#x131;k", QStringLiteral("\u015E\u0131k")},
        {"CDATA", "a<![CDATA[<b>&amp;]]>c", QStringLiteral("a<b>&amp;c")},
        {"a comment inside", "ka<!-- not > this -->lem", QStringLiteral("kalem")},
        {"line ends", "a\r\nb\rc", QStringLiteral("a\nb\nc")},
        {"nothing", "", QVariant()},
        {"an unknown entity", "&nbsp;", std::nullopt},
        {"an unterminated reference", "a &amp b", std::nullopt},
        {"a bare ampersand", "a & b", std::nullopt},
        {"a reference to no character", "&#0;", std::nullopt},
        {"a reference beyond Unicode", "&#x110000;", std::nullopt},
        {"an empty reference", "&#;", std::nullopt},
        {"invalid UTF-8", "\xC5", std::nullopt},
        {"an unterminated CDATA", "<![CDATA[a", std::nullopt},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        TXlsxParts parts;
        parts.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t xml:space=\"preserve\">" + c.content
                          + "</t></is></c></row>";
        TXLSWorkbook workbook;
        // The cell is read only when the file opened; a refused open leaves this fresh workbook as
        // it was.
        ASSERT_EQ(workbook.OpenData(XlsxOf(parts)), c.value ? 1 : 0);
        if (c.value) {
            EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), *c.value);
        }
    }
}

// Attribute values resolve references too, and a sheet part may be UTF-16;
// a DTD is refused.
TEST(XLSWorkbookOpen, ReadsXmlAttributesAndEncodingsAsWritten)
{
    // The first cell's reference is written as &#65;1, which must resolve to A1 before the column
    // is taken; the second uses single quotes.
    TXlsxParts parts;
    parts.SheetData = "<row r=\"1\"><c r=\"&#65;1\" t=\"inlineStr\"><is><t>x</t></is></c>"
                      "<c r='B1' t=\"str\"><v>y</v></c></row>";
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.OpenData(XlsxOf(parts)), 1);
    EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), QVariant(QStringLiteral("x")));
    EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 2).Value(), QVariant(QStringLiteral("y")));

    const QByteArray sheet = "<worksheet xmlns=\"http://schemas.openxmlformats.org/spreadsheetml/2006/main\"><sheetData>"
                             "<row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>\xC5\x9Eube</t></is></c></row>"
                             "</sheetData></worksheet>";
    // A UTF-16 part with the FF FE byte order mark, built from the sheet's QString code units at
    // two bytes each; it must read the same text as the UTF-8 sheet.
    const QByteArray utf16 = QByteArray("\xFF\xFE", 2)
                             + QByteArray(reinterpret_cast<const char*>(QString::fromUtf8(sheet).utf16()),
                                          QString::fromUtf8(sheet).size() * 2);
    // The same sheet behind an internal DTD declaring an entity; the whole part is refused even
    // though the entity is never used.
    const QByteArray withDtd = "<!DOCTYPE worksheet [<!ENTITY e \"x\">]>" + sheet;
    // opens is the expected OpenData result, 1 or 0, and also guards the cell check.
    for (const auto& [name, part, opens] : {std::tuple("UTF-16", utf16, 1), std::tuple("DTD", withDtd, 0)}) {
        SCOPED_TRACE(name);
        ASSERT_EQ(workbook.OpenData(XlsxOf({{}, {}, {}, {}, part})), opens);
        if (opens) {
            EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), QVariant(QStringLiteral("Şube")));
        }
    }
}

// Excel 5/95 files, which no peer here writes any more, and the records of
// older writers: RK and MULRK numbers, code page texts, formula results.
TEST(XLSWorkbookOpen, ReadsAHandMadeExcel95Workbook)
{
    // Texts here are bytes in the code page the globals declare, passed through unchanged.
    const auto ansi = [](const char* bytes) { return QByteArray(bytes); };
    // Body of the 0x0809 record that opens each substream; only the substream argument differs
    // between the globals and the sheet.
    const auto bof = [](int substream) { return TBiffBytes().U16(0x0500).U16(substream).U16(0).U16(0); };
    // The globals: code page 1254, format 164 "dd.mm.yyyy", 17 XF records of which only index 16
    // points at format 164, and one sheet entry whose first field is the sheet's offset in the
    // stream. Cells using XF 16 therefore read as dates, those using XF 15 as numbers.
    const auto globals = [&](quint32 sheetPosition) {
        TBiffBytes stream;
        stream.Record(0x0809, bof(0x0005)).Record(0x0042, TBiffBytes().U16(1254));
        stream.Record(0x041E, TBiffBytes().U16(164).U8(10).Raw("dd.mm.yyyy"));
        for (int xf = 0; xf < 17; ++xf)
            stream.Record(0x00E0, TBiffBytes().U16(0).U16(xf == 16 ? 164 : 0).Raw(QByteArray(12, '\0')));
        // "Şube" in Windows-1254.
        stream.Record(0x0085, TBiffBytes().U32(sheetPosition).U8(0).U8(0).U8(4).Raw(ansi("\xDE" "ube")));
        return stream.Record(0x000A, TBiffBytes());
    };
    // The sheet substream, ended by the same 0x000A record as the globals; row and column fields
    // count from 0, so the LABEL at (0, 0) is cell (1, 1).
    TBiffBytes sheet;
    // RK values keep flags in the low two bits: (1234 << 2) | 2 reads as 1234, and (12345 << 2) |
    // 3 also divides by 100 to give 123.45. The MULRK's second value and the NUMBER use XF 16, so
    // 38412 and 36525 become 2005-03-01 and 1999-12-31. The first formula takes its result from
    // the text record after it, and the second reads as true. Of the two BOOLERR cells, the
    // #DIV/0! error reads as empty and the other as true.
    sheet.Record(0x0809, bof(0x0010))
        .Record(0x0204, TBiffBytes().U16(0).U16(0).U16(15).U16(7).Raw(ansi("\xD6\xF0renci")))  // LABEL "Öğrenci"
        .Record(0x027E, TBiffBytes().U16(0).U16(1).U16(15).U32((1234u << 2) | 2))         // RK integer
        .Record(0x027E, TBiffBytes().U16(0).U16(2).U16(15).U32((12345u << 2) | 3))        // RK integer / 100
        .Record(0x00BD, TBiffBytes().U16(1).U16(0).U16(15).U32((5u << 2) | 2).U16(16).U32((38412u << 2) | 2).U16(1))
        .Record(0x0203, TBiffBytes().U16(2).U16(0).U16(16).F64(36525))  // NUMBER as a date
        .Record(0x0006, TBiffBytes().U16(3).U16(0).U16(15).U32(0).U32(0xFFFF0000).U16(0).U32(0).U16(0))
        .Record(0x0207, TBiffBytes().U16(5).Raw(ansi("Sonu\xE7")))  // the formula's text: "Sonuç"
        .Record(0x0006, TBiffBytes().U16(3).U16(1).U16(15).U32(0x00010001).U32(0xFFFF0000).U16(0).U32(0).U16(0))
        .Record(0x0205, TBiffBytes().U16(3).U16(2).U16(15).U8(7).U8(1))  // #DIV/0!
        .Record(0x0205, TBiffBytes().U16(3).U16(3).U16(15).U8(1).U8(0))
        .Record(0x000A, TBiffBytes());
    // The sheet entry's offset field has a fixed width, so globals built with 0 have the same size
    // as the final ones; that size is where the sheet's BOF starts.
    const qsizetype globalsSize = globals(0).Bytes().size();
    const QByteArray stream = globals(quint32(globalsSize)).Bytes() + sheet.Bytes();

    TXLSWorkbook workbook;
    // The stream here is named Book, and the reader must find the workbook under that name.
    ASSERT_EQ(workbook.OpenData(CompoundFileWith("Book", stream)), 1);
    ASSERT_EQ(workbook.Worksheets().Count(), 1);
    EXPECT_EQ(workbook.Worksheets()[1].Name(), QStringLiteral("Şube"));
    ExpectCells(workbook.Worksheets()[1], {{1, 1, QStringLiteral("Öğrenci")},
                                           {1, 2, 1234.0},
                                           {1, 3, 123.45},
                                           {2, 1, 5.0},
                                           {2, 2, QDate(2005, 3, 1)},
                                           {3, 1, QDate(1999, 12, 31)},
                                           {4, 1, QStringLiteral("Sonuç")},
                                           {4, 2, true},
                                           {4, 3, QVariant()},
                                           {4, 4, true}});
}
