/*
 * Converts between CSV text and worksheet cells. Decode turns UTF-8 bytes into text and Parse
 * splits that text into records of fields. CellValue gives each field a type, and ToSheet writes
 * the records into a sheet after checking them against the .xls limits. Field and TextOf go the
 * other way, turning a cell value into one CSV field.
 */
#include "CsvText.h"

#include "platform/text/Exception.h"
#include "platform/workbook/WorkbookModel.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QDate>
#include <QDateTime>
#include <QLocale>
#include <QRegularExpression>

#include <algorithm>
#include <cmath>
#include <utility>

namespace CsvText {

QString Decode(QByteArrayView bytes)
{
    QString text = QString::fromUtf8(bytes);
    // One leading byte order mark is dropped so that it does not end up in the first field.
    if (text.startsWith(QChar(0xFEFF)))
        text.remove(0, 1);
    return text;
}

QList<QStringList> Parse(QStringView text)
{
    QList<QStringList> records;
    QStringList record;
    QString field;
    bool quoted = false;
    bool fieldStarted = false;
    for (qsizetype i = 0; i < text.size(); ++i) {
        const QChar c = text[i];
        if (quoted) {
            // Inside quotes, a doubled quote stands for one quote character.
            if (c == u'"' && i + 1 < text.size() && text[i + 1] == u'"') {
                field += u'"';
                ++i;
            } else if (c == u'"') {
                quoted = false;
            } else {
                field += c;
            }
        } else if (c == u'"' && field.isEmpty()) {
            // A quote opens quoting only at the start of a field; anywhere else it is kept as an
            // ordinary character.
            quoted = true;
            fieldStarted = true;
        } else if (c == u',') {
            record.append(std::exchange(field, {}));
            // fieldStarted records that a field exists even when it is empty, so "a," ends with
            // the two fields "a" and "".
            fieldStarted = true;
        } else if (c == u'\n' || c == u'\r') {
            // CR, LF and CRLF each end a record; a blank line gives a record with one empty field.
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
    // Text that ends in a line break has nothing pending here, so it adds no empty record at the
    // end.
    if (!record.isEmpty())
        records.append(record);
    return records;
}

QString Field(const QString& text)
{
    static const QRegularExpression special(QStringLiteral("[,\"\r\n]"));
    if (!text.contains(special))
        return text;
    // Ali, Can becomes "Ali, Can" and a"b becomes "a""b".
    QString quoted = text;
    quoted.replace(u'"', QStringLiteral("\"\""));
    return u'"' + quoted + u'"';
}

QString TextOf(const QVariant& value)
{
    switch (value.typeId()) {
    case QMetaType::Double: {
        const double number = value.toDouble();
        // Whole numbers as integers, so that identity numbers keep their digits.
        if (number == std::trunc(number) && std::abs(number) < 1e15)
            return QString::number(number, 'f', 0);
        // For example 12345678901.0 gives 12345678901; at 1e15 and above, or with a fraction, the
        // shortest form that reads back the same is used.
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

QVariant CellValue(const QString& field)
{
    // At most 15 digits and no leading zero, so "007" and a 16-digit number stay text, while 15
    // digits still fit a double exactly.
    static const QRegularExpression integer(QStringLiteral("^-?(0|[1-9][0-9]{0,14})$"));
    // A decimal needs a point: "2.5" and "1.5e3" match, while "1e5" stays text.
    static const QRegularExpression decimal(QStringLiteral("^-?(0|[1-9][0-9]*)\\.[0-9]+([eE][-+]?[0-9]+)?$"));
    if (integer.match(field).hasMatch())
        return field.toLongLong();
    if (decimal.match(field).hasMatch()) {
        // "1.5e999" is beyond any double: the text is kept rather than the file refused.
        bool ok = false;
        const double number = field.toDouble(&ok);
        if (ok && std::isfinite(number))
            return number;
    }
    return field;
}

void ToSheet(const QList<QStringList>& records, TXLSWorksheet& sheet)
{
    // Both limits are checked before any cell is set, so a refused list leaves the sheet
    // untouched.
    if (records.size() > qsizetype(Biff8MaxRows))
        throw Exception(QStringLiteral("CSV dosyasında %1 kayıt var; Excel 97-2003 sayfası en çok %2 satır alır.")
                            .arg(records.size())
                            .arg(Biff8MaxRows));
    // max_element takes the first of the widest records, and the message names its 1-based
    // position.
    const auto widest = std::ranges::max_element(records, {}, &QStringList::size);
    if (widest != records.end() && widest->size() > qsizetype(Biff8MaxCols))
        throw Exception(QStringLiteral("CSV dosyasının %1. kaydında %2 alan var; Excel 97-2003 sayfası en çok %3 "
                                       "sütun alır.")
                            .arg(widest - records.begin() + 1)
                            .arg(widest->size())
                            .arg(Biff8MaxCols));
    for (qsizetype row = 0; row < records.size(); ++row) {
        for (qsizetype col = 0; col < records[row].size(); ++col)
            sheet.Cells(int(row + 1), int(col + 1)).SetValue(CellValue(records[row][col]));
    }
}

}  // namespace CsvText
