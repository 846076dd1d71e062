/*
 * Connects to a PostgreSQL server through Qt's QPSQL driver and keeps every catalog database as a
 * schema of one server database. The constructor first opens the maintenance database "postgres"
 * to make that server database when missing, then opens the catalog schema "Configuration" and
 * sets up its table; Connect, CreateDatabase and DropDatabase then consult the catalog rows. Each
 * server connection is registered in Qt under a fresh name; ConnectionGuard unregisters it on any
 * failure, and only Open hands a live one, by name, to an EngineConnection. Failures reach the
 * user as EEDBError texts, with TLS failures reworded.
 */
#include "RemoteBackend.h"

#include <QRegularExpression>
#include <QSqlQuery>

namespace {

// Removes a connection from Qt's registry when it goes out of scope.
class ConnectionGuard {
public:
    // Holds the name only; the connection must already be registered under it.
    explicit ConnectionGuard(QString name) : name_(std::move(name)) {}
    ~ConnectionGuard()
    {
        if (!released_) {
            // Closed before removal; passing false keeps Qt from opening the connection just to
            // close it.
            QSqlDatabase::database(name_, false).close();
            QSqlDatabase::removeDatabase(name_);
        }
    }
    ConnectionGuard(const ConnectionGuard&) = delete;
    ConnectionGuard& operator=(const ConnectionGuard&) = delete;
    const QString& Name() const { return name_; }
    // After Release the destructor leaves the connection registered and open, for its new owner.
    void Release() { released_ = true; }

private:
    QString name_;
    bool released_ = false;
};

// The server keeps the first 63 bytes of a name and drops the rest without
// an error, so two longer names could end up as one schema.
constexpr qsizetype MaxSchemaNameBytes = 63;

// What the user is told when the connection fails: TLS failures, which the
// settings can mend, in words that name the setting to check; anything else
// in the driver's words.
QString ConnectionFailureText(const QString& reason, const RemoteServer& server)
{
    static const QString caSetting = QStringLiteral("Ayarlardaki \"CA Sertifika Dosyası\"");
    static const QRegularExpression missingFile(QStringLiteral("root certificate file \"(.*)\" does not exist"));
    static const QRegularExpression unreadableFile(QStringLiteral("could not read root certificate file \"(.*)\""));
    static const QRegularExpression otherName(QStringLiteral("server certificate for .* does not match host name \"(.*)\""));
    // The checks run in this order on the driver's text; the first that matches gives the message,
    // and a text none of them knows passes through unchanged.
    if (reason.contains(QStringLiteral("server does not support SSL")))
        return QStringLiteral("Sunucu şifreli (TLS) bağlantı kabul etmiyor. Sunucuda TLS açılmalı ya da ayarlardaki "
                              "\"Sunucu Şifreleme\" seçeneği değiştirilmelidir.");
    if (const auto match = missingFile.match(reason); match.hasMatch()) {
        // With the setting empty, the file the driver looked for is not one the user named, so the
        // message asks for a file instead of citing that path.
        if (server.SslRootCert.isEmpty())
            return QStringLiteral("Sunucunun sertifikasını doğrulamak için CA sertifika dosyası seçilmemiş. %1 alanına "
                                  "sunucunun sertifikasını imzalayan kurumun sertifika dosyasını yazınız.").arg(caSetting);
        // Cites the path captured from the driver's own message.
        return QStringLiteral("CA sertifika dosyası bulunamadı: %1. %2 alanını kontrol ediniz.").arg(match.captured(1), caSetting);
    }
    if (const auto match = unreadableFile.match(reason); match.hasMatch())
        return QStringLiteral("CA sertifika dosyası okunamadı: %1. %2 alanına bir sertifika (PEM) dosyası yazınız.")
            .arg(match.captured(1), caSetting);
    if (reason.contains(QStringLiteral("certificate verify failed")))
        return QStringLiteral("Sunucunun sertifikası doğrulanamadı: sertifika, CA sertifika dosyasındaki kurumca "
                              "imzalanmamış. %1 alanını kontrol ediniz.").arg(caSetting);
    if (const auto match = otherName.match(reason); match.hasMatch())
        return QStringLiteral("Sunucunun sertifikası \"%1\" adına verilmemiş. Ayarlarda sunucunun adresini "
                              "sertifikadaki ad ya da IP adresi olarak yazınız.").arg(match.captured(1));
    return reason;
}

}  // namespace

