#include "Inspector.h"

TfrxInspector::TfrxInspector(TfrxDesignDocument& document, QWidget* parent) : QWidget(parent), document_(document) {}
