/*
 * Tests the database module's settings file, the file modes it sets, and its creation, listing,
 * deletion and table upgrades of databases. The module's settings are shared globals that each
 * TEdbModule reads when it is built, so every test first calls ResetSettings and uses its own
 * TestFolder as the program folder. ModuleTest runs the same cases on SQLite and on PostgreSQL,
 * giving each test a random server database name. ColumnsOf turns a table's fields into
 * "name:size" or "name:type" strings, so schemas before and after an upgrade can be compared as
 * plain lists.
 */
#include "TestServer.h"
#include "TestSupport.h"
#include "db/fEdbModule.h"
#include "db/fEdbTables.h"
#include "platform/text/CodePage.h"
#include "platform/text/IniFile.h"

#include <QDir>
#include <QFileInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QUuid>

#include <gtest/gtest.h>

using namespace fEdbModule;

namespace {

// Puts the shared module settings back to the values the tests expect before a module is built.
// Without it, a value read from one case's settings file, such as IsServerDB, would carry into the
// next case.
void ResetSettings()
{
    IsServerDB = false;
    ServerIP = DefaultServerIP;
    ServerPort = DefaultServerPort;
    DbRootDir.clear();
    HostName.clear();
    UseMemConfig = true;
    UseUniCharSet = false;
    // The two mapping strings pair up by position and both hold 17 characters. The tests expect,
    // for example, "Şube (A)" to become "Sube -A-" and "Sınıf.1" to become "Sinif_1".
    DbOldChars = QStringLiteral("çğışÇĞİŞ:.()[]&+%");
    DbNewChars = QStringLiteral("cgisCGIS__----___");
    LoginPassword = QStringLiteral("KoxMplQrwa");
}

// The column as a table definition would state it.
ColumnDef Column(const EngineField& field)
{
    ColumnDef column;
    column.Name = field.Name;
    column.Type = field.Type;
    return column;
}

// Runs SELECT * on the quoted table name and describes each field as "Name:Size" for VarChar
// columns and "Name:Type" for all others. A text column widened to 45 therefore shows as
// "MeslekAlani:45", and a converted one as "KimlikNo:BigInt".
QStringList ColumnsOf(TEDBDatabase& database, const QString& table)
{
    QStringList columns;
    for (const EngineField& field : database.Connection().Execute(QStringLiteral("SELECT * FROM \"%1\"").arg(table)).Fields)
        columns.append(field.Name + u':' + (field.Type == SqlType::VarChar ? QString::number(field.Size) : TypeText(Column(field))));
    return columns;
}

}  // namespace

