/*
 * Serves one database of a backend through a named Qt SQL connection. It keeps the table
 * definitions read from the metadata table and writes data statements in the backend's SQL through
 * the SqlFlavor. Prepared statements and plans are cached by their SQL text. Rows are stored with
 * checks against their original values. Every public step runs inside Watched, which turns a
 * dropped server connection into a Connection error and reopens the connection at the next call.
 * In a batch, Guarded wraps each statement in a savepoint that travels ahead of it. The caches are
 * cleared whenever definitions change, and definitions are reloaded after rollbacks and failed
 * guarded statements.
 */
#include "EngineConnection.h"

#include <QSet>

#include <utility>

namespace {

// Table keys are lower-cased, so lookups ignore case.
QString Key(const QString& name) { return name.toLower(); }

// Enough for the statements of the program's tables and their records.
constexpr std::size_t KeptStatements = 64;

// What the user is told when the server ended the connection: whether
// the work was lost or may have been done, and that the program goes on.
EEDBError ConnectionLostError(bool transactionLost)
{
    const QString outcome = transactionLost
                                ? QStringLiteral("Süren işlem yarıda kaldı; bu işlemdeki değişiklikler saklanmadı.")
                                : QStringLiteral("Son işlemin sunucuda yapılıp yapılmadığı bilinmiyor; kayıtları kontrol ediniz.");
    return {EEDBError::Connection,
            QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi (sunucu yeniden başlatılmış ya da bağlantıyı "
                           "kapatmış olabilir). %1 Bir sonraki işlemde sunucuya yeniden bağlanılacak.").arg(outcome)};
}

}  // namespace

// The statement cache builds statements through the flavor on this connection. The constructor
// prepares the connection, creates the metadata table with the flavor's SQL and loads the
// definitions. A failure at any step throws, so no object exists without its definitions.
EngineConnection::EngineConnection(const SqlFlavor& flavor, const QString& connectionName, QString databaseName,
                                   QStringList sessionSql)
    : flavor_(flavor),
      connectionName_(connectionName),
      databaseName_(std::move(databaseName)),
      statements_([this](const QString& sql) { return flavor_.NewStatement(Db(), sql); }, KeptStatements),
      plans_(KeptStatements),
      sessionSql_(std::move(sessionSql))
{
    QSqlDatabase db = Db();
    flavor_.Prepare(db);
    QSqlQuery query(db);
    if (!query.exec(flavor_.MetadataTableSql()))
        throw flavor_.Translate(query.lastError(), nullptr);
    LoadDefinitions();
}

EngineConnection::~EngineConnection()
{
    // Cached statements go first, then any open transaction is rolled back.
    statements_.Clear();  // a connection closes only without open statements
    {
        QSqlDatabase db = Db();
        if (inTransaction_)
            db.rollback();
        db.close();
    }
    // The inner block destroys the local QSqlDatabase handle before removeDatabase, because Qt
    // expects no handle to a connection to be alive when it is removed.
    QSqlDatabase::removeDatabase(connectionName_);
}

QSqlDatabase EngineConnection::Db() const { return QSqlDatabase::database(connectionName_, false); }

// After a loss, a call made while a transaction is still marked open fails at once without
// reconnecting. Rollback clears that mark, and the next call then reopens. transactionLost is read
// before the step runs. A commit passes committing, so a loss during the commit is reported as
// "unknown whether done" rather than "lost".
void EngineConnection::Watched(const std::function<void()>& step, bool committing)
{
    if (lost_) {
        // The server dropped the open transaction with the connection.
        if (inTransaction_)
            throw ConnectionLostError(true);
        Reopen();
    }
    const bool transactionLost = inTransaction_ && !committing;
    try {
        step();
    } catch (const EEDBError&) {
        // An error is treated as a lost connection only when the flavor sees the connection gone;
        // all other errors are rethrown unchanged.
        if (!lost_ && !flavor_.ConnectionLost(Db()))
            throw;
        lost_ = true;
        throw ConnectionLostError(transactionLost);
    }
}

