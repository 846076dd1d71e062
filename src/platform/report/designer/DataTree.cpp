/*
 * Shows the designer's catalogue as a two-column tree behind a case-insensitive search box, with
 * the current item's help in a label below. Fill builds the source model once from the catalogue;
 * only the template-variable branch is rebuilt later, on each Changed of the document. Insertable
 * rows carry their insert text in a role of the name cell, and field rows also their data set,
 * field name and picture flag. The model turns a dragged field row into the drag's MIME data,
 * while a double-click or Enter emits InsertRequested. The view shows a filter proxy, so source
 * items are reached through mapFromSource.
 */
#include "DataTree.h"

#include "FieldDrag.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMimeData>
#include <QSortFilterProxyModel>
#include <QStandardItemModel>
#include <QTreeView>
#include <QVBoxLayout>

namespace {

// Roles are set on the name column's item only, so every reader looks there through
// siblingAtColumn(0).
enum TRole {
    InsertRole = Qt::UserRole + 1,  // the text an activation inserts; none on headings
    DataSetRole,                    // a field's data set
    FieldRole,                      // a field's name
    BlobRole,                       // a field holds a picture's bytes
};

// The system values the engine knows, with their help.
QString SystemValueHelp(const QString& name)
{
    if (name == u"Page#")
        return QStringLiteral("Sayfanın numarası");
    if (name == u"TotalPages#")
        return QStringLiteral("Raporun sayfa sayısı");
    if (name == u"Line#")
        return QStringLiteral("Ana veri bandında kaydın sıra numarası");
    return {};
}

// Every item starts here, read only and not draggable; Fill enables dragging on field rows alone,
// so only fields start a drag.
QStandardItem* Heading(const QString& text)
{
    auto* item = new QStandardItem(text);
    item->setEditable(false);
    item->setDragEnabled(false);
    return item;
}

// A row of two columns, the name and what it is (a type, a value).
QList<QStandardItem*> Row(const QString& text, const QString& kind, const QString& insert, const QString& help)
{
    auto* name = Heading(text);
    name->setData(insert, InsertRole);
    name->setToolTip(help);
    auto* second = Heading(kind);
    second->setToolTip(help);
    return {name, second};
}

}  // namespace

// Gives a dragged field the drag's own data.
class TDataTreeModel : public QStandardItemModel {
public:
    using QStandardItemModel::QStandardItemModel;

    QStringList mimeTypes() const override { return {TfrxFieldDrag::MimeType()}; }

    QMimeData* mimeData(const QModelIndexList& indexes) const override
    {
        // The first index whose row is a field wins; heading, variable and function rows have no
        // FieldRole and are passed over, and when none is a field the result is null.
        for (const QModelIndex& index : indexes) {
            const QModelIndex name = index.siblingAtColumn(0);
            if (!name.data(FieldRole).isValid())
                continue;
            const TfrxDraggedField field{name.data(DataSetRole).toString(), name.data(FieldRole).toString(),
                                         name.data(BlobRole).toBool()};
            return TfrxFieldDrag::MimeData(field).release();
        }
        return nullptr;
    }
};

TfrxDataTree::TfrxDataTree(const TfrxDesignCatalogue& catalogue, const TfrxDesignDocument& document, QWidget* parent)
    : QWidget(parent),
      catalogue_(catalogue),
      document_(document),
      model_(new TDataTreeModel(this)),
      filter_(new QSortFilterProxyModel(this)),
      filterEdit_(new QLineEdit(this)),
      tree_(new QTreeView(this)),
      description_(new QLabel(this))
{
    filterEdit_->setPlaceholderText(QStringLiteral("Ara"));
    filterEdit_->setAccessibleName(QStringLiteral("Veride ara"));
    filterEdit_->setClearButtonEnabled(true);
    filter_->setSourceModel(model_);
    // Recursive filtering keeps a heading visible while any row beneath it matches, so a found
    // field shows under its data set.
    filter_->setRecursiveFilteringEnabled(true);
    filter_->setFilterCaseSensitivity(Qt::CaseInsensitive);
    tree_->setModel(filter_);
    tree_->setAccessibleName(QStringLiteral("Veri"));
    tree_->setDragEnabled(true);
    tree_->setDragDropMode(QAbstractItemView::DragOnly);
    tree_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    tree_->setUniformRowHeights(true);
    // Key presses reach eventFilter first, so that Enter can insert the current item.
    tree_->installEventFilter(this);
    description_->setWordWrap(true);
    description_->setAccessibleName(QStringLiteral("Açıklama"));
    description_->setMinimumHeight(description_->fontMetrics().lineSpacing() * 2);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(filterEdit_);
    layout->addWidget(tree_, 1);
    layout->addWidget(description_);

    Fill();
    tree_->header()->setSectionResizeMode(0, QHeaderView::ResizeToContents);
    // The filter matches the name column only (the proxy's default key column), ignoring case; any
    // non-empty text opens every branch so matches under collapsed headings show, while clearing
    // it leaves the branches as they are.
    connect(filterEdit_, &QLineEdit::textChanged, this, [this](const QString& text) {
        filter_->setFilterFixedString(text);
        if (!text.isEmpty())
            tree_->expandAll();
    });
    connect(tree_, &QTreeView::doubleClicked, this, &TfrxDataTree::Activate);
    connect(tree_->selectionModel(), &QItemSelectionModel::currentChanged, this, &TfrxDataTree::ShowDescription);
    // Every document change, even a moved object, rebuilds the template-variable branch.
    connect(&document_, &TfrxDesignDocument::Changed, this, &TfrxDataTree::FillTemplateVariables);
}

