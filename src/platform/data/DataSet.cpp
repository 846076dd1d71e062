/*
 * Keeps a table of records as rows of QVariant values, with a current position, bof/eof flags and
 * a state (inactive, browse, edit, insert). Edit and insert work on buffer_: Post passes it
 * through InternalPost and stores it in rows_, while Cancel drops it. Load takes field definitions
 * and rows from InternalOpen, and every change runs between the Before/After events and the
 * Internal* hooks. Locate searches one column, using hash indexes that are built on demand, kept
 * up to date on appends and edits, and dropped when rows shift. Notify emits Notified for controls
 * and CurrentChanged for events that move or replace the current record.
 */
#include "DataSet.h"

#include "platform/engine/TurkishText.h"

#include <algorithm>

namespace {

// What Locate accepts in the key column, and what an index may look up for
// it (no key: every record is tested).
struct TLocateTest {
    // Applied to the stored value of the key column in each candidate row.
    std::function<bool(const QVariant&)> Matches;
    // The kind of index that can answer the search; when empty, every row is scanned.
    std::optional<TLocateIndex::TKey> Key;
    // The value hashed for the index: the folded or plain text for text fields, otherwise the
    // converted value.
    QVariant Sought;
};

// A null value matches only null stored values and uses no index. For text with CaseInsensitive,
// both sides go through TurkishText::Fold, and a null stored value never matches.
TLocateTest LocateTestOf(const TField& field, const QVariant& value, TLocateOptions options)
{
    if (value.isNull())
        return {[](const QVariant& stored) { return stored.isNull(); }, std::nullopt, {}};
    if (field.IsText()) {
        const QString needle = options.CaseInsensitive ? TurkishText::Fold(value.toString()) : value.toString();
        const auto matches = [needle, options](const QVariant& stored) {
            if (stored.isNull())
                return false;
            const QString text = options.CaseInsensitive ? TurkishText::Fold(stored.toString()) : stored.toString();
            return options.PartialKey ? text.startsWith(needle) : text == needle;
        };
        // A prefix match cannot be answered by an equality hash, so a partial search scans: "ab"
        // finds "ab" and "abc".
        if (options.PartialKey)
            return {matches, std::nullopt, {}};
        return {matches, options.CaseInsensitive ? TLocateIndex::TKey::FoldedText : TLocateIndex::TKey::Text, needle};
    }
    QVariant wanted;
    // Non-text values are converted to the field's type first, so that QVariant equality compares
    // like with like.
    try {
        wanted = field.Converted(value);
    } catch (const EDatabaseError&) {
        return {[](const QVariant&) { return false; }, std::nullopt, {}};  // no record holds a value the field cannot
    }
    return {[wanted](const QVariant& stored) { return stored == wanted; }, TLocateIndex::TKey::Value, wanted};
}

}  // namespace

TDataSet::TDataSet(QObject* owner) : QObject(owner) {}

TDataSet::~TDataSet() = default;

// deUpdateRecord still goes out while controls are disabled, so that controls can put pending
// input into the buffer before Post or CheckBrowseMode reads it.
void TDataSet::NotifyControls(TDataEvent event, TField* field)
{
    if (disableCount_ == 0 || event == TDataEvent::deUpdateRecord)
        emit Notified(event, field);
}

void TDataSet::Notify(TDataEvent event, TField* field)
{
    NotifyControls(event, field);
    // This signal is sent whatever disableCount_ is.
    if (event == TDataEvent::deRecordChange || event == TDataEvent::deDataSetChange || event == TDataEvent::deDataSetScroll)
        emit CurrentChanged();
}

void TDataSet::EnableControls()
{
    // Details followed all along; only the controls catch up.
    if (disableCount_ > 0 && --disableCount_ == 0) {
        NotifyControls(TDataEvent::deUpdateState);
        NotifyControls(TDataEvent::deDataSetChange);
    }
}

void TDataSet::SetState(TDataSetState state)
{
    // Setting the same state twice sends no deUpdateState.
    if (state_ == state)
        return;
    state_ = state;
    Notify(TDataEvent::deUpdateState);
}

