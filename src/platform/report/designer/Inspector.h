#pragma once

#include "DesignDocument.h"

#include <QWidget>

// The attributes of what is selected, edited in place: with several
// objects selected, what they share.
class TfrxInspector : public QWidget {
    Q_OBJECT

public:
    explicit TfrxInspector(TfrxDesignDocument& document, QWidget* parent = nullptr);

private:
    TfrxDesignDocument& document_;
};
