#pragma once

#include "PageSink.h"

#include <QSaveFile>
#include <QTemporaryFile>

#include <memory>

class TRtfTables;

// Writes the pages as an RTF document that word processors show like the
// page: a section per page of the page's size without margins, every item
// a drawing object placed on the page (texts in text boxes, pictures as
// PNG, lines and shapes as drawn). See docs/report-exports.md.
//
// Pages stream into a temporary file; the font and colour tables they need
// go in front of them when Finish writes the document. Throws EFileError
// when the file cannot be created or written; the file is replaced only by
// a complete document.
class TfrxRtfExport : public TfrxPageSink {
public:
    explicit TfrxRtfExport(const QString& fileName);
    ~TfrxRtfExport() override;

    void AddPage(TfrxPreparedPage&& page) override;
    void Finish() override;

private:
    void Write(QFileDevice& file, QByteArrayView bytes);
    [[noreturn]] void Fail(const QFileDevice& file) const;

    QSaveFile file_;
    QTemporaryFile pages_;
    std::unique_ptr<TRtfTables> tables_;
    QSizeF firstPage_{210, 297};  // mm; the document's default page, A4 until the first page tells
    int pageCount_ = 0;
    int shapeCount_ = 0;
};