void EngineConnection::Reopen()
{
    // Cached statements and plans belong to the old connection and are dropped first.
    DefinitionsChanged();  // statements prepared on the old connection went with it
    QSqlDatabase db = Db();
    db.close();
    if (!db.open())
        throw EEDBError(EEDBError::Connection,
                        QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi ve yeniden kurulamadı. Sunucunun "
                                       "çalıştığını ve ağ bağlantısını kontrol edip işlemi tekrarlayınız. (%1)")
                            .arg(db.lastError().databaseText().trimmed()));
    flavor_.Prepare(db);
    QSqlQuery query(db);
    // The session statements run again, because a new connection starts without them.
    for (const QString& sql : std::as_const(sessionSql_)) {
        if (!query.exec(sql))
            throw flavor_.Translate(query.lastError(), nullptr);
    }
    LoadDefinitions();
    // lost_ is cleared only once everything has succeeded, so a failed reopen is tried again at
    // the next call.
    lost_ = false;
}

// Statements kept for the old definitions may name other tables, columns
// and spellings, or return other columns.
void EngineConnection::DefinitionsChanged()
{
    statements_.Clear();
    plans_.Clear();
}

void EngineConnection::LoadDefinitions()
{
    DefinitionsChanged();
    tables_.clear();
    QSqlQuery query(Db());
    // One unreadable definition fails the whole load with Damaged; tables_ is already empty by
    // then.
    if (!query.exec(QStringLiteral("SELECT \"Definition\", \"Version\" FROM %1").arg(QuoteSqlName(SqlFlavor::MetadataTable))))
        throw flavor_.Translate(query.lastError(), nullptr);
    while (query.next()) {
        std::optional<TableDef> table = DefinitionFromJson(query.value(0).toString().toUtf8());
        if (!table)
            throw EEDBError(EEDBError::Damaged,
                            QStringLiteral("'%1' veritabanının tablo tanımları bozuk.").arg(databaseName_));
        // The Version column overrides whatever version the JSON holds.
        table->Version = query.value(1).toDouble();
        tables_[Key(table->Name)] = *table;
    }
}

void EngineConnection::SaveDefinition(const TableDef& table)
{
    const QString metadata = QuoteSqlName(SqlFlavor::MetadataTable);
    // The old row is deleted and a new one inserted, which replaces the definition; the callers
    // shown run this inside InTransactionDo.
    Run(QStringLiteral("DELETE FROM %1 WHERE \"Name\" = :Name").arg(metadata), {{"Name", table.Name}}, nullptr);
    Run(QStringLiteral("INSERT INTO %1 (\"Name\", \"Version\", \"Definition\") VALUES (:Name, :Version, :Definition)")
            .arg(metadata),
        {{"Name", table.Name}, {"Version", table.Version}, {"Definition", QString::fromUtf8(DefinitionToJson(table))}},
        nullptr);
    tables_[Key(table.Name)] = table;
    // The caches are cleared after tables_ is updated, so the next plans see the new definition.
    DefinitionsChanged();
}

std::optional<TableDef> EngineConnection::Table(const QString& name) const
{
    const auto it = tables_.find(Key(name));
    return it == tables_.end() ? std::nullopt : std::optional<TableDef>(it->second);
}

QStringList EngineConnection::TableNames() const
{
    QStringList names;
    for (const auto& [key, table] : tables_)
        names.append(table.Name);
    return names;
}

const TableDef& EngineConnection::RequireTable(const QString& name) const
{
    const auto it = tables_.find(Key(name));
    if (it == tables_.end())
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanında '%2' tablosu yok.").arg(databaseName_, name));
    return it->second;
}

// ahead_ is emptied as it is taken, which tells Guarded that a statement was sent. If the flavor
// cannot send the waiting statements with this one, each runs on its own first, without
// parameters; for example, a lock followed by a savepoint makes two runs before sql.
EngineResult EngineConnection::Run(const QString& sql, const EngineParams& params, const TableDef* table,
                                   const BackendStatement::ColumnLookup& columnOf)
{
    // Every statement is kept: the same ones come again for every record
    // (an insert, the read of a detail). What waits for the next statement
    // (a savepoint, a lock) goes first: with it on a server, alone before it
    // on a backend in this process, which has no wait to save.
    QStringList ahead = std::exchange(ahead_, {});
    if (!flavor_.SendsAheadTogether()) {
        for (const QString& first : ahead)
            statements_.Run(first, {}, {}, nullptr);
        ahead.clear();
    }
    return statements_.Run(sql, params, columnOf, table, ahead);
}