void TfrxDataTree::Fill()
{
    model_->setHorizontalHeaderLabels({QStringLiteral("Ad"), QStringLiteral("Tür / değer")});
    QStandardItem* root = model_->invisibleRootItem();

    QStandardItem* data = Heading(QStringLiteral("Veri"));
    for (const TfrxCatalogueDataSet& dataSet : catalogue_.DataSets) {
        QStandardItem* set = Heading(dataSet.Name);
        for (const TfrxCatalogueField& field : dataSet.Fields) {
            // For data set "Table1" and field "Adi" of type "Metin", the row inserts
            // [Table1."Adi"] and its help reads Table1."Adi": Metin.
            const QList<QStandardItem*> row =
                Row(field.Name, field.Type, QStringLiteral("[%1.\"%2\"]").arg(dataSet.Name, field.Name),
                    QStringLiteral("%1.\"%2\": %3").arg(dataSet.Name, field.Name, field.Type));
            row[0]->setData(dataSet.Name, DataSetRole);
            row[0]->setData(field.Name, FieldRole);
            row[0]->setData(field.Blob, BlobRole);
            // Both cells of a field row are draggable, so a drag from the type column starts one
            // too; mimeData finds the field through the name cell.
            row[0]->setDragEnabled(true);
            row[1]->setDragEnabled(true);
            set->appendRow(row);
        }
        data->appendRow(set);
    }
    root->appendRow(data);

    // ProgramCategory begins with a blank, trimmed away for display only.
    QStandardItem* program = Heading(TfrxDesignCatalogue::ProgramCategory.trimmed());
    program->setToolTip(QStringLiteral("Programın yazdırmadan önce verdiği değerler; burada değiştirilemez"));
    for (const TfrxCatalogueVariable& variable : catalogue_.ProgramVariables)
        program->appendRow(Row(variable.Name, variable.Value, QStringLiteral("[%1]").arg(variable.Name),
                               QStringLiteral("Program değişkeni: %1").arg(variable.Value)));
    root->appendRow(program);

    templateVariables_ = Heading(QStringLiteral("Rapor değişkenleri"));
    templateVariables_->setToolTip(QStringLiteral("Şablonun kendi değişkenleri (Rapor > Değişkenler)"));
    root->appendRow(templateVariables_);
    FillTemplateVariables();

    QStandardItem* system = Heading(QStringLiteral("Sistem değerleri"));
    for (const QString& name : catalogue_.SystemValues)
        system->appendRow(Row(name, {}, QStringLiteral("[%1]").arg(name), SystemValueHelp(name)));
    root->appendRow(system);

    QStandardItem* functions = Heading(QStringLiteral("Fonksiyonlar"));
    for (const TfrxCatalogueFunction& function : catalogue_.Functions)
        functions->appendRow(Row(function.Name + function.Arguments, {}, function.Name + u'(',
                                 function.Description));
    root->appendRow(functions);

    for (QStandardItem* top : {data, program, templateVariables_})
        tree_->expand(filter_->mapFromSource(top->index()));
}

// The template's variables under their categories; the program's own
// category is listed above, as the program sets it.
void TfrxDataTree::FillTemplateVariables()
{
    // The branch's expansion is read before its rows are removed and put back after, so each
    // refill leaves it as the user had it.
    const bool expanded = tree_->isExpanded(filter_->mapFromSource(templateVariables_->index()));
    templateVariables_->removeRows(0, templateVariables_->rowCount());
    QStandardItem* parent = templateVariables_;
    for (const TfrxVariable& item : document_.Template().Variables.Items()) {
        if (item.IsCategory()) {
            // The program's category is compared untrimmed, leading blank included; its variables
            // are skipped (parent null) until the next category, as the program branch already
            // lists them. Any other category becomes a sub-heading with its name trimmed.
            parent = item.Name == TfrxDesignCatalogue::ProgramCategory ? nullptr : Heading(item.Name.trimmed());
            if (parent)
                templateVariables_->appendRow(parent);
        } else if (parent) {
            parent->appendRow(
                Row(item.Name, item.Value, QStringLiteral("[%1]").arg(item.Name), QStringLiteral("= %1").arg(item.Value)));
        }
    }
    if (expanded)
        tree_->expand(filter_->mapFromSource(templateVariables_->index()));
}

void TfrxDataTree::Activate(const QModelIndex& index)
{
    // Headings carry no insert text, so activating one emits nothing; an index of the second
    // column is read through its name cell.
    const QString text = index.siblingAtColumn(0).data(InsertRole).toString();
    if (!text.isEmpty())
        emit InsertRequested(text);
}

void TfrxDataTree::ShowDescription(const QModelIndex& index)
{
    description_->setText(index.siblingAtColumn(0).data(Qt::ToolTipRole).toString());
}

bool TfrxDataTree::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == tree_ && event->type() == QEvent::KeyPress) {
        const int key = static_cast<QKeyEvent*>(event)->key();
        // Return or Enter on an insertable row inserts it and is consumed; on a heading, or with
        // no current row, the key goes on to the view's own handling.
        if ((key == Qt::Key_Return || key == Qt::Key_Enter) && tree_->currentIndex().isValid()
            && tree_->currentIndex().siblingAtColumn(0).data(InsertRole).isValid()) {
            Activate(tree_->currentIndex());
            return true;
        }
    }
    return QWidget::eventFilter(watched, event);
}
