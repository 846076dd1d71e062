/*
 * Owns the database engine, its session, three database objects and one shared metadata query. It
 * also keeps the connection settings in the fEdbModule globals: LoadDatabaseSettings reads
 * Database.ini into them, SaveDatabaseSettings writes them back, and UpdateDatabaseSettings pushes
 * them into the engine and session. Catalog work such as creating, listing, deleting and repairing
 * databases and tables, and reading or setting table versions, goes through QueryMD. PrepareQuery
 * closes QueryMD and rebinds it before each use, so these calls must not overlap. Database names
 * are built from folder names by mapping characters and replacing separators.
 */
#include "fEdbModule.h"

#include "components/LibTarvik.h"
#include "platform/text/IniFile.h"

#include <QDir>

using namespace fEdbModule;

namespace {

// The current section; OldSection is read only when this one is absent.
const QString Section = QStringLiteral("ElevateDB");
const QString OldSection = QStringLiteral("Database");

// A database or table name as an identifier: in double quotes, doubled inside.
QString Quoted(const QString& name) { return LibTarvik::QuoteText(name, u'"'); }

// A text value as an SQL string literal, in single quotes.
QString Literal(const QString& text) { return LibTarvik::QuoteText(text, u'\''); }

// The object name and DatabaseName start out equal; DatabaseCreate later resets DatabaseName from
// the object name.
TEDBDatabase* NewDatabaseObject(QObject* owner, const QString& name)
{
    auto* database = new TEDBDatabase(owner);
    database->setObjectName(name);
    database->DatabaseName = name;
    database->SessionName = QStringLiteral("DBSession1");
    return database;
}

}  // namespace

TEdbModule::TEdbModule(const QString& progDir, QObject* owner)
    : QObject(owner),
      DBRootDir(NewDatabaseObject(this, QStringLiteral("DBRootDir"))),
      DBDataDir(NewDatabaseObject(this, QStringLiteral("DBDataDir"))),
      DBEngine1(new TEDBEngine(this)),
      DBSession1(new TEDBSession(DBEngine1, this)),
      DBYearDir(NewDatabaseObject(this, QStringLiteral("DBYearDir"))),
      QueryMD(new TEDBQuery(this))
{
    // The global lets other code, such as the settings dialog, reach this instance.
    EdbModule = this;
    DBSession1->SessionName = QStringLiteral("DBSession1");

    fEdbModule::ProgDir = LibTarvik::AddTrailingChar(progDir, u'/');
    DbRootDir = fEdbModule::ProgDir;
    // The components' own defaults seed the settings, so keys missing from the file keep these
    // values.
    ServerPort = DBSession1->RemotePort;
    IsServerDB = DBSession1->SessionType == TEDBSession::stRemote;
    UseUniCharSet = DBEngine1->CharacterSet == TEDBEngine::csUnicode;
    UseMemConfig = DBEngine1->ConfigMemory;

    // The engine is made inactive before its paths change.
    DBEngine1->SetActive(false);
    DBEngine1->ConfigPath = fEdbModule::ProgDir;
    DBEngine1->TempTablesPath = QDir::tempPath();
    DBSession1->LocalConfigPath = DBEngine1->ConfigPath;
    DBSession1->LoginUser = QStringLiteral("Administrator");

    // The path must be set before loading, and loading must come before the values are pushed into
    // the components.
    DbSettingsFile = fEdbModule::ProgDir + QStringLiteral("Database.ini");
    LoadDatabaseSettings();
    UpdateDatabaseSettings();
}

TEdbModule::~TEdbModule()
{
    // The global is cleared only if it still points at this instance, so a newer module stays
    // registered.
    DBEngine1->SetActive(false);
    if (EdbModule == this)
        EdbModule = nullptr;
}

