#pragma once

#include "EngineConnection.h"

#include <memory>

// Where a session's databases live: the catalog "Configuration" with its
// table "Databases", and the connections to the databases it lists.
class SessionBackend {
public:
    virtual ~SessionBackend() = default;

    // Called with a database's name before it is dropped, so that its open
    // connections close first.
    std::function<void(const QString&)> BeforeDrop;

    virtual EngineConnection& Catalog() = 0;
    // Opens the catalog database of that name; a missing one raises EEDBError.
    virtual std::unique_ptr<EngineConnection> Connect(const QString& database) = 0;

protected:
    // Makes the catalog table when it is missing, and routes CREATE and DROP
    // DATABASE statements of the catalog connection to the backend.
    void SetUpCatalog(EngineConnection& catalog);
    virtual void CreateDatabase(const CreateDatabaseStatement& statement) = 0;
    virtual void DropDatabase(const DropDatabaseStatement& statement) = 0;

    // A database's row in the catalog, whose names compare without regard
    // to case: its own spelling there, and its path.
    struct CatalogEntry {
        QString Name;
        QString Path;
    };
    // Nothing when the catalog does not list the database.
    std::optional<CatalogEntry> EntryOf(const QString& database);
    void AddCatalogRow(const QString& database, const QString& path);
    void RemoveCatalogRow(const QString& database);
};

// Unique names for Qt's connection registry.
QString NewConnectionName();
