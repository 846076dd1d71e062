#pragma once

#include "WorkbookModel.h"

#include <stdexcept>

// What the file readers fill a new model with; refuses cells beyond the
// grid, and sheets, cells and texts beyond what the model may hold
// (MaxHeldBytes).
class TModelBuilder {
public:
    struct TLimitExceeded : std::runtime_error {
        TLimitExceeded() : std::runtime_error("workbook exceeds the size limits") {}
    };

    TModelBuilder() : model_(std::make_unique<TWorkbookModel>()) {}

    TSheetModel& AddSheet(const QString& name)
    {
        Hold(qsizetype(sizeof(TSheetModel)) + StringOverheadBytes + 2 * name.size());
        model_->Sheets.push_back(std::make_unique<TSheetModel>());
        model_->Sheets.back()->Name = name;
        return *model_->Sheets.back();
    }
    quint32 AddString(const QString& text)
    {
        Hold(StringOverheadBytes + 2 * text.size());
        return model_->AddString(text);
    }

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
        if (row >= MaxRows || col >= MaxCols)
            throw TLimitExceeded();
        // Rewriting a cell counts again: files do not do that in earnest.
        Hold(sizeof(TCell));
        TCell& cell = sheet.Cells.At(row, quint16(col));
        cell.SetKind(kind);
        return cell;
    }

    void Hold(qsizetype bytes)
    {
        held_ += bytes;
        if (held_ > MaxHeldBytes)
            throw TLimitExceeded();
    }

    std::unique_ptr<TWorkbookModel> model_;
    qsizetype held_ = 0;
};
