#pragma once

#include <QByteArray>
#include <QString>

struct TWorkbookModel;

// The workbook as the "Workbook" stream of an Excel 97-2003 file (BIFF8):
// globals (fonts, number formats, XFs, palette, sheet list, shared strings)
// followed by one worksheet substream per sheet. Throws Exception when the
// workbook exceeds what the format can hold.
QByteArray BiffWorkbookStream(const TWorkbookModel& book);

// The stream inside a compound file, saved to `fileName`; throws EFileError
// when the file cannot be written.
void WriteBiffWorkbook(const TWorkbookModel& book, const QString& fileName);
