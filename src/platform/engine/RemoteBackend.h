#pragma once

#include "PostgresFlavor.h"
#include "SessionBackend.h"

// A database server: where it is and who logs in.
struct RemoteServer {
    QString Address;
    int Port = 5432;  // PostgreSQL's own
    QString Host;       // used when the address is empty
    QString User;
    QString Password;
    QString Database;   // the PostgreSQL database holding all catalog databases
    // TLS of the connection, as libpq names it: "disable", "prefer",
    // "require" or "verify-full" (with the authority's certificate file).
    QString SslMode = QStringLiteral("prefer");
    QString SslRootCert;
};

// The libpq options of a connection to the server; refuses a TLS mode it
// does not know and a certificate file name the options cannot carry.
QString ServerConnectOptions(const RemoteServer& server);

// Databases on a PostgreSQL server: the catalog and every catalog database
// are schemas of one server database, made when missing.
class RemoteBackend final : public SessionBackend {
public:
    explicit RemoteBackend(RemoteServer server);

    EngineConnection& Catalog() override { return *catalog_; }
    std::unique_ptr<EngineConnection> Connect(const QString& database) override;

private:
    void CreateDatabase(const CreateDatabaseStatement& statement) override;
    void DropDatabase(const DropDatabaseStatement& statement) override;
    QString OpenServerConnection(const QString& serverDatabase) const;
    // A connection whose statements work in the schema; the catalog's also
    // makes the server's shared objects and its own schema.
    std::unique_ptr<EngineConnection> Open(const QString& schema, bool catalog);

    PostgresFlavor flavor_;
    RemoteServer server_;
    std::unique_ptr<EngineConnection> catalog_;
};