void TEdbModule::LoadDatabaseSettings()
{
    const TIniFile ini(DbSettingsFile);
    // These three keys are read from the current section only, with the value already held as the
    // fallback.
    EncryptionPassword = ini.ReadString(Section, QStringLiteral("EncryptionPassword"), EncryptionPassword);
    LoginPassword = ini.ReadString(Section, QStringLiteral("LoginPassword"), LoginPassword);
    Signature = ini.ReadString(Section, QStringLiteral("Signature"), Signature);

    // Example: a file with only [Database] is read through its keys Connect, IP_Adres, SrvPort and
    // RootDir. A file that has [ElevateDB] ignores any [Database] section.
    const bool oldLayout = !ini.SectionExists(Section) && ini.SectionExists(OldSection);
    const QString& section = oldLayout ? OldSection : Section;
    const auto key = [&](const char* current, const char* old) { return QString::fromLatin1(oldLayout ? old : current); };
    IsServerDB = ini.ReadBool(section, key("IsServerDB", "Connect"), IsServerDB);
    // A missing address falls back to DefaultServerIP, not to the value already held.
    ServerIP = ini.ReadString(section, key("ServerIP", "IP_Adres"), DefaultServerIP);
    ServerPort = ini.ReadInteger(section, key("ServerPort", "SrvPort"), ServerPort);
    // A root folder written with "\" keeps ending in one; otherwise in "/".
    const QString rootDir = ini.ReadString(section, key("DbRootDir", "RootDir"), DbRootDir);
    DbRootDir = LibTarvik::AddTrailingChar(rootDir, rootDir.contains(u'\\') ? u'\\' : u'/');
    UseMemConfig = ini.ReadBool(section, key("UseMemConfig", "UseMemConfig"), UseMemConfig);
    UseUniCharSet = ini.ReadBool(section, key("UseUniCharSet", "UniCharSet"), UseUniCharSet);
    DbOldChars = ini.ReadString(section, key("DbOldChars", "DbOldChars"), DbOldChars);
    DbNewChars = ini.ReadString(section, key("DbNewChars", "DbNewChars"), DbNewChars);
    HostName = ini.ReadString(section, key("HostName", "HostName"), QString());
    // A mode the connection does not know is kept, and refused with its name
    // when the server is reached, rather than quietly weakened.
    SslMode = ini.ReadString(Section, QStringLiteral("SslMode"), DefaultSslMode);
    SslRootCert = ini.ReadString(Section, QStringLiteral("SslRootCert"), QString());
    if (oldLayout)
        SaveDatabaseSettings();  // the old section stays as it was
}

void TEdbModule::SaveDatabaseSettings()
{
    // It holds the server password.
    TIniFile ini(DbSettingsFile, TIniFile::TAccess::OwnerOnly);
    ini.WriteBool(Section, QStringLiteral("IsServerDB"), IsServerDB);
    ini.WriteString(Section, QStringLiteral("ServerIP"), ServerIP);
    ini.WriteInteger(Section, QStringLiteral("ServerPort"), ServerPort);
    ini.WriteString(Section, QStringLiteral("DbRootDir"), DbRootDir);
    ini.WriteBool(Section, QStringLiteral("UseMemConfig"), UseMemConfig);
    ini.WriteBool(Section, QStringLiteral("UseUniCharSet"), UseUniCharSet);
    ini.WriteString(Section, QStringLiteral("DbOldChars"), DbOldChars);
    ini.WriteString(Section, QStringLiteral("DbNewChars"), DbNewChars);
    ini.WriteString(Section, QStringLiteral("HostName"), HostName);
    ini.WriteString(Section, QStringLiteral("SslMode"), SslMode);
    ini.WriteString(Section, QStringLiteral("SslRootCert"), SslRootCert);
}