QString ServerConnectOptions(const RemoteServer& server)
{
    // Only these four modes pass; any other, "verify-ca" among them, is refused before a
    // connection is tried.
    static const QStringList modes{QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                                   QStringLiteral("verify-full")};
    if (!modes.contains(server.SslMode))
        throw EEDBError(EEDBError::Connection,
                        QStringLiteral("'%1' bilinmeyen bir TLS ayarı (disable, prefer, require, verify-full).").arg(server.SslMode));
    // Example: mode "require" and file C:\ca\root.pem give
    // connect_timeout=5;sslmode=require;sslrootcert='C:\\ca\\root.pem'.
    QString options = QStringLiteral("connect_timeout=5;sslmode=") + server.SslMode;
    if (!server.SslRootCert.isEmpty()) {
        // The driver turns every ";" of the options into a blank: a file name
        // holding one cannot be passed. Quotes and backslashes are escaped.
        if (server.SslRootCert.contains(u';'))
            throw EEDBError(EEDBError::Connection,
                            QStringLiteral("Sertifika dosyasının adında \";\" olamaz: %1").arg(server.SslRootCert));
        QString file = server.SslRootCert;
        // Backslashes are doubled before quotes are escaped; the other order would also double the
        // backslash each escaped quote gets.
        file.replace(u'\\', QStringLiteral("\\\\")).replace(u'\'', QStringLiteral("\\'"));
        options += QStringLiteral(";sslrootcert='%1'").arg(file);
    }
    return options;
}

RemoteBackend::RemoteBackend(RemoteServer server) : server_(std::move(server))
{
    {
        // The server database is made on first use, from the maintenance database.
        ConnectionGuard maintenance(OpenServerConnection(QStringLiteral("postgres")));
        // Declared after the guard, the query is destroyed before the guard removes the connection
        // it uses.
        QSqlQuery query(QSqlDatabase::database(maintenance.Name(), false));
        query.prepare(QStringLiteral("SELECT 1 FROM pg_database WHERE datname = ?"));
        query.addBindValue(server_.Database);
        if (!query.exec())
            throw flavor_.Translate(query.lastError(), nullptr);
        // No row means the database is missing; an error other than its already existing is fatal.
        if (!query.next() && !query.exec(QStringLiteral("CREATE DATABASE ") + QuoteSqlName(server_.Database))
            && query.lastError().nativeErrorCode() != u"42P04")  // made by another program meanwhile
            throw flavor_.Translate(query.lastError(), nullptr);
    }
    // Needs the server database made above; as the catalog, this connection also makes the
    // server's shared objects and the schema "Configuration".
    catalog_ = Open(QStringLiteral("Configuration"), true);
    SetUpCatalog(*catalog_);
}

QString RemoteBackend::OpenServerConnection(const QString& serverDatabase) const
{
    const QString name = NewConnectionName();
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
    // The address wins over the host name whenever it is set.
    db.setHostName(server_.Address.isEmpty() ? server_.Host : server_.Address);
    db.setPort(server_.Port);
    db.setUserName(server_.User);
    db.setPassword(server_.Password);
    db.setDatabaseName(serverDatabase);
    db.setConnectOptions(ServerConnectOptions(server_));
    if (!db.open()) {
        // The reason is read before the connection is dropped, since its error goes with it.
        const QString reason = db.lastError().databaseText().trimmed();
        // This copy is emptied first, so that no handle refers to the connection when Qt removes
        // it.
        db = QSqlDatabase();
        QSqlDatabase::removeDatabase(name);
        // The message names the address and port used, then the cause in ConnectionFailureText's
        // words.
        throw EEDBError(EEDBError::Connection, QStringLiteral("Veritabanı sunucusuna bağlanılamadı (%1:%2): %3")
                                                   .arg(server_.Address.isEmpty() ? server_.Host : server_.Address)
                                                   .arg(server_.Port)
                                                   .arg(ConnectionFailureText(reason, server_)));
    }
    return name;
}

