#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include <QWidget>

// The data sets and their fields, the program's variables, the template's
// own variables, the system values and the functions. A field is dragged
// onto a band; a double-click asks to insert the name where text is typed.
class TfrxDataTree : public QWidget {
    Q_OBJECT

public:
    // The template's variables are read from `document` and follow its changes.
    TfrxDataTree(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document, QWidget* parent = nullptr);

signals:
    // What to insert for the activated item: "[Table1."Adi"]", "[IslemTarihi]", "FormatFloat(".
    void InsertRequested(const QString& text);

private:
    const TfrxDesignCatalogue& catalogue_;
    const TfrxDesignDocument& document_;
};