void EngineConnection::RunNative(const QString& sql)
{
    // The text goes straight to the connection, without parsing, plans or the statement cache.
    Watched([&] {
        QSqlQuery query(Db());
        if (!query.exec(sql))
            throw flavor_.Translate(query.lastError(), nullptr);
    });
}

void EngineConnection::StartTransaction()
{
    // Transactions do not nest here; InTransactionDo and InBatchDo join an open one instead.
    if (inTransaction_)
        throw EEDBError(EEDBError::Backend, QStringLiteral("'%1' veritabanında zaten bir işlem açık.").arg(databaseName_));
    Watched([&] {
        QSqlDatabase db = Db();
        if (!db.transaction())
            throw flavor_.Translate(db.lastError(), nullptr);
    });
    // Set only after the backend started the transaction.
    inTransaction_ = true;
}

void EngineConnection::Commit()
{
    // These are cleared before the commit runs. If the commit fails, inTransaction_ stays true,
    // and the caller must roll back, as InTransactionDo does.
    savepointOpen_ = false;  // the commit releases it
    ahead_.clear();          // a lock no statement followed has nothing to guard
    Watched(
        [&] {
            QSqlDatabase db = Db();
            if (!db.commit())
                throw flavor_.Translate(db.lastError(), nullptr);
        },
        true);
    inTransaction_ = false;
}

void EngineConnection::Rollback()
{
    QSqlDatabase db = Db();
    // All state is reset first, so even a throwing rollback leaves the object outside any
    // transaction.
    inTransaction_ = false;
    inBatch_ = false;
    savepointOpen_ = false;
    ahead_.clear();
    // The server rolled back when it ended the connection; opening it
    // anew loads the definitions.
    if (lost_)
        return;
    if (!db.rollback()) {
        // A rollback that fails because the connection is gone is not an error: the server already
        // discarded the work, and the next Watched call reopens.
        lost_ = flavor_.ConnectionLost(db);
        if (lost_)
            return;
        throw flavor_.Translate(db.lastError(), nullptr);
    }
    // tables_ may hold definitions saved inside the discarded transaction, so they are read back
    // from the database.
    LoadDefinitions();  // definitions changed inside the transaction are void
}

void EngineConnection::InTransactionDo(const std::function<void()>& work)
{
    // Inside an open transaction the work simply joins it; committing or rolling back is left to
    // the outer owner.
    if (inTransaction_)
        return work();
    StartTransaction();
    try {
        work();
        Commit();
    } catch (...) {
        Rollback();
        throw;
    }
}

// Unlike InTransactionDo, an error still commits what the work stored before it; Guarded
// savepoints undo only the failing statement. If that commit fails, everything is rolled back and
// the commit's error is raised in place of the work's.
void EngineConnection::InBatchDo(const std::function<void()>& work)
{
    if (inTransaction_)
        return work();
    StartTransaction();
    inBatch_ = true;
    const auto finish = [this] {
        inBatch_ = false;
        try {
            Commit();
        } catch (...) {
            Rollback();
            throw;
        }
    };
    try {
        work();
    } catch (...) {
        finish();  // what was stored before the error stays
        throw;
    }
    finish();
}

void EngineConnection::Guarded(const std::function<void()>& statement)
{
    // Only the outermost statement of a step gets a savepoint. Nested runs, such as an identity
    // sync or a conflict check, run within it.
    if (!inBatch_ || guarding_)
        return statement();
    // A failing statement must not take the batch's earlier statements with
    // it (PostgreSQL aborts the whole transaction otherwise). The savepoint
    // goes to the backend with the first statement, in the same step, and
    // is released with the next one's: a step each, not three.
    const QString savepoint = QStringLiteral("SAVEPOINT parvo_statement");
    const QString release = QStringLiteral("RELEASE SAVEPOINT parvo_statement");
    const qsizetype before = ahead_.size();  // a lock may wait for the next statement already
    // The first guarded statement queues [savepoint]; every later one queues [release, savepoint],
    // so the previous savepoint is released in the same trip that sets the next one.
    ahead_ += savepointOpen_ ? QStringList{release, savepoint} : QStringList{savepoint};
    // What goes ahead of the first statement is sent with it; a step that
    // ran no statement takes its own back.
    const auto unsent = [&] {
        // Run empties ahead_ when it sends it, so a non-empty ahead_ means no statement ran. It is
        // then cut back to its earlier size, which removes the savepoint entries but keeps a lock
        // queued before them.
        const bool sent = ahead_.isEmpty();
        if (!sent)
            ahead_.resize(before);
        return !sent;
    };
    guarding_ = true;
    try {
        statement();
    } catch (...) {
        guarding_ = false;
        // When the savepoint went out with a statement, rolling back to it and releasing it undoes
        // only this statement and keeps the batch's earlier ones.
        const bool made = !unsent();  // else no statement ran, and the earlier savepoint stays
        if (made) {
            savepointOpen_ = false;
            Run(QStringLiteral("ROLLBACK TO SAVEPOINT parvo_statement"), {}, nullptr);
            Run(release, {}, nullptr);
        }
        // The failed statement may have updated tables_ before failing, so definitions are
        // reloaded from the database.
        LoadDefinitions();
        throw;
    }
    guarding_ = false;
    // A savepoint is open if this statement sent one; otherwise the earlier state stays.
    savepointOpen_ = !unsent() || savepointOpen_;
}

