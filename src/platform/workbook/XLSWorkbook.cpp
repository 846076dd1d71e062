/*
 * Provides the Excel-like object model the program scripts against, on top of a TWorkbookModel
 * held in memory. TXLSWorkbook owns the model and a TXLSWorksheets list with one TXLSWorksheet
 * view per sheet. Worksheets hand out TXLSRange values over 1-based cells. Ranges read and write
 * values converted from QVariant by ToStored, and they change interned styles through ChangeStyle,
 * which the font, interior and border views share. Opening a file replaces the model wholesale and
 * rebuilds the views; saving goes to WriteBiffWorkbook.
 */
#include "XLSWorkbook.h"

#include "BiffWriter.h"
#include "CellReference.h"
#include "ExcelNumbers.h"
#include "WorkbookReader.h"
#include "WorkbookModel.h"

#include "platform/text/Exception.h"

#include <QFile>

#include <algorithm>
#include <cmath>

namespace {

// The name shown for a style whose NumberFormat is empty; SetNumberFormat stores it as empty.
const QString GeneralFormat = QStringLiteral("General");
const QString IntegerFormat = QStringLiteral("0");
const QString DateFormat = QStringLiteral("dd.mm.yyyy");
const QString DateTimeFormat = QStringLiteral("dd.mm.yyyy hh:mm:ss");

// A value as a cell keeps it, and the number format it brings along.
struct TStoredValue {
    TCellKind Kind = TCellKind::Empty;
    double Number = 0;
    QString Text;
    // The format to apply when the cell's style has none yet, or null to leave the style alone. It
    // points at one of the constants above.
    const QString* Format = nullptr;
};

// The cell keeps the program's day count, not the serial. ToSerial only refuses, up front, days
// Excel cannot show.
TStoredValue DateValue(TDateTime value, TCellKind kind, const QString& format)
{
    if (!ExcelNumbers::ToSerial(value))
        throw EConvertError(QStringLiteral("Excel 1900 yılından önceki tarihleri tutamaz"));
    return {kind, value, {}, &format};
}

// Null values and empty texts become Empty, which clears the value. Booleans are stored as 1 or 0
// of kind Bool, integers get the "0" format, and floats must be finite. Any other type throws
// EConvertError.
TStoredValue ToStored(const QVariant& value)
{
    if (value.isNull())
        return {};
    switch (value.typeId()) {
    case QMetaType::Bool:
        return {TCellKind::Bool, value.toBool() ? 1.0 : 0.0, {}, nullptr};
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Long:
    case QMetaType::ULong:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        return {TCellKind::Number, value.toDouble(), {}, &IntegerFormat};
    case QMetaType::Double:
    case QMetaType::Float: {
        const double number = value.toDouble();
        if (!std::isfinite(number))
            throw EConvertError(QStringLiteral("Excel hücresine sonlu olmayan sayı yazılamaz"));
        return {TCellKind::Number, number, {}, nullptr};
    }
    case QMetaType::QDate:
        return DateValue(FromQDate(value.toDate()), TCellKind::Date, DateFormat);
    case QMetaType::QDateTime:
        return DateValue(FromQDateTime(value.toDateTime()), TCellKind::DateTime, DateTimeFormat);
    case QMetaType::QString:
    case QMetaType::QChar:
    case QMetaType::QByteArray: {
        // QChar and QByteArray become text through toString.
        QString text = value.toString();
        if (text.isEmpty())
            return {};
        return {TCellKind::Text, 0, std::move(text), nullptr};
    }
    default:
        throw EConvertError(
            QStringLiteral("Excel hücresine bu türde değer yazılamaz: %1").arg(QString::fromLatin1(value.typeName())));
    }
}

// Row and column are 1-based and bounded by the .xlsx grid, not the 97-2003 one, so row 0 or
// column 16385 throws.
void CheckCell(int row, int col)
{
    if (row < 1 || quint32(row) > MaxRows || col < 1 || col > MaxCols)
        throw EConvertError(QStringLiteral("Geçersiz hücre: satır %1, sütun %2").arg(row).arg(col));
}

// Only the four THAlign values pass: 1 is General, -4108 Center, and anything else throws.
THAlign ToAlignment(int alignment)
{
    switch (alignment) {
    case int(THAlign::General):
    case int(THAlign::Left):
    case int(THAlign::Center):
    case int(THAlign::Right):
        return THAlign(alignment);
    default:
        throw EConvertError(QStringLiteral("Geçersiz yatay hizalama: %1").arg(alignment));
    }
}

constexpr double MaxColumnWidth = 255;  // characters, Excel's own limit
// Bigger files are refused before being read into memory.
constexpr qint64 MaxFileBytes = 1'000'000'000;

}  // namespace