void TDataSet::CheckActive() const
{
    if (!Active())
        throw EDatabaseError(QStringLiteral("Veri kümesi kapalıyken bu işlem yapılamaz."));
}

void TDataSet::SetActive(bool active)
{
    if (active == Active())
        return;
    // AfterScroll fires on open only when there is a record to stand on.
    if (active) {
        Fire(BeforeOpen);
        Load();
        SetState(TDataSetState::dsBrowse);
        Notify(TDataEvent::deDataSetChange);
        Fire(AfterOpen);
        if (!IsEmpty())
            Fire(AfterScroll);
        return;
    }
    // fields_ stays after close, so a later Load can keep the same TField objects.
    Fire(BeforeClose);
    InternalClose();
    rows_.clear();
    locateIndexes_.clear();
    buffer_.clear();
    current_ = -1;
    bof_ = eof_ = true;
    modified_ = false;
    SetState(TDataSetState::dsInactive);
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterClose);
}

std::vector<TDataSet::TFieldDef> TDataSet::DescribeFields()
{
    // Empty while the dataset is inactive.
    std::vector<TFieldDef> defs;
    if (Active())
        for (const auto& field : fields_)
            defs.push_back({field->FieldName(), field->DataType(), field->Size(), field->ReadOnly(), field->Required()});
    return defs;
}

void TDataSet::Load()
{
    std::vector<TFieldDef> defs;
    std::vector<QVariantList> rows;
    // Only name, type and size are compared. A field that is kept does not take ReadOnly or
    // Required from the new definitions.
    InternalOpen(defs, rows);
    // Fields of the same layout stay, so that whoever holds one keeps it.
    const bool sameLayout = defs.size() == fields_.size()
                            && std::equal(defs.begin(), defs.end(), fields_.begin(), [](const TFieldDef& def, const auto& field) {
                                   return def.Name == field->FieldName() && def.Type == field->DataType()
                                          && def.Size == field->Size();
                               });
    if (!sameLayout) {
        fields_.clear();
        for (const TFieldDef& def : defs) {
            // The index is the field's position in fields_, which is also its column in every row.
            fields_.push_back(std::make_unique<TField>(*this, def.Name, def.Type, def.Size, static_cast<int>(fields_.size())));
            fields_.back()->SetReadOnly(def.ReadOnly);
            fields_.back()->SetRequired(def.Required);
        }
    }
    rows_ = std::move(rows);
    // Indexes built over the old rows would point to the wrong records.
    locateIndexes_.clear();
    // An empty result leaves current_ at -1, with bof and eof both true.
    current_ = rows_.empty() ? -1 : 0;
    bof_ = true;
    eof_ = rows_.empty();
}

// A new record being inserted counts, even when rows_ is empty.
bool TDataSet::IsEmpty() const { return rows_.empty() && state_ != TDataSetState::dsInsert; }

int TDataSet::RecordCount() const { return static_cast<int>(rows_.size()); }

// Counts from one. In insert mode it gives the position the new record will take, and an empty
// browse gives 0.
int TDataSet::RecNo() const
{
    if (state_ == TDataSetState::dsInsert)
        return static_cast<int>(insertAt_) + 1;
    return static_cast<int>(current_) + 1;
}

TField* TDataSet::FindField(const QString& name) const
{
    for (const auto& field : fields_) {
        if (field->FieldName().compare(name, Qt::CaseInsensitive) == 0)
            return field.get();
    }
    return nullptr;
}

TField& TDataSet::FieldByName(const QString& name) const
{
    TField* field = FindField(name);
    if (!field)
        throw EDatabaseError(QStringLiteral("'%1' alanı bulunamadı.").arg(name));
    return *field;
}

QVariant TDataSet::FieldValue(int index) const
{
    const auto i = static_cast<qsizetype>(index);
    // In edit or insert mode, values come from the buffer, and a slot past its end reads as null.
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return i < buffer_.size() ? buffer_.at(i) : QVariant();
    if (current_ < 0 || current_ >= static_cast<qsizetype>(rows_.size()))
        return {};
    return rows_[static_cast<std::size_t>(current_)].value(i);
}