EngineResult EngineConnection::Execute(const QString& sql, const EngineParams& params)
{
    EngineResult result;
    Watched([&] {
        // The same reads come again and again (a detail for every record):
        // a data statement is written in the backend's SQL once.
        if (const DataPlan* plan = plans_.Find(sql))
            return Guarded([&] { result = RunPlan(*plan, params); });
        const SqlStatement statement = ParseSqlStatement(sql);
        Guarded([&] { result = RunStatement(sql, statement, params); });
    });
    return result;
}

EngineResult EngineConnection::RunStatement(const QString& sql, const SqlStatement& statement, const EngineParams& params)
{
    EngineResult result;
    std::visit(
        [&](const auto& s) {
            using T = std::decay_t<decltype(s)>;
            if constexpr (std::is_same_v<T, DataStatement>) {
                // The plan is kept under the caller's SQL text, so the next call with the same
                // text finds it in Execute.
                result = RunPlan(plans_.Keep(sql, PlanOf(s)), params);
            } else if constexpr (std::is_same_v<T, CreateTableStatement>) {
                CreateTable(s);
            } else if constexpr (std::is_same_v<T, AlterTableStatement>) {
                AlterTable(s);
            } else if constexpr (std::is_same_v<T, TableStatement>) {
                RunTableStatement(s);
            } else {
                // Database statements run only on connections given these callbacks; elsewhere
                // they fail with Syntax.
                const bool create = std::is_same_v<T, CreateDatabaseStatement>;
                if ((create && !OnCreateDatabase) || (!create && !OnDropDatabase))
                    throw EEDBError(EEDBError::Syntax, QStringLiteral("Veritabanları yalnız \"Configuration\" veritabanında "
                                                                      "oluşturulur ve silinir."));
                if constexpr (std::is_same_v<T, CreateDatabaseStatement>)
                    OnCreateDatabase(s);
                else
                    OnDropDatabase(s);
            }
        },
        statement);
    return result;
}

void EngineConnection::CreateTable(const CreateTableStatement& statement)
{
    // An existing name is refused before any transaction starts.
    if (tables_.count(Key(statement.Table.Name)))
        throw EEDBError(EEDBError::AlreadyExists,
                        QStringLiteral("'%1' veritabanında '%2' tablosu zaten var.").arg(databaseName_, statement.Table.Name));
    InTransactionDo([&] {
        // The table and its definition are stored in one transaction, so a failure leaves neither.
        Run(flavor_.CreateTableSql(statement.Table, statement.Table.Name), {}, &statement.Table);
        SaveDefinition(statement.Table);
    });
}

void EngineConnection::AlterTable(const AlterTableStatement& statement)
{
    const TableDef from = RequireTable(statement.Table);
    const TableDef to = ApplyAlter(from, statement);
    // With no clauses, ALTER only saves the new definition (its version); the data is not copied.
    const bool onlyVersion = statement.Clauses.empty();
    InTransactionDo([&] {
        if (!onlyVersion) {
            QSet<QString> dropped;
            for (const AlterClause& clause : statement.Clauses) {
                if (clause.kind == AlterClause::DropColumn)
                    dropped.insert(Key(clause.Name));
            }
            // For each new column, this holds the old column to copy from, or an empty text. A
            // column that is dropped and added again under the same name, for example DROP B, ADD
            // B, starts empty.
            std::vector<QString> sourceOf;
            for (const ColumnDef& column : to.Columns) {
                const int old = from.IndexOf(column.Name);
                sourceOf.push_back(old >= 0 && !dropped.contains(Key(column.Name))
                                       ? from.Columns[static_cast<std::size_t>(old)].Name
                                       : QString());
            }
            Rebuild(from, to, sourceOf);
        }
        SaveDefinition(to);
    });
}

