#include "MemoEditor.h"

TfrxMemoEditor::TfrxMemoEditor(const QString& text, const TfrxDesignCatalogue&, const TfrxDesignDocument&,
                               QWidget* parent)
    : QDialog(parent), text_(text)
{
}

QString TfrxMemoEditor::Text() const
{
    return text_;
}
