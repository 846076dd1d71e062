/*
 * Checks the in-memory workbook model without saving anything. It covers how cell values and the
 * number formats they imply come back, which values, references and sheet names are refused with
 * EConvertError, and how formatting set on a range reaches each cell. It also covers the cell
 * store's row-ordered iteration and the colour palette's slot assignment. Each test builds its own
 * workbook or store.
 */
#include "platform/text/Exception.h"
#include "platform/workbook/CellStore.h"
#include "platform/workbook/Palette.h"
#include "platform/workbook/XLSWorkbook.h"

#include "TestSupport.h"

#include <QPoint>

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

// Integers of either width come back as doubles with the "0" format, empty text reads back as no
// value, and dates keep their date type along with a date format.
TEST(XLSWorkbook, CellsGiveBackWhatWasSetWithTheNumberFormatItBrings)
{
    const struct {
        const char* name;
        QVariant value;
        QVariant expected;
        QString format;
    } cases[] = {
        {"Turkish text", QStringLiteral("ĞÜŞİÖÇ ğüşıöç"), QStringLiteral("ĞÜŞİÖÇ ğüşıöç"), "General"},
        {"identity number", 12345678901LL, 12345678901.0, "0"},
        {"int", 42, 42.0, "0"},
        {"double", 2.5, 2.5, "General"},
        {"bool", true, true, "General"},
        {"date", QDate(2005, 3, 1), QDate(2005, 3, 1), "dd.mm.yyyy"},
        {"date before March 1900", QDate(1900, 1, 1), QDate(1900, 1, 1), "dd.mm.yyyy"},
        {"date and time", QDateTime(QDate(2023, 6, 30), QTime(14, 5, 9)), QDateTime(QDate(2023, 6, 30), QTime(14, 5, 9)),
         "dd.mm.yyyy hh:mm:ss"},
        {"null", QVariant(), QVariant(), "General"},
        {"empty text", QString(""), QVariant(), "General"},
    };
    TXLSWorkbook workbook;
    const TXLSWorksheet& sheet = workbook.Worksheets().Add();
    int row = 1;
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const TXLSRange cell = sheet.Cells(row++, 2);
        cell.SetValue(c.value);
        EXPECT_EQ(cell.Value(), c.expected);
        // The type is checked separately, so a value that is equal after conversion but has
        // another type still fails.
        EXPECT_EQ(cell.Value().typeId(), c.expected.typeId());
        EXPECT_EQ(cell.NumberFormat(), c.format);
    }
}

// 31 December 1899 is refused here, while the first test stores 1 January 1900; NaN, infinity and
// a type with no cell form are refused too.
TEST(XLSWorkbook, ValuesACellCannotHoldAreRefused)
{
    const QVariant values[] = {QDate(1899, 12, 31), std::numeric_limits<double>::quiet_NaN(),
                               std::numeric_limits<double>::infinity(), QPoint(1, 2)};
    TXLSWorkbook workbook;
    const TXLSRange cell = workbook.Worksheets().Add().Cells(1, 1);
    cell.SetValue(7);
    for (const QVariant& value : values) {
        SCOPED_TRACE(value.typeName());
        EXPECT_THROW(cell.SetValue(value), EConvertError);
        // A refused value leaves the cell as it was: the 7 set before still reads back, as the
        // double 7.0.
        EXPECT_EQ(cell.Value(), QVariant(7.0));
    }
}