QVariant TDataSet::RecordValue(int record, int field) const
{
    if (record < 0 || record >= static_cast<int>(rows_.size()))
        return {};
    return rows_[static_cast<std::size_t>(record)].value(field);
}

// buffer_ must already hold this field's slot. StartInsert and Edit size it to the field count.
void TDataSet::SetFieldValue(const TField& field, const QVariant& value)
{
    buffer_[field.Index()] = value;
    modified_ = true;
    Notify(TDataEvent::deFieldChange, const_cast<TField*>(&field));
}

void TDataSet::MarkModified()
{
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        modified_ = true;
}

// Before any move, a pending edit is finished. Controls are first asked to write their input; then
// the edit is posted if anything was set, otherwise cancelled, so an untouched new record
// disappears.
void TDataSet::CheckBrowseMode()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    Notify(TDataEvent::deUpdateRecord);
    if (modified_)
        Post();
    else
        Cancel();
}

void TDataSet::UpdateRecord()
{
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        Notify(TDataEvent::deUpdateRecord);
}

void TDataSet::MoveTo(qsizetype row)
{
    // Clamps to the existing rows: with 5 rows, 7 gives 4 and -2 gives 0.
    current_ = rows_.empty() ? -1 : std::clamp<qsizetype>(row, 0, static_cast<qsizetype>(rows_.size()) - 1);
}

void TDataSet::First()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveTo(0);
    bof_ = true;
    eof_ = rows_.empty();
    Notify(TDataEvent::deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::Last()
{
    CheckBrowseMode();
    Fire(BeforeScroll);
    MoveTo(static_cast<qsizetype>(rows_.size()) - 1);
    eof_ = true;
    bof_ = rows_.empty();
    Notify(TDataEvent::deDataSetScroll);
    Fire(AfterScroll);
}

void TDataSet::Next() { MoveBy(1); }

void TDataSet::Prior() { MoveBy(-1); }

// Returns how far it really moved. With 5 rows at index 3, MoveBy(4) targets 7, sets eof, lands on
// 4 and returns 1. A further forward call returns 0 without firing any events.
int TDataSet::MoveBy(int distance)
{
    CheckBrowseMode();
    if (distance == 0 || (distance > 0 && eof_) || (distance < 0 && bof_))
        return 0;
    Fire(BeforeScroll);
    const qsizetype last = static_cast<qsizetype>(rows_.size()) - 1;
    const qsizetype target = current_ + distance;
    const qsizetype from = current_;
    bof_ = eof_ = false;
    if (target > last)
        eof_ = true;
    if (target < 0)
        bof_ = true;
    MoveTo(target);
    Notify(TDataEvent::deDataSetScroll);
    Fire(AfterScroll);
    return static_cast<int>(current_ - from);
}

void TDataSet::Append() { StartInsert(true); }

void TDataSet::Insert() { StartInsert(false); }

void TDataSet::StartInsert(bool atEnd)
{
    CheckBrowseMode();
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Veri kümesi salt okunur; kayıt eklenemez."));
    Fire(BeforeInsert);
    Fire(BeforeScroll);
    buffer_ = QVariantList(static_cast<qsizetype>(fields_.size()));
    // Append, or any insert into an empty set, goes to the end; Insert goes before the current
    // row.
    insertAt_ = atEnd || current_ < 0 ? static_cast<qsizetype>(rows_.size()) : current_;
    SetState(TDataSetState::dsInsert);
    Fire(OnNewRecord);
    // Values set in OnNewRecord do not count as changes, so CheckBrowseMode still cancels a record
    // the user never touched.
    modified_ = false;
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterInsert);
    Fire(AfterScroll);
}