void TEdbModule::UpdateDatabaseSettings()
{
    // Only a server connection puts the root folder in front of the paths given to CREATE
    // DATABASE; for local databases the prefix is empty.
    DbBasePath = IsServerDB ? DbRootDir : QString();
    // The session and engine properties below are set with the engine inactive.
    DBEngine1->SetActive(false);
    DBSession1->SessionType = IsServerDB ? TEDBSession::stRemote : TEDBSession::stLocal;
    DBSession1->RemoteAddress = ServerIP;
    DBSession1->RemotePort = ServerPort;
    DBSession1->RemoteHost = HostName;
    DBSession1->LoginPassword = LoginPassword;
    DBSession1->SslMode = SslMode;
    DBSession1->SslRootCert = SslRootCert;
    DBSession1->LocalConfigMemory = UseMemConfig;
    DBEngine1->ConfigMemory = UseMemConfig;
    DBEngine1->CharacterSet = UseUniCharSet ? TEDBEngine::csUnicode : TEDBEngine::csAnsi;
    DBEngine1->EncryptionPassword = EncryptionPassword;
    DBEngine1->Signature = Signature;
}

void TEdbModule::SetOnUpdateError(TDataSet& dataSet)
{
    // One handler serves post, edit and delete errors.
    dataSet.OnPostError = dataSet.OnEditError = dataSet.OnDeleteError = &TEdbModule::HandleUpdateError;
}

void TEdbModule::HandleUpdateError(TDataSet& dataSet, const Exception& error, TDataAction& action)
{
    const auto* engineError = dynamic_cast<const EEDBError*>(&error);
    // Only "row deleted" and "row changed" engine errors are handled; for any other error the
    // action stays as the caller set it.
    if (!engineError || (engineError->ErrorCode() != EEDBError::RowDeleted && engineError->ErrorCode() != EEDBError::RowChanged))
        return;
    // The failed edit is dropped and the data set reloaded, so the user sees the row as it is now;
    // the action is then set to abort.
    dataSet.Cancel();
    dataSet.Refresh();
    action = TDataAction::daAbort;
}

// Characters of DbOldChars in the folder name are mapped to DbNewChars by LibTarvik::MapChars.
QString TEdbModule::MappedFolder(const QString& dbDir) { return LibTarvik::MapChars(dbDir, DbOldChars, DbNewChars); }

// Example: "2024/A" gives DbNamePrefix, separator, "2024", separator, "A".
QString TEdbModule::CatalogName(const QString& dbDir)
{
    // "\" and "/" both separate nested folders.
    QString folder = MappedFolder(dbDir);
    folder.replace(u'\\', DbNameSeparator).replace(u'/', DbNameSeparator);
    return DbNamePrefix + DbNameSeparator + folder;
}

QString TEdbModule::DataFolderNameError(const QString& dbDir)
{
    // The mapped name is the path: settings that map a letter to a separator
    // or a dot must not lead out either.
    if (LibTarvik::StaysInside(dbDir) && LibTarvik::StaysInside(MappedFolder(dbDir)))
        return {};
    return QStringLiteral("\"%1\" veritabanı klasörü olamaz.\rVeritabanı klasörleri veri kök dizininin içinde olmalıdır: "
                          "\"/\" ya da \"\\\" ile veya sürücü adıyla başlayan tam yollar ve \"..\" kullanılamaz "
                          "(iç içe klasör için \"2024/A\" gibi yazınız).")
        .arg(dbDir);
}

void TEdbModule::CheckDataFolderName(const QString& dbDir)
{
    if (const QString error = DataFolderNameError(dbDir); !error.isEmpty())
        throw Exception(error);
}

void TEdbModule::PrepareQuery(const QString& databaseName)
{
    // The query may still hold an open result from an earlier call.
    QueryMD->Close();
    QueryMD->SessionName = DBSession1->SessionName;
    QueryMD->DatabaseName = databaseName;
    QueryMD->ClearSQL();
}

bool TEdbModule::DatabaseExists(const QString& dbase)
{
    // Any Exception counts as "does not exist", so a failed catalog query cannot be told apart
    // from a missing database.
    try {
        PrepareQuery(TEDBDatabase::ConfigurationName);
        QueryMD->SetSQL({QStringLiteral("SELECT * FROM Databases"), QStringLiteral("WHERE Name = ") + Literal(dbase)});
        QueryMD->Open();
        const bool exists = !QueryMD->IsEmpty();
        QueryMD->Close();
        return exists;
    } catch (const Exception&) {
        QueryMD->Close();
        return false;
    }
}

