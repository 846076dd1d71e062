#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include <QDialog>

// A memo's text over several lines: fields, variables and functions are
// inserted at the cursor, and the [expressions] are checked as they are
// typed by the evaluator that prints them.
class TfrxMemoEditor : public QDialog {
    Q_OBJECT

public:
    TfrxMemoEditor(const QString& text, const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document,
                   QWidget* parent = nullptr);

    QString Text() const;

private:
    QString text_;
};
