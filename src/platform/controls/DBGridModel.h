#pragma once

#include <QAbstractTableModel>
#include <QPointer>
#include <QStringList>

#include <vector>

class TDataSet;

// A column of a grid: the field it shows, its title (the field's display
// label when empty) and its width in pixels (the view's default when 0).
struct TColumn {
    QString FieldName;
    QString Title;
    int Width = 0;
};

// The records of a data set as a table, one row per record and one column
// per grid column. The current record shows what its fields hold now, so
// that a record being edited or inserted (an extra row) is seen as typed.
class TDBGridModel : public QAbstractTableModel {
public:
    explicit TDBGridModel(QObject* parent = nullptr);

    // Both take effect with the next Reload.
    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    // Without columns of its own the grid shows every field.
    void SetColumns(std::vector<TColumn> columns);
    const std::vector<TColumn>& Columns() const { return shown_; }

    // Reads the records again (in browse; in edit and insert the records
    // read last stay, with the current one as it is now).
    void Reload();
    // The current record's values changed.
    void CurrentRecordChanged();
    // The row of the current record, -1 when there is none.
    int CurrentRow() const;

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

private:
    bool Inserting() const;
    QString Text(int row, int column) const;
    void ShowColumns();

    QPointer<TDataSet> dataSet_;
    std::vector<TColumn> columns_;  // as the program set them
    std::vector<TColumn> shown_;    // with the titles and fields filled in
    std::vector<int> fieldIndexes_; // by shown column; -1 for a field the data set lacks
    std::vector<QStringList> records_;
};