// ---- TXLSRange

TXLSRange::TXLSRange(TWorkbookModel& book, TSheetModel& sheet, int firstRow, int firstCol, int lastRow, int lastCol)
    : book_(&book),
      sheet_(&sheet),
      firstRow_(std::min(firstRow, lastRow)),
      firstCol_(std::min(firstCol, lastCol)),
      lastRow_(std::max(firstRow, lastRow)),
      lastCol_(std::max(firstCol, lastCol))
{
    // The corners are normalised first, so corners (3,3) and (1,1) cover rows and columns 1 to 3;
    // both corners must lie on the grid.
    CheckCell(firstRow_, firstCol_);
    CheckCell(lastRow_, lastCol_);
    // Setters create a cell for each position, so a range may not exceed MaxCellsPerWorkbook
    // cells. The product is taken in 64 bits because 1048576 × 16384 overflows int.
    if (qint64(RowCount()) * ColumnCount() > MaxCellsPerWorkbook)
        throw EConvertError(QStringLiteral("Hücre aralığı çok büyük"));
}

QVariant TXLSRange::Value() const
{
    // Only the first cell is read; an absent cell and an Empty one both give a null QVariant.
    const TCell* cell = sheet_->Cells.Find(quint32(firstRow_ - 1), quint16(firstCol_ - 1));
    if (!cell)
        return {};
    switch (cell->Kind()) {
    case TCellKind::Empty:
        return {};
    case TCellKind::Number:
        return cell->Number;
    case TCellKind::Bool:
        // Bool cells hold 1.0 or 0.0 in Number.
        return cell->Number != 0;
    case TCellKind::Text:
        // at() throws for an index beyond the pool.
        return book_->Strings.at(cell->Text);
    case TCellKind::Date:
        return DateOf(cell->Number);
    case TCellKind::DateTime:
        return ToQDateTime(cell->Number);
    }
    // Reached only for a kind bit pattern outside the six enum values.
    return {};
}

void TXLSRange::SetValue(const QVariant& value) const
{
    // Converted once before any cell is touched, so an unsupported value throws with the range
    // unchanged.
    const TStoredValue stored = ToStored(value);
    // One pool entry serves the whole range, and the pool does not deduplicate repeated texts.
    const quint32 text = stored.Kind == TCellKind::Text ? book_->AddString(stored.Text) : 0;
    for (int row = firstRow_; row <= lastRow_; ++row) {
        for (int col = firstCol_; col <= lastCol_; ++col) {
            // Missing cells are created even when writing Empty; such records are skipped by
            // ForEach while their style is 0.
            TCell& cell = sheet_->Cells.At(quint32(row - 1), quint16(col - 1));
            cell.SetKind(stored.Kind);
            if (stored.Kind == TCellKind::Text)
                cell.Text = text;
            else
                cell.Number = stored.Number;
            // A format set earlier wins, so a QDate written into a cell formatted "yyyy" keeps
            // "yyyy".
            if (stored.Format && book_->Styles.At(cell.Style()).NumberFormat.isEmpty()) {
                TCellStyle style = book_->Styles.At(cell.Style());
                style.NumberFormat = *stored.Format;
                cell.SetStyle(book_->Styles.Index(style));
            }
        }
    }
}

// Getters report the first cell's style; a cell never stored reports style 0, the default.
const TCellStyle& TXLSRange::FirstStyle() const
{
    const TCell* cell = sheet_->Cells.Find(quint32(firstRow_ - 1), quint16(firstCol_ - 1));
    return book_->Styles.At(cell ? cell->Style() : 0);
}

// Each cell's own style is copied, edited and interned, so other attributes of differing cells
// survive. Every cell of the range is created, and a throw from Index leaves the earlier cells
// already changed.
template <class F>
void TXLSRange::ChangeStyle(F&& change) const
{
    for (int row = firstRow_; row <= lastRow_; ++row) {
        for (int col = firstCol_; col <= lastCol_; ++col) {
            TCell& cell = sheet_->Cells.At(quint32(row - 1), quint16(col - 1));
            TCellStyle style = book_->Styles.At(cell.Style());
            change(style);
            cell.SetStyle(book_->Styles.Index(style));
        }
    }
}

