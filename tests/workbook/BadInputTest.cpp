/*
 * Feeds the workbook reader broken, encrypted, oversized and randomly damaged input and checks
 * that each open returns 0 or 1 without crashing. The damaged input is built from a saved student
 * list and a small generated xlsx. A failed open must leave the sheet already loaded in place. The
 * size tests measure resident memory growth around OpenData to bound what the reader holds. Every
 * random input comes from a fixed seed, so each run sees the same bytes.
 */
#include "StudentList.h"
#include "TestFiles.h"
#include "TestSupport.h"

#include "platform/workbook/GsfArchive.h"
#include "platform/workbook/XLSWorkbook.h"

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <random>

namespace {

// Resident set size in megabytes: MemoryKb gives the VmRSS: value in kilobytes, and integer
// division by 1024 drops the remainder, so 1500 kB reads as 1 MB.
long ResidentMegabytes() { return long(MemoryKb("VmRSS:") / 1024); }

// Bytes of an .xls written by TXLSWorkbook itself: a heading row plus `students` rows from
// FillStudentList, saved into a temporary folder and read back.
QByteArray SavedStudentList(int students)
{
    TestFolder folder;
    TXLSWorkbook workbook;
    FillStudentList(workbook, students);
    workbook.SaveAs(folder.Path("liste.xls"));
    return folder.Read("liste.xls");
}

// An .xlsx of three cells in row 1: a shared string, a number styled through the second cellXfs
// entry, and an inline string, so damaged copies touch each kind of cell.
QByteArray SmallXlsx()
{
    TXlsxParts parts;
    parts.SharedStrings = "<si><t>Ağaç</t></si>";
    parts.Styles = "<cellXfs><xf numFmtId=\"0\"/><xf numFmtId=\"14\"/></cellXfs>";
    parts.SheetData = "<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c><c r=\"B1\" s=\"1\"><v>38412</v></c>"
                      "<c r=\"C1\" t=\"inlineStr\"><is><t>x</t></is></c></row>";
    return XlsxOf(parts);
}

// The workbook stream with a record spliced in after the globals' BOF.
QByteArray XlsWithRecordAfterBof(const QByteArray& record)
{
    const QByteArray xls = SavedStudentList(3);
    const std::unique_ptr<TGsfArchive> archive = TGsfArchive::OpenCompoundFile(xls);
    QByteArray stream = archive->Read("Workbook", 1 << 20).value();
    // The BOF record is a 4-byte header and a 16-byte body, so the spliced record lands at offset
    // 20, right after it, and the rest of the stream shifts along behind it.
    const int bofSize = 4 + 16;
    stream.insert(bofSize, record);
    return CompoundFileWith("Workbook", stream);
}

QByteArray Random(int size, unsigned seed)
{
    // Seeding fixes the bytes, so a failing case repeats on every run; each byte keeps the low 8
    // bits of one generator output.
    std::mt19937 random(seed);
    QByteArray bytes(size, Qt::Uninitialized);
    for (char& byte : bytes)
        byte = char(random());
    return bytes;
}

}  // namespace

TEST(XLSWorkbookOpen, UnreadableFilesGiveZeroAndLeaveTheWorkbookAlone)
{
    const QByteArray xls = SavedStudentList(200);
    const QByteArray xlsx = SmallXlsx();
    // The first 8 bytes of a saved .xls: the compound file signature and nothing behind it.
    const QByteArray ole = xls.left(8);
    const QByteArray filePass = TBiffBytes().Record(0x002F, TBiffBytes().U16(1).Raw(QByteArray(52, 'k'))).Bytes();
    // Each case pairs a name, shown by SCOPED_TRACE on failure, with bytes that must not open:
    // truncations of the good files, unsupported containers, and xlsx parts that break a rule,
    // such as shared string index 5 when only one string exists, or column XFE, one past the XFD
    // that ReaderTest reads.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", {}},
        {"CSV text", "Ad,Soyad\nAli,Veli\n"},
        {"random bytes", Random(4096, 1)},
        {"compound file signature only", ole},
        {"compound file signature and random sectors", ole + Random(8192, 2)},
        {"zip signature only", "PK\x03\x04"},
        {"xls cut after the header", xls.left(512)},
        {"xls cut in half", xls.left(xls.size() / 2)},
        {"xls without its last byte", xls.left(xls.size() - 1)},
        {"xlsx cut in half", xlsx.left(xlsx.size() / 2)},
        {"xlsx without its last byte", xlsx.left(xlsx.size() - 1)},
        {"encrypted xls", XlsWithRecordAfterBof(filePass)},
        {"encrypted xlsx", CompoundFileWith("EncryptedPackage", Random(4096, 3))},
        {"compound file without a workbook", CompoundFileWith("WordDocument", Random(4096, 4))},
        {"workbook stream without EOF", CompoundFileWith("Workbook", TBiffBytes().Record(0x0809, TBiffBytes().U16(0x0600).U16(5).U32(0).U32(0).U32(0)).Bytes())},
        {"zip without a workbook", ZipOf({{"a.txt", "a"}})},
        {"xlsx with malformed XML", XlsxOf({"<row><c><v>1</v></row>", {}, {}, {}, {}})},
        {"xlsx with a shared string index out of range", XlsxOf({"<row><c t=\"s\"><v>5</v></c></row>", "<si><t>a</t></si>", {}, {}, {}})},
        {"xlsx with a cell beyond the grid", XlsxOf({"<row><c r=\"XFE1\"><v>1</v></c></row>", {}, {}, {}, {}})},
        {"xlsx with text for a number", XlsxOf({"<row><c r=\"A1\"><v>bir</v></c></row>", {}, {}, {}, {}})},
    };
    // A sheet already holding a value: after every refused open it must still be the only sheet,
    // with A1 unchanged, so a failed open never half-replaces the workbook.
    TXLSWorkbook workbook;
    workbook.Worksheets().Add().Cells(1, 1).SetValue(QStringLiteral("önceki"));
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(workbook.OpenData(c.bytes), 0);
        // ASSERT rather than EXPECT, because the next line indexes sheet 1 and needs the count to
        // be right.
        ASSERT_EQ(workbook.Worksheets().Count(), 1);
        EXPECT_EQ(workbook.Worksheets()[1].Cells(1, 1).Value(), QStringLiteral("önceki"));
    }
    // A missing file is refused like unreadable bytes.
    EXPECT_EQ(workbook.Open("/nonexistent/liste.xls"), 0);
    // The good files the damaged ones were made of do read.
    EXPECT_EQ(workbook.OpenData(xls), 1);
    EXPECT_EQ(workbook.OpenData(xlsx), 1);
}

