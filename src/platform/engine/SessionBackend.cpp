/*
 * Catalog handling shared by backends: makes the table "Databases" in the catalog connection,
 * routes that connection's CREATE and DROP DATABASE statements to the backend, and reads and
 * writes the table's rows with named parameters.
 */
#include "SessionBackend.h"

#include <atomic>

QString NewConnectionName()
{
    // Atomic, so names stay unique across threads: edb-1, edb-2 and so on.
    static std::atomic<int> counter = 0;
    return QStringLiteral("edb-%1").arg(++counter);
}

void SessionBackend::SetUpCatalog(EngineConnection& catalog)
{
    // Made only when missing, so an existing catalog keeps its rows.
    if (!catalog.Table(QStringLiteral("Databases"))) {
        // Names are the primary key under the collation TRK_CI, so EntryOf finds at most one row
        // and a duplicate name is refused.
        catalog.Execute(QStringLiteral("CREATE TABLE \"Databases\" (\n"
                                       "\"Name\" VarChar(200) Collate \"TRK_CI\",\n"
                                       "\"Path\" VarChar(1000),\n"
                                       "CONSTRAINT IdxName PRIMARY KEY (\"Name\")\n"
                                       ")"));
    }
    // The hooks capture this, so the backend must outlive the catalog connection's use of them.
    catalog.OnCreateDatabase = [this](const CreateDatabaseStatement& s) { CreateDatabase(s); };
    catalog.OnDropDatabase = [this](const DropDatabaseStatement& s) {
        // BeforeDrop runs before anything is dropped, and only when it is set.
        if (BeforeDrop)
            BeforeDrop(s.Name);
        DropDatabase(s);
    };
}

std::optional<SessionBackend::CatalogEntry> SessionBackend::EntryOf(const QString& database)
{
    const EngineResult result = Catalog().Execute(
        QStringLiteral("SELECT \"Name\", \"Path\" FROM \"Databases\" WHERE \"Name\" = :Name"), {{"Name", database}});
    if (result.Rows.empty())
        return std::nullopt;
    const QVariantList& row = result.Rows.front();
    return CatalogEntry{row.at(0).toString(), row.at(1).toString()};
}

void SessionBackend::AddCatalogRow(const QString& database, const QString& path)
{
    Catalog().Execute(QStringLiteral("INSERT INTO \"Databases\" (\"Name\", \"Path\") VALUES (:Name, :Path)"),
                      {{"Name", database}, {"Path", path}});
}

void SessionBackend::RemoveCatalogRow(const QString& database)
{
    Catalog().Execute(QStringLiteral("DELETE FROM \"Databases\" WHERE \"Name\" = :Name"), {{"Name", database}});
}