void EngineConnection::Rebuild(const TableDef& from, const TableDef& to, const std::vector<QString>& sourceOf)
{
    // The new table is built as "<name>$new", filled from the old one, then the old one is dropped
    // and the new one renamed, all inside the caller's transaction.
    const QString rebuilt = QStringLiteral("%1$new").arg(to.Name);
    Run(flavor_.CreateTableSql(to, rebuilt), {}, &to);
    QStringList targets;
    QStringList sources;
    for (std::size_t i = 0; i < to.Columns.size(); ++i) {
        if (sourceOf[i].isEmpty())
            continue;
        const ColumnDef& target = to.Columns[i];
        const ColumnDef& source = from.Columns[static_cast<std::size_t>(from.IndexOf(sourceOf[i]))];
        QString value = QuoteSqlName(sourceOf[i]);
        // A blank text is no value of a number, date or truth column: it
        // becomes NULL there, which loses nothing, instead of failing the change.
        if (source.IsText() && !target.IsText() && target.Type != SqlType::Blob)
            value = QStringLiteral("CASE WHEN TRIM(%1) = '' THEN NULL ELSE %1 END").arg(value);
        targets.append(QuoteSqlName(target.Name));
        sources.append(flavor_.ConvertSql(value, target));
    }
    // When no column carries over, the rebuilt table stays empty.
    if (!targets.isEmpty()) {
        Run(QStringLiteral("INSERT INTO %1 (%2) SELECT %3 FROM %4")
                .arg(QuoteSqlName(rebuilt), targets.join(QStringLiteral(", ")), sources.join(QStringLiteral(", ")),
                     QuoteSqlName(from.Name)),
            {}, &to);
    }
    Run(QStringLiteral("DROP TABLE %1").arg(QuoteSqlName(from.Name)), {}, &from);
    Run(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QuoteSqlName(rebuilt), QuoteSqlName(to.Name)), {}, &to);
    // The identity counter is brought in line with the copied values, for flavors that need it.
    const QString sync = flavor_.IdentitySyncSql(to);
    if (!sync.isEmpty())
        Run(sync, {}, &to);
}

void EngineConnection::RunTableStatement(const TableStatement& statement)
{
    const TableDef table = RequireTable(statement.Table);
    const QString quoted = QuoteSqlName(table.Name);
    switch (statement.kind) {
    case TableStatement::Repair: {
        QSqlDatabase db = Db();
        flavor_.Repair(db, table);
        break;
    }
    // Only the rows go; the definition stays.
    case TableStatement::Empty: Run(QStringLiteral("DELETE FROM %1").arg(quoted), {}, &table); break;
    case TableStatement::Drop:
        // The table and its metadata row go in one transaction. If the commit fails, Rollback
        // reloads tables_, which brings the erased entry back.
        InTransactionDo([&] {
            Run(QStringLiteral("DROP TABLE %1").arg(quoted), {}, &table);
            Run(QStringLiteral("DELETE FROM %1 WHERE \"Name\" = :Name").arg(QuoteSqlName(SqlFlavor::MetadataTable)),
                {{"Name", table.Name}}, nullptr);
            tables_.erase(Key(table.Name));
            DefinitionsChanged();
        });
        break;
    }
}

// Gives a name its declared spelling: a table name first, otherwise the first column of that name
// found while walking tables_; unknown names come back unchanged.
QString EngineConnection::DeclaredName(const QString& name) const
{
    const QString key = Key(name);
    if (const auto it = tables_.find(key); it != tables_.end())
        return it->second.Name;
    for (const auto& [tableKey, table] : tables_) {
        const int index = table.IndexOf(name);
        if (index >= 0)
            return table.Columns[static_cast<std::size_t>(index)].Name;
    }
    return name;
}