// A sheet part that inflates past the reader's limit (256 MB) from a few
// hundred kilobytes: the read ends there, with memory to spare.
TEST(XLSWorkbookOpen, AZipBombEndsAtThePartLimit)
{
    const QByteArray row = "<row r=\"1\"><c r=\"A1\"><v>1</v></c></row>";
    QByteArray rows;
    // The 300 MB of rows exceed the 256 MB part limit; reserving first keeps the loop from
    // reallocating as the text grows.
    rows.reserve(300 * 1024 * 1024);
    while (rows.size() < 300 * 1024 * 1024)
        rows += row;
    const QByteArray bomb = XlsxOf({rows, {}, {}, {}, {}});
    // The source text is freed before the baseline is read, so its release cannot offset what the
    // open adds.
    rows.clear();
    rows.squeeze();
    // Compression shrinks the repeated row to under 5 MB, which makes this a small file that
    // inflates past the limit rather than a large file.
    ASSERT_LT(bomb.size(), 5 * 1024 * 1024);
    const long before = ResidentMegabytes();
    TXLSWorkbook workbook;
    EXPECT_EQ(workbook.OpenData(bomb), 0);
    // Growth is compared in whole megabytes; a reader that inflated the full 256 MB would miss
    // this bound by far.
    EXPECT_LT(ResidentMegabytes() - before, 100);
}

namespace {

// `unit` repeated to about `bytes`.
QByteArray Repeated(QByteArrayView unit, qsizetype bytes)
{
    QByteArray repeated;
    // The last append can overshoot by less than one unit, so this reserve covers the final size:
    // with unit "<xf/>" (5 bytes) and bytes 12, three appends give 15 bytes within a reserve of
    // 17.
    repeated.reserve(bytes + unit.size());
    while (repeated.size() < bytes)
        repeated += unit;
    return repeated;
}

}  // namespace

