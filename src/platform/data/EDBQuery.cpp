/*
 * Runs a statement through an engine connection and hands its rows to TDataSet, storing edits back
 * into the table when the result is live. SetSQL tokenizes the text once, to find the parameters
 * and whether the statement is a plain single-table select. InternalOpen binds the parameters,
 * taking a master's fields of the same name where they exist, reads the rows and, with
 * RequestSensitive, fetches the table definition that makes the result live. Posts and deletes
 * turn row lists into column-name maps for the connection; when a hook is set, the work runs
 * inside a transaction. A master's MasterChange reopens the query whenever the bound values could
 * differ.
 */
#include "EDBQuery.h"

#include "platform/engine/EDBComponents.h"
#include "platform/engine/SqlLexer.h"

namespace {

TFieldType FieldTypeOf(SqlType type)
{
    switch (type) {
    case SqlType::Integer: return TFieldType::ftInteger;
    case SqlType::BigInt: return TFieldType::ftLargeint;
    case SqlType::SmallInt: return TFieldType::ftSmallint;
    case SqlType::VarChar: return TFieldType::ftString;
    case SqlType::Clob: return TFieldType::ftMemo;
    case SqlType::Date: return TFieldType::ftDate;
    case SqlType::Timestamp: return TFieldType::ftDateTime;
    case SqlType::Boolean: return TFieldType::ftBoolean;
    case SqlType::Float: return TFieldType::ftFloat;
    case SqlType::Blob: return TFieldType::ftBlob;
    }
    // An engine type not listed above is treated as a string.
    return TFieldType::ftString;
}

std::vector<TDataSet::TFieldDef> FieldDefsOf(const EngineResult& result)
{
    std::vector<TDataSet::TFieldDef> fields;
    for (const EngineField& field : result.Fields)
        fields.push_back({field.Name, FieldTypeOf(field.Type), field.Type == SqlType::VarChar ? field.Size : 0, false});
    return fields;
}

// The table of "SELECT * FROM table [WHERE ...] [ORDER BY ...]": the only
// statements whose rows are the table's own and can be edited in place.
std::optional<QString> SingleTableOf(const std::vector<SqlToken>& tokens)
{
    // Five tokens at least: SELECT, *, FROM, the name and the token after it. "SELECT * FROM T"
    // gives those four plus End and yields "T", while "SELECT * FROM T AS x" fails the next test.
    if (tokens.size() < 5 || !tokens[0].IsWord(u"SELECT") || !tokens[1].IsSymbol(u"*") || !tokens[2].IsWord(u"FROM")
        || !tokens[3].IsName())
        return std::nullopt;
    const SqlToken& after = tokens[4];
    if (after.kind != SqlToken::End && !after.IsWord(u"WHERE") && !after.IsWord(u"ORDER"))
        return std::nullopt;
    // The whole statement is scanned, conditions included, so any of these words anywhere makes
    // the result read-only.
    for (const SqlToken& token : tokens) {
        if (token.IsWord(u"JOIN") || token.IsWord(u"UNION") || token.IsWord(u"GROUP") || token.IsWord(u"DISTINCT"))
            return std::nullopt;
    }
    return tokens[3].text;
}

bool SameParams(const EngineParams& left, const EngineParams& right)
{
    // Lengths must match. Two nulls are equal whatever their type, and a null never equals a
    // non-null. Names are compared with case.
    return std::equal(left.begin(), left.end(), right.begin(), right.end(), [](const auto& a, const auto& b) {
        return a.first == b.first && a.second.isNull() == b.second.isNull() && (a.second.isNull() || a.second == b.second);
    });
}

}  // namespace

TEDBQuery::TEDBQuery(QObject* owner) : TDataSet(owner) {}

void TEDBQuery::SetSQL(const QStringList& lines)
{
    sql_ = lines;
    singleTable_.reset();
    std::vector<TParam> params;
    try {
        const std::vector<SqlToken> tokens = TokenizeSql(sql_.join(u'\n'));
        singleTable_ = SingleTableOf(tokens);
        // Parameters are taken in the order they first appear, each name once without regard to
        // case. ":Kod … :KOD" gives one parameter spelled as first written.
        for (const SqlToken& token : tokens) {
            if (token.kind != SqlToken::Parameter)
                continue;
            const auto same = [&](const TParam& p) { return p.Name.compare(token.text, Qt::CaseInsensitive) == 0; };
            if (std::any_of(params.begin(), params.end(), same))
                continue;
            // A parameter of the same name keeps its type and value.
            const auto kept = std::find_if(params_.begin(), params_.end(), same);
            // A kept parameter also keeps its old spelling of the name. A new one is a string with
            // a null value.
            params.push_back(kept != params_.end() ? *kept : TParam{token.text, TFieldType::ftString, {}});
        }
    } catch (const EEDBError&) {
        // An unfinished statement names no parameters or table yet; running it reports the error.
    }
    // Replaced as a whole, so a parameter the new text no longer names is dropped together with
    // its value.
    params_ = std::move(params);
}

