#include "WorkbookCommands.h"

#include "platform/workbook/XLSWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>
#include <cmath>
#include <cstdio>

namespace WorkbookCommands {
namespace {

QString CsvText(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Whole numbers as integers, so that identity numbers keep their digits.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(number, 'f', 0);
        return QString::number(number, 'g', QLocale::FloatingPointShortest);
    }
    case QMetaType::Bool:
        return value.toBool() ? QStringLiteral("TRUE") : QStringLiteral("FALSE");
    case QMetaType::QDate:
        return value.toDate().toString(Qt::ISODate);
    case QMetaType::QDateTime:
        return value.toDateTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss"));
    default:
        return value.toString();
    }
}

QString CsvField(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

// RFC 4180 records; a quoted field may hold commas, quotes ("") and line breaks.
QList<QStringList> ParseCsv(QStringView text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.append(std::exchange(field, {}));
            fieldStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            if (c == u'\r' && i + 1 < text.size() && text[i + 1] == u'\n')
                ++i;
            record.append(std::exchange(field, {}));
            records.append(std::exchange(record, {}));
            fieldStarted = false;
        } else {
            field += c;
            fieldStarted = true;
        }
    }
    if (fieldStarted || !field.isEmpty())
        record.append(field);
    if (!record.isEmpty())
        records.append(record);
    return records;
}

// Numbers become numbers; a leading zero ("0532...") marks a code that stays text.
QVariant CellValue(const QString& field)
{
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,14})$"));
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9]+([eE][-+]?[0-9]+)?$"));
    if (integer.match(field).hasMatch())
        return field.toLongLong();
    if (decimal.match(field).hasMatch())
        return field.toDouble();
    return field;
}

}  // namespace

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
    std::vector<int> columns;
    columns.reserve(cells.size());
    for (const auto& cell : cells)
        columns.push_back(cell.Col);
    std::ranges::sort(columns);
    columns.erase(std::ranges::unique(columns).begin(), columns.end());
    for (auto cell = cells.begin(); cell != cells.end();) {
        QStringList fields(qsizetype(columns.size()));
        const int row = cell->Row;
        for (; cell != cells.end() && cell->Row == row; ++cell) {
            const auto at = std::ranges::lower_bound(columns, cell->Col) - columns.begin();
            fields[at] = CsvField(CsvText(sheet.Cells(row, cell->Col).Value()));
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
    QString text = QString::fromUtf8(input.readAll());
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    const QList<QStringList> records = ParseCsv(text);
    TXLSWorkbook workbook;
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    for (qsizetype row = 0; row < records.size(); ++row) {
        for (qsizetype col = 0; col < records[row].size(); ++col)
            sheet.Cells(int(row + 1), int(col + 1)).SetValue(CellValue(records[row][col]));
    }
    workbook.SaveAs(arguments.at(1));
    return 0;
}

}  // namespace WorkbookCommands
