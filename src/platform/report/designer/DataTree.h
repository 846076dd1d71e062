#pragma once

#include "DesignCatalogue.h"
#include "DesignDocument.h"

#include <QWidget>

class QLabel;
class QLineEdit;
class QSortFilterProxyModel;
class QStandardItem;
class QTreeView;
class TDataTreeModel;

// The data sets and their fields, the program's variables, the template's
// own variables, the system values and the functions. A field is dragged
// onto a band; a double-click asks to insert the name where text is typed.
class TfrxDataTree : public QWidget {
    Q_OBJECT

public:
    // The template's variables are read from `document` and follow its changes.
    TfrxDataTree(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document, QWidget* parent = nullptr);

    QTreeView* Tree() const { return tree_; }

signals:
    // What to insert for the activated item: "[Table1."Adi"]", "[IslemTarihi]", "FormatFloat(".
    void InsertRequested(const QString& text);

protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    void Fill();
    void FillTemplateVariables();
    void Activate(const QModelIndex& index);
    void ShowDescription(const QModelIndex& index);

    const TfrxDesignCatalogue& catalogue_;
    const TfrxDesignDocument& document_;
    TDataTreeModel* model_;
    QSortFilterProxyModel* filter_;
    QLineEdit* filterEdit_;
    QTreeView* tree_;
    QLabel* description_;
    QStandardItem* templateVariables_ = nullptr;
};
