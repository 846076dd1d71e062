/*
 * Shows a data set as a Qt table model. Reload rebuilds the shown columns and a snapshot of every
 * record's field texts, and data() answers each cell from that snapshot, except the current row,
 * which it reads live from the data set's fields. CurrentRow and Inserting ask the data set on
 * every call and keep no position of their own. A caller must therefore call CurrentRecordChanged
 * after field edits and Reload when the records themselves change. While inserting, the model
 * counts one extra row and shifts the rows after it down by one.
 */
#include "DBGridModel.h"

#include "DataSetRecords.h"

#include "platform/data/DataSet.h"

TDBGridModel::TDBGridModel(QObject* parent) : QAbstractTableModel(parent) {}

void TDBGridModel::SetDataSet(TDataSet* dataSet) { dataSet_ = dataSet; }

void TDBGridModel::SetColumns(std::vector<TColumn> columns) { columns_ = std::move(columns); }

void TDBGridModel::Reload()
{
    // The reset brackets ShowColumns as well, because the column count can change along with the
    // rows, and views must drop both before either is rebuilt.
    beginResetModel();
    ShowColumns();
    const bool active = dataSet_ && dataSet_->Active();
    if (!active)
        records_.clear();
    else if (dataSet_->State() == TDataSetState::dsBrowse)
        records_ = RecordTexts(*dataSet_);
    else if (records_.size() != static_cast<std::size_t>(dataSet_->RecordCount()))
        records_.assign(static_cast<std::size_t>(dataSet_->RecordCount()), {});  // filled in back in browse
    endResetModel();
}

void TDBGridModel::ShowColumns()
{
    shown_.clear();
    fieldIndexes_.clear();
    const bool active = dataSet_ && dataSet_->Active();
    // With no columns of its own and an open data set, the grid shows every field in field order,
    // titled by its display label. With columns set but the data set closed, the columns still
    // show, each with field index -1.
    if (columns_.empty() && active) {
        for (const auto& field : dataSet_->Fields()) {
            shown_.push_back({field->FieldName(), field->DisplayLabel()});
            fieldIndexes_.push_back(field->Index());
        }
        return;
    }
    for (const TColumn& column : columns_) {
        const TField* field = active ? dataSet_->FindField(column.FieldName) : nullptr;
        shown_.push_back(column);
        // An empty title falls back to the field's display label, or to the raw field name when no
        // such field is found.
        if (shown_.back().Title.isEmpty())
            shown_.back().Title = field ? field->DisplayLabel() : column.FieldName;
        fieldIndexes_.push_back(field ? field->Index() : -1);
    }
}

void TDBGridModel::CurrentRecordChanged()
{
    const int row = CurrentRow();
    // Repaints just the current row across all shown columns, which costs less than a reset.
    // Nothing is emitted when there is no current record or no column.
    if (row >= 0 && !shown_.empty())
        emit dataChanged(index(row, 0), index(row, static_cast<int>(shown_.size()) - 1), {Qt::DisplayRole});
}

bool TDBGridModel::Inserting() const { return dataSet_ && dataSet_->State() == TDataSetState::dsInsert; }

int TDBGridModel::CurrentRow() const
{
    if (!dataSet_ || !dataSet_->Active() || dataSet_->IsEmpty())
        return -1;
    // RecNo is 1-based and rows are 0-based, so RecNo 3 is row 2.
    return dataSet_->RecNo() - 1;
}

int TDBGridModel::rowCount(const QModelIndex& parent) const
{
    // While inserting, the new record is an extra row: 4 stored records give 5 rows.
    return parent.isValid() ? 0 : static_cast<int>(records_.size()) + (Inserting() ? 1 : 0);
}

int TDBGridModel::columnCount(const QModelIndex& parent) const
{
    return parent.isValid() ? 0 : static_cast<int>(shown_.size());
}

QString TDBGridModel::Text(int row, int column) const
{
    const int field = fieldIndexes_[static_cast<std::size_t>(column)];
    if (field < 0)
        return {};
    const int current = CurrentRow();
    // The current row comes from the live field values, so edits and a record being inserted show
    // as typed.
    if (row == current)
        return dataSet_->Fields()[static_cast<std::size_t>(field)]->AsString();
    // Rows after a record being inserted stand one further down.
    const int record = Inserting() && row > current ? row - 1 : row;
    // QStringList::value gives an empty string for an index past the list, as in the empty lists
    // kept during edit.
    return records_[static_cast<std::size_t>(record)].value(field);
}

QVariant TDBGridModel::data(const QModelIndex& index, int role) const
{
    if (role != Qt::DisplayRole || !index.isValid())
        return {};
    return Text(index.row(), index.column());
}

QVariant TDBGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (role != Qt::DisplayRole || orientation != Qt::Horizontal || section < 0
        || section >= static_cast<int>(shown_.size()))
        return QAbstractTableModel::headerData(section, orientation, role);
    return shown_[static_cast<std::size_t>(section)].Title;
}
