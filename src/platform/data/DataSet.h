#pragma once

#include "Field.h"
#include "LocateIndex.h"

#include "platform/text/Exception.h"

#include <QObject>
#include <QVariantList>

#include <functional>
#include <memory>
#include <vector>

enum class TDataSetState { dsInactive, dsBrowse, dsEdit, dsInsert };

// Whether a stored value stays as it was: a null differs from an empty or
// zero value, which QVariant's comparison takes as equal.
inline bool SameStoredValue(const QVariant& a, const QVariant& b) { return a.isNull() == b.isNull() && a == b; }

enum class TDataAction { daFail, daAbort, daRetry };

// What data sources and their controls are told.
enum class TDataEvent {
    deFieldChange,     // a field of the current record changed (the field is given)
    deRecordChange,    // the current record's values changed
    deDataSetChange,   // the records changed (opened, refreshed, appended, deleted)
    deDataSetScroll,   // another record became current
    deUpdateState,     // the state changed
    deUpdateRecord,    // controls write their pending edits into the fields now
};

struct TLocateOptions {
    bool CaseInsensitive = false;  // texts compared by Turkish rules without regard to case
    bool PartialKey = false;       // a text matches when it starts with the value
};

// An error raised by a data set of its own (not by the database): a value a
// field refuses, a state that does not allow the operation.
class EDatabaseError : public Exception {
public:
    using Exception::Exception;
};

// Records of a table or query with a current record, states and events.
// Derived classes supply the storage (InternalOpen, InternalPost, ...);
// this class keeps the rows, the current position and the edit buffer.
class TDataSet : public QObject {
    Q_OBJECT

public:
    using TDataSetNotifyEvent = std::function<void(TDataSet&)>;
    using TDataSetErrorEvent = std::function<void(TDataSet&, const Exception&, TDataAction&)>;

    explicit TDataSet(QObject* owner = nullptr);
    ~TDataSet() override;

    TDataSetState State() const { return state_; }
    bool Active() const { return state_ != TDataSetState::dsInactive; }
    void SetActive(bool active);
    void Open() { SetActive(true); }
    void Close() { SetActive(false); }

    void First();
    void Last();
    void Next();
    void Prior();
    int MoveBy(int distance);  // returns how far it moved
    bool Eof() const { return eof_; }
    bool Bof() const { return bof_; }
    bool IsEmpty() const;
    int RecordCount() const;
    int RecNo() const;  // 1-based position, 0 when empty

    void Append();
    void Insert();
    void Edit();
    void Post();
    void Cancel();
    void Delete();
    void Refresh();
    // Posts a modified record, cancels an unmodified one.
    void CheckBrowseMode();
    // Has the controls write what they hold into the record being edited.
    void UpdateRecord();

    bool Locate(const QString& keyField, const QVariant& value, TLocateOptions options = {});
    bool Modified() const { return modified_; }
    // The record being edited counts as changed although no field of its
    // own did (a detail of it changed): CheckBrowseMode then posts it.
    void MarkModified();

    const std::vector<std::unique_ptr<TField>>& Fields() const { return fields_; }
    TField* FindField(const QString& name) const;
    TField& FieldByName(const QString& name) const;  // raises EDatabaseError when missing

    // Disabled controls show nothing new until enabled again, then the data
    // set once; they still write their pending edits when a record is stored.
    // Detail data sets follow the current record throughout.
    void DisableControls() { ++disableCount_; }
    void EnableControls();
    bool ControlsDisabled() const { return disableCount_ > 0; }

    // Whether Edit, Append and Delete are possible at all.
    virtual bool CanModify() const { return true; }

    TDataSetNotifyEvent BeforeOpen, AfterOpen, BeforeClose, AfterClose;
    TDataSetNotifyEvent BeforeInsert, AfterInsert, BeforeEdit, AfterEdit;
    TDataSetNotifyEvent BeforePost, AfterPost, BeforeCancel, AfterCancel;
    TDataSetNotifyEvent BeforeDelete, AfterDelete, BeforeScroll, AfterScroll;
    TDataSetNotifyEvent OnNewRecord;
    TDataSetErrorEvent OnPostError, OnEditError, OnDeleteError;

    // The value of a field in the current record (or the edit buffer).
    QVariant FieldValue(int index) const;
    // A stored record's value without moving to it, for views of many
    // records; `record` counts from 0 and the record being inserted is not
    // stored yet.
    QVariant RecordValue(int record, int field) const;
    void SetFieldValue(const TField& field, const QVariant& value);

    // What a field is made from when the data set opens.
    struct TFieldDef {
        QString Name;
        TFieldType Type = TFieldType::ftString;
        int Size = 0;
        bool ReadOnly = false;
        bool Required = false;
    };
    // The fields the data set has, or would have when opened, without
    // reading its records: a closed one stays closed. A closed data set that
    // cannot tell gives none.
    virtual std::vector<TFieldDef> DescribeFields();

signals:
    // For controls; while they are disabled only deUpdateRecord is sent.
    void Notified(TDataEvent event, TField* field);
    // Another record became current or the records changed: what detail
    // data sets follow, sent also while the controls are disabled.
    void CurrentChanged();

protected:
    // Reads the records; fills the field definitions and the rows.
    virtual void InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows) = 0;
    virtual void InternalClose() {}
    // Stores a new record (`original` empty) or a changed one; may update
    // `values` with what the storage filled in (identity, defaults).
    virtual void InternalPost(const QVariantList& original, QVariantList& values) = 0;
    virtual void InternalDelete(const QVariantList& original) = 0;
    // Checks that the current record may be edited.
    virtual void InternalEdit(const QVariantList&) {}
    // Index of the field whose value finds the current record again after
    // a refresh, -1 when there is none.
    virtual int KeyFieldIndex() const { return -1; }

    // Tells the controls; detail data sets hear of moves and changed records.
    void Notify(TDataEvent event, TField* field = nullptr);

private:
    void Fire(const TDataSetNotifyEvent& event) { if (event) event(*this); }
    void NotifyControls(TDataEvent event, TField* field = nullptr);
    void SetState(TDataSetState state);
    void CheckActive() const;
    void StartInsert(bool atEnd);
    void MoveTo(qsizetype row);
    void RunWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& work);
    void Load();
    TLocateIndex& LocateIndex(int column, TLocateIndex::TKey key);

    std::vector<std::unique_ptr<TField>> fields_;
    std::vector<QVariantList> rows_;
    std::vector<TLocateIndex> locateIndexes_;  // built by searches, kept up by posts
    qsizetype current_ = -1;
    QVariantList buffer_;       // the record being edited or inserted
    qsizetype insertAt_ = -1;   // where an inserted record goes
    TDataSetState state_ = TDataSetState::dsInactive;
    bool bof_ = true;
    bool eof_ = true;
    bool modified_ = false;
    int disableCount_ = 0;
};

// Disables a data set's controls for a scope: a loop over many records
// leaves them be, and they show the outcome once, also after an error.
class TControlsPause {
public:
    explicit TControlsPause(TDataSet& dataSet) : dataSet_(dataSet) { dataSet_.DisableControls(); }
    ~TControlsPause() { dataSet_.EnableControls(); }
    TControlsPause(const TControlsPause&) = delete;
    TControlsPause& operator=(const TControlsPause&) = delete;

private:
    TDataSet& dataSet_;
};