TEST(DatabaseSettings, LoadsConvertsAndSaves)
{
    // Each case writes its settings text, or no file at all, then builds a module and checks the
    // globals, the session type and whether the file was rewritten. DbBasePath is expected to
    // match the root only in the server case that has a root.
    const struct {
        const char* name;
        QString file;
        bool server;
        QString ip;
        int port;
        QString root;  // with "<prog>" for the program folder
        QString basePath;
        bool rewritten;  // the file got the current section
    } cases[] = {
        {"old layout", QStringLiteral("[Database]\r\nConnect=1\r\nIP_Adres=10.0.0.5\r\nSrvPort=12011\r\nRootDir=D:\\Data\r\n"),
         true, "10.0.0.5", 12011, "D:\\Data\\", "D:\\Data\\", true},
        {"both layouts", QStringLiteral("[Database]\r\nConnect=1\r\n[ElevateDB]\r\nIsServerDB=0\r\nServerPort=x\r\nDbRootDir=/srv/veri\r\n"),
         false, "127.0.0.1", 5432, "/srv/veri/", "", false},
        {"empty root", QStringLiteral("[ElevateDB]\r\nIsServerDB=1\r\nDbRootDir=\r\n"), true, "127.0.0.1", 5432, "", "", false},
        // A new installation reaches PostgreSQL on its own port; one that
        // stored another port keeps it.
        {"no file", QString(), false, "127.0.0.1", 5432, "<prog>", "", false},
        {"port of an older installation", QStringLiteral("[ElevateDB]\r\nIsServerDB=0\r\nServerPort=12010\r\n"), false,
         "127.0.0.1", 12010, "<prog>", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // Reset on every pass, since the module reads the globals when it is built and a previous
        // case may have changed them.
        ResetSettings();
        TestFolder folder;
        // A null string means no file is written, which is not the same as an empty file.
        if (!c.file.isNull())
            folder.Write("Database.ini", CodePage::ToAnsi(c.file));
        TEdbModule module(folder.Path(""));
        EXPECT_EQ(IsServerDB, c.server);
        EXPECT_EQ(ServerIP, c.ip);
        EXPECT_EQ(ServerPort, c.port);
        // The default root is the program folder, so the placeholder is replaced with ProgDir at
        // run time.
        EXPECT_EQ(DbRootDir, QString(c.root).replace("<prog>", fEdbModule::ProgDir));
        EXPECT_EQ(DbBasePath, c.basePath);
        EXPECT_EQ(module.DBSession1->SessionType, c.server ? TEDBSession::stRemote : TEDBSession::stLocal);
        const bool fileExists = QFileInfo::exists(folder.Path("Database.ini"));
        EXPECT_EQ(fileExists, !c.file.isNull()) << "loading never makes the file";
        if (!fileExists)
            continue;
        const TIniFile ini(folder.Path("Database.ini"));
        // Only a module rewrite gives the current section 11 keys; the hand-written sections in
        // the other cases have two or three, so the count tells a rewritten file apart.
        EXPECT_EQ(ini.ReadSection("ElevateDB").size() == 11, c.rewritten);
        if (c.rewritten) {
            // The converted root gains a trailing backslash, "D:\Data" becoming "D:\Data\", while
            // the old key keeps its value.
            EXPECT_EQ(ini.ReadString("ElevateDB", "DbRootDir", ""), "D:\\Data\\");
            EXPECT_EQ(ini.ReadString("Database", "RootDir", ""), "D:\\Data") << "the old section stays";
        }
    }

    // Turkish letters of the name mapping survive a save and a load.
    ResetSettings();
    TestFolder folder;
    TEdbModule module(folder.Path(""));
    // Saves the default mapping so its bytes can be checked in the file as written.
    module.SaveDatabaseSettings();
    // Compared as raw bytes, so this fixes the single-byte code page the file is written in rather
    // than UTF-8.
    EXPECT_TRUE(folder.Read("Database.ini").contains("DbOldChars=\xE7\xF0\xFD\xFE\xC7\xD0\xDD\xDE:.()[]&+%\r\n"));
    // Cleared so that only reading the file can bring the value back.
    DbOldChars.clear();
    module.LoadDatabaseSettings();
    EXPECT_EQ(DbOldChars, QStringLiteral("çğışÇĞİŞ:.()[]&+%"));
}

TEST(DatabaseSettings, TableVersionsReadFromTheCatalog)
{
    // The float's two decimals become the minor number, so 1.4 reads as minor 40 and not 4.
    EXPECT_EQ(TableVersionFromFloat(1.4), MakeTableVersion(1, 40));
    EXPECT_EQ(TableVersionFromFloat(1.21), MakeTableVersion(1, 21));
    EXPECT_EQ(TableVersionToStr(MakeTableVersion(1, 40)), "1.40");
    // The minor number is printed without padding, so minor 5 gives "1.5", which is not the same
    // as 1.50.
    EXPECT_EQ(TableVersionToStr(MakeTableVersion(1, 5)), "1.5");
    EXPECT_EQ(VersionClause(LatestTableVersion), "VERSION 1.40");
    // The two sentinel results sort below every version that can be upgraded, and 0.90 sorts below
    // the lowest one, so callers can tell them apart with plain comparisons.
    EXPECT_LT(CatalogFailed, TableMissing);
    EXPECT_LT(TableMissing, MinUpgradeVersion);
    EXPECT_LT(MakeTableVersion(0, 90), MinUpgradeVersion);
}

// Local databases and the settings with the server password are open to
// their owner only, whatever the umask.
TEST(LocalFiles, AreMadeForTheirOwnerOnly)
{
    // Under umask 022, new files would be 0644 and folders 0755, so owner-only modes show that the
    // module sets them itself.
    const UmaskScope umask(022);
    ResetSettings();
    TestFolder folder;
    TEdbModule module(folder.Path(""));
    module.SaveDatabaseSettings();
    module.DatabaseCreate(*module.DBDataDir, "2024");
    // The backslash makes two nested folders, and the name mapping turns the Turkish letter into
    // an ASCII one, as the paths below expect.
    module.DatabaseCreate(*module.DBYearDir, QStringLiteral("Okul\\Sınıf"));
    // Writing a table makes the SQLite write-ahead log and shared-memory files appear, so their
    // modes can be checked as well.
    module.DBYearDir->Connection().Execute(QStringLiteral("CREATE TABLE T (A INTEGER)"));

    const struct {
        const char* path;
        int bits;
    } cases[] = {
        {"Database.ini", 0600},
        {"2024", 0700},
        {"2024/EDBDatabase.sqlite", 0600},
        {"Okul", 0700},
        {"Okul/Sinif", 0700},
        {"Okul/Sinif/EDBDatabase.sqlite", 0600},
        {"Okul/Sinif/EDBDatabase.sqlite-wal", 0600},
        {"Okul/Sinif/EDBDatabase.sqlite-shm", 0600},
    };
    for (const auto& c : cases)
        EXPECT_EQ(PermissionBits(folder.Path(c.path)), c.bits) << c.path;
}

// The module on each backend, in a program folder of its own.
class ModuleTest : public ::testing::TestWithParam<const char*> {
protected:
    // Every test starts from reset settings; for PostgreSQL it also writes a settings file that
    // points at the test server.
    void SetUp() override
    {
        ResetSettings();
        if (QString::fromLatin1(GetParam()) == u"postgres") {
            const auto server = RequireTestServer();
            // With no test server available, SetUp returns before any module is built.
            if (!server)
                return;
            // The Windows-style root "D:\Veri" is what the catalog paths in the data-folder test
            // are expected to start with.
            folder.Write("Database.ini", ServerSettingsIni(*server, QStringLiteral("D:\\Veri")));
        }
        module = std::make_unique<TEdbModule>(folder.Path(""));
        // A fresh random name per test keeps runs that share one server apart.
        module->DBEngine1->ServerDatabase = QStringLiteral("test_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    }
    void TearDown() override { module.reset(); }

    // IsServerDB was set by the module from the settings file, so it tells which backend this run
    // uses.
    bool Remote() const { return IsServerDB; }

    TestFolder folder;
    std::unique_ptr<TEdbModule> module;
};

// Uses the parameter text as the instantiation name, so results show as "sqlite" and "postgres".
INSTANTIATE_TEST_SUITE_P(Backends, ModuleTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(ModuleTest, CreatesListsAndDeletesDatabasesOfDataFolders)
{
    const QString sep(DbNameSeparator);
    module->DatabaseCreate(*module->DBDataDir, "2024");
    // A data folder maps to the program prefix, the separator and the folder name; the database
    // object keeps its own DatabaseName.
    EXPECT_EQ(module->DBDataDir->Database, "Parvolenka" + sep + "2024");
    EXPECT_EQ(module->DBDataDir->DatabaseName, "DBDataDir");
    module->DatabaseCreate(*module->DBDataDir, "2024");  // finds it and does nothing

    // The backslash starts a nested folder and each part goes through the name mapping, so the
    // name becomes three parts.
    module->DatabaseCreate(*module->DBYearDir, QStringLiteral("Şube (A)\\Sınıf.1"));
    EXPECT_EQ(module->DBYearDir->Database, "Parvolenka" + sep + "Sube -A-" + sep + "Sinif_1");
    // Locally the database is a SQLite file in the mapped folders; on the server, the catalog
    // records a path that joins the settings root and the mapped parts with backslashes.
    if (!Remote())
        EXPECT_TRUE(QFileInfo::exists(folder.Path("Sube -A-/Sinif_1/EDBDatabase.sqlite")));
    else
        EXPECT_EQ(module->DBSession1->Catalog().Execute(QStringLiteral("SELECT Path FROM Databases WHERE Name = :N"),
                                                       {{"N", module->DBYearDir->Database}}).Rows[0][0].toString(),
                  QStringLiteral("D:\\Veri\\Sube -A-\\Sinif_1"));

    // "2024\A" and "2024X1/B" are nested and must not be listed. The quotes test name quoting, and
    // "2024_1" next to "2024X1" tests underscore handling.
    for (const QString& dir : {QStringLiteral("2023"), QStringLiteral("2024\\A"), QStringLiteral("20245"),
                               QStringLiteral("Ali'nin \"Okulu\""), QStringLiteral("2024_1"), QStringLiteral("2024X1/B")})
        module->DatabaseCreate(*module->DBRootDir, dir);
    // A database without the program prefix stands for another program's data and must stay out of
    // the list.
    module->DBSession1->Catalog().Execute(QStringLiteral("CREATE DATABASE \"BaskaProgram\" PATH 'baska'"));
    EXPECT_TRUE(module->DatabaseExists("Parvolenka" + sep + "Ali'nin \"Okulu\""));
    EXPECT_FALSE(module->DatabaseExists("Parvolenka" + sep + "2022"));

    QStringList list;
    // Lists only the direct children after the prefix, so nested names and the other program's
    // database are left out.
    module->DatabaseList(list, "Parvolenka" + sep);
    list.sort();
    EXPECT_EQ(list, QStringList({"2023", "2024", "20245", "2024_1", QStringLiteral("Ali'nin \"Okulu\"")}));

    // The flag decides whether the files go: false removes the SQLite file, true keeps it, as the
    // local checks below show.
    module->DatabaseDelete("Parvolenka" + sep + "2024", false);
    module->DatabaseDelete("Parvolenka" + sep + "2024_1", true);
    module->DatabaseList(list, "Parvolenka" + sep);
    list.sort();
    EXPECT_EQ(list, QStringList({"2023", "20245", QStringLiteral("Ali'nin \"Okulu\"")}));
    // Deleting "2024_1" must not remove "2024X1" databases, as a LIKE pattern would, since "_"
    // matches any character there.
    EXPECT_TRUE(module->DatabaseExists("Parvolenka" + sep + "2024X1" + sep + "B")) << "\"_\" is no wildcard";
    if (!Remote()) {
        EXPECT_FALSE(QFileInfo::exists(folder.Path("2024/EDBDatabase.sqlite")));
        EXPECT_TRUE(QFileInfo::exists(folder.Path("2024_1/EDBDatabase.sqlite"))) << "kept with its data";
    }
}

TEST_P(ModuleTest, NewDatabaseGetsTheThreeTablesAtTheCurrentVersion)
{
    module->DatabaseCreate(*module->DBDataDir, "2024");
    // Makes the three data tables at LatestTableVersion; a missing table reports TableMissing
    // rather than a version.
    fEdbTables::CreateDataTables(*module->DBDataDir);
    QStringList tables;
    module->DbTablesList(*module->DBDataDir, tables);
    tables.sort();
    EXPECT_EQ(tables, QStringList({"OgrenciBilgileri", "OgrenciResimleri", "Parametreler"}));
    for (const QString& table : tables)
        EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, table), LatestTableVersion) << table.toStdString();
    EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, "Yok"), TableMissing);

    // A second open reads the versions and changes nothing.
    module->DBDataDir->Connection().Execute(QStringLiteral("INSERT INTO Parametreler (OkulunAdi) VALUES ('Okul')"));
    // Tables already at the current version are only read, so the row inserted above survives.
    fEdbTables::CreateDataTables(*module->DBDataDir);
    EXPECT_EQ(module->DBDataDir->Connection().Execute(QStringLiteral("SELECT * FROM Parametreler")).Rows.size(), 1u);

    const QStringList students = ColumnsOf(*module->DBDataDir, "OgrenciBilgileri");
    EXPECT_EQ(students.size(), 18);
    EXPECT_EQ(students.first(), "KayitNo:Integer");
    EXPECT_EQ(students.last(), "HakedisTipi:Smallint");
    // The insert set only OkulunAdi, so the other columns hold their defaults. By the column order
    // in the upgrade test, index 14 is IlkKayitNo, 21 is BelgeTipi and 22 is BelgeResimli.
    const EngineResult parameters = module->DBDataDir->Connection().Execute(QStringLiteral("SELECT * FROM Parametreler"));
    EXPECT_EQ(parameters.Fields.size(), 25u);
    EXPECT_EQ(parameters.Rows[0][14].toInt(), 1) << "IlkKayitNo default";
    EXPECT_EQ(parameters.Rows[0][21].toInt(), 2) << "BelgeTipi default of a new table";
    EXPECT_EQ(parameters.Rows[0][22], QVariant(true)) << "BelgeResimli default";

    // The shell check only makes sense for a local SQLite file.
    if (Remote())
        return;
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed (./test installs it)";
    QProcess process;
    // Commands go in on standard input; closing the write channel lets the shell reach end of
    // input and exit within the 10-second wait.
    process.start(shell, {folder.Path("2024/EDBDatabase.sqlite")});
    process.write(".tables\n.schema OgrenciResimleri\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    for (const char* table : {"OgrenciBilgileri", "OgrenciResimleri", "Parametreler"})
        EXPECT_TRUE(output.contains(QLatin1StringView(table))) << output.toStdString();
    // The photo column must be stored with the BLOB type.
    EXPECT_TRUE(output.contains("\"Resim\" BLOB")) << output.toStdString();
}

TEST_P(ModuleTest, OldTablesClimbTheLadderWithTheirData)
{
    // Builds version 1.20 tables by hand, with photos still inside the students table and narrower
    // text columns, then checks that CreateDataTables moves all three tables to the latest version
    // without losing rows.
    module->DatabaseCreate(*module->DBDataDir, "2019");
    EngineConnection& db = module->DBDataDir->Connection();
    // Every text column gets the module's collation suffix, just as the module's own definitions
    // add it.
    const QString ci = fEdbTables::CollationSuffix;
    db.Execute("CREATE TABLE \"OgrenciBilgileri\" (KayitNo Integer Generated by Default as Identity, KimlikNo VarChar(15)" + ci +
               ", Adi VarChar(20)" + ci + ", Soyadi VarChar(20)" + ci + ", BabaAdi VarChar(20)" + ci + ", AnneAdi VarChar(20)" + ci +
               ", Cinsiyeti VarChar(6)" + ci + ", DogumYeri VarChar(25)" + ci + ", DogumTarihi Date, OkulunAdi VarChar(80)" + ci +
               ", BelgeSeriNo VarChar(15)" + ci + ", BelgeTarihi Date, BelgeNo Integer, MeslekAlani VarChar(40)" + ci +
               ", MeslekDali VarChar(35)" + ci + ", VermeNedeni VarChar(20)" + ci +
               ", DuzenTarihi Date, Resim BLOB, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.20");
    db.Execute("CREATE TABLE \"Parametreler\" (OkulunAdi VarChar(80)" + ci + ", OkulunIli VarChar(25)" + ci +
               ", OkulunIlcesi VarChar(25)" + ci + ", OkulMuduru VarChar(35)" + ci + ", OkulMdYrd VarChar(35)" + ci +
               ", EgitimMuduru VarChar(35)" + ci + ", ValininAdi VarChar(35)" + ci +
               ", IlkKayitNo Integer Default 1, SonKayitNo Integer Default 999, BelgeFormlu Boolean Default False, OgrtYili VarChar(10)" + ci +
               ", Okullar CLOB" + ci + ", Alanlar CLOB" + ci + ", Dallar CLOB" + ci + ", BelgeTipi Integer Default 0) VERSION 1.20");
    // Student numbers are 11 digits so they can become BigInt values; the second student has a
    // null photo.
    for (int i = 1; i <= 3; ++i)
        db.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (KimlikNo, Adi, MeslekDali, Resim) VALUES (:K, :A, :D, :R)"),
                   {{"K", QStringLiteral("1234567890%1").arg(i)}, {"A", QStringLiteral("Öğrenci %1").arg(i)},
                    {"D", QStringLiteral("Dal %1").arg(i)}, {"R", i == 2 ? QVariant() : QVariant(QByteArray("foto") + char('0' + i))}});
    db.Execute(QStringLiteral("INSERT INTO Parametreler (OkulunAdi, OgrtYili, Okullar) VALUES ('Atatürk MTAL', '2019-2020', 'A\nB')"));
    // The photo table is new; one photo is there already and must stay.
    fEdbTables::CreateOgrenciResimleri(*module->DBDataDir, "OgrenciResimleri");
    db.Execute(QStringLiteral("INSERT INTO OgrenciResimleri VALUES (3, :R)"), {{"R", QByteArray("yeni")}});

    fEdbTables::CreateDataTables(*module->DBDataDir);

    for (const char* table : {"OgrenciBilgileri", "Parametreler", "OgrenciResimleri"})
        EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, table), LatestTableVersion) << table;
    const QStringList students = ColumnsOf(*module->DBDataDir, "OgrenciBilgileri");
    // The upgrade drops Resim, converts KimlikNo to BigInt, widens MeslekAlani from 40 and
    // MeslekDali from 35 to 45, and appends HakedisTipi.
    EXPECT_EQ(students, QStringList({"KayitNo:Integer", "KimlikNo:BigInt", "Adi:20", "Soyadi:20", "BabaAdi:20", "AnneAdi:20",
                                     "Cinsiyeti:6", "DogumYeri:25", "DogumTarihi:Date", "OkulunAdi:80", "BelgeSeriNo:15",
                                     "BelgeTarihi:Date", "BelgeNo:Integer", "MeslekAlani:45", "MeslekDali:45",
                                     "VermeNedeni:20", "DuzenTarihi:Date", "HakedisTipi:Smallint"}));
    const EngineResult rows = db.Execute(QStringLiteral("SELECT KimlikNo, Adi, MeslekDali, HakedisTipi FROM OgrenciBilgileri ORDER BY KayitNo"));
    ASSERT_EQ(rows.Rows.size(), 3u);
    // The second student's text "12345678902" is now stored as a 64-bit number.
    EXPECT_EQ(rows.Rows[1][0], QVariant(12345678902LL));
    EXPECT_EQ(rows.Rows[2][2].toString(), "Dal 3");
    const EngineResult photos = db.Execute(QStringLiteral("SELECT * FROM OgrenciResimleri ORDER BY KayitNo"));
    // Photos moved out of the students table give one row per student: the second stays null, and
    // the third keeps "yeni" rather than being overwritten with "foto3".
    ASSERT_EQ(photos.Rows.size(), 3u) << "one row per student";
    EXPECT_EQ(photos.Rows[0][1].toByteArray(), QByteArray("foto1"));
    EXPECT_TRUE(photos.Rows[1][1].isNull());
    EXPECT_EQ(photos.Rows[2][1].toByteArray(), QByteArray("yeni")) << "existing photos are not overwritten";

    QStringList parameters;
    for (const QString& column : ColumnsOf(*module->DBDataDir, "Parametreler"))
        parameters.append(column.section(u':', 0, 0));
    // Parametreler gains KayitNo as its first column, plus title columns placed next to the names
    // they belong to.
    EXPECT_EQ(parameters, QStringList({"KayitNo", "OkulunAdi", "OkulunIli", "OkulunIlcesi", "OkulMuduru", "MudurUnvani", "OkulMdYrd",
                                       "MdYrdUnvani", "EgitimMuduru", "EgtMdUnvani1", "EgtMdUnvani2", "ValininAdi", "ValiUnvani1",
                                       "ValiUnvani2", "IlkKayitNo", "SonKayitNo", "BelgeFormlu", "OgrtYili", "Okullar", "Alanlar",
                                       "Dallar", "BelgeTipi", "BelgeResimli", "EgtMdYrd", "EgtMdYrdUnvani"}));
    const EngineResult parameter = db.Execute(QStringLiteral("SELECT KayitNo, OkulunAdi, OgrtYili, Okullar, BelgeResimli FROM Parametreler"));
    // The one existing row gets KayitNo 1 and BelgeResimli true, and its texts, newline included,
    // are kept.
    EXPECT_EQ(parameter.Rows[0], QVariantList({1, QStringLiteral("Atatürk MTAL"), "2019-2020", "A\nB", true}));
}

