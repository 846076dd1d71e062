#pragma once

#include "PageSink.h"

#include <memory>

// Writes the pages to a PDF file through cairo: texts as text in embedded
// font subsets, laid out as the painter lays them out; a JPEG photo as its
// own bytes (see EmbeddedPicture.h); the report's name and author become
// the document's title and creator. The file is replaced only by a complete
// document: a report that fails half-way leaves none.
class TfrxPdfExport : public TfrxPageSink {
public:
    // Device units the pages are laid out in, per inch, as for a printer.
    static constexpr double Dpi = 600;

    TfrxPdfExport(const QString& fileName, const TfrxReportOptions& options);
    ~TfrxPdfExport() override;
    // Both throw EFileError when the file cannot be written.
    void AddPage(TfrxPreparedPage&& page) override;
    void Finish() override;

private:
    class TDocument;
    QString fileName_;
    TfrxReportOptions options_;
    std::unique_ptr<TDocument> document_;  // from the first page on
};
