#pragma once

#include "SessionBackend.h"
#include "SqliteFlavor.h"

// Databases in local folders: each catalog database is a folder holding one
// SQLite file; the catalog lives in memory or in a file of the
// configuration folder.
class LocalBackend final : public SessionBackend {
public:
    static inline const QString DatabaseFile = QStringLiteral("EDBDatabase.sqlite");
    static inline const QString CatalogFile = QStringLiteral("EDBConfig.sqlite");

    // `configPath` is the folder of the catalog file and the base of
    // relative database paths; `memoryCatalog`, when given, is the URI of
    // an in-memory catalog used instead of the file.
    LocalBackend(const QString& configPath, const QString& memoryCatalog);

    EngineConnection& Catalog() override { return *catalog_; }
    std::unique_ptr<EngineConnection> Connect(const QString& database) override;

private:
    void CreateDatabase(const CreateDatabaseStatement& statement) override;
    void DropDatabase(const DropDatabaseStatement& statement) override;
    QString FolderOf(const QString& path) const;
    std::unique_ptr<EngineConnection> Open(const QString& file, const QString& database, bool uri = false);

    SqliteFlavor flavor_;
    QString configPath_;
    std::unique_ptr<EngineConnection> catalog_;
};