QString TXLSRange::NumberFormat() const
{
    const QString& format = FirstStyle().NumberFormat;
    return format.isEmpty() ? GeneralFormat : format;
}

void TXLSRange::SetNumberFormat(const QString& code) const
{
    // "General" in any case is stored as empty, so a later SetValue may still apply its own format
    // there.
    const QString stored = code.compare(GeneralFormat, Qt::CaseInsensitive) == 0 ? QString() : code;
    ChangeStyle([&](TCellStyle& style) { style.NumberFormat = stored; });
}

int TXLSRange::HorizontalAlignment() const { return int(FirstStyle().HAlign); }

void TXLSRange::SetHorizontalAlignment(int alignment) const
{
    // Validated before the loop, so a bad code changes no cell.
    const THAlign align = ToAlignment(alignment);
    ChangeStyle([&](TCellStyle& style) { style.HAlign = align; });
}

double TXLSRange::ColumnWidth() const
{
    // Reads the first column only; a column never set reports DefaultColumnWidth.
    return sheet_->ColumnWidths.value(quint16(firstCol_ - 1), DefaultColumnWidth);
}

void TXLSRange::SetColumnWidth(double characters) const
{
    // Negated range test, so NaN, which fails both comparisons, is refused as well.
    if (!(characters >= 0 && characters <= MaxColumnWidth))
        throw EConvertError(QStringLiteral("Sütun genişliği 0 ile %1 arasında olmalı").arg(MaxColumnWidth));
    for (int col = firstCol_; col <= lastCol_; ++col)
        sheet_->ColumnWidths.insert(quint16(col - 1), characters);
}

// ---- Formatting views

bool TXLSFont::Bold() const { return range_.FirstStyle().Bold; }
void TXLSFont::SetBold(bool bold) const
{
    range_.ChangeStyle([&](TCellStyle& style) { style.Bold = bold; });
}

int TXLSInterior::Color() const { return range_.FirstStyle().FillColor; }
void TXLSInterior::SetColor(int bgr) const
{
    // Only the low 24 bits are stored.
    const int color = bgr & 0xFFFFFF;
    range_.ChangeStyle([&](TCellStyle& style) { style.FillColor = color; });
}

int TXLSBorders::Color() const { return range_.FirstStyle().BorderColor; }
void TXLSBorders::SetColor(int bgr) const
{
    const int color = bgr & 0xFFFFFF;
    range_.ChangeStyle([&](TCellStyle& style) { style.BorderColor = color; });
}

// ---- TXLSWorksheet

QString TXLSWorksheet::Name() const { return sheet_->Name; }

void TXLSWorksheet::SetName(const QString& name)
{
    static const QString forbidden = QStringLiteral(":\\/?*[]");
    // A name must have 1 to 31 characters and none of the forbidden ones.
    const bool valid = !name.isEmpty() && name.size() <= 31
                       && std::none_of(name.begin(), name.end(), [](QChar c) { return forbidden.contains(c); });
    if (!valid)
        throw EConvertError(QStringLiteral("Geçersiz sayfa adı: \"%1\" (en çok 31 karakter, : \\ / ? * [ ] olmadan)").arg(name));
    // The sheet itself is skipped, so renaming "Data" to "DATA" is allowed.
    for (const auto& other : book_->Sheets) {
        if (other.get() != sheet_ && other->Name.compare(name, Qt::CaseInsensitive) == 0)
            throw EConvertError(QStringLiteral("Bu adda bir sayfa zaten var: %1").arg(name));
    }
    sheet_->Name = name;
}

TXLSRange TXLSWorksheet::Range(const QString& first, const QString& last) const
{
    TCellRange range = ParseRange(first);
    // last supplies only the far corner; when it is empty, the range is whatever ParseRange makes
    // of first.
    if (!last.isEmpty()) {
        const TCellRange end = ParseRange(last);
        range.LastRow = end.LastRow;
        range.LastCol = end.LastCol;
    }
    return TXLSRange(*book_, *sheet_, range.FirstRow, range.FirstCol, range.LastRow, range.LastCol);
}

