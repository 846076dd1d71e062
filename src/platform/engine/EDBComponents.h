#pragma once

#include "EngineConnection.h"

#include <QObject>
#include <QPointer>

#include <memory>

class SessionBackend;
class TEDBSession;

// The engine: settings shared by its sessions. Making it inactive closes
// every session, so that new settings take effect at the next connection.
class TEDBEngine : public QObject {
    Q_OBJECT

public:
    enum TCharacterSet { csAnsi, csUnicode };

    explicit TEDBEngine(QObject* owner = nullptr);

    ~TEDBEngine() override;

    bool Active() const { return active_; }
    void SetActive(bool active);
    // The catalog kept in memory while the engine is active: sessions come
    // and go, the databases it lists stay until the engine stops.
    QString MemoryCatalog() const { return memoryCatalog_; }

    QString ConfigPath = QStringLiteral("./");  // catalog file and base of relative paths
    QString TempTablesPath;
    bool ConfigMemory = true;
    TCharacterSet CharacterSet = csAnsi;
    QString Signature;
    QString EncryptionPassword;
    QString ServerDatabase = QStringLiteral("parvolenkista");  // PostgreSQL database of remote sessions

signals:
    void Deactivated();

private:
    bool active_ = false;
    QString memoryCatalog_;
    QString keeperConnection_;  // holds the memory catalog open
};

// A session: local on folders, or remote on a database server. Sessions are
// found by name.
class TEDBSession : public QObject {
    Q_OBJECT

public:
    enum TSessionType { stLocal, stRemote };

    TEDBSession(TEDBEngine* engine, QObject* owner = nullptr);
    ~TEDBSession() override;

    static TEDBSession* Find(const QString& sessionName);

    QString SessionName;
    TSessionType SessionType = stLocal;
    QString RemoteAddress = QStringLiteral("127.0.0.1");
    static constexpr int DefaultRemotePort = 5432;  // PostgreSQL's own
    int RemotePort = DefaultRemotePort;
    QString RemoteHost;
    QString LoginUser;
    QString LoginPassword;
    QString SslMode = QStringLiteral("prefer");  // TLS to the server: disable, prefer, require, verify-full
    QString SslRootCert;                         // the authority's certificate file, for verify-full
    QString LocalConfigPath;      // empty: the engine's
    bool LocalConfigMemory = true;

    bool Connected() const { return backend_ != nullptr; }
    void SetConnected(bool connected);
    void Close() { SetConnected(false); }

    // Connects when needed.
    EngineConnection& Catalog();
    std::unique_ptr<EngineConnection> Connect(const QString& database);

signals:
    void Closing();  // database objects close their connections

private:
    TEDBEngine* engine_;
    std::unique_ptr<SessionBackend> backend_;
};

// A database object: a name that queries use (`DatabaseName`) for a catalog
// database (`Database`) of a session. "Configuration" names the catalog.
class TEDBDatabase : public QObject {
    Q_OBJECT

public:
    static inline const QString ConfigurationName = QStringLiteral("Configuration");

    explicit TEDBDatabase(QObject* owner = nullptr);
    ~TEDBDatabase() override;

    // The object of that name in the session; "Configuration" always exists.
    static EngineConnection& ConnectionOf(const QString& sessionName, const QString& databaseName);
    static TEDBDatabase* Find(const QString& sessionName, const QString& databaseName);

    QString DatabaseName;
    QString SessionName;
    QString Database;

    bool Connected() const { return connection_ != nullptr; }
    void SetConnected(bool connected);
    void Close() { SetConnected(false); }

    // Connects when needed.
    EngineConnection& Connection();

signals:
    void Closing();  // data sets bound to it close first

private:
    std::unique_ptr<EngineConnection> connection_;
    QPointer<TEDBSession> session_;
};