void TEDBQuery::AddSQL(const QString& line)
{
    // Each added line tokenizes the whole text again; an unfinished statement passes through the
    // catch in SetSQL until it is complete.
    QStringList lines = sql_;
    lines.append(line);
    SetSQL(lines);
}

TParam& TEDBQuery::ParamByName(const QString& name)
{
    // Case-insensitive, matching how SetSQL merges names.
    const auto it = std::find_if(params_.begin(), params_.end(),
                                 [&](const TParam& p) { return p.Name.compare(name, Qt::CaseInsensitive) == 0; });
    if (it == params_.end())
        throw EDatabaseError(QStringLiteral("'%1' parametresi bulunamadı.").arg(name));
    return *it;
}

void TEDBQuery::SetMasterSource(TDataSource* master)
{
    // One master at a time. Setting one does not reopen the query; the binding takes effect at the
    // next open or master move.
    if (master_)
        disconnect(master_, nullptr, this, nullptr);
    master_ = master;
    if (master_)
        connect(master_, &TDataSource::MasterChange, this, &TEDBQuery::MasterChanged);
}

void TEDBQuery::MasterChanged()
{
    TDataSet* master = master_ ? master_->DataSet() : nullptr;
    if (!Active() || !master || !master->Active())
        return;
    // A master in edit keeps its record, so the detail stays; a master that
    // starts a new record shows its (empty) detail, not the previous one's.
    if (master->State() != TDataSetState::dsBrowse && SameParams(BoundParams(), openedParams_))
        return;
    // A pending change of the detail is stored before it follows the master.
    CheckBrowseMode();
    Close();
    Open();
}

EngineParams TEDBQuery::BoundParams() const
{
    TDataSet* master = master_ ? master_->DataSet() : nullptr;
    EngineParams bound;
    for (const TParam& param : params_) {
        // Without an open master, or without a master field of that name, the parameter's own
        // Value is bound.
        const TField* field = master && master->Active() ? master->FindField(param.Name) : nullptr;
        bound.emplace_back(param.Name, field ? field->Value() : param.Value);
    }
    return bound;
}

// Looked up on each call, so changing SessionName or DatabaseName takes effect at the next
// statement.
EngineConnection& TEDBQuery::Connection() { return TEDBDatabase::ConnectionOf(SessionName, DatabaseName); }

// Binds like an open, but leaves the rows, the state and openedParams_ alone.
qint64 TEDBQuery::ExecSQL() { return Connection().Execute(sql_.join(u'\n'), BoundParams()).RowsAffected; }

void TEDBQuery::InternalOpen(std::vector<TFieldDef>& fields, std::vector<QVariantList>& rows)
{
    EngineConnection& connection = Connection();
    // Recorded before either branch, so MasterChanged compares against what this open really
    // bound.
    openedParams_ = BoundParams();
    const TDataSet* master = master_ ? master_->DataSet() : nullptr;
    // The copied branch needs fields from an earlier open to copy; on a first open the statement
    // runs to learn the columns. In the copied branch, rows stays empty.
    if (master && master->State() == TDataSetState::dsInsert && !Fields().empty()) {
        // A new master record has no rows of its own until it is stored:
        // nothing to ask the database (on a server, a wait for an answer).
        for (const auto& field : Fields())
            fields.push_back({field->FieldName(), field->DataType(), field->Size(), false});
    } else {
        EngineResult result = connection.Execute(sql_.join(u'\n'), openedParams_);
        fields = FieldDefsOf(result);
        rows = std::move(result.Rows);
    }

    // Reset on each open. A result is live only with a single table, a primary key and exactly as
    // many columns as fields, because RowMap and InternalPost pair columns and values by position.
    liveTable_.reset();
    if (RequestSensitive) {
        std::optional<TableDef> definition = singleTable_ ? connection.Table(*singleTable_) : std::nullopt;
        if (definition && !definition->PrimaryKey.isEmpty() && definition->Columns.size() == fields.size())
            liveTable_ = std::move(definition);
    }

    // Closing the database object (or its session) closes the query.
    TEDBSession* session = TEDBSession::Find(SessionName);
    TEDBDatabase* database = TEDBDatabase::Find(SessionName, DatabaseName);
    // Drops the link from an earlier open so reopening never stacks them. A database object is
    // preferred over its session.
    disconnect(closing_);
    if (database)
        closing_ = connect(database, &TEDBDatabase::Closing, this, &TDataSet::Close);
    else if (session)
        closing_ = connect(session, &TEDBSession::Closing, this, &TDataSet::Close);
}