void TEdbModule::DatabaseCreate(TEDBDatabase& dbX, const QString& dbDir)
{
    // A bad folder name throws before anything is changed.
    CheckDataFolderName(dbDir);
    // The database object is disconnected before its Database property points it at the catalog
    // name.
    dbX.SetConnected(false);
    dbX.SessionName = DBSession1->SessionName;
    dbX.DatabaseName = dbX.objectName();
    const QString mapped = MappedFolder(dbDir);
    const QString name = CatalogName(dbDir);
    dbX.Database = name;
    if (DatabaseExists(name))
        return;
    PrepareQuery(TEDBDatabase::ConfigurationName);
    // The path is DbBasePath followed by the mapped folder, so server databases sit under the root
    // folder.
    QueryMD->SetSQL({QStringLiteral("CREATE DATABASE ") + Quoted(name), QStringLiteral("PATH ") + Literal(DbBasePath + mapped)});
    try {
        QueryMD->ExecSQL();
    } catch (const EEDBError&) {
        // Another program starting at the same moment may have made it since the check.
        if (!DatabaseExists(name))
            throw;
    }
}

// Lists the names that start with rootDB, without that prefix, or every name when rootDB is empty.
// Names that still hold DbNameSeparator, which are nested folders, are left out.
void TEdbModule::DatabaseList(QStringList& list, const QString& rootDB)
{
    list.clear();
    const auto n = rootDB.size();
    try {
        PrepareQuery(TEDBDatabase::ConfigurationName);
        QStringList sql{QStringLiteral("SELECT"),
                        n != 0 ? QStringLiteral("SUBSTRING(Name, %1) AS Name").arg(n + 1) : QStringLiteral("*"),
                        QStringLiteral("FROM Databases")};
        if (n > 0)
            sql.append(QStringLiteral("WHERE Name LIKE ") + Literal(rootDB + u'%'));
        QueryMD->SetSQL(sql);
        QueryMD->Open();
        for (; !QueryMD->Eof(); QueryMD->Next()) {
            const QString name = QueryMD->FieldByName(QStringLiteral("Name")).AsString();
            if (!name.contains(DbNameSeparator))
                list.append(name);
        }
    } catch (const Exception&) {
        // The names found so far are the list.
    }
    QueryMD->Close();
}

// An empty name deletes nothing and returns 0 without a query.
int TEdbModule::DatabaseDelete(const QString& dbName, bool keepData)
{
    if (dbName.isEmpty())
        return 0;
    // The database and those of its nested folders. The prefix is compared
    // as it is: a LIKE pattern would take "_" in a folder name as a wildcard.
    const QString nested = dbName + DbNameSeparator;
    PrepareQuery(TEDBDatabase::ConfigurationName);
    // Example: "A" matches itself and every name whose first characters are "A" followed by the
    // separator, so nested databases such as "A", separator, "B" are dropped too.
    QueryMD->SetSQL({QStringLiteral("SELECT Name FROM Databases"),
                     QStringLiteral("WHERE Name = %1 OR Left(Name, %2) = %3").arg(Literal(dbName)).arg(nested.size()).arg(Literal(nested))});
    QueryMD->Open();
    QStringList names;
    for (; !QueryMD->Eof(); QueryMD->Next())
        names.append(QueryMD->FieldByName(QStringLiteral("Name")).AsString());
    // The names are collected and the query closed first, because the same query then runs each
    // DROP.
    QueryMD->Close();
    for (const QString& name : std::as_const(names)) {
        PrepareQuery(TEDBDatabase::ConfigurationName);
        QStringList sql{QStringLiteral("DROP DATABASE ") + Quoted(name)};
        if (keepData)
            sql.append(QStringLiteral("KEEP CONTENTS"));
        QueryMD->SetSQL(sql);
        // Errors are not caught: a failing DROP throws with the earlier drops already done, and
        // the count is never returned.
        QueryMD->ExecSQL();
    }
    return static_cast<int>(names.size());
}

