#pragma once

#include "DesignDocument.h"

#include <QDialog>

// The template's own variables and categories: added, renamed and deleted
// through the document (each an undo step).
class TfrxVariablesDialog : public QDialog {
    Q_OBJECT

public:
    explicit TfrxVariablesDialog(TfrxDesignDocument& document, QWidget* parent = nullptr);

private:
    TfrxDesignDocument& document_;
};