TXLSRange TXLSWorksheet::Cells(int row, int col) const { return TXLSRange(*book_, *sheet_, row, col, row, col); }

// Extent gives -1 on an empty sheet, so the count is 0 there; a last 0-based row of 9 gives 10.
int TXLSWorksheet::UsedRows() const { return int(sheet_->Cells.Extent().LastRow + 1); }

int TXLSWorksheet::UsedColumns() const { return sheet_->Cells.Extent().LastCol + 1; }

// Lists cells holding a value, in row-major order with 1-based positions; formatted empty cells
// are left out.
std::vector<TXLSWorksheet::TCellAt> TXLSWorksheet::ValueCells() const
{
    std::vector<TCellAt> cells;
    sheet_->Cells.ForEach([&](const TCell& cell) {
        if (cell.Kind() != TCellKind::Empty)
            cells.push_back({int(cell.Row) + 1, int(cell.Col) + 1});
    });
    return cells;
}

// ---- TXLSWorksheets

TXLSWorksheet& TXLSWorksheets::Add()
{
    auto sheet = std::make_unique<TSheetModel>();
    // Like a Turkish Excel, the next free "SayfaN".
    for (int n = int(book_->Sheets.size()) + 1;; ++n) {
        // Starts at the sheet count plus one: with Sayfa1 and Sayfa3 present, the search starts at
        // 3 and settles on Sayfa4.
        const QString name = QStringLiteral("Sayfa%1").arg(n);
        if (std::none_of(book_->Sheets.begin(), book_->Sheets.end(),
                         [&](const auto& other) { return other->Name.compare(name, Qt::CaseInsensitive) == 0; })) {
            sheet->Name = name;
            break;
        }
    }
    book_->Sheets.push_back(std::move(sheet));
    // The view refers to the sheet, whose address the unique_ptr keeps stable as Sheets grows.
    views_.push_back(std::make_unique<TXLSWorksheet>(*book_, *book_->Sheets.back()));
    return *views_.back();
}

TXLSWorksheet& TXLSWorksheets::operator[](int index)
{
    // Uses the const overload's bounds check; casting const away is allowed because *this is
    // non-const.
    return const_cast<TXLSWorksheet&>(std::as_const(*this)[index]);
}

const TXLSWorksheet& TXLSWorksheets::operator[](int index) const
{
    // 1-based: 0 or anything above Count throws Exception.
    if (index < 1 || index > Count())
        throw Exception(QStringLiteral("Çalışma kitabında %1. sayfa yok (%2 sayfa var)").arg(index).arg(Count()));
    return *views_[size_t(index - 1)];
}

// Needed after a model swap, because old views point into the old model.
void TXLSWorksheets::Rebuild()
{
    views_.clear();
    for (const auto& sheet : book_->Sheets)
        views_.push_back(std::make_unique<TXLSWorksheet>(*book_, *sheet));
}

// ---- TXLSWorkbook

TXLSWorkbook::TXLSWorkbook() : model_(std::make_unique<TWorkbookModel>()), worksheets_(*model_) {}

// Defaulted here, where TWorkbookModel is complete for unique_ptr to delete.
TXLSWorkbook::~TXLSWorkbook() = default;

void TXLSWorkbook::SaveAs(const QString& fileName) const { WriteBiffWorkbook(*model_, fileName); }

int TXLSWorkbook::Open(const QString& fileName)
{
    QFile file(fileName);
    // Returns 0 without reading when the file cannot be opened or exceeds MaxFileBytes.
    if (!file.open(QIODevice::ReadOnly) || file.size() > MaxFileBytes)
        return 0;
    return OpenData(file.readAll());
}

int TXLSWorkbook::OpenData(const QByteArray& bytes)
{
    // ReadWorkbook never throws, so a failed load returns 0 and leaves the current workbook
    // untouched.
    std::unique_ptr<TWorkbookModel> model = ReadWorkbook(bytes);
    if (!model)
        return 0;
    // The views point into the model: the old one goes only after they were rebuilt.
    std::swap(model_, model);
    // worksheets_ keeps its own model pointer, which must be set before Rebuild so the new views
    // wrap the new sheets.
    worksheets_.book_ = model_.get();
    worksheets_.Rebuild();
    return 1;
}