// On a failure the list holds the names read up to that point; the query is closed in both cases.
void TEdbModule::DbTablesList(TEDBDatabase& dbX, QStringList& list)
{
    list.clear();
    try {
        PrepareQuery(dbX.DatabaseName);
        QueryMD->SetSQL({QStringLiteral("SELECT * FROM Information.Tables")});
        QueryMD->Open();
        for (; !QueryMD->Eof(); QueryMD->Next())
            list.append(QueryMD->FieldByName(QStringLiteral("Name")).AsString());
    } catch (const Exception&) {
        // What was listed so far is the list.
    }
    QueryMD->Close();
}

void TEdbModule::ExecuteEach(TEDBDatabase& dbX, const QString& command, const std::function<void()>& eachTable)
{
    // The database object is closed before its tables are repaired or dropped.
    dbX.Close();
    QStringList tables;
    DbTablesList(dbX, tables);
    PrepareQuery(dbX.DatabaseName);
    for (const QString& table : std::as_const(tables)) {
        // The callback runs before each table's statement, for example to report progress.
        if (eachTable)
            eachTable();
        QueryMD->SetSQL({command + u' ' + Quoted(table)});
        // Errors are not caught, so the first failing table stops the loop.
        QueryMD->ExecSQL();
    }
}

void TEdbModule::DatabaseRepair(TEDBDatabase& dbX, const std::function<void()>& eachTable)
{
    ExecuteEach(dbX, QStringLiteral("REPAIR TABLE"), eachTable);
}

void TEdbModule::AllTablesRepair(const std::function<void()>& eachTable)
{
    // The three databases are repaired in the order root, data, year, and one that throws stops
    // the rest.
    for (TEDBDatabase* database : {DBRootDir, DBDataDir, DBYearDir})
        DatabaseRepair(*database, eachTable);
}

void TEdbModule::DeleteTables(TEDBDatabase& dbX) { ExecuteEach(dbX, QStringLiteral("DROP TABLE")); }

void TEdbModule::DeleteTable(TEDBDatabase& dbX, const QString& tblName)
{
    PrepareQuery(dbX.DatabaseName);
    QueryMD->SetSQL({QStringLiteral("DROP TABLE ") + Quoted(tblName)});
    QueryMD->ExecSQL();
}

void TEdbModule::EmptyTable(TEDBDatabase& dbX, const QString& tblName)
{
    PrepareQuery(dbX.DatabaseName);
    // With an empty name the bare "EMPTY TABLE" statement is sent.
    QueryMD->SetSQL({QStringLiteral("EMPTY TABLE") + (tblName.isEmpty() ? QString() : u' ' + Quoted(tblName))});
    QueryMD->ExecSQL();
}

TTableVersion TEdbModule::GetTableVersionNo(TEDBDatabase& dbX, const QString& tblName)
{
    TTableVersion version = CatalogFailed;
    try {
        PrepareQuery(dbX.DatabaseName);
        QueryMD->SetSQL({QStringLiteral("SELECT * FROM Information.Tables"), QStringLiteral("WHERE Name = ") + Literal(tblName)});
        QueryMD->Open();
        // An empty result means the table is missing (-1). Otherwise the catalog's decimal Version
        // is converted, so 1.4 becomes major 1, minor 40.
        version = QueryMD->IsEmpty() ? TableMissing
                                     : TableVersionFromFloat(QueryMD->FieldByName(QStringLiteral("Version")).AsFloat());
    } catch (const Exception&) {
        version = CatalogFailed;
    }
    QueryMD->Close();
    return version;
}

void TEdbModule::SetTableVersionNo(TEDBDatabase& dbX, const QString& tblName, TTableVersion version)
{
    // Errors are swallowed, so the caller cannot tell whether the version was written; reading it
    // back with GetTableVersionNo shows it.
    try {
        PrepareQuery(dbX.DatabaseName);
        QueryMD->SetSQL({QStringLiteral("ALTER TABLE ") + Quoted(tblName), VersionClause(version)});
        QueryMD->ExecSQL();
    } catch (const Exception&) {
        // Setting a version is best effort, as the upgrades are.
    }
}
