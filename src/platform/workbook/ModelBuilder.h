#pragma once

#include "WorkbookModel.h"

#include <stdexcept>

// What the file readers fill a new model with; refuses cells beyond the
// grid and more cells than the model may hold.
class TModelBuilder {
public:
    struct TLimitExceeded : std::runtime_error {
        TLimitExceeded() : std::runtime_error("workbook exceeds the cell limits") {}
    };

    TModelBuilder() : model_(std::make_unique<TWorkbookModel>()) {}

    TSheetModel& AddSheet(const QString& name)
    {
        model_->Sheets.push_back(std::make_unique<TSheetModel>());
        model_->Sheets.back()->Name = name;
        return *model_->Sheets.back();
    }
    quint32 AddString(const QString& text) { return model_->AddString(text); }

    // 0-based row and column; a later value for the same cell wins.
    void SetNumber(TSheetModel& sheet, quint32 row, quint32 col, TCellKind kind, double value)
    {
        Cell(sheet, row, col, kind).Number = value;
    }
    void SetText(TSheetModel& sheet, quint32 row, quint32 col, quint32 text)
    {
        Cell(sheet, row, col, TCellKind::Text).Text = text;
    }

    std::unique_ptr<TWorkbookModel> Take() { return std::move(model_); }

private:
    TCell& Cell(TSheetModel& sheet, quint32 row, quint32 col, TCellKind kind)
    {
        if (row >= MaxRows || col >= MaxCols || ++cells_ > MaxCellsPerWorkbook)
            throw TLimitExceeded();
        TCell& cell = sheet.Cells.At(row, quint16(col));
        cell.SetKind(kind);
        return cell;
    }

    std::unique_ptr<TWorkbookModel> model_;
    qsizetype cells_ = 0;
};