std::vector<TDataSet::TFieldDef> TEDBQuery::DescribeFields()
{
    // An open query describes its current fields.
    if (Active())
        return TDataSet::DescribeFields();
    // The same statement asked for no row: its columns and their types
    // come back without a record read (on a server, none sent).
    const QString none = QStringLiteral("SELECT * FROM (\n%1\n) AS Described WHERE 1 = 0").arg(sql_.join(u'\n'));
    return FieldDefsOf(Connection().Execute(none, BoundParams()));
}

void TEDBQuery::InternalClose()
{
    // A later database close no longer reaches this query, and CanModify turns false.
    disconnect(closing_);
    liveTable_.reset();
}

std::optional<QString> TEDBQuery::LiveTable() const
{
    return liveTable_ ? std::optional<QString>(liveTable_->Name) : std::nullopt;
}

int TEDBQuery::KeyFieldIndex() const
{
    // A composite key gives no single field to find the record again by.
    if (!liveTable_ || liveTable_->PrimaryKey.size() != 1)
        return -1;
    // The position in the table's columns is also the field's index, since their counts matched on
    // open.
    return liveTable_->IndexOf(liveTable_->PrimaryKey.first());
}

QVariantMap TEDBQuery::RowMap(const QVariantList& row) const
{
    QVariantMap map;
    // Callers come here only with a live table, the only case with column names to map.
    for (std::size_t i = 0; i < liveTable_->Columns.size(); ++i)
        map.insert(liveTable_->Columns[i].Name, row.value(static_cast<qsizetype>(i)));
    return map;
}

void TEDBQuery::InternalPost(const QVariantList& original, QVariantList& values)
{
    if (!liveTable_)
        throw EDatabaseError(QStringLiteral("Sorgunun sonucu salt okunur."));
    const TableDef& table = *liveTable_;
    EngineConnection& connection = Connection();
    // For an update, the connection gets the whole original row and only the columns whose stored
    // value differs. Original [A, null] against [A, ""] counts the second column as changed, since
    // SameStoredValue tells null from empty.
    if (!original.isEmpty()) {
        QVariantMap changed;
        for (std::size_t i = 0; i < table.Columns.size(); ++i) {
            const auto column = static_cast<qsizetype>(i);
            if (!SameStoredValue(values.value(column), original.value(column)))
                changed.insert(table.Columns[i].Name, values.value(column));
        }
        connection.UpdateRow(table.Name, RowMap(original), changed);
        return;
    }

    // Null columns are left out of the insert, so the table fills them in itself.
    QVariantMap given;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const QVariant value = values.value(static_cast<qsizetype>(i));
        if (!value.isNull())
            given.insert(table.Columns[i].Name, value);
    }
    // The stored row, with the identity and the defaults the table filled in.
    if (!BeforeInsertRow) {
        values = connection.InsertRow(table.Name, given);
        return;
    }
    // The hook reads and adds values in the same transaction that inserts the row, and sees the
    // given map before the insert uses it.
    connection.InTransactionDo([&] {
        BeforeInsertRow(connection, given);
        values = connection.InsertRow(table.Name, given);
    });
}

void TEDBQuery::InternalDelete(const QVariantList& original)
{
    if (!liveTable_)
        throw EDatabaseError(QStringLiteral("Sorgunun sonucu salt okunur."));
    EngineConnection& connection = Connection();
    const QVariantMap row = RowMap(original);
    if (!AfterDeleteRow)
        return connection.DeleteRow(liveTable_->Name, row);
    // The row is deleted first; the hook then gets the deleted row's values by column name, in the
    // same transaction.
    connection.InTransactionDo([&] {
        connection.DeleteRow(liveTable_->Name, row);
        AfterDeleteRow(connection, row);
    });
}