// Each known table appears once, in the order it is first named, so the first element is the table
// an INSERT names after INTO.
std::vector<const TableDef*> EngineConnection::TablesNamedIn(const std::vector<SqlToken>& tokens) const
{
    std::vector<const TableDef*> named;
    for (const SqlToken& token : tokens) {
        if (!token.IsName())
            continue;
        const auto it = tables_.find(Key(token.text));
        if (it != tables_.end() && std::find(named.begin(), named.end(), &it->second) == named.end())
            named.push_back(&it->second);
    }
    return named;
}

namespace {

// Whether an INSERT gives the column a value: it names it in its column
// list, or has no list, and its values then fill every column in order.
bool GivesColumn(const std::vector<SqlToken>& tokens, const QString& column)
{
    // For "INSERT INTO T (A, Id) VALUES ..." the list is scanned from the token after T; "INSERT
    // INTO T VALUES ..." has no list and counts as giving every column.
    const auto into = std::find_if(tokens.begin(), tokens.end(), [](const SqlToken& t) { return t.IsWord(u"INTO"); });
    if (into == tokens.end() || std::next(into) == tokens.end())
        return true;
    auto token = std::next(into, 2);  // past the table's name
    if (token == tokens.end() || !token->IsSymbol(u"("))
        return true;
    for (; token != tokens.end() && !token->IsSymbol(u")"); ++token) {
        if (token->IsName() && token->text.compare(column, Qt::CaseInsensitive) == 0)
            return true;
    }
    return false;
}

}  // namespace

EngineConnection::DataPlan EngineConnection::PlanOf(const DataStatement& statement) const
{
    DataPlan plan;
    const std::vector<const TableDef*> tables = TablesNamedIn(statement.Tokens);
    for (const TableDef* table : tables)
        plan.Tables.append(Key(table->Name));
    for (const SqlToken& token : statement.Tokens) {
        // Parameters are kept once each, ignoring case, in the spelling and order in which they
        // first appear.
        if (token.kind == SqlToken::Parameter && !plan.Parameters.contains(token.text, Qt::CaseInsensitive))
            plan.Parameters.append(token.text);
    }
    plan.Sql = flavor_.DataSql(statement.Tokens, [this](const QString& name) { return DeclaredName(name); });
    plan.ReturnsRows = statement.ReturnsRows;
    // An INSERT into a table with an identity column asks for its value back, and records whether
    // the statement supplies it, so RunPlan knows when to sync the counter.
    if (statement.Tokens.front().IsWord(u"INSERT") && !tables.empty()) {
        const TableDef& target = *tables.front();
        const auto identity = std::find_if(target.Columns.begin(), target.Columns.end(), [](const ColumnDef& c) { return c.Identity; });
        plan.ReturnsIdentity = identity != target.Columns.end();
        if (plan.ReturnsIdentity) {
            plan.Sql += QStringLiteral(" RETURNING ") + QuoteSqlName(identity->Name);
            plan.GivesIdentity = GivesColumn(statement.Tokens, identity->Name);
        }
    }
    return plan;
}

EngineResult EngineConnection::RunPlan(const DataPlan& plan, const EngineParams& params)
{
    std::vector<const TableDef*> tables;
    // Plans are cleared whenever definitions change, so every kept table key is present in
    // tables_.
    for (const QString& key : plan.Tables)
        tables.push_back(&tables_.at(key));
    const TableDef* target = tables.empty() ? nullptr : tables.front();

    // Bind exactly the parameters the statement names; missing ones are null.
    EngineParams bound;
    // For example, params {a: 1, B: 2} with plan parameters [b] bind only (b, 2); a parameter the
    // caller left out is bound as null.
    for (const QString& name : plan.Parameters) {
        const auto given = std::find_if(params.begin(), params.end(), [&](const auto& p) {
            return p.first.compare(name, Qt::CaseInsensitive) == 0;
        });
        bound.emplace_back(name, given == params.end() ? QVariant() : given->second);
    }

    // A result column is typed by the first named table that has it; any other column counts as
    // computed.
    const auto columnOf = [&tables](const QString& name) -> const ColumnDef* {
        for (const TableDef* table : tables) {
            const int index = table->IndexOf(name);
            if (index >= 0)
                return &table->Columns[static_cast<std::size_t>(index)];
        }
        return nullptr;
    };
    EngineResult result = Run(plan.Sql, bound, target, columnOf);
    if (plan.ReturnsRows) {
        result.RowsAffected = 0;  // a server counts the rows a query returns
        return result;
    }
    if (plan.ReturnsIdentity) {
        // RETURNING names only the identity column, so the last inserted row's first value is the
        // last identity.
        if (!result.Rows.empty())
            result.LastIdentity = result.Rows.back().front();
        const QString sync = plan.GivesIdentity ? flavor_.IdentitySyncSql(*target) : QString();
        if (!sync.isEmpty())
            Run(sync, {}, target);
    }
    // A statement that returns no rows keeps only its counts and identity.
    result.Fields.clear();
    result.Rows.clear();
    return result;
}

