/*
 * A read-only table view of a data set reached through a data source, in which the selected row
 * and the data set's current record follow each other. The grid listens to the source for a
 * replaced or switched-off data set, and to the data set's notifications for changed records and
 * scrolling. A row the user picks moves the data set, while following_ keeps the grid's own
 * selection changes from moving it again. Clicks, double clicks and header clicks go to the
 * owner's callbacks with the column they hit.
 */
#include "DBGrid.h"

#include "platform/data/DataSource.h"

#include <QHeaderView>
#include <QScopedValueRollback>

TDBGrid::TDBGrid(QWidget* parent) : QTableView(parent), model_(new TDBGridModel(this))
{
    setAccessibleName(QStringLiteral("Kayıt listesi"));
    setModel(model_);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    verticalHeader()->hide();
    horizontalHeader()->setSectionsClickable(true);
    connect(selectionModel(), &QItemSelectionModel::currentRowChanged, this, [this](const QModelIndex& current) {
        // following_ is set while the grid selects a row itself, so that this selection change
        // does not move the data set back.
        if (!following_ && current.isValid())
            MoveDataSetTo(current.row());
    });
    connect(this, &QAbstractItemView::clicked, this, [this](const QModelIndex& index) {
        if (OnCellClick)
            OnCellClick(ColumnAt(index.column()));
    });
    connect(this, &QAbstractItemView::doubleClicked, this, [this] {
        if (OnDblClick)
            OnDblClick();
    });
    connect(horizontalHeader(), &QHeaderView::sectionClicked, this, [this](int section) {
        if (OnTitleClick)
            OnTitleClick(ColumnAt(section));
    });
}

void TDBGrid::SetDataSource(TDataSource* dataSource)
{
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource_) {
        connect(dataSource_, &TDataSource::StateChange, this, &TDBGrid::SourceChanged);
        connect(dataSource_, &QObject::destroyed, this, &TDBGrid::SourceChanged);
    }
    SourceChanged();
}

void TDBGrid::SetColumns(std::vector<TColumn> columns)
{
    model_->SetColumns(std::move(columns));
    Reload();
}

// The source tells of another data set or of being switched on or off; the
// data set itself tells scrolling apart from changed records.
void TDBGrid::SourceChanged()
{
    TDataSet* shown = dataSource_ && dataSource_->Enabled() ? dataSource_->DataSet() : nullptr;
    // The same data set again, or still none, keeps its connection and its rows.
    if (shown == model_->DataSet())
        return;
    if (TDataSet* previous = model_->DataSet())
        disconnect(previous, nullptr, this, nullptr);
    if (shown)
        connect(shown, &TDataSet::Notified, this, &TDBGrid::DataSetNotified);
    model_->SetDataSet(shown);
    Reload();
}

void TDBGrid::DataSetNotified(TDataEvent event)
{
    switch (event) {
    case TDataEvent::deFieldChange:
    case TDataEvent::deRecordChange: model_->CurrentRecordChanged(); break;
    case TDataEvent::deDataSetChange: Reload(); break;
    case TDataEvent::deDataSetScroll: FollowDataSet(); break;
    case TDataEvent::deUpdateState:
    case TDataEvent::deUpdateRecord: break;
    }
}

void TDBGrid::Reload()
{
    {
        // Reloading the model resets the selection, and that reset must not move the data set.
        const QScopedValueRollback following(following_, true);
        model_->Reload();
    }
    const std::vector<TColumn>& columns = model_->Columns();
    for (std::size_t i = 0; i < columns.size(); ++i) {
        if (columns[i].Width > 0)
            setColumnWidth(static_cast<int>(i), columns[i].Width);
    }
    FollowDataSet();
}

void TDBGrid::FollowDataSet()
{
    const QScopedValueRollback following(following_, true);
    const int row = model_->CurrentRow();
    if (row < 0) {
        selectionModel()->clear();
        return;
    }
    // The current column stays where it was, and is column 0 when none is current.
    const QModelIndex index = model_->index(row, std::max(currentIndex().column(), 0));
    selectionModel()->setCurrentIndex(index, QItemSelectionModel::ClearAndSelect | QItemSelectionModel::Rows);
    scrollTo(index);
}

void TDBGrid::MoveDataSetTo(int row)
{
    TDataSet* dataSet = model_->DataSet();
    try {
        // Leaving a record posts (or drops) it first; a dropped new record
        // takes its row away from those below it.
        const int insertedRow = dataSet->State() == TDataSetState::dsInsert ? model_->CurrentRow() : -1;
        const int count = dataSet->RecordCount();
        dataSet->CheckBrowseMode();
        // Example: a record inserted at row 2 and a click on row 5. If the record count is the
        // same after CheckBrowseMode, the target becomes row 4.
        if (insertedRow >= 0 && row > insertedRow && dataSet->RecordCount() == count)
            --row;
        // MoveBy takes an offset from the current record, not a row number.
        dataSet->MoveBy(row - model_->CurrentRow());
    } catch (...) {
        // When leaving the record fails, the selection goes back to the data set's current row
        // before the error goes on.
        FollowDataSet();
        throw;
    }
}

// at throws for a column index outside the column list.
const TColumn& TDBGrid::ColumnAt(int column) const { return model_->Columns().at(static_cast<std::size_t>(column)); }