TEST(XLSWorkbook, RangeFormatsEachCellAndAKeptFormatSurvivesNewValues)
{
    TXLSWorkbook workbook;
    const TXLSWorksheet& sheet = workbook.Worksheets().Add();
    const TXLSRange heading = sheet.Range("F1", "A1");  // corners in any order
    EXPECT_EQ(heading.Row(), 1);
    EXPECT_EQ(heading.Column(), 1);
    EXPECT_EQ(heading.ColumnCount(), 6);
    heading.Borders().SetColor(255);
    heading.Interior().SetColor(15780518);
    heading.SetHorizontalAlignment(-4108);
    heading.Font().SetBold(true);
    heading.SetColumnWidth(30);
    sheet.Range("B1").SetNumberFormat("@");
    heading.SetValue(QStringLiteral("Adı"));

    // Column 7 lies just outside the range and must show the defaults: no colours (-1), alignment
    // 1 and width 8.43.
    for (int col = 1; col <= 7; ++col) {
        SCOPED_TRACE(col);
        const TXLSRange cell = sheet.Cells(1, col);
        const bool inside = col <= 6;
        EXPECT_EQ(cell.Font().Bold(), inside);
        EXPECT_EQ(cell.Interior().Color(), inside ? 15780518 : -1);
        EXPECT_EQ(cell.Borders().Color(), inside ? 255 : -1);
        EXPECT_EQ(cell.HorizontalAlignment(), inside ? -4108 : 1);
        EXPECT_EQ(cell.ColumnWidth(), inside ? 30 : 8.43);
        EXPECT_EQ(cell.Value(), inside ? QVariant(QStringLiteral("Adı")) : QVariant());
    }
    sheet.Range("B1").SetValue(5);
    // B1's explicitly set "@" format and its bold font both stay after a number replaces the text.
    EXPECT_EQ(sheet.Range("B1").NumberFormat(), "@");
    EXPECT_TRUE(sheet.Range("B1").Font().Bold());
    // Reading the formatting of column 7 created no used cell, so the used area stays one row by
    // six columns.
    EXPECT_EQ(sheet.UsedRows(), 1);
    EXPECT_EQ(sheet.UsedColumns(), 6);
}

