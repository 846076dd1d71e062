#pragma once

#include <QString>
#include <QVariant>

#include <memory>
#include <vector>

struct TSheetModel;
struct TWorkbookModel;
struct TCellStyle;
class TXLSFont;
class TXLSInterior;
class TXLSBorders;

// An Excel workbook in memory, written as an Excel 97-2003 file and read from
// .xls or .xlsx files. Rows and columns count from 1, as in Excel.
//
//   TXLSWorkbook wb;
//   TXLSWorksheet& sheet = wb.Worksheets().Add();
//   sheet.SetName("Öğrenci Listesi");
//   TXLSRange heading = sheet.Range("A1", "F1");
//   heading.Borders().SetColor(255);          // colours are BGR integers
//   heading.Interior().SetColor(15780518);
//   heading.SetHorizontalAlignment(-4108);    // xlCenter
//   heading.Font().SetBold(true);
//   heading.SetColumnWidth(30);               // characters
//   sheet.Cells(2, 1).SetValue(12345678901LL);
//   wb.SaveAs("liste.xls");
//
// Values are null (empty cell), QString, double, bool, QDate and QDateTime.
// Setting an integer stores a number formatted "0", so that long identity
// numbers show all their digits; a QDate is formatted "dd.mm.yyyy" and a
// QDateTime "dd.mm.yyyy hh:mm:ss" unless the cell has a number format.
// Numbers read back as double. Setting an empty text empties the cell.
//
// Ranges and sheets are views: a TXLSRange stays valid as long as its sheet;
// a sheet reference until Open replaces the sheets.

class TXLSRange {
public:
    TXLSRange(TWorkbookModel& book, TSheetModel& sheet, int firstRow, int firstCol, int lastRow, int lastCol);

    int Row() const { return firstRow_; }
    int Column() const { return firstCol_; }
    int RowCount() const { return lastRow_ - firstRow_ + 1; }
    int ColumnCount() const { return lastCol_ - firstCol_ + 1; }

    // The value of the first cell; a null QVariant when it is empty.
    QVariant Value() const;
    // Sets every cell of the range; throws EConvertError for values a cell
    // cannot hold (dates before 1900, infinite numbers, other types).
    void SetValue(const QVariant& value) const;

    // Excel's code, e.g. "0", "dd.mm.yyyy", "@"; "General" when unset.
    QString NumberFormat() const;
    void SetNumberFormat(const QString& code) const;

    // xlCenter (-4108), xlLeft (-4131), xlRight (-4152) or xlGeneral (1).
    int HorizontalAlignment() const;
    void SetHorizontalAlignment(int alignment) const;

    // Width of the first column in characters; sets all columns of the range.
    double ColumnWidth() const;
    void SetColumnWidth(double characters) const;

    TXLSFont Font() const;
    TXLSInterior Interior() const;
    TXLSBorders Borders() const;

private:
    friend class TXLSFont;
    friend class TXLSInterior;
    friend class TXLSBorders;

    const TCellStyle& FirstStyle() const;
    // Applies `change` to the style of every cell of the range.
    template <class F>
    void ChangeStyle(F&& change) const;

    TWorkbookModel* book_;
    TSheetModel* sheet_;
    int firstRow_, firstCol_, lastRow_, lastCol_;
};

// Formatting of a range's cells. Setters change every cell of the range;
// getters report the first cell.
class TXLSFont {
public:
    explicit TXLSFont(TXLSRange range) : range_(std::move(range)) {}
    bool Bold() const;
    void SetBold(bool bold) const;

private:
    TXLSRange range_;
};

class TXLSInterior {
public:
    explicit TXLSInterior(TXLSRange range) : range_(std::move(range)) {}
    // Solid fill colour (BGR); -1 when the cell has no fill.
    int Color() const;
    void SetColor(int bgr) const;

private:
    TXLSRange range_;
};

// All four edges of every cell of the range as thin lines.
class TXLSBorders {
public:
    explicit TXLSBorders(TXLSRange range) : range_(std::move(range)) {}
    // Line colour (BGR); -1 when the cell has no borders.
    int Color() const;
    void SetColor(int bgr) const;

private:
    TXLSRange range_;
};

inline TXLSFont TXLSRange::Font() const { return TXLSFont(*this); }
inline TXLSInterior TXLSRange::Interior() const { return TXLSInterior(*this); }
inline TXLSBorders TXLSRange::Borders() const { return TXLSBorders(*this); }

class TXLSWorksheet {
public:
    TXLSWorksheet(TWorkbookModel& book, TSheetModel& sheet) : book_(&book), sheet_(&sheet) {}

    QString Name() const;
    // At most 31 characters, none of : \ / ? * [ ], unique in the workbook;
    // throws EConvertError otherwise.
    void SetName(const QString& name);

    // A range between two corners given as A1 references ("A1", "F1"), or
    // one reference that may itself be a range ("A1:F1"). Throws
    // EConvertError for a malformed reference.
    TXLSRange Range(const QString& first, const QString& last = {}) const;
    TXLSRange Cells(int row, int col) const;

    // The last row and column holding a value or a format; 0 on an empty sheet.
    int UsedRows() const;
    int UsedColumns() const;
    // Where the values are (1-based), row by row, in one pass over the cells;
    // cells holding only a format are left out.
    struct TCellAt {
        int Row;
        int Col;
    };
    std::vector<TCellAt> ValueCells() const;

private:
    TWorkbookModel* book_;
    TSheetModel* sheet_;
};

class TXLSWorksheets {
public:
    explicit TXLSWorksheets(TWorkbookModel& book) : book_(&book) {}

    // A new last sheet named "SayfaN" after its position.
    TXLSWorksheet& Add();
    int Count() const { return int(views_.size()); }
    // 1-based; throws Exception for an index out of range.
    TXLSWorksheet& operator[](int index);
    const TXLSWorksheet& operator[](int index) const;

private:
    friend class TXLSWorkbook;
    // Views for the model's sheets, after they were replaced.
    void Rebuild();

    TWorkbookModel* book_;
    std::vector<std::unique_ptr<TXLSWorksheet>> views_;
};

class TXLSWorkbook {
public:
    TXLSWorkbook();
    ~TXLSWorkbook();
    TXLSWorkbook(const TXLSWorkbook&) = delete;
    TXLSWorkbook& operator=(const TXLSWorkbook&) = delete;

    TXLSWorksheets& Worksheets() { return worksheets_; }
    const TXLSWorksheets& Worksheets() const { return worksheets_; }

    // Writes an Excel 97-2003 workbook (BIFF8 in a compound file) whatever
    // the extension; throws EFileError when it cannot be written and
    // Exception when the sheets exceed that format's 65,536 rows, 256 columns
    // or 4,000 cell formats.
    void SaveAs(const QString& fileName) const;

    // Replaces the sheets with those of an .xls (Excel 5 to 2003) or .xlsx
    // file, recognised by content. Returns 1 on success; 0 when the file is
    // missing, unreadable, encrypted, damaged or no workbook, leaving the
    // workbook as it was.
    int Open(const QString& fileName);
    // The same for a file's bytes.
    int OpenData(const QByteArray& bytes);

private:
    std::unique_ptr<TWorkbookModel> model_;
    TXLSWorksheets worksheets_;
};
