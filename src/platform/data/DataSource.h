#pragma once

#include "DataSet.h"

#include <QObject>
#include <QPointer>

#include <functional>

// Connects data-aware controls and detail data sets to a data set.
class TDataSource : public QObject {
    Q_OBJECT

public:
    explicit TDataSource(QObject* owner = nullptr);

    TDataSet* DataSet() const { return dataSet_; }
    void SetDataSet(TDataSet* dataSet);
    bool Enabled() const { return enabled_; }
    void SetEnabled(bool enabled);
    // The data set's state; inactive without one.
    TDataSetState State() const;

signals:
    void DataChange(TField* field);  // null: the whole record or the records
    void StateChange();
    void UpdateData();               // write pending edits into the fields now
    // Another record became current or the records changed, also while the
    // data set's controls are disabled: detail data sets follow.
    void MasterChange();

private:
    void Relay(TDataEvent event, TField* field);

    QPointer<TDataSet> dataSet_;
    bool enabled_ = true;
};

// The link of one control to one field of a data source. The control
// assigns the callbacks; the link tells it when to show the field again,
// when editing starts or stops and when to write its text back.
class TFieldDataLink : public QObject {
    Q_OBJECT

public:
    explicit TFieldDataLink(QObject* owner = nullptr);

    TDataSource* DataSource() const { return dataSource_; }
    void SetDataSource(TDataSource* dataSource);
    const QString& FieldName() const { return fieldName_; }
    void SetFieldName(const QString& fieldName);

    // The field while the data set is open and has it, else null.
    TField* Field() const;
    TDataSet* DataSet() const { return dataSource_ ? dataSource_->DataSet() : nullptr; }
    bool Active() const { return DataSet() && DataSet()->Active(); }
    bool Editing() const;
    bool CanModify() const;
    bool ReadOnly() const { return readOnly_; }
    void SetReadOnly(bool readOnly) { readOnly_ = readOnly; }

    // Puts the data set into edit (from browse) so the control may change the
    // field; false when that is not possible.
    bool Edit();
    // The control's text differs from the field: written back on UpdateRecord.
    void Modified() { modified_ = true; }
    bool IsModified() const { return modified_; }
    // Shows the field again, dropping what the control held.
    void Reset();
    // Writes a pending change into the field (leaving the control, posting).
    void UpdateRecord();

    std::function<void()> OnDataChange;     // show the field's value
    std::function<void()> OnEditingChange;  // editing started or stopped
    std::function<void()> OnUpdateData;     // write the control's value into the field
    std::function<void()> OnActiveChange;   // opened or closed

private:
    void DataChanged(TField* field);
    void StateChanged();

    QPointer<TDataSource> dataSource_;
    QString fieldName_;
    bool readOnly_ = false;
    bool modified_ = false;
    bool editing_ = false;
    bool active_ = false;
};
