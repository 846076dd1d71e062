#pragma once

#include "DataSet.h"
#include "DataSource.h"

#include "platform/engine/EngineConnection.h"

#include <QPointer>
#include <QStringList>

#include <optional>

class TEDBDatabase;

// A parameter of a query statement (":Name").
struct TParam {
    QString Name;
    TFieldType DataType = TFieldType::ftString;
    QVariant Value;
};

// A query on the engine. A live result (RequestSensitive, one table, every
// column of it) edits the table by its primary key, with optimistic locking:
// a post or delete whose row was changed or deleted by someone else since
// it was read raises EEDBError 1008 or 1007. Any other result is a
// read-only copy. With a master data source, parameters take the master's
// current field values of the same name and the query reopens when the
// master moves, and when those values change while the master is edited
// (a new master record shows no detail rows until it is stored).
class TEDBQuery : public TDataSet {
    Q_OBJECT

public:
    explicit TEDBQuery(QObject* owner = nullptr);

    QString SessionName;
    QString DatabaseName;
    bool RequestSensitive = false;

    // Lines of the statement; setting them makes the parameters the text names.
    const QStringList& SQL() const { return sql_; }
    void SetSQL(const QStringList& lines);
    void ClearSQL() { SetSQL({}); }
    void AddSQL(const QString& line);

    std::vector<TParam>& Params() { return params_; }
    TParam& ParamByName(const QString& name);  // raises EDatabaseError when missing

    TDataSource* MasterSource() const { return master_; }
    void SetMasterSource(TDataSource* master);

    // Runs a statement that returns no rows; the affected row count.
    qint64 ExecSQL();

    // Runs in the transaction that stores a new record, just before the row
    // goes in: fills in values that must come from the stored rows as they
    // are at that moment (a number counted on from the last one).
    std::function<void(EngineConnection&, QVariantMap& values)> BeforeInsertRow;
    // Runs in the transaction that deletes a record, right after its row is
    // gone: removes what belongs to it, also what this query never read.
    std::function<void(EngineConnection&, const QVariantMap& original)> AfterDeleteRow;

    bool CanModify() const override { return liveTable_.has_value(); }
    // Closed, the statement's columns are asked for without its rows.
    std::vector<TFieldDef> DescribeFields() override;
    // The table a live result edits.
    std::optional<QString> LiveTable() const;

protected:
    void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) override;
    void InternalClose() override;
    void InternalPost(const QVariantList& original, QVariantList& values) override;
    void InternalDelete(const QVariantList& original) override;
    int KeyFieldIndex() const override;

private:
    EngineConnection& Connection();
    EngineParams BoundParams() const;
    QVariantMap RowMap(const QVariantList& row) const;
    void MasterChanged();

    QStringList sql_;
    std::optional<QString> singleTable_;  // of a statement whose rows can be edited in place
    std::vector<TParam> params_;
    EngineParams openedParams_;  // the values the rows were read with
    QPointer<TDataSource> master_;
    std::optional<TableDef> liveTable_;
    QMetaObject::Connection closing_;
};