TEST(XLSWorkbook, ReferencesAndIndicesOutsideTheGridAreRefused)
{
    TXLSWorkbook workbook;
    const TXLSWorksheet& sheet = workbook.Worksheets().Add();
    for (const char* reference : {"", "A0", "1A", "A", "XFE1", "A1048577", "A1:", "A1:B", "ÇA1", "A1 "}) {
        SCOPED_TRACE(reference);
        EXPECT_THROW(sheet.Range(reference), EConvertError);
    }
    // Lower-case letters and $ anchors are accepted; XFD1048576 is the grid's last cell.
    EXPECT_EQ(sheet.Range("$xfd$1048576").Row(), 1'048'576);
    // B is column 2 and AA is column 27, so the range spans 27 - 2 + 1 = 26 columns.
    EXPECT_EQ(sheet.Range("B2:AA10").ColumnCount(), 26);
    EXPECT_THROW(sheet.Cells(0, 1), EConvertError);
    EXPECT_THROW(sheet.Cells(1, 16'385), EConvertError);
    EXPECT_THROW(sheet.Range("A1").SetHorizontalAlignment(7), EConvertError);
    EXPECT_THROW(sheet.Range("A1").SetColumnWidth(256), EConvertError);
    // Sheets are numbered from 1, so with a single sheet both 0 and 2 are out of range.
    EXPECT_THROW(workbook.Worksheets()[0], Exception);
    EXPECT_THROW(workbook.Worksheets()[2], Exception);
}

TEST(XLSWorkbook, SheetNamesFollowExcelsRules)
{
    TXLSWorkbook workbook;
    TXLSWorksheet& first = workbook.Worksheets().Add();
    TXLSWorksheet& second = workbook.Worksheets().Add();
    EXPECT_EQ(first.Name(), "Sayfa1");
    EXPECT_EQ(second.Name(), "Sayfa2");
    first.SetName(QStringLiteral("Öğrenci Listesi"));
    EXPECT_EQ(workbook.Worksheets()[1].Name(), QStringLiteral("Öğrenci Listesi"));
    // Refused names: empty, 32 characters, any of / : [ ] ? * \, and a name that matches the first
    // sheet's apart from letter case.
    const QString refused[] = {"", QString(32, u'a'), "a/b", "a:b", "a[1]", "a?", "a*", "a\\b", "öğrenci listesi"};
    for (const QString& name : refused) {
        SCOPED_TRACE(name.toStdString());
        EXPECT_THROW(second.SetName(name), EConvertError);
    }
    EXPECT_EQ(second.Name(), "Sayfa2");
    // The renamed Sayfa1 is not handed out again; the third sheet is Sayfa3.
    EXPECT_EQ(workbook.Worksheets().Add().Name(), "Sayfa3");
}

TEST(CellStore, CellsComeInRowOrderWhateverOrderTheyWereFilledIn)
{
    // Column by column, as an export filling one field at a time would, with
    // enough cells to pass the merge of waiting cells more than once.
    constexpr quint32 rows = 5000;
    TCellStore store;
    for (quint16 col = 0; col < 3; ++col) {
        for (quint32 row = 0; row < rows; ++row) {
            TCell& cell = store.At(row, col);
            cell.SetKind(TCellKind::Number);
            cell.Number = row * 10 + col;
        }
    }
    store.At(rows + 5, 0);  // a blank cell is no cell
    // Count includes the blank cell made at row rows + 5, yet ForEach below skips it and the
    // extent still ends at row rows - 1.
    ASSERT_EQ(store.Count(), 3 * rows + 1);
    qint64 previous = -1;
    qsizetype visited = 0;
    bool valuesMatch = true;
    store.ForEach([&](const TCell& cell) {
        // Keys must rise strictly, which means row-major order even though the cells were filled
        // column by column.
        EXPECT_GT(qint64(cell.Key()), previous);
        previous = qint64(cell.Key());
        valuesMatch = valuesMatch && cell.Number == cell.Row * 10 + cell.Col;
        ++visited;
    });
    EXPECT_EQ(visited, 3 * rows);
    EXPECT_TRUE(valuesMatch);
    EXPECT_EQ(store.Extent().LastRow, rows - 1);
    ASSERT_NE(store.Find(1234, 2), nullptr);
    // Cell (1234, 2) holds 1234 * 10 + 2 = 12342; column 3 was never filled.
    EXPECT_EQ(store.Find(1234, 2)->Number, 12342);
    EXPECT_EQ(store.Find(1234, 3), nullptr);
}

TEST(Palette, DefaultColoursKeepTheirSlotsAndOthersTakeUnusedOnes)
{
    // BGR: red and white are default colours; the sky blue and 0x123456 are not.
    const int red = 0x0000FF, white = 0xFFFFFF, skyBlue = 15780518, other = 0x123456;
    // Any colour outside the default set makes the palette custom; a list of default colours
    // alone, as at the end, does not.
    const TPalette palette({red, skyBlue, white, other, skyBlue});
    EXPECT_TRUE(palette.IsCustom());
    EXPECT_EQ(palette.Index(red), 10);
    EXPECT_EQ(palette.Index(white), 9);
    // Converts BGR to the RGB the palette stores: red 0x0000FF becomes 0xFF0000.
    const auto rgb = [](int bgr) { return quint32(((bgr & 0xFF) << 16) | (bgr & 0xFF00) | ((bgr >> 16) & 0xFF)); };
    for (const int color : {red, white, skyBlue, other})
        EXPECT_EQ(palette.Colors()[palette.Index(color) - TPalette::FirstIndex], rgb(color)) << color;
    EXPECT_NE(palette.Index(skyBlue), palette.Index(other));
    EXPECT_FALSE(TPalette({red, white}).IsCustom());
}

TEST(Palette, BeyondFiftySixColoursTheNearestStandsIn)
{
    std::vector<int> colors;
    for (int i = 0; i < 60; ++i)
        colors.push_back(0x010101 * (i + 100) + 1);  // greys off the default palette
    const TPalette palette(colors);
    int exact = 0;
    for (const int color : colors) {
        const quint32 rgb = quint32(((color & 0xFF) << 16) | (color & 0xFF00) | ((color >> 16) & 0xFF));
        const quint32 got = palette.Colors()[palette.Index(color) - TPalette::FirstIndex];
        exact += got == rgb;
        // Greys that get no slot of their own take the nearest one, within 8 on the compared
        // channel.
        EXPECT_LE(std::abs(int(got & 0xFF) - int(rgb & 0xFF)), 8) << color;
    }
    // Exactly as many greys as the palette has slots are matched exactly; the rest share slots.
    EXPECT_EQ(exact, TPalette::Size);
}
