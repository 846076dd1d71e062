#include "XlsExport.h"

#include "OfficeUnits.h"

#include "platform/text/FormatSettings.h"
#include "platform/workbook/CellStyle.h"
#include "platform/workbook/XLSWorkbook.h"

#include <QRegularExpression>

#include <algorithm>
#include <map>

namespace {

// Edges within this distance (mm) share a column or row.
constexpr double EdgeTolerance = 1;
// Excel's widest column, in characters.
constexpr double MaxColumnWidth = 255;

// Nearly equal edges grouped, in order: a group begins at its smallest edge
// and takes the edges up to the tolerance beyond it.
class TEdgeGroups {
public:
    explicit TEdgeGroups(std::vector<double> edges)
    {
        std::sort(edges.begin(), edges.end());
        for (const double edge : edges) {
            if (starts_.empty() || edge > starts_.back() + EdgeTolerance)
                starts_.push_back(edge);
        }
    }

    int Count() const { return int(starts_.size()); }
    double Start(int group) const { return starts_[std::size_t(group)]; }
    // The group, from 0, of one of the edges given.
    int Of(double edge) const
    {
        return int(std::upper_bound(starts_.begin(), starts_.end(), edge) - starts_.begin()) - 1;
    }

private:
    std::vector<double> starts_;
};

// Excel's width in characters of a column `mm` wide: pixels at 96 dpi less
// 5 pixels of padding, over the 7 pixels of a "0" in the default font; at
// least a pixel, so that no column hides.
double ColumnWidth(double mm) { return std::max(mm * 96 / 25.4 - 5, 1.0) / 7; }

// A text that is a plain number as reports print them (the program's
// decimal separator, no thousands separators) becomes that number: whole
// numbers of up to 15 digits as integers, so that identity numbers keep
// every digit. A leading zero marks a code ("0532…"), which stays text.
class TNumberTexts {
public:
    explicit TNumberTexts(QChar decimalSeparator)
        : decimal_(QStringLiteral("^-?(0|[1-9][0-9]*)") + QRegularExpression::escape(QString(decimalSeparator))
                   + QStringLiteral("[0-9]+$")),
          separator_(decimalSeparator)
    {
    }

    QVariant Value(const QString& text) const
    {
        if (integer_.match(text).hasMatch())
            return text.toLongLong();
        if (decimal_.match(text).hasMatch())
            return QString(text).replace(separator_, u'.').toDouble();
        return text;
    }

private:
    const QRegularExpression integer_{QStringLiteral("^-?(0|[1-9][0-9]{0,14})$")};
    const QRegularExpression decimal_;
    const QChar separator_;
};

// Line breaks as blanks: the workbook neither wraps texts nor sets row heights,
// so a cell would show one of its lines only.
QString OneLine(QString text)
{
    text.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    text.replace(u'\n', u' ');
    return text.replace(u'\r', u' ');
}

int Alignment(TfrxHAlign align)
{
    switch (align) {
    case TfrxHAlign::haCenter: return int(THAlign::Center);
    case TfrxHAlign::haRight: return int(THAlign::Right);
    case TfrxHAlign::haLeft:
    case TfrxHAlign::haBlock:  // the workbook knows no justified cells
        break;
    }
    return int(THAlign::Left);
}

}  // namespace

void TfrxXlsExport::AddPage(TfrxPreparedPage&& page)
{
    // A barcode keeps its text in the cell where it stands.
    std::vector<TfrxTextItem> barcodeTexts;
    for (const TfrxDrawItem& item : page.Items) {
        if (const auto* barcode = std::get_if<TfrxBarcodeItem>(&item))
            barcodeTexts.push_back({barcode->Rect, barcode->Text, {}, TfrxHAlign::haLeft, TfrxVAlign::vaTop, false, {}, {}});
    }
    std::vector<TfrxTextItem*> texts;
    for (TfrxDrawItem& item : page.Items) {
        if (auto* text = std::get_if<TfrxTextItem>(&item))
            texts.push_back(text);
    }
    for (TfrxTextItem& text : barcodeTexts)
        texts.push_back(&text);
    std::vector<double> tops;
    tops.reserve(texts.size());
    for (const TfrxTextItem* text : texts)
        tops.push_back(text->Rect.top());
    const TEdgeGroups rows(std::move(tops));
    for (TfrxTextItem* text : texts) {
        cells_.push_back({nextRow_ + rows.Of(text->Rect.top()), text->Rect.left(), text->Rect.right(),
                          OneLine(std::move(text->Text)), text->Font.Bold, text->HAlign, text->Fill,
                          text->Frame.Any() ? text->Frame.Color : QColor()});
    }
    nextRow_ += rows.Count() + 1;  // an empty row between pages
}

void TfrxXlsExport::Finish()
{
    std::vector<double> lefts;
    lefts.reserve(cells_.size());
    for (const TCellText& cell : cells_)
        lefts.push_back(cell.Left);
    const TEdgeGroups columns(std::move(lefts));

    // In sheet order; texts that land in one cell share it, the first giving the format.
    struct TSheetCell {
        const TCellText* First;
        QString Text;
    };
    std::map<std::pair<int, int>, TSheetCell> sheetCells;
    for (const TCellText& cell : cells_) {
        const auto [place, added] = sheetCells.try_emplace({cell.Row, columns.Of(cell.Left)}, TSheetCell{&cell, cell.Text});
        if (!added)
            place->second.Text += u' ' + cell.Text;
    }

    // Characters; a column is as wide as the gap to the next one, the last as its widest text.
    std::vector<double> widths(std::size_t(columns.Count()));
    for (int column = 0; column + 1 < columns.Count(); ++column)
        widths[std::size_t(column)] = ColumnWidth(columns.Start(column + 1) - columns.Start(column));
    TXLSWorkbook workbook;
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    const TNumberTexts numbers(FormatSettings.DecimalSeparator);
    for (const auto& [place, content] : sheetCells) {
        const auto& [row, column] = place;
        const TCellText& cell = *content.First;
        double& width = widths[std::size_t(column)];
        const bool last = column + 1 == columns.Count();
        if (last)
            width = std::max(width, ColumnWidth(cell.Right - columns.Start(column)));
        const TXLSRange range = sheet.Cells(row, column + 1);
        const QVariant value = numbers.Value(content.Text);
        range.SetValue(value);
        // Numbers do not run over into the next cell: room for each digit (a "0" is a character wide).
        if (value.typeId() != QMetaType::QString)
            width = std::max(width, content.Text.size() + 1.0);
        // A wider text runs over the empty cells to its right; centred or right-aligned it
        // would run to the left instead and be cut at the sheet's edge.
        const bool spans = !last && cell.Right > columns.Start(column + 1) + EdgeTolerance;
        range.SetHorizontalAlignment(spans ? int(THAlign::Left) : Alignment(cell.HAlign));
        if (cell.Bold)
            range.Font().SetBold(true);
        if (cell.Fill.isValid())
            range.Interior().SetColor(OfficeUnits::Bgr(cell.Fill));
        if (cell.Border.isValid())
            range.Borders().SetColor(OfficeUnits::Bgr(cell.Border));
    }
    for (int column = 0; column < columns.Count(); ++column)
        sheet.Cells(1, column + 1).SetColumnWidth(std::min(widths[std::size_t(column)], MaxColumnWidth));
    workbook.SaveAs(fileName_);
}
