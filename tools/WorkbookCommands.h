#pragma once

#include <QStringList>

// The subcommands "xls2csv <file>" (the first sheet of an .xls or .xlsx file
// as CSV on the standard output) and "csv2xls <in.csv> <out.xls>" (a CSV file
// as an Excel 97-2003 workbook). CSV is UTF-8 with commas and RFC 4180 quoting.
namespace WorkbookCommands {

// Both return the exit code; messages go to the standard error stream.
int XlsToCsv(const QStringList& arguments);
int CsvToXls(const QStringList& arguments);

}  // namespace WorkbookCommands