TEST_P(ModuleTest, IdentityNumbersBecomeNumbersOnlyWhenEveryTextConverts)
{
    module->DatabaseCreate(*module->DBDataDir, "2023");
    EngineConnection& db = module->DBDataDir->Connection();
    const QString ci = fEdbTables::CollationSuffix;
    // The students table as version 1.34 left it: identity numbers still texts.
    db.Execute("CREATE TABLE \"OgrenciBilgileri\" (KayitNo Integer Generated by Default as Identity, KimlikNo VarChar(15)" +
               ci + ", Adi VarChar(20)" + ci + ", HakedisTipi Smallint Default 0, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.34");
    for (const char* number : {"", "12345678901", "abc"})
        db.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (KimlikNo, Adi) VALUES (:K, 'Ali')"), {{"K", QString::fromUtf8(number)}});
    // Null values are shown as NULL and texts as quoted strings, so an empty text can be told
    // apart from a null.
    const auto numbers = [&] {
        QStringList values;
        for (const QVariantList& row : db.Execute(QStringLiteral("SELECT KimlikNo FROM OgrenciBilgileri ORDER BY KayitNo")).Rows)
            values.append(row.at(0).isNull() ? QStringLiteral("NULL") : u'\'' + row.at(0).toString() + u'\'');
        return values;
    };

    // A text that is no number stops the upgrade: nothing is lost, the table
    // keeps its version and the next opening tries again.
    for (int opening = 1; opening <= 2; ++opening) {
        SCOPED_TRACE(opening);
        fEdbTables::CreateDataTables(*module->DBDataDir);
        EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, "OgrenciBilgileri"), MakeTableVersion(1, 34));
        EXPECT_TRUE(ColumnsOf(*module->DBDataDir, "OgrenciBilgileri").contains("KimlikNo:15"));
        EXPECT_EQ(numbers(), QStringList({"''", "'12345678901'", "'abc'"}));
    }

    // Blank texts hold no number and become empty values.
    db.Execute(QStringLiteral("UPDATE OgrenciBilgileri SET KimlikNo = '  ' WHERE KimlikNo = 'abc'"));
    fEdbTables::CreateDataTables(*module->DBDataDir);
    EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, "OgrenciBilgileri"), LatestTableVersion);
    EXPECT_TRUE(ColumnsOf(*module->DBDataDir, "OgrenciBilgileri").contains("KimlikNo:BigInt"));
    EXPECT_EQ(numbers(), QStringList({"NULL", "'12345678901'", "NULL"}));
}

