#pragma once

#include <functional>

#include "TableVersion.h"

#include "platform/data/EDBQuery.h"
#include "platform/engine/EDBComponents.h"

#include <QObject>
#include <QStringList>

// Naming of the program's databases and the connection settings kept in
// "Database.ini" (section "ElevateDB"; files with the older section
// "Database" are converted when loaded).
namespace fEdbModule {

inline const QString DbNamePrefix = QStringLiteral("Parvolenka");
inline const QChar DbNameSeparator = u'\u00E6';
inline constexpr int MaxDbNameLength = 40;
inline QString ProgDir;                      // the program folder, ending in "/"
inline QString DbSettingsFile;               // ProgDir + "Database.ini"
inline QString DbBasePath;                   // DbRootDir for a server, else empty

inline constexpr int DefaultServerPort = TEDBSession::DefaultRemotePort;
inline const QString DefaultServerIP = QStringLiteral("127.0.0.1");

inline bool IsServerDB = false;
inline QString ServerIP = DefaultServerIP;
inline int ServerPort = DefaultServerPort;
inline QString DbRootDir;                    // root folder as the server sees it, ending in a separator
inline QString HostName;
// TLS of a server connection (libpq's sslmode) and, for "verify-full", the
// file of the certificate authority that signed the server's certificate.
inline const QStringList SslModes{QStringLiteral("disable"), QStringLiteral("prefer"), QStringLiteral("require"),
                                  QStringLiteral("verify-full")};
inline const QString DefaultSslMode = QStringLiteral("prefer");
inline QString SslMode = DefaultSslMode;
inline QString SslRootCert;
inline bool UseMemConfig = true;
inline bool UseUniCharSet = false;
inline QString DbOldChars = QStringLiteral("çğışÇĞİŞ:.()[]&+%");
inline QString DbNewChars = QStringLiteral("cgisCGIS__----___");

// Secrets the engine needs; read from "Database.ini" when present there
// (keys EncryptionPassword, LoginPassword, Signature), never written,
// logged or shown.
inline QString EncryptionPassword = QStringLiteral("quintabrook");
inline QString LoginPassword = QStringLiteral("KoxMplQrwa");
inline QString Signature = QStringLiteral("Parvolenkista-EDB");

}  // namespace fEdbModule

// The database module: the engine, the one session every query works
// through, the three database objects and the catalog operations.
class TEdbModule : public QObject {
    Q_OBJECT

public:
    // `progDir` is the program folder (ending in "/"): settings, local
    // databases and the engine's catalog file lie there.
    TEdbModule(const QString& progDir, QObject* owner = nullptr);
    ~TEdbModule() override;

    TEDBDatabase* DBRootDir;
    TEDBDatabase* DBDataDir;
    TEDBEngine* DBEngine1;
    TEDBSession* DBSession1;
    TEDBDatabase* DBYearDir;
    TEDBQuery* QueryMD;

    void LoadDatabaseSettings();
    void SaveDatabaseSettings();
    void UpdateDatabaseSettings();
    // Conflicts 1007 and 1008 on the data set cancel its change, refresh it
    // and end the command silently; other errors reach the caller.
    void SetOnUpdateError(TDataSet& dataSet);

    bool DatabaseExists(const QString& dbase);
    void DatabaseCreate(TEDBDatabase& dbX, const QString& dbDir);
    // Returns how many databases it dropped (the one named and those of its
    // nested folders).
    int DatabaseDelete(const QString& dbName, bool keepData);
    void DatabaseList(QStringList& list, const QString& rootDB);
    void DbTablesList(TEDBDatabase& dbX, QStringList& list);
    // `eachTable` runs before each table: a long command shows its progress there.
    void AllTablesRepair(const std::function<void()>& eachTable = {});
    void DatabaseRepair(TEDBDatabase& dbX, const std::function<void()>& eachTable = {});
    void DeleteTables(TEDBDatabase& dbX);
    void DeleteTable(TEDBDatabase& dbX, const QString& tblName);
    void EmptyTable(TEDBDatabase& dbX, const QString& tblName);
    TTableVersion GetTableVersionNo(TEDBDatabase& dbX, const QString& tblName);
    void SetTableVersionNo(TEDBDatabase& dbX, const QString& tblName, TTableVersion version);

    // The catalog name of a data folder's database and the folder as mapped.
    static QString MappedFolder(const QString& dbDir);
    static QString CatalogName(const QString& dbDir);
    // Why a data folder name cannot name a database, in the user's words;
    // empty when it can. Data folders stay inside the root folder of the
    // databases: a full path or ".." would reach any folder of the disk.
    static QString DataFolderNameError(const QString& dbDir);
    // Stops with that reason as the error's message.
    static void CheckDataFolderName(const QString& dbDir);

private:
    void PrepareQuery(const QString& databaseName);
    void ExecuteEach(TEDBDatabase& dbX, const QString& command, const std::function<void()>& eachTable = {});
    static void HandleUpdateError(TDataSet& dataSet, const Exception& error, TDataAction& action);
};

// The module of the program, made once at start.
inline TEdbModule* EdbModule = nullptr;
