/*
 * xls2csv prints the first sheet's value cells as CSV lines ending in CRLF, dropping rows and
 * columns that hold no value. csv2xls decodes and parses a CSV file, writes it into the one sheet
 * of a new workbook and saves it.
 */
#include "WorkbookCommands.h"

#include "CsvText.h"

#include "platform/workbook/XLSWorkbook.h"

#include <QFile>
#include <QTextStream>

#include <algorithm>
#include <cstdio>

namespace WorkbookCommands {

int XlsToCsv(const QStringList& arguments)
{
    QTextStream err(stderr);
    TXLSWorkbook workbook;
    if (!workbook.Open(arguments.at(0))) {
        err << "xls2csv: not a readable .xls or .xlsx file: " << arguments.at(0) << Qt::endl;
        return 1;
    }
    if (workbook.Worksheets().Count() == 0) {
        err << "xls2csv: the workbook has no worksheet: " << arguments.at(0) << Qt::endl;
        return 1;
    }
    const TXLSWorksheet& sheet = workbook.Worksheets()[1];
    QTextStream out(stdout);
    out.setEncoding(QStringConverter::Utf8);
    // Only the rows and columns holding values: a single far corner cell of a
    // small file must not print a million empty lines.
    const std::vector<TXLSWorksheet::TCellAt> cells = sheet.ValueCells();
    // The distinct columns that hold a value, sorted; a cell's place in its line is its rank here.
    std::vector<int> columns;
    columns.reserve(cells.size());
    for (const auto& cell : cells)
        columns.push_back(cell.Col);
    std::ranges::sort(columns);
    columns.erase(std::ranges::unique(columns).begin(), columns.end());
    // Relies on ValueCells listing each row's cells together. Take a at (1,A), c at (1,C) and b at
    // (5,B): the columns are A, B and C, and the output is two lines, "a,,c" and ",b,". Rows 2 to
    // 4 print nothing.
    for (auto cell = cells.begin(); cell != cells.end();) {
        QStringList fields(qsizetype(columns.size()));
        const int row = cell->Row;
        for (; cell != cells.end() && cell->Row == row; ++cell) {
            const auto at = std::ranges::lower_bound(columns, cell->Col) - columns.begin();
            fields[at] = CsvText::Field(CsvText::TextOf(sheet.Cells(row, cell->Col).Value()));
        }
        out << fields.join(u',') << "\r\n";
    }
    return 0;
}

int CsvToXls(const QStringList& arguments)
{
    QTextStream err(stderr);
    QFile input(arguments.at(0));
    if (!input.open(QIODevice::ReadOnly)) {
        err << "csv2xls: cannot read " << arguments.at(0) << ": " << input.errorString() << Qt::endl;
        return 1;
    }
    TXLSWorkbook workbook;
    // ToSheet throws before touching the sheet on oversized input; main reports that, and no file
    // is saved.
    CsvText::ToSheet(CsvText::Parse(CsvText::Decode(input.readAll())), workbook.Worksheets().Add());
    workbook.SaveAs(arguments.at(1));
    return 0;
}

}  // namespace WorkbookCommands