TEST_P(ModuleTest, FolderNamesDifferingInCaseOpenOneDatabase)
{
    module->DatabaseCreate(*module->DBDataDir, "abc");
    fEdbTables::CreateDataTables(*module->DBDataDir);
    module->DBDataDir->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    // Opens the database under the given spelling and reads the names; getting the same row back
    // means the same database was opened.
    const auto namesIn = [&](const QString& folderName) {
        module->DatabaseCreate(*module->DBDataDir, folderName);
        fEdbTables::CreateDataTables(*module->DBDataDir);
        QStringList names;
        for (const QVariantList& row : module->DBDataDir->Connection().Execute(QStringLiteral("SELECT Adi FROM OgrenciBilgileri")).Rows)
            names.append(row.at(0).toString());
        return names;
    };
    EXPECT_EQ(namesIn("ABC"), QStringList{"Ali"});

    // After a new start, whichever spelling comes first.
    const QString serverDatabase = module->DBEngine1->ServerDatabase;
    module.reset();
    module = std::make_unique<TEdbModule>(folder.Path(""));
    module->DBEngine1->ServerDatabase = serverDatabase;
    // After a restart, asking for "ABC" first still finds the database made as "abc" instead of
    // making a second one.
    EXPECT_EQ(namesIn("ABC"), QStringList{"Ali"});
    EXPECT_EQ(namesIn("abc"), QStringList{"Ali"});
    if (Remote()) {
        QStringList list;
        // CatalogName with an empty folder gives the program's prefix, so every database of this
        // program is listed.
        module->DatabaseList(list, TEdbModule::CatalogName(""));
        EXPECT_EQ(list, QStringList{"abc"}) << "one database, in the spelling it was made with";
    } else {
        EXPECT_EQ(QDir(folder.Path("")).entryList(QDir::Dirs | QDir::NoDotAndDotDot), QStringList{"abc"}) << "one folder";
    }
}

