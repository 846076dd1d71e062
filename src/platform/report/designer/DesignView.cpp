#include "DesignView.h"

TfrxDesignView::TfrxDesignView(TfrxDesignDocument& document, QWidget* parent) : QWidget(parent), document_(document) {}

double TfrxDesignView::Zoom() const
{
    return 1;
}

void TfrxDesignView::SetZoom(double) {}

void TfrxDesignView::FitWidth() {}

void TfrxDesignView::FitPage() {}

double TfrxDesignView::GridStep() const
{
    return 1;
}

void TfrxDesignView::SetGridStep(double) {}

bool TfrxDesignView::GridShown() const
{
    return true;
}

void TfrxDesignView::SetGridShown(bool) {}

void TfrxDesignView::SetInsertTool(std::optional<TfrxViewKind>) {}