// One text per column that `values` holds, with the value bound as a
// parameter named `prefix` + the column's position.
QStringList EngineConnection::ColumnTerms(const TableDef& table, const QVariantMap& values, const QString& prefix,
                                          const std::function<QString(const ColumnDef&, const QString&)>& term,
                                          EngineParams& params)
{
    QStringList terms;
    for (std::size_t i = 0; i < table.Columns.size(); ++i) {
        const ColumnDef& column = table.Columns[i];
        if (!values.contains(column.Name))
            continue;
        // For example, prefix "new" and column index 3 give ":new3". Only the table's columns
        // present in values are used, in table order; other keys are ignored.
        const QString name = prefix + QString::number(i);
        terms.append(term(column, u':' + name));
        params.emplace_back(name, values.value(column.Name));
    }
    return terms;
}

// Conditions that hold while the row still has all the original values.
QString EngineConnection::SameRowSql(const TableDef& table, const QVariantMap& original, EngineParams& params) const
{
    const QStringList conditions = ColumnTerms(table, original, QStringLiteral("old"), [&](const ColumnDef& column, const QString& parameter) {
        return flavor_.SameValueSql(QuoteSqlName(column.Name), parameter, column);
    }, params);
    // With no original values the condition would be empty, so the change is refused instead.
    if (conditions.isEmpty())
        throw EEDBError(EEDBError::Backend, QStringLiteral("'%1' tablosunda kaydın eski değerleri verilmedi.").arg(table.Name));
    return conditions.join(QStringLiteral(" AND "));
}

[[noreturn]] void EngineConnection::RaiseConflict(const TableDef& table, const QVariantMap& original)
{
    QStringList keys;
    EngineParams params;
    // A table without a primary key is taken to still hold the row, so the conflict is reported as
    // a change.
    for (const QString& key : table.PrimaryKey) {
        const ColumnDef& column = table.Columns[static_cast<std::size_t>(table.IndexOf(key))];
        keys.append(QStringLiteral("%1 = :%2").arg(QuoteSqlName(column.Name), QStringLiteral("key%1").arg(keys.size())));
        params.emplace_back(QStringLiteral("key%1").arg(params.size()), original.value(column.Name));
    }
    bool exists = true;
    if (!keys.isEmpty()) {
        exists = !Run(QStringLiteral("SELECT 1 FROM %1 WHERE %2").arg(QuoteSqlName(table.Name), keys.join(QStringLiteral(" AND "))),
                      params, &table)
                       .Rows.empty();
    }
    if (!exists)
        throw EEDBError(EEDBError::RowDeleted,
                        QStringLiteral("'%1' tablosundaki kayıt, okunduktan sonra başka bir kullanıcı tarafından silinmiş.").arg(table.Name));
    throw EEDBError(EEDBError::RowChanged,
                    QStringLiteral("'%1' tablosundaki kayıt, okunduktan sonra başka bir kullanıcı tarafından değiştirilmiş.").arg(table.Name));
}

void EngineConnection::LockTable(const QString& tableName)
{
    // The lock waits in ahead_ and goes out before the next statement; Commit drops it if no
    // statement followed.
    if (!inTransaction_)
        throw EEDBError(EEDBError::Backend, QStringLiteral("'%1' tablosu ancak bir işlem içinde kilitlenebilir.").arg(tableName));
    ahead_.append(flavor_.LockTableSql(RequireTable(tableName)));
}

QVariantList EngineConnection::InsertRow(const QString& tableName, const QVariantMap& values)
{
    QVariantList stored;
    // Watched surrounds Guarded, so a lost connection is noticed even for the savepoint statements
    // that Guarded sends.
    Watched([&] { Guarded([&] { stored = InsertRowUnguarded(tableName, values); }); });
    return stored;
}