void TDataSet::Edit()
{
    CheckActive();
    if (state_ == TDataSetState::dsEdit || state_ == TDataSetState::dsInsert)
        return;
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Veri kümesi salt okunur; kayıt değiştirilemez."));
    // Editing an empty dataset starts an append instead.
    if (rows_.empty())
        return Append();
    Fire(BeforeEdit);
    RunWithErrorEvent(OnEditError, [&] { InternalEdit(rows_[static_cast<std::size_t>(current_)]); });
    buffer_ = rows_[static_cast<std::size_t>(current_)];
    modified_ = false;
    SetState(TDataSetState::dsEdit);
    Notify(TDataEvent::deRecordChange);
    Fire(AfterEdit);
}

void TDataSet::Post()
{
    CheckActive();
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    // Controls write their input before the Required check reads the fields.
    Notify(TDataEvent::deUpdateRecord);
    for (const auto& field : fields_) {
        if (field->Required() && field->IsNull())
            throw EDatabaseError(QStringLiteral("'%1' alanı boş bırakılamaz.").arg(field->DisplayLabel()));
    }
    Fire(BeforePost);
    const bool inserting = state_ == TDataSetState::dsInsert;
    RunWithErrorEvent(OnPostError, [&] {
        QVariantList values = buffer_;
        // InternalPost receives the old row (empty when inserting) and a copy of the buffer it may
        // change. Its result becomes the stored record.
        InternalPost(inserting ? QVariantList() : rows_[static_cast<std::size_t>(current_)], values);
        buffer_ = std::move(values);
    });
    if (state_ != (inserting ? TDataSetState::dsInsert : TDataSetState::dsEdit))
        return;  // an error handler settled the record (cancelled, refreshed) and retried nothing
    if (inserting) {
        // An insert at the end keeps every index valid, so each index just takes the new row. An
        // insert in the middle shifts the rows after it.
        const bool appended = insertAt_ == static_cast<qsizetype>(rows_.size());
        rows_.insert(rows_.begin() + insertAt_, buffer_);
        current_ = insertAt_;
        if (!appended)
            locateIndexes_.clear();  // the rows after it moved
        for (TLocateIndex& index : locateIndexes_)
            index.Append(current_, buffer_);
    }
    // A record posted as it was read changes nothing the controls or the
    // details show: they are not told to read it again (a detail on a
    // server would wait for its rows once more).
    bool changed = true;
    if (!inserting) {
        QVariantList& row = rows_[static_cast<std::size_t>(current_)];
        // When every stored value is the same, changed stays false and no deDataSetChange is sent.
        changed = !std::equal(row.begin(), row.end(), buffer_.begin(), buffer_.end(), SameStoredValue);
        // Indexes are given the old and the new values before the row is replaced.
        for (TLocateIndex& index : locateIndexes_)
            index.Change(current_, row, buffer_);
        row = buffer_;
    }
    buffer_.clear();
    modified_ = false;
    bof_ = eof_ = false;
    SetState(TDataSetState::dsBrowse);
    if (changed)
        Notify(TDataEvent::deDataSetChange);
    Fire(AfterPost);
}

void TDataSet::Cancel()
{
    if (state_ != TDataSetState::dsEdit && state_ != TDataSetState::dsInsert)
        return;
    // rows_ is never touched, so an edited record stays as it was read, and a pending insert
    // leaves no row behind.
    Fire(BeforeCancel);
    buffer_.clear();
    modified_ = false;
    SetState(TDataSetState::dsBrowse);
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterCancel);
}