std::unique_ptr<EngineConnection> RemoteBackend::Open(const QString& schema, bool catalog)
{
    // The guard unregisters the connection if any statement below fails.
    ConnectionGuard connection(OpenServerConnection(server_.Database));
    QSqlQuery query(QSqlDatabase::database(connection.Name(), false));
    QStringList statements;
    // The order matters: server objects, then the schema, so that the search path set next names a
    // schema that exists.
    if (catalog)
        statements << PostgresFlavor::ServerObjectsSql() << QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + QuoteSqlName(schema);
    // Only the database's own schema: a name the server does not find there
    // must fail, never reach the shared schema "public" (the server's
    // objects there are always named with their schema).
    const QString searchPath = QStringLiteral("SET search_path TO %1").arg(QuoteSqlName(schema));
    // current_schema() is null when no schema on the search path exists, which is how a schema
    // missing on the server shows.
    statements << searchPath << QStringLiteral("SELECT current_schema() IS NOT NULL");
    for (const QString& statement : std::as_const(statements)) {
        if (!query.exec(statement))
            throw flavor_.Translate(query.lastError(), nullptr);
    }
    // Reads the single row of the last statement run, the SELECT.
    if (!query.next() || !query.value(0).toBool())
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı sunucuda bulunamadı.").arg(schema));
    auto engineConnection = std::make_unique<EngineConnection>(flavor_, connection.Name(), schema, QStringList{searchPath});
    // Released only once the EngineConnection exists, so a throw anywhere above still unregisters
    // the connection.
    connection.Release();
    return engineConnection;
}

std::unique_ptr<EngineConnection> RemoteBackend::Connect(const QString& database)
{
    // Looks the name up in the catalog, whose names compare without regard to case; nothing is
    // opened for an unlisted name.
    const std::optional<CatalogEntry> entry = EntryOf(database);
    if (!entry)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı bulunamadı.").arg(database));
    // The schema has the catalog's spelling; the name asked for may differ in case.
    return Open(entry->Name, false);
}

void RemoteBackend::CreateDatabase(const CreateDatabaseStatement& statement)
{
    // A name already listed, in any case, is refused before anything is made.
    if (EntryOf(statement.Name))
        throw EEDBError(EEDBError::AlreadyExists, QStringLiteral("'%1' veritabanı zaten var.").arg(statement.Name));
    // Counts UTF-8 bytes: 32 letters "ş" take 64 bytes and are refused, while 63 ASCII letters
    // pass.
    if (statement.Name.toUtf8().size() > MaxSchemaNameBytes)
        throw EEDBError(EEDBError::Constraint,
                        QStringLiteral("'%1' veritabanı adı sunucu için çok uzun (Türkçe harfler iki bayt sayılır, en çok "
                                       "%2 bayt). Daha kısa bir klasör adı seçiniz.")
                            .arg(statement.Name)
                            .arg(MaxSchemaNameBytes));
    // Schema and catalog row are made in one transaction, so a failing insert leaves no new schema
    // behind; IF NOT EXISTS takes over a schema that a drop keeping its contents left on the
    // server.
    catalog_->InTransactionDo([&] {
        catalog_->RunNative(QStringLiteral("CREATE SCHEMA IF NOT EXISTS ") + QuoteSqlName(statement.Name));
        AddCatalogRow(statement.Name, statement.Path);
    });
}

void RemoteBackend::DropDatabase(const DropDatabaseStatement& statement)
{
    const std::optional<CatalogEntry> entry = EntryOf(statement.Name);
    if (!entry)
        throw EEDBError(EEDBError::NotFound, QStringLiteral("'%1' veritabanı bulunamadı.").arg(statement.Name));
    catalog_->InTransactionDo([&] {
        // KeepContents keeps the schema and its tables and only removes the catalog row; otherwise
        // CASCADE drops the tables along with the schema.
        if (!statement.KeepContents)
            catalog_->RunNative(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(QuoteSqlName(entry->Name)));
        RemoveCatalogRow(entry->Name);
    });
}
