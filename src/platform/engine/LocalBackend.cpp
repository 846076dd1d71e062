#include "LocalBackend.h"

#include "TurkishText.h"
#include "platform/text/OwnerOnly.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

LocalBackend::LocalBackend(const QString& configPath, const QString& memoryCatalog) : configPath_(configPath)
{
    catalog_ = memoryCatalog.isEmpty() ? Open(QDir(configPath_).filePath(CatalogFile), QStringLiteral("Configuration"))
                                       : Open(memoryCatalog, QStringLiteral("Configuration"), true);
    SetUpCatalog(*catalog_);
}

std::unique_ptr<EngineConnection> LocalBackend::Open(const QString& file, const QString& database, bool uri)
{
    // SQLite makes a new database file, and its -wal and -shm files, with the
    // umask's permissions; an empty file made first gives all three its own.
    if (!uri)
        OwnerOnly::MakeFile(file);
    const QString name = NewConnectionName();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), name);
        db.setDatabaseName(file);
        // A second program on the same folder waits for a lock instead of failing.
        db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=10000") + (uri ? QStringLiteral(";QSQLITE_OPEN_URI") : QString()));
        if (!db.open()) {
            const QString reason = db.lastError().text();
            db = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throw EEDBError(EEDBError::Storage,
                            QStringLiteral("'%1' veritabanı dosyası açılamadı (%2): %3").arg(database, file, reason));
        }
    }
    try {
        return std::make_unique<EngineConnection>(flavor_, name, database);
    } catch (...) {
        QSqlDatabase::removeDatabase(name);
        throw;
    }
}

namespace {

// The folder as the disk spells it when only the case of a name differs:
// catalog names compare without regard to case, so "ABC" is the database
// of the folder "abc", as on the file systems the catalog comes from.
QString SpelledAsOnDisk(const QString& folder)
{
    const QFileInfo info(folder);
    if (info.exists() || info.isRoot())
        return folder;
    const QDir parent(SpelledAsOnDisk(info.path()));
    const QString folded = TurkishText::Fold(info.fileName());
    for (const QString& entry : parent.entryList(QDir::Dirs | QDir::NoDotAndDotDot | QDir::Hidden)) {
        if (TurkishText::Fold(entry) == folded)
            return parent.filePath(entry);
    }
    return parent.filePath(info.fileName());
}

}  // namespace

QString LocalBackend::FolderOf(const QString& path) const
{
    return SpelledAsOnDisk(
        QDir::cleanPath(QDir(configPath_).absoluteFilePath(QDir::fromNativeSeparators(path).replace(u'\\', u'/'))));
}

std::unique_ptr<EngineConnection> LocalBackend::Connect(const QString& database)
{
    const std::optional<CatalogEntry> entry = EntryOf(database);
    if (!entry)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı bulunamadı.").arg(database));
    const QString folder = FolderOf(entry->Path);
    if (!QFileInfo(folder).isDir())
        throw EEDBError(EEDBError::Storage, QStringLiteral("'%1' veritabanının klasörü yok: %2").arg(entry->Name, folder));
    return Open(QDir(folder).filePath(DatabaseFile), entry->Name);
}

void LocalBackend::CreateDatabase(const CreateDatabaseStatement& statement)
{
    if (EntryOf(statement.Name))
        throw EEDBError(EEDBError::AlreadyExists, QStringLiteral("'%1' veritabanı zaten var.").arg(statement.Name));
    const QString folder = FolderOf(statement.Path);
    const bool folderExisted = QFileInfo(folder).isDir();
    const bool fileExisted = QFileInfo::exists(QDir(folder).filePath(DatabaseFile));
    if (!OwnerOnly::MakeFolder(folder))
        throw EEDBError(EEDBError::Storage,
                        QStringLiteral("'%1' veritabanının klasörü oluşturulamadı: %2").arg(statement.Name, folder));
    try {
        // Opening makes the file, or checks the one already there.
        Open(QDir(folder).filePath(DatabaseFile), statement.Name);
        AddCatalogRow(statement.Name, statement.Path);
    } catch (...) {
        // Nothing half-made stays behind to break the next attempt.
        if (!fileExisted) {
            for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")})
                QFile::remove(QDir(folder).filePath(DatabaseFile + suffix));
        }
        if (!folderExisted)
            QDir().rmdir(folder);
        throw;
    }
}

void LocalBackend::DropDatabase(const DropDatabaseStatement& statement)
{
    const std::optional<CatalogEntry> entry = EntryOf(statement.Name);
    if (!entry)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı bulunamadı.").arg(statement.Name));
    if (!statement.KeepContents) {
        const QDir folder(FolderOf(entry->Path));
        for (const QString& suffix : {QString(), QStringLiteral("-wal"), QStringLiteral("-shm")}) {
            const QString file = folder.filePath(DatabaseFile + suffix);
            if (QFile::exists(file) && !QFile::remove(file))
                throw EEDBError(EEDBError::Storage, QStringLiteral("'%1' silinemedi.").arg(file));
        }
        QDir().rmdir(folder.path());  // only when nothing else is in it
    }
    RemoveCatalogRow(entry->Name);
}