void TDataSet::Delete()
{
    CheckActive();
    // Deleting while inserting just cancels the new record.
    if (state_ == TDataSetState::dsInsert)
        return Cancel();
    if (rows_.empty())
        throw EDatabaseError(QStringLiteral("Silinecek kayıt yok."));
    if (!CanModify())
        throw EDatabaseError(QStringLiteral("Veri kümesi salt okunur; kayıt silinemez."));
    Fire(BeforeDelete);
    Fire(BeforeScroll);
    RunWithErrorEvent(OnDeleteError, [&] { InternalDelete(rows_[static_cast<std::size_t>(current_)]); });
    if (current_ < 0 || current_ >= static_cast<qsizetype>(rows_.size()))
        return;  // an error handler refreshed the records
    rows_.erase(rows_.begin() + current_);
    locateIndexes_.clear();  // the rows after it moved
    buffer_.clear();
    modified_ = false;
    // The next row takes the place of the deleted one. Deleting the last row moves back: with 3
    // rows, deleting index 2 leaves current_ at 1.
    MoveTo(current_);
    bof_ = current_ <= 0;
    eof_ = rows_.empty();
    SetState(TDataSetState::dsBrowse);
    Notify(TDataEvent::deDataSetChange);
    Fire(AfterDelete);
    Fire(AfterScroll);
}

void TDataSet::Refresh()
{
    CheckBrowseMode();
    // Tries to return to the same record by its key value after reloading. With no key field, a
    // null key or a key that is gone, it falls back to the old position, clamped to the new rows.
    const int key = KeyFieldIndex();
    const QVariant keyValue = key >= 0 ? FieldValue(key) : QVariant();
    const qsizetype position = current_;
    Load();
    qsizetype found = -1;
    for (qsizetype i = 0; key >= 0 && !keyValue.isNull() && i < static_cast<qsizetype>(rows_.size()); ++i) {
        if (rows_[static_cast<std::size_t>(i)].at(key) == keyValue) {
            found = i;
            break;
        }
    }
    MoveTo(found >= 0 ? found : position);
    bof_ = current_ <= 0;
    eof_ = rows_.empty();
    Notify(TDataEvent::deDataSetChange);
}

bool TDataSet::Locate(const QString& keyField, const QVariant& value, TLocateOptions options)
{
    // A pending edit is finished before the search, because the position may change.
    CheckBrowseMode();
    const TField& field = FieldByName(keyField);
    const int column = field.Index();
    const TLocateTest test = LocateTestOf(field, value, options);
    const auto matches = [&](qsizetype row) { return test.Matches(rows_[static_cast<std::size_t>(row)].at(column)); };
    // When SoughtHash gives no hash, the search falls back to a full scan.
    const std::optional<size_t> hash = test.Key ? TLocateIndex::SoughtHash(test.Sought, *test.Key) : std::nullopt;
    std::optional<qsizetype> found;
    if (hash) {
        found = LocateIndex(column, *test.Key).First(*hash, matches);
    } else {
        for (qsizetype row = 0; !found && row < static_cast<qsizetype>(rows_.size()); ++row) {
            if (matches(row))
                found = row;
        }
    }
    // When nothing is found, the position stays and no scroll events fire.
    if (!found)
        return false;
    Fire(BeforeScroll);
    MoveTo(*found);
    bof_ = eof_ = false;
    Notify(TDataEvent::deDataSetScroll);
    Fire(AfterScroll);
    return true;
}

TLocateIndex& TDataSet::LocateIndex(int column, TLocateIndex::TKey key)
{
    // One index per column and key kind, built on first use and reused until rows shift or are
    // reloaded.
    const auto held = std::find_if(locateIndexes_.begin(), locateIndexes_.end(),
                                   [&](const TLocateIndex& index) { return index.Column() == column && index.Key() == key; });
    if (held != locateIndexes_.end())
        return *held;
    return locateIndexes_.emplace_back(column, key, rows_);
}

void TDataSet::RunWithErrorEvent(const TDataSetErrorEvent& handler, const std::function<void()>& work)
{
    // EAbort passes straight through, without reaching the handler. Other errors go to the
    // handler, which defaults to daFail.
    for (;;) {
        try {
            work();
            return;
        } catch (const EAbort&) {
            throw;
        } catch (const Exception& error) {
            TDataAction action = TDataAction::daFail;
            if (handler)
                handler(*this, error, action);
            // daFail rethrows the original error, and daAbort turns it into a silent EAbort. Any
            // other action runs the work again.
            if (action == TDataAction::daFail)
                throw;
            if (action == TDataAction::daAbort)
                throw EAbort();
        }
    }
}
