#pragma once

#include <QByteArrayView>
#include <QList>
#include <QStringList>
#include <QVariant>

class TXLSWorksheet;

// The CSV text of xls2csv and csv2xls: UTF-8, commas, RFC 4180 quoting.
namespace CsvText {

// A CSV file's bytes as text; a UTF-8 byte-order mark is dropped.
QString Decode(QByteArrayView bytes);

// The records of the text; a quoted field may hold commas, quotes ("") and
// line breaks.
QList<QStringList> Parse(QStringView text);

// A field as it is written: quoted when it holds a comma, a quote or a line break.
QString Field(const QString& text);

// A cell value as a field's text: whole numbers in full, dates as yyyy-MM-dd,
// Booleans as TRUE/FALSE.
QString TextOf(const QVariant& value);

// A field as a cell value: numbers become numbers; a leading zero ("0532...")
// marks a code that stays text, as does a number no cell can hold.
QVariant CellValue(const QString& field);

// Puts the records into the sheet, one row per record. Throws Exception
// before touching the sheet when they need more rows or columns than an
// Excel 97-2003 sheet has.
void ToSheet(const QList<QStringList>& records, TXLSWorksheet& sheet);

}  // namespace CsvText
