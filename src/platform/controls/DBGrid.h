#pragma once

#include "DBGridModel.h"

#include "platform/data/DataSet.h"

#include <QPointer>
#include <QTableView>

#include <functional>

class TDataSource;

// A read-only table of the records of a data source's data set. The
// current row follows the data set, and choosing a row (click, keys) moves
// the data set there.
class TDBGrid : public QTableView {
    Q_OBJECT

public:
    explicit TDBGrid(QWidget* parent = nullptr);

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);

    const std::vector<TColumn>& Columns() const { return model_->Columns(); }
    void SetColumns(std::vector<TColumn> columns);

    std::function<void(const TColumn&)> OnCellClick;
    std::function<void(const TColumn&)> OnTitleClick;
    std::function<void()> OnDblClick;

private:
    void SourceChanged();
    void DataSetNotified(TDataEvent event);
    void Reload();
    void FollowDataSet();
    void MoveDataSetTo(int row);
    const TColumn& ColumnAt(int column) const;

    TDBGridModel* model_;
    QPointer<TDataSource> dataSource_;
    bool following_ = false;  // the view moves after the data set, not the other way round
};
