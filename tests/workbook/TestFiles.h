#pragma once

#include <QByteArray>
#include <QString>

#include <utility>
#include <vector>

// Excel files assembled byte by byte, for what no peer program writes.

// A zip archive of deflated parts.
QByteArray ZipOf(const std::vector<std::pair<QString, QByteArray>>& parts);

// A one-sheet .xlsx package around a sheet's <sheetData> contents; the
// shared strings' <si> elements, the styles' <numFmts> and <cellXfs> and the
// workbook's <workbookPr> are optional. A whole sheet part replaces the one
// around SheetData.
struct TXlsxParts {
    QByteArray SheetData;
    QByteArray SharedStrings;
    QByteArray Styles;
    QByteArray WorkbookProperties;
    QByteArray Sheet;
};
QByteArray XlsxOf(const TXlsxParts& parts);

// BIFF record building for hand-made workbook streams.
class TBiffBytes {
public:
    TBiffBytes& U8(int value);
    TBiffBytes& U16(int value);
    TBiffBytes& U32(quint32 value);
    TBiffBytes& F64(double value);
    TBiffBytes& Raw(const QByteArray& bytes);
    // A record with the bytes of `body`.
    TBiffBytes& Record(int type, const TBiffBytes& body);
    const QByteArray& Bytes() const { return bytes_; }

private:
    QByteArray bytes_;
};
