/*
 * Finds sessions and database objects by name, case-insensitively, through process-wide
 * registries, and opens their connections on demand. The engine, when activated, creates a shared
 * in-memory SQLite catalog and holds it open with a keeper connection. A session builds a remote
 * or local backend on its first connection, and it activates the engine first. Shutdown runs as a
 * chain of signals: the engine's Deactivated closes the sessions, and each session's Closing
 * closes the database objects bound to it, so connections go before the backend that made them.
 */
#include "EDBComponents.h"

#include "LocalBackend.h"
#include "RemoteBackend.h"

#include <QDir>
#include <QUuid>

namespace {

// Sessions and database objects are found by name, as queries name them.
QList<QPointer<TEDBSession>>& Sessions()
{
    // QPointer entries read as null once their object is gone; each constructor adds itself and
    // each destructor removes itself, and Find skips null entries.
    static QList<QPointer<TEDBSession>> sessions;
    return sessions;
}

QList<QPointer<TEDBDatabase>>& Databases()
{
    static QList<QPointer<TEDBDatabase>> databases;
    return databases;
}

bool SameName(const QString& a, const QString& b) { return a.compare(b, Qt::CaseInsensitive) == 0; }

}  // namespace

TEDBEngine::TEDBEngine(QObject* owner) : QObject(owner) {}

TEDBEngine::~TEDBEngine() { SetActive(false); }

void TEDBEngine::SetActive(bool active)
{
    if (active == active_)
        return;
    active_ = active;
    if (active) {
        // Each activation gets a new unique URI, so a fresh empty memory catalog; the shared cache
        // lets other connections in this process that open the same URI see the same database.
        memoryCatalog_ = QStringLiteral("file:edb-catalog-%1?mode=memory&cache=shared").arg(QUuid::createUuid().toString(QUuid::Id128));
        keeperConnection_ = NewConnectionName();
        // An SQLite shared-cache memory database lives only while some connection has it open, so
        // this connection keeps the catalog alive between sessions until deactivation.
        QSqlDatabase keeper = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), keeperConnection_);
        keeper.setDatabaseName(memoryCatalog_);
        keeper.setConnectOptions(QStringLiteral("QSQLITE_OPEN_URI"));
        keeper.open();
        return;
    }
    // Emitted before the keeper closes, so sessions drop their backends while the catalog still
    // exists.
    emit Deactivated();
    QSqlDatabase::database(keeperConnection_, false).close();
    QSqlDatabase::removeDatabase(keeperConnection_);
    keeperConnection_.clear();
    memoryCatalog_.clear();
}

TEDBSession::TEDBSession(TEDBEngine* engine, QObject* owner) : QObject(owner), engine_(engine)
{
    Sessions().append(this);
    connect(engine_, &TEDBEngine::Deactivated, this, &TEDBSession::Close);
}

TEDBSession::~TEDBSession()
{
    Close();
    Sessions().removeAll(this);
}

TEDBSession* TEDBSession::Find(const QString& sessionName)
{
    for (const QPointer<TEDBSession>& session : std::as_const(Sessions())) {
        if (session && SameName(session->SessionName, sessionName))
            return session;
    }
    return nullptr;
}

void TEDBSession::SetConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (!connected) {
        emit Closing();
        // Closing goes out first, so database objects release connections made through this
        // backend before it is destroyed.
        backend_.reset();
        return;
    }
    // Connecting a session activates its engine when needed.
    engine_->SetActive(true);
    if (SessionType == stRemote) {
        backend_ = std::make_unique<RemoteBackend>(RemoteServer{RemoteAddress, RemotePort, RemoteHost, LoginUser,
                                                                LoginPassword, engine_->ServerDatabase, SslMode,
                                                                SslRootCert});
    } else {
        // A session's own path wins over the engine's; the memory catalog is passed only when
        // LocalConfigMemory is set, otherwise an empty text.
        const QString configPath = LocalConfigPath.isEmpty() ? engine_->ConfigPath : LocalConfigPath;
        backend_ = std::make_unique<LocalBackend>(QDir(configPath).absolutePath(),
                                                  LocalConfigMemory ? engine_->MemoryCatalog() : QString());
    }
    // Before a database is dropped, every database object of this session whose Database names it
    // is closed, matching names case-insensitively.
    backend_->BeforeDrop = [this](const QString& database) {
        for (const QPointer<TEDBDatabase>& object : std::as_const(Databases())) {
            if (object && SameName(object->SessionName, SessionName) && SameName(object->Database, database))
                object->Close();
        }
    };
}

EngineConnection& TEDBSession::Catalog()
{
    SetConnected(true);
    return backend_->Catalog();
}

std::unique_ptr<EngineConnection> TEDBSession::Connect(const QString& database)
{
    SetConnected(true);
    return backend_->Connect(database);
}

TEDBDatabase::TEDBDatabase(QObject* owner) : QObject(owner) { Databases().append(this); }

TEDBDatabase::~TEDBDatabase()
{
    Close();
    Databases().removeAll(this);
}

TEDBDatabase* TEDBDatabase::Find(const QString& sessionName, const QString& databaseName)
{
    for (const QPointer<TEDBDatabase>& database : std::as_const(Databases())) {
        if (database && SameName(database->SessionName, sessionName) && SameName(database->DatabaseName, databaseName))
            return database;
    }
    return nullptr;
}

EngineConnection& TEDBDatabase::ConnectionOf(const QString& sessionName, const QString& databaseName)
{
    TEDBSession* session = TEDBSession::Find(sessionName);
    if (!session)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' oturumu bulunamadı.").arg(sessionName));
    // "Configuration" always resolves to the session's catalog, before any database object of that
    // name is looked up.
    if (SameName(databaseName, ConfigurationName))
        return session->Catalog();
    TEDBDatabase* database = Find(sessionName, databaseName);
    if (!database)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı nesnesi bulunamadı.").arg(databaseName));
    return database->Connection();
}

void TEDBDatabase::SetConnected(bool connected)
{
    if (connected == Connected())
        return;
    if (!connected) {
        emit Closing();
        connection_.reset();
        return;
    }
    TEDBSession* session = TEDBSession::Find(SessionName);
    if (!session)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' oturumu bulunamadı.").arg(SessionName));
    // When the object is bound to another session, the old session's signals are cut so its
    // Closing no longer closes this object.
    if (session != session_) {
        if (session_)
            disconnect(session_, nullptr, this, nullptr);
        session_ = session;
        connect(session, &TEDBSession::Closing, this, &TEDBDatabase::Close);
    }
    // Connect also connects the session if it is not yet connected.
    connection_ = session->Connect(Database);
}

EngineConnection& TEDBDatabase::Connection()
{
    SetConnected(true);
    return *connection_;
}
