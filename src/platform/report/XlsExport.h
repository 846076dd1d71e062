#pragma once

#include "PageSink.h"

#include <vector>

// Writes the pages' texts into one worksheet of an Excel 97-2003 workbook,
// pages one under another with an empty row between them. Texts become
// cells by their place on the page: left edges make the columns, top edges
// the rows, edges within a millimetre of each other sharing one. Plain
// numbers become numbers; bold, alignment, fill and frame carry over as far
// as the workbook layer knows them; a barcode gives the text it carries.
// Pictures, lines and shapes are left out.
// See docs/report-exports.md.
//
// The cells are kept until Finish saves the workbook; it throws EFileError
// when the file cannot be written.
class TfrxXlsExport : public TfrxPageSink {
public:
    explicit TfrxXlsExport(const QString& fileName) : fileName_(fileName) {}

    void AddPage(TfrxPreparedPage&& page) override;
    void Finish() override;

private:
    struct TCellText {
        int Row;      // in the sheet, from 1
        double Left;  // mm
        double Right;
        QString Text;
        bool Bold;
        TfrxHAlign HAlign;
        QColor Fill;
        QColor Border;  // invalid: no frame
    };

    QString fileName_;
    std::vector<TCellText> cells_;
    int nextRow_ = 1;  // where the next page begins
};
