#include "DataTree.h"

TfrxDataTree::TfrxDataTree(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document, QWidget* parent)
    : QWidget(parent), catalogue_(catalogue), document_(document)
{
}
