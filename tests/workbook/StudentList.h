#pragma once

#include <QVariant>

class TXLSWorkbook;

// A student list as the program exports it: a formatted heading row, then
// one row per student with texts in Turkish letters, an identity number, a
// birth date, a Boolean and a grade.
inline constexpr int StudentColumns = 6;
inline constexpr int HeadingBgr = 15780518;  // light blue
inline constexpr int BorderBgr = 255;        // red
inline constexpr double NameColumnWidth = 30;

// 1-based row of the sheet: 1 is the heading.
QVariant StudentCell(int row, int col);
void FillStudentList(TXLSWorkbook& workbook, int students);
