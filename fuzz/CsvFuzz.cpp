// Any bytes as the CSV file of csv2xls: decoded, parsed, put into a sheet and
// saved as an .xls file, which must open again with the same values. The
// records written back as xls2csv writes them must parse to the same fields.
// Only a list larger than an .xls sheet may be refused (with Exception, as
// the tool reports it).
#include "FuzzFile.h"

#include "../tools/CsvText.h"

#include "platform/text/Exception.h"
#include "platform/workbook/WorkbookModel.h"
#include "platform/workbook/XLSWorkbook.h"

#include <algorithm>
#include <cstdint>
#include <cstdlib>

namespace {

QString Written(const QList<QStringList>& records)
{
    QString text;
    for (const QStringList& record : records) {
        QStringList fields;
        for (const QString& field : record)
            fields.append(CsvText::Field(field));
        text += fields.join(u',') + QStringLiteral("\r\n");
    }
    return text;
}

bool FitsASheet(const QList<QStringList>& records)
{
    return records.size() <= qsizetype(Biff8MaxRows)
        && std::ranges::all_of(records, [](const QStringList& record) { return record.size() <= qsizetype(Biff8MaxCols); });
}

// The saved workbook holds each field as csv2xls made it a cell.
void CheckSaved(const QString& path, const QList<QStringList>& records)
{
    TXLSWorkbook saved;
    if (saved.Open(path) != 1 || saved.Worksheets().Count() != 1)
        std::abort();
    const TXLSWorksheet& sheet = saved.Worksheets()[1];
    for (qsizetype row = 0; row < records.size(); ++row) {
        for (qsizetype col = 0; col < records[row].size(); ++col) {
            const QString expected = CsvText::TextOf(CsvText::CellValue(records[row][col]));
            if (CsvText::TextOf(sheet.Cells(int(row + 1), int(col + 1)).Value()) != expected)
                std::abort();
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = CsvText::Decode(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)));
    const QList<QStringList> records = CsvText::Parse(text);
    if (CsvText::Parse(Written(records)) != records)
        std::abort();

    const QString path = FuzzFilePath(QStringLiteral("Fuzz.xls"));
    TXLSWorkbook workbook;
    try {
        CsvText::ToSheet(records, workbook.Worksheets().Add());
        workbook.SaveAs(path);
    } catch (const Exception&) {
        if (FitsASheet(records))
            std::abort();
        return 0;
    }
    CheckSaved(path, records);
    return 0;
}