// Packages of a megabyte or two whose parts stay under the part limit in
// bytes but would be held many times over: as UTF-16 text, as a string or a
// cell each of a few bytes, or as one token. Each is refused, and the
// reader's peak memory stays far below the parts' size.
TEST(XLSWorkbookOpen, WhatTheReaderHoldsIsBounded)
{
    // 120 MB per part stays under the 256 MB part limit, so refusal has to come from what the
    // parts would cost once read, not from their byte size.
    constexpr qsizetype PartBytes = 120 * 1024 * 1024;
    const struct {
        const char* name;
        // Built lazily per case, so only one 120 MB text exists at a time; it is a temporary of
        // the XlsxOf call and is gone before memory is measured.
        std::function<TXlsxParts()> parts;
    } cases[] = {
        {"one long shared string",
         [] { return TXlsxParts{"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                "<si><t>" + Repeated("a", PartBytes) + "</t></si>", {}, {}, {}}; }},
        {"a shared string of many runs",
         [] { return TXlsxParts{"<row r=\"1\"><c r=\"A1\" t=\"s\"><v>0</v></c></row>",
                                "<si>" + Repeated("<r><t>aaaaaaaaaaaaaaaaaaaaaaaaaaaaaa</t></r>", PartBytes) + "</si>", {}, {}, {}}; }},
        {"many shared strings", [] { return TXlsxParts{{}, Repeated("<si><t>a</t></si>", PartBytes), {}, {}, {}}; }},
        {"many inline strings",
         [] { return TXlsxParts{Repeated("<row><c t=\"inlineStr\"><is><t>a</t></is></c></row>", PartBytes), {}, {}, {}, {}}; }},
        {"many number cells",
         [] { return TXlsxParts{Repeated("<row><c><v>1</v></c><c><v>2</v></c><c><v>3</v></c><c><v>4</v></c></row>", PartBytes),
                                {}, {}, {}, {}}; }},
        {"many cell formats", [] { return TXlsxParts{{}, {}, "<cellXfs>" + Repeated("<xf/>", PartBytes) + "</cellXfs>", {}, {}}; }},
        {"a long comment", [] { return TXlsxParts{"<!--" + Repeated("a", PartBytes) + "-->", {}, {}, {}, {}}; }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const QByteArray xlsx = XlsxOf(c.parts());
        ASSERT_LT(xlsx.size(), 2 * 1024 * 1024);
        // The result is taken as kilobytes, as the printed division by 1024 and the 100 * 1024
        // bound show; an empty result means the peak could not be read.
        const std::optional<qint64> peak = PeakGrowthKb([&] {
            TXLSWorkbook workbook;
            EXPECT_EQ(workbook.OpenData(xlsx), 0);
        });
        // GTEST_SKIP returns from the whole test, so the remaining cases are skipped too.
        if (!peak)
            GTEST_SKIP() << "the peak resident memory cannot be read here";
        const qint64 grown = *peak;
        std::cout << "  " << c.name << ": peak grew by " << grown / 1024 << " MB\n";
        // 100 * 1024 kB is 100 MB, below each part's 120 MB uncompressed size.
        EXPECT_LT(grown, 100 * 1024) << "kB";
    }
}

TEST(XLSWorkbookOpen, AMillionRowSheetFitsInLittleMemory)
{
    // The last row a sheet can hold, the same row the XFD1048576 cell uses in ReaderTest.
    constexpr int rows = 1'048'576;
    QByteArray sheetData;
    // 48 bytes a row is an estimate of the text length; longer rows only cost reallocation.
    sheetData.reserve(rows * 48);
    for (int row = 1; row <= rows; ++row)
        sheetData += "<row r=\"" + QByteArray::number(row) + "\"><c r=\"A" + QByteArray::number(row) + "\"><v>"
                     + QByteArray::number(row * 3) + "</v></c></row>";
    const QByteArray xlsx = XlsxOf({sheetData, {}, {}, {}, {}});
    // Freed before the baseline, as in the zip bomb test.
    sheetData.clear();
    sheetData.squeeze();
    const long before = ResidentMegabytes();
    TXLSWorkbook workbook;
    ASSERT_EQ(workbook.OpenData(xlsx), 1);
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    EXPECT_EQ(sheet.UsedRows(), rows);
    // The number text reads back as a double QVariant, so the expectation is built from 3.0.
    EXPECT_EQ(sheet.Cells(rows, 1).Value(), QVariant(rows * 3.0));
    EXPECT_EQ(sheet.Cells(500'000, 1).Value(), QVariant(1'500'000.0));
    // 16 bytes a cell: about 16 MB for the cells.
    EXPECT_LT(ResidentMegabytes() - before, 64);
}

// Damaged copies of good files, made the same way on every run: each opens
// or fails, without crashing or hanging.
TEST(XLSWorkbookOpen, MutatedFilesNeverCrashTheReaders)
{
    const QByteArray seeds[] = {SavedStudentList(40), SmallXlsx()};
    // A fixed seed makes the 800 mutated files the same on every run, so any crash can be
    // reproduced.
    std::mt19937 random(20240615);
    int opened = 0;
    int iterations = 0;
    for (const QByteArray& seed : seeds) {
        // 400 mutations per seed; iterations counts all of them for the final bound.
        for (int i = 0; i < 400; ++i, ++iterations) {
            QByteArray mutated = seed;
            switch (random() % 4) {
            case 0:  // a few bytes changed
                for (int n = int(random() % 8) + 1; n > 0; --n)
                    mutated[random() % mutated.size()] = char(random());
                break;
            case 1:  // cut short
                // The new size is below the old one and may be 0.
                mutated.truncate(random() % mutated.size());
                break;
            case 2: {  // a piece repeated
                const qsizetype from = random() % mutated.size();
                // Up to 599 bytes from `from`, fewer near the end because mid stops there,
                // inserted at another random position.
                mutated.insert(random() % mutated.size(), mutated.mid(from, random() % 600));
                break;
            }
            default:  // a 16- or 32-bit field made extreme
                for (int n = int(random() % 4) + 1; n > 0; --n) {
                    // at is at most size - 5, so the up to 4 bytes written from it stay inside.
                    const qsizetype at = random() % (mutated.size() - 4);
                    for (int b = 0; b < (random() % 2 ? 2 : 4); ++b)
                        mutated[at + b] = char(random() % 2 ? 0xFF : 0x7F);
                }
                break;
            }
            TXLSWorkbook workbook;
            const int result = workbook.OpenData(mutated);
            // Any result but 0 or 1 stops the test, since the sum below counts opens by adding
            // results.
            ASSERT_TRUE(result == 0 || result == 1);
            opened += result;
        }
    }
    // Some damage lands where no reader looks; most of it does not.
    EXPECT_GT(opened, 0);
    EXPECT_LT(opened, iterations);
}
