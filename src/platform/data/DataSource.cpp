/*
 * Relays a data set's notifications to data-aware controls in two layers. TDataSource listens to
 * one TDataSet's Notified and CurrentChanged signals and re-emits them as DataChange, StateChange,
 * UpdateData and MasterChange, dropping all of them while it is disabled. TFieldDataLink listens
 * to one source and turns those signals into one control's callbacks for one named field. The link
 * remembers whether the control holds unwritten text, and the active and editing flags it last
 * reported, so those callbacks fire only on a transition.
 */
#include "DataSource.h"

TDataSource::TDataSource(QObject* owner) : QObject(owner) {}

void TDataSource::SetDataSet(TDataSet* dataSet)
{
    if (dataSet_ == dataSet)
        return;
    // Removes every connection from the old data set to this source, the lambda below included, so
    // the old data set no longer reaches these controls.
    if (dataSet_)
        disconnect(dataSet_, nullptr, this, nullptr);
    dataSet_ = dataSet;
    if (dataSet_) {
        connect(dataSet_, &TDataSet::Notified, this, &TDataSource::Relay);
        connect(dataSet_, &TDataSet::CurrentChanged, this, [this] {
            if (enabled_)
                emit MasterChange();
        });
    }
    // After a switch, or a switch to none, every listener reads the state, the record and the
    // master values again, because the new data set may be in another state and position.
    emit StateChange();
    emit DataChange(nullptr);
    emit MasterChange();
}

void TDataSource::SetEnabled(bool enabled)
{
    if (enabled_ == enabled)
        return;
    enabled_ = enabled;
    // Turning the source off makes State report inactive, so listeners are told the same things as
    // after a switch.
    emit StateChange();
    emit DataChange(nullptr);
    emit MasterChange();
}

TDataSetState TDataSource::State() const
{
    return dataSet_ && enabled_ ? dataSet_->State() : TDataSetState::dsInactive;
}

void TDataSource::Relay(TDataEvent event, TField* field)
{
    // While disabled nothing passes, not even deUpdateRecord, so no control writes a pending edit
    // back.
    if (!enabled_)
        return;
    switch (event) {
    // Only a link bound to that same field reacts (DataChanged compares the field); a null field
    // below means the whole record.
    case TDataEvent::deFieldChange: emit DataChange(field); break;
    case TDataEvent::deRecordChange:
    case TDataEvent::deDataSetChange:
    case TDataEvent::deDataSetScroll: emit DataChange(nullptr); break;
    case TDataEvent::deUpdateState: emit StateChange(); break;
    case TDataEvent::deUpdateRecord: emit UpdateData(); break;
    }
}

TFieldDataLink::TFieldDataLink(QObject* owner) : QObject(owner) {}

void TFieldDataLink::SetDataSource(TDataSource* dataSource)
{
    if (dataSource_ == dataSource)
        return;
    if (dataSource_)
        disconnect(dataSource_, nullptr, this, nullptr);
    dataSource_ = dataSource;
    if (dataSource_) {
        connect(dataSource_, &TDataSource::DataChange, this, &TFieldDataLink::DataChanged);
        connect(dataSource_, &TDataSource::StateChange, this, &TFieldDataLink::StateChanged);
        connect(dataSource_, &TDataSource::UpdateData, this, &TFieldDataLink::UpdateRecord);
    }
    // The control first learns whether it is active and editing, then shows the value. Reset also
    // drops a pending edit that belonged to the old source or field.
    StateChanged();
    Reset();
}

void TFieldDataLink::SetFieldName(const QString& fieldName)
{
    fieldName_ = fieldName;
    StateChanged();
    Reset();
}

TField* TFieldDataLink::Field() const
{
    TDataSet* dataSet = DataSet();
    // The field is looked up by name on each call: null when the data set is closed or has no
    // field of that name.
    return dataSet && dataSet->Active() ? dataSet->FindField(fieldName_) : nullptr;
}

bool TFieldDataLink::Editing() const
{
    const TDataSetState state = dataSource_ ? dataSource_->State() : TDataSetState::dsInactive;
    return (state == TDataSetState::dsEdit || state == TDataSetState::dsInsert) && CanModify();
}

bool TFieldDataLink::CanModify() const
{
    const TField* field = Field();
    // DataSet() is not null here, because a non-null field was found through it.
    return !readOnly_ && field && !field->ReadOnly() && DataSet()->CanModify();
}

bool TFieldDataLink::Edit()
{
    // dataSource_ is reached only after CanModify succeeded, which needs a field and so a source.
    // Edit starts only from browse; edit and insert already count as editing.
    if (CanModify() && dataSource_->State() == TDataSetState::dsBrowse)
        DataSet()->Edit();
    return Editing();
}

void TFieldDataLink::Reset()
{
    modified_ = false;
    if (OnDataChange)
        OnDataChange();
}

void TFieldDataLink::UpdateRecord()
{
    // With nothing pending, the field keeps its value, so posting does not overwrite it with the
    // control's stale text.
    if (!modified_)
        return;
    if (OnUpdateData)
        OnUpdateData();
    // This is cleared only after the callback returns. If OnUpdateData throws (a value the field
    // refuses), the change stays pending.
    modified_ = false;
}

void TFieldDataLink::DataChanged(TField* field)
{
    if (field && field != Field())
        return;
    Reset();
}

void TFieldDataLink::StateChanged()
{
    // The callbacks fire only when a flag actually changes.
    const bool active = Active();
    if (active != active_) {
        active_ = active;
        if (OnActiveChange)
            OnActiveChange();
    }
    const bool editing = Editing();
    if (editing != editing_) {
        editing_ = editing;
        if (OnEditingChange)
            OnEditingChange();
    }
}
