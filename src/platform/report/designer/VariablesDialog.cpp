#include "VariablesDialog.h"

TfrxVariablesDialog::TfrxVariablesDialog(TfrxDesignDocument& document, QWidget* parent)
    : QDialog(parent), document_(document)
{
}
