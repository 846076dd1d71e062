#pragma once

#include "EngineResult.h"
#include "SqlFlavor.h"
#include "SqlStatement.h"
#include "StatementCache.h"
#include "TextCache.h"

#include <QSqlDatabase>

#include <functional>
#include <map>
#include <optional>

// One open database: runs the engine's statements on a backend connection
// and keeps the definitions and versions of its tables beside them.
class EngineConnection {
public:
    // Takes over an open connection; it is closed and removed with this
    // object. `sessionSql` made the backend's session ready for the database
    // (which schema it works in): it runs again when a connection the
    // server ended is opened anew.
    EngineConnection(const SqlFlavor& flavor, const QString& connectionName, QString databaseName,
                     QStringList sessionSql = {});
    ~EngineConnection();
    EngineConnection(const EngineConnection&) = delete;
    EngineConnection& operator=(const EngineConnection&) = delete;

    const QString& DatabaseName() const { return databaseName_; }

    // Runs one statement; errors raise EEDBError.
    EngineResult Execute(const QString& sql, const EngineParams& params = {});

    std::optional<TableDef> Table(const QString& name) const;
    QStringList TableNames() const;

    // Runs a statement in the backend's own SQL (for session backends).
    void RunNative(const QString& sql);
    // Runs the work in a transaction unless one is open; an error rolls back.
    // (A transaction the server ended with the connection is gone already.)
    void InTransactionDo(const std::function<void()>& work);

    // Runs many small changes (a merge, an import) in one transaction, so
    // that they share one commit, while every statement still succeeds or
    // fails on its own: a failing statement is undone alone, and when the
    // work stops with an error, what it stored before stays committed.
    // Inside an open transaction the work simply joins it.
    void InBatchDo(const std::function<void()>& work);

    void StartTransaction();
    void Commit();
    void Rollback();
    bool InTransaction() const { return inTransaction_; }

    // Within the open transaction: no other connection changes the table
    // until it ends, so a value worked out from its rows stays right. The
    // lock is taken with the next statement, in the same step, before it
    // runs (a lock alone has nothing to guard).
    void LockTable(const QString& table);

    // Stores a row of the given column values (the others take their
    // defaults) and returns it as stored, in the table's column order, with
    // the identity and the defaults the table filled in.
    QVariantList InsertRow(const QString& table, const QVariantMap& values);

    // Optimistic locking: the row with the original values' key is changed
    // (or deleted) only while it still holds all the original values.
    // 1007: it was deleted meanwhile; 1008: it was changed meanwhile.
    void UpdateRow(const QString& table, const QVariantMap& original, const QVariantMap& changed);
    void DeleteRow(const QString& table, const QVariantMap& original);

    // CREATE and DROP DATABASE are the catalog's: the session handles them.
    std::function<void(const CreateDatabaseStatement&)> OnCreateDatabase;
    std::function<void(const DropDatabaseStatement&)> OnDropDatabase;

private:
    // A data statement written in the backend's SQL, with what running it
    // needs: kept by the statement's text while the definitions stay.
    struct DataPlan {
        QString Sql;
        QStringList Tables;      // keys of the tables it names, its target first
        QStringList Parameters;  // bound by these names, each once
        bool ReturnsRows = false;
        bool ReturnsIdentity = false;
        // It gives the identity a value, which the identity's own counter
        // must then learn: a value the counter makes needs no such step.
        bool GivesIdentity = false;
    };

    QSqlDatabase Db() const;
    // Runs a step of the connection's users. When the server ended the
    // connection, the step fails with a message that says so (whether the
    // step may have run, or the open transaction is lost), and the next
    // step outside a transaction opens the connection anew first. A step is
    // never run again by itself: it may have run before the loss.
    void Watched(const std::function<void()>& step, bool committing = false);
    void Reopen();
    EngineResult RunStatement(const QString& sql, const SqlStatement& statement, const EngineParams& params);
    QVariantList InsertRowUnguarded(const QString& table, const QVariantMap& values);
    void UpdateRowUnguarded(const QString& table, const QVariantMap& original, const QVariantMap& changed);
    void DeleteRowUnguarded(const QString& table, const QVariantMap& original);
    // Runs one statement under a savepoint while a batch is open.
    void Guarded(const std::function<void()>& statement);
    EngineResult Run(const QString& sql, const EngineParams& params, const TableDef* table,
                     const BackendStatement::ColumnLookup& columnOf = {});
    void LoadDefinitions();
    void DefinitionsChanged();
    void SaveDefinition(const TableDef& table);
    const TableDef& RequireTable(const QString& name) const;

    void CreateTable(const CreateTableStatement& statement);
    void AlterTable(const AlterTableStatement& statement);
    void RunTableStatement(const TableStatement& statement);
    DataPlan PlanOf(const DataStatement& statement) const;
    EngineResult RunPlan(const DataPlan& plan, const EngineParams& params);
    void Rebuild(const TableDef& from, const TableDef& to, const std::vector<QString>& sourceOf);
    std::vector<const TableDef*> TablesNamedIn(const std::vector<SqlToken>& tokens) const;
    QString DeclaredName(const QString& name) const;
    static QStringList ColumnTerms(const TableDef& table, const QVariantMap& values, const QString& prefix,
                                   const std::function<QString(const ColumnDef&, const QString&)>& term,
                                   EngineParams& params);
    QString SameRowSql(const TableDef& table, const QVariantMap& original, EngineParams& params) const;
    [[noreturn]] void RaiseConflict(const TableDef& table, const QVariantMap& original);

    const SqlFlavor& flavor_;
    QString connectionName_;
    QString databaseName_;
    std::map<QString, TableDef> tables_;  // by lower-case name
    StatementCache statements_;            // cleared whenever the definitions change
    TextCache<DataPlan> plans_;            // likewise
    bool inTransaction_ = false;
    bool inBatch_ = false;
    bool guarding_ = false;       // inside Guarded: the savepoint covers what runs
    bool savepointOpen_ = false;  // a batch's savepoint, released with the next statement
    QStringList ahead_;           // to run with the next statement, in the same step
    QStringList sessionSql_;
    bool lost_ = false;  // the server ended the connection; reopened before the next step
};