QVariantList EngineConnection::InsertRowUnguarded(const QString& tableName, const QVariantMap& values)
{
    const TableDef table = RequireTable(tableName);
    EngineParams params;
    QStringList names;
    const QStringList placeholders = ColumnTerms(table, values, QStringLiteral("new"), [&](const ColumnDef& column, const QString& parameter) {
        names.append(QuoteSqlName(column.Name));
        return parameter;
    }, params);
    // The stored row comes back with the insert: no second statement reads
    // it. Bytes given to a BLOB column are stored as they are and stay out:
    // a photo would be copied into the returned row and out again. (Empty
    // bytes come back, as SQLite reads them as null bytes.)
    std::vector<bool> asGiven;
    QStringList returned;
    for (const ColumnDef& column : table.Columns) {
        const QVariant value = values.value(column.Name);
        asGiven.push_back(column.Type == SqlType::Blob && value.typeId() == QMetaType::QByteArray
                          && !value.toByteArray().isEmpty());
        if (!asGiven.back())
            returned.append(QuoteSqlName(column.Name));
    }
    // With no values given, the row takes every default.
    const QString into = names.isEmpty() ? QStringLiteral("DEFAULT VALUES")
                                         : QStringLiteral("(%1) VALUES (%2)").arg(names.join(QStringLiteral(", ")),
                                                                                  placeholders.join(QStringLiteral(", ")));
    // When every column is a given BLOB, no RETURNING is added, and no returned row is read.
    const QString returning = returned.isEmpty() ? QString() : QStringLiteral(" RETURNING ") + returned.join(QStringLiteral(", "));
    const EngineResult inserted = Run(QStringLiteral("INSERT INTO %1 %2%3").arg(QuoteSqlName(table.Name), into, returning),
                                      params, &table, [&table](const QString& name) {
                                          return &table.Columns[static_cast<std::size_t>(table.IndexOf(name))];
                                      });
    QVariantList stored;
    qsizetype next = 0;
    for (std::size_t i = 0; i < table.Columns.size(); ++i)
        stored.append(asGiven[i] ? values.value(table.Columns[i].Name) : inserted.Rows.front().at(next++));
    const auto identity = std::find_if(table.Columns.begin(), table.Columns.end(), [](const ColumnDef& c) { return c.Identity; });
    // An identity value given explicitly may be ahead of the counter, so the counter is synced.
    if (identity != table.Columns.end() && !values.value(identity->Name).isNull()) {
        const QString sync = flavor_.IdentitySyncSql(table);
        if (!sync.isEmpty())
            Run(sync, {}, &table);
    }
    return stored;
}

void EngineConnection::UpdateRow(const QString& tableName, const QVariantMap& original, const QVariantMap& changed)
{
    Watched([&] { Guarded([&] { UpdateRowUnguarded(tableName, original, changed); }); });
}

void EngineConnection::UpdateRowUnguarded(const QString& tableName, const QVariantMap& original, const QVariantMap& changed)
{
    const TableDef table = RequireTable(tableName);
    EngineParams params;
    const QStringList assignments = ColumnTerms(table, changed, QStringLiteral("new"), [](const ColumnDef& column, const QString& parameter) {
        return QStringLiteral("%1 = %2").arg(QuoteSqlName(column.Name), parameter);
    }, params);
    // Nothing changed means no statement runs and no conflict is checked.
    if (assignments.isEmpty())
        return;
    const QString same = SameRowSql(table, original, params);
    const EngineResult updated = Run(QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                                         .arg(QuoteSqlName(table.Name), assignments.join(QStringLiteral(", ")), same),
                                     params, &table);
    // No row matched the original values, so another user deleted or changed the row;
    // RaiseConflict tells which.
    if (updated.RowsAffected < 1)
        RaiseConflict(table, original);
}

void EngineConnection::DeleteRow(const QString& tableName, const QVariantMap& original)
{
    Watched([&] { Guarded([&] { DeleteRowUnguarded(tableName, original); }); });
}

void EngineConnection::DeleteRowUnguarded(const QString& tableName, const QVariantMap& original)
{
    const TableDef table = RequireTable(tableName);
    EngineParams params;
    const QString same = SameRowSql(table, original, params);
    // As with updates, a delete that matches no row of the original values raises the conflict.
    if (Run(QStringLiteral("DELETE FROM %1 WHERE %2").arg(QuoteSqlName(table.Name), same), params, &table).RowsAffected < 1)
        RaiseConflict(table, original);
}