TEST_P(ModuleTest, TablesOutsideTheLadderStayAsTheyAre)
{
    module->DatabaseCreate(*module->DBDataDir, "Eski");
    EngineConnection& db = module->DBDataDir->Connection();
    // Version 0.90 is below MinUpgradeVersion and 1.50 is above LatestTableVersion;
    // CreateOgrenciResimleri and CreateParametreler must leave both tables unchanged.
    db.Execute(QStringLiteral("CREATE TABLE \"OgrenciResimleri\" (KayitNo Integer, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 0.90"));
    db.Execute(QStringLiteral("CREATE TABLE \"Parametreler\" (KayitNo Integer, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.50"));
    fEdbTables::CreateOgrenciResimleri(*module->DBDataDir, "OgrenciResimleri");
    fEdbTables::CreateParametreler(*module->DBDataDir, "Parametreler");
    EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, "OgrenciResimleri"), MakeTableVersion(0, 90));
    EXPECT_EQ(module->GetTableVersionNo(*module->DBDataDir, "Parametreler"), MakeTableVersion(1, 50));
    EXPECT_EQ(ColumnsOf(*module->DBDataDir, "OgrenciResimleri"), QStringList({"KayitNo:Integer"}));
}

TEST_P(ModuleTest, ConflictsEndSilentlyShowingTheStoredRecord)
{
    module->DatabaseCreate(*module->DBDataDir, "2024");
    fEdbTables::CreateDataTables(*module->DBDataDir);
    module->DBDataDir->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    // A live query over the students table with the module's update-error handler installed before
    // it opens.
    TEDBQuery query;
    query.SessionName = module->DBSession1->SessionName;
    query.DatabaseName = module->DBDataDir->DatabaseName;
    query.RequestSensitive = true;
    query.SetSQL({"SELECT * FROM \"OgrenciBilgileri\""});
    module->SetOnUpdateError(query);
    query.Open();

    // A second database object under another DatabaseName opens the same database and changes the
    // row behind the query.
    auto* other = new TEDBDatabase(module.get());
    other->SessionName = module->DBSession1->SessionName;
    other->DatabaseName = QStringLiteral("Other");
    other->Database = module->DBDataDir->Database;
    other->Connection().Execute(QStringLiteral("UPDATE OgrenciBilgileri SET Adi = 'Veli'"));

    query.Edit();
    query.FieldByName("Soyadi").SetAsString("Kaya");
    // The conflict comes back as a silent EAbort; the query returns to browse mode, shows the
    // stored row and drops the local edit.
    EXPECT_THROW(query.Post(), EAbort);
    EXPECT_EQ(query.State(), TDataSetState::dsBrowse);
    EXPECT_EQ(query.FieldByName("Adi").AsString(), "Veli");
    EXPECT_TRUE(query.FieldByName("Soyadi").IsNull());

    // Other errors still reach the caller.
    query.Edit();
    // 21 characters is too long for the Adi column, which holds 20, so the error is raised at
    // assignment and is not swallowed by the handler.
    EXPECT_THROW(query.FieldByName("Adi").SetAsString(QString(21, u'x')), EDatabaseError);
}

