/*
 * Defines the deterministic contents of the student-list sheet used by the reader tests.
 * StudentCell computes any cell from its 1-based row and column, so expected values can be
 * recomputed instead of stored. FillStudentList writes a styled heading row and the students
 * beneath it.
 */
#include "StudentList.h"

#include "platform/workbook/XLSWorkbook.h"

#include <QDate>

QVariant StudentCell(int row, int col)
{
    static const QStringList headings{"Adı Soyadı", "T.C. Kimlik No", "Doğum Tarihi", "Mezun", "Not", "Okulu"};
    if (row == 1)
        return headings.at(col - 1);
    // Student numbers start at 1 in row 2; the day never exceeds 28, so every month i % 12 + 1
    // gives a valid date.
    const int i = row - 1;
    switch (col) {
    case 1:  // distinct names make the shared strings span several records
        return QStringLiteral("Öğrenci %1 Şükrüoğlu ĞÜŞİÖÇ ğüşıöç").arg(i);
    case 2:
        return 10'000'000'000LL + i;
    case 3:
        return QDate(2005, i % 12 + 1, i % 28 + 1);
    case 4:
        return i % 2 == 0;
    case 5:
        return i + 0.25;
    default:
        // Any column past 5 gets the school text, which changes only every 500 students.
        return QStringLiteral("Şehit Öğretmen Mesleki ve Teknik Anadolu Lisesi %1").arg(i / 500);
    }
}

void FillStudentList(TXLSWorkbook& workbook, int students)
{
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    sheet.SetName(QStringLiteral("Öğrenci Listesi"));
    const TXLSRange heading = sheet.Range("A1", "F1");
    heading.Borders().SetColor(BorderBgr);
    heading.Interior().SetColor(HeadingBgr);
    heading.SetHorizontalAlignment(-4108);
    heading.Font().SetBold(true);
    sheet.Range("A1").SetColumnWidth(NameColumnWidth);
    // students + 1 rows: the heading row and one per student.
    for (int row = 1; row <= students + 1; ++row) {
        for (int col = 1; col <= StudentColumns; ++col)
            sheet.Cells(row, col).SetValue(StudentCell(row, col));
    }
}