TEST(DatabaseModule, FailuresLeaveNothingHalfMade)
{
    ResetSettings();
    TestFolder folder;
    TEdbModule module(folder.Path(""));
    // A file where the data folder should go: the folder cannot be made.
    folder.Write("2024", "not a folder");
    try {
        module.DatabaseCreate(*module.DBDataDir, "2024/A");
        ADD_FAILURE() << "a database was made under a file";
    } catch (const EEDBError& error) {
        EXPECT_EQ(error.ErrorCode(), EEDBError::Storage);
        EXPECT_TRUE(error.Message().contains("2024")) << error.Message().toStdString();
    }
    // No catalog entry is left behind, so once the file is removed the same create succeeds.
    EXPECT_FALSE(module.DatabaseExists(TEdbModule::CatalogName("2024/A")));
    QFile::remove(folder.Path("2024"));
    module.DatabaseCreate(*module.DBDataDir, "2024/A");
    EXPECT_TRUE(module.DatabaseExists(TEdbModule::CatalogName("2024/A")));
}

TEST(DatabaseModule, UnreachableServerGivesAClearError)
{
    ResetSettings();
    TestFolder folder;
    // Port 1 on the loopback address is expected to be closed, so connecting fails.
    folder.Write("Database.ini", "[ElevateDB]\r\nIsServerDB=1\r\nServerIP=127.0.0.1\r\nServerPort=1\r\n");
    TEdbModule module(folder.Path(""));
    try {
        module.DatabaseCreate(*module.DBDataDir, "2024");
        ADD_FAILURE() << "connected to a closed port";
    } catch (const EEDBError& error) {
        // The connection error names the host and port that were tried.
        EXPECT_EQ(error.ErrorCode(), EEDBError::Connection);
        EXPECT_TRUE(error.Message().contains("127.0.0.1:1")) << error.Message().toStdString();
    }
    // Starts with one entry to show that a failed listing empties the list instead of keeping old
    // contents.
    QStringList list{"eski"};
    module.DatabaseList(list, TEdbModule::CatalogName(""));
    EXPECT_TRUE(list.isEmpty()) << "listing reports nothing and fails silently";
}
