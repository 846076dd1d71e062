/*
 * Runs the engine's behaviour tests once on each backend through the EngineTest fixture. They
 * cover catalog statements, table definitions and versions, typed values and parameters, Turkish
 * case-insensitive text, ALTER, row conflicts, transactions and batches, statements kept across
 * schema changes, TLS settings and lost server connections. Each test makes its databases with
 * NewDatabase and runs SQL through Run or the connection. Results come back as an EngineResult
 * with Fields and Rows, and failures come back as an EEDBError whose code ErrorCodeOf or a catch
 * block checks. Tests that only make sense on a server skip on the sqlite instance, and a few use
 * ServerQuery to see what the server really holds.
 */
#include "EngineFixture.h"
#include "ServerQuery.h"

#include <QDate>
#include <QDir>
#include <QFileInfo>
#include <QHostInfo>
#include <QProcess>
#include <QUuid>

// Each instance is named after its backend, so the runs read as Backends/EngineTest.Name/sqlite
// and Backends/EngineTest.Name/postgres.
INSTANTIATE_TEST_SUITE_P(Backends, EngineTest, ::testing::Values("sqlite", "postgres"),
                         [](const auto& info) { return std::string(info.param); });

namespace {

// Turns one column of every row into text with QVariant::toString. A null value becomes an empty
// string, and a result with no rows gives an empty list.
QStringList Column(const EngineResult& result, int column = 0)
{
    QStringList values;
    for (const QVariantList& row : result.Rows)
        values.append(row.at(column).toString());
    return values;
}

// A throwaway certificate authority in the folder; its certificate's path,
// empty when openssl failed.
QString MakeAuthority(const QString& dir)
{
    // mkpath also makes missing parent folders and succeeds if the folder already exists.
    QDir().mkpath(dir);
    const QString certificate = dir + QStringLiteral("/ca.crt");
    QProcess openssl;
    // A newly made authority did not sign the test server's certificate, so verification against
    // it must fail. -nodes leaves the key file unencrypted.
    openssl.start(QStringLiteral("openssl"), {"req", "-x509", "-newkey", "rsa:2048", "-nodes", "-days", "1", "-subj",
                                              "/CN=Another CA", "-keyout", dir + "/ca.key", "-out", certificate});
    // waitForFinished returns false when openssl cannot start, so a missing openssl also gives an
    // empty path. The 60 seconds leave room for key generation.
    const bool made = openssl.waitForFinished(60'000) && openssl.exitCode() == 0;
    return made ? certificate : QString();
}

// The message of the connection failure the session's settings lead to.
QString ConnectionFailure(TEDBSession& session)
{
    // Closing first makes Catalog() connect with the settings as they are now.
    session.Close();
    try {
        session.Catalog();
    } catch (const EEDBError& error) {
        // An error with another code still returns its message, and this expectation records the
        // mismatch.
        EXPECT_EQ(error.ErrorCode(), EEDBError::Connection);
        return error.Message();
    }
    // This line is reached only when Catalog() threw nothing. The empty message returned also
    // fails the caller's contains checks.
    ADD_FAILURE() << "connected";
    return {};
}

// Connects the session afresh and asks the server whether its catalog
// connection is encrypted.
bool SessionEncrypted(TEDBSession& session, const TestServerLogin& server)
{
    session.Close();
    // A new UUID tag makes this connection the one row in pg_stat_activity that the query below
    // finds, even with other sessions open.
    const QString tag = QStringLiteral("parvo-%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    session.Catalog().RunNative(QStringLiteral("SET application_name = '%1'").arg(tag));
    // A separate connection to the postgres database reads the server's view, so the answer does
    // not depend on the session under test.
    const ServerQuery admin(server, QStringLiteral("postgres"));
    const QVariantList rows = admin.Column(QStringLiteral(
        "SELECT s.ssl FROM pg_stat_ssl s JOIN pg_stat_activity a USING (pid) WHERE a.application_name = '%1'").arg(tag));
    EXPECT_EQ(rows.size(), 1);
    // A missing row gives false, after the size expectation above has already failed.
    return !rows.isEmpty() && rows.front().toBool();
}

}  // namespace

TEST_P(EngineTest, CatalogCreatesListsAndDropsDatabases)
{
    const QString sep = QStringLiteral("æ");
    // The folders include a backslash, quotes and spaces. The name replaces the backslash with the
    // separator while the path keeps it, so 2024\A gives Parvolenkaæ2024æA.
    for (const QString& folder : {QStringLiteral("2023"), QStringLiteral("2024"), QStringLiteral("2024\\A"),
                                  QStringLiteral("20245"), QStringLiteral("Ali'nin \"Okulu\" Şube")})
        NewDatabase(QStringLiteral("Parvolenka") + sep + QString(folder).replace(u'\\', sep[0]), folder);
    // Baska exists only so that the LIKE filter below has a name to leave out.
    NewDatabase(QStringLiteral("Baska"), QStringLiteral("baska"));

    // The query spells the name in lower case, with the quote doubled, and must still find the
    // mixed-case entry.
    const EngineResult exists = Catalog().Execute(
        QStringLiteral("SELECT * FROM Databases\nWHERE Name = 'Parvolenkaæali''nin \"okulu\" şube'"));
    EXPECT_EQ(exists.Rows.size(), 1u) << "names match without regard to case";

    // SUBSTRING from position 12 drops the 11-character prefix Parvolenkaæ, so Parvolenkaæ2023
    // gives 2023. The AS name must come back as the field's name.
    const EngineResult list = Catalog().Execute(
        QStringLiteral("SELECT\nSUBSTRING(Name, 12) AS Name\nFROM Databases\nWHERE Name LIKE 'Parvolenkaæ%'\nORDER BY Name"));
    ASSERT_EQ(list.Fields.size(), 1u);
    EXPECT_EQ(list.Fields[0].Name, "Name");
    // The expected order puts the digit-only names first, then 2024æA, then the name that starts
    // with a letter.
    EXPECT_EQ(Column(list), QStringList({"2023", "2024", "20245", QStringLiteral("2024æA"),
                                         QStringLiteral("Ali'nin \"Okulu\" Şube")}));

    // A second entry with the same name is refused, even with a different path.
    EXPECT_EQ(ErrorCodeOf([&] { Catalog().Execute(QStringLiteral("CREATE DATABASE \"Baska\" PATH 'x'")); }),
              EEDBError::AlreadyExists);

    // Without KEEP CONTENTS the files go; with it they stay and can be attached again.
    Catalog().Execute(QStringLiteral("DROP DATABASE \"Parvolenkaæ2023\""));
    // The KEEP CONTENTS clause is given after a line break.
    Catalog().Execute(QStringLiteral("DROP DATABASE \"Parvolenkaæ20245\"\nKEEP CONTENTS"));
    // Only the local backend keeps files in the test folder, so the file checks run on sqlite
    // alone.
    if (!Remote()) {
        EXPECT_FALSE(QFileInfo::exists(folder.Path("2023")));
        EXPECT_TRUE(QFileInfo::exists(folder.Path("20245/EDBDatabase.sqlite")));
    }
    // Of the names starting with Parvolenkaæ2, only 2024 and 2024æA are left after the two drops.
    EXPECT_EQ(Catalog().Execute(QStringLiteral("SELECT Name FROM Databases WHERE Name LIKE 'Parvolenkaæ2%'")).Rows.size(), 2u);
    EXPECT_EQ(ErrorCodeOf([&] { Catalog().Execute(QStringLiteral("DROP DATABASE \"Yok\"")); }), EEDBError::NotFound);
}

TEST_P(EngineTest, DatabaseOpensInTheCatalogsOwnSpelling)
{
    TEDBDatabase& made = NewDatabase(QStringLiteral("Parvolenkaæabc"), QStringLiteral("abc"));
    Run(made, StudentsTableSql);
    Run(made, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    // A second object on the same session asks for the database in other letters. Connection()
    // must open it under the catalog's own spelling.
    auto* typed = new TEDBDatabase(session);
    typed->SessionName = session->SessionName;
    typed->DatabaseName = QStringLiteral("Yazilan");
    typed->Database = QStringLiteral("ParvolenkaæABC");
    EXPECT_EQ(typed->Connection().DatabaseName(), QStringLiteral("Parvolenkaæabc"));
    // The row written through made is read through typed, which shows that both reach one
    // database.
    EXPECT_EQ(Column(Run(*typed, QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))), QStringList{"Ali"});
    if (!Remote())
        return;

    // A database whose schema the server no longer has fails to open; no
    // name falls back to the server's shared schema.
    const auto server = RequireTestServer();
    ASSERT_TRUE(server);
    // admin works in the engine's server database, where each catalog database is a schema named
    // after it.
    const ServerQuery admin(*server, engine->ServerDatabase);
    // Both objects close their connections before the schema is dropped, so the next Run opens a
    // new one.
    made.Close();
    typed->Close();
    EXPECT_TRUE(admin.Column(QStringLiteral("DROP SCHEMA \"Parvolenkaæabc\" CASCADE")).isEmpty());
    // The missing schema must give NotFound rather than let the statement run elsewhere.
    EXPECT_EQ(ErrorCodeOf([&] { Run(*typed, QStringLiteral("SELECT * FROM OgrenciBilgileri")); }), EEDBError::NotFound);
    const QVariantList publicTables = admin.Column(QStringLiteral("SELECT count(*) FROM pg_tables WHERE schemaname = 'public'"));
    ASSERT_EQ(publicTables.size(), 1);
    // A count of 0 tables in public shows that the failed open made no table there.
    EXPECT_EQ(publicTables.front().toInt(), 0) << "nothing was made in the shared schema";
}

// Folder names of Turkish letters take two bytes a letter: a catalog name
// of 40 letters can be longer than the 63 bytes a server keeps of a name.
// Two such names must never share one database: on the server a name it
// would cut short is refused, with nothing made; one that fits works.
TEST_P(EngineTest, LongNamesNeverShareADatabase)
{
    // Parvolenkaæ2024æ takes 18 bytes (10 letters, two æ at 2 bytes each, and 4 digits), and 23 Ğ
    // take 46 bytes, 64 in all. The added letter makes 65.
    const QString stem = QStringLiteral("Parvolenkaæ2024æ") + QString(23, u'Ğ');  // 64 bytes
    const QString first = stem + u'A';
    const QString second = stem + u'B';
    // make returns 0 when NewDatabase succeeds and otherwise the error code. The name serves as
    // both the catalog name and the folder.
    const auto make = [&](const QString& name) { return ErrorCodeOf([&] { NewDatabase(name, name); }); };
    if (Remote()) {
        for (const QString& name : {first, second})
            EXPECT_EQ(make(name), EEDBError::Constraint) << name.toUtf8().size() << " bytes";
        // Neither refusal left a catalog entry behind.
        EXPECT_TRUE(Column(Catalog().Execute(QStringLiteral("SELECT Name FROM Databases"))).isEmpty());
        // 18 + 22 × 2 + 1 gives 63 bytes, which fits.
        const QString fits = QStringLiteral("Parvolenkaæ2024æ") + QString(22, u'Ğ') + u'A';  // 63 bytes
        ASSERT_EQ(make(fits), 0);
        // The test takes the session's last TEDBDatabase child to be the object NewDatabase just
        // made.
        TEDBDatabase& made = *session->findChildren<TEDBDatabase*>().back();
        Run(made, StudentsTableSql);
        // The new table is empty, so the database made under this name is not shared with any
        // other.
        EXPECT_TRUE(Column(Run(made, QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))).isEmpty());
        return;
    }
    // On sqlite both long names are accepted, each with its own folder.
    ASSERT_EQ(make(first), 0);
    ASSERT_EQ(make(second), 0);
    const auto databases = session->findChildren<TEDBDatabase*>();
    // The second-to-last and the last children are the two databases made just above.
    TEDBDatabase& one = *databases.at(databases.size() - 2);
    TEDBDatabase& other = *databases.back();
    Run(one, StudentsTableSql);
    Run(one, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    Run(other, StudentsTableSql);
    // other's table is empty while one's table holds Ali. Names that differ only in their last
    // letter therefore got separate databases.
    EXPECT_TRUE(Column(Run(other, QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))).isEmpty());
}

// A TLS mode the connection does not know is named, never weakened, and a
// certificate file name that would smuggle in options is refused.
TEST_P(EngineTest, ServerConnectionRefusesSettingsItCannotPass)
{
    if (!Remote())
        GTEST_SKIP() << "local databases have no connection to encrypt";
    // The mode holds a space and a second option. The failure must name it with the expected word
    // instead of passing it on.
    session->SslMode = QStringLiteral("prefer sslmode=disable");
    EXPECT_TRUE(ConnectionFailure(*session).contains(QStringLiteral("bilinmeyen")));
    session->SslMode = QStringLiteral("verify-full");
    // A semicolon in the file name must be refused, and the message quotes the semicolon.
    session->SslRootCert = QStringLiteral("a;sslmode=disable");
    EXPECT_TRUE(ConnectionFailure(*session).contains(QStringLiteral("\";\"")));
}

// The connection encrypts as asked, on the test server, which has a
// certificate of a throwaway authority (PARVO_PG_SSL_ROOT_CERT) for
// 127.0.0.1 and localhost and takes plain connections too. Whether a
// session is encrypted is asked of the server, from a connection of its own.
TEST_P(EngineTest, ServerConnectionsUseTheChosenEncryption)
{
    if (!Remote())
        GTEST_SKIP() << "local databases have no connection to encrypt";
    const QString authority = qEnvironmentVariable("PARVO_PG_SSL_ROOT_CERT");
    // Without the variable the server offers no TLS, so nothing here can be checked.
    if (authority.isEmpty())
        GTEST_SKIP() << "PARVO_PG_SSL_ROOT_CERT is not set: the test server offers no TLS (./test starts one that does)";
    const auto server = RequireTestServer();
    ASSERT_TRUE(server);
    // A second authority that did not sign the server's certificate.
    const QString strangeAuthority = MakeAuthority(folder.Path("baska-ca"));
    ASSERT_FALSE(strangeAuthority.isEmpty());
    // The authority's private key, a file that exists but is not a certificate.
    const QString notACertificate = folder.Path("baska-ca/ca.key");

    enum class Outcome { Encrypted, Plain, Refused };
    // Each case sets SslMode and SslRootCert, and an empty certificate leaves SslRootCert empty. A
    // refused case lists text its message must contain, such as the missing path itself. The last
    // case shows that a certificate given with require is still checked.
    const struct {
        const char* mode;
        QString certificate;
        Outcome outcome;
        QStringList message;  // what a refusal says: the cause and what to check
    } cases[] = {
        {"require", {}, Outcome::Encrypted, {}},
        {"prefer", {}, Outcome::Encrypted, {}},
        {"disable", {}, Outcome::Plain, {}},
        {"verify-full", authority, Outcome::Encrypted, {}},
        {"verify-full", strangeAuthority, Outcome::Refused, {QStringLiteral("doğrulanamadı"), QStringLiteral("CA Sertifika Dosyası")}},
        {"verify-full", folder.Path("yok/kök ca.pem"), Outcome::Refused,
         {QStringLiteral("bulunamadı"), folder.Path("yok/kök ca.pem"), QStringLiteral("CA Sertifika Dosyası")}},
        {"verify-full", notACertificate, Outcome::Refused, {QStringLiteral("okunamadı"), notACertificate}},
        // libpq then looks for ~/.postgresql/root.crt, which the test machine has not.
        {"verify-full", {}, Outcome::Refused, {QStringLiteral("seçilmemiş"), QStringLiteral("CA Sertifika Dosyası")}},
        {"require", strangeAuthority, Outcome::Refused, {QStringLiteral("doğrulanamadı")}},
    };
    for (const auto& c : cases) {
        // The trace names the mode and the file for any failure in this iteration.
        SCOPED_TRACE(QStringLiteral("%1 %2").arg(QLatin1String(c.mode), c.certificate).toStdString());
        session->SslMode = QLatin1String(c.mode);
        session->SslRootCert = c.certificate;
        if (c.outcome == Outcome::Refused) {
            const QString message = ConnectionFailure(*session);
            for (const QString& part : c.message)
                EXPECT_TRUE(message.contains(part)) << message.toStdString();
            // The library's raw SSL error wording must not reach the message.
            EXPECT_FALSE(message.contains(QStringLiteral("SSL error"))) << message.toStdString();
            // A refusal leaves the session disconnected.
            EXPECT_FALSE(session->Connected());
            continue;
        }
        // The plain case runs too, so disable must give an unencrypted connection even though the
        // server offers TLS.
        EXPECT_EQ(SessionEncrypted(*session, *server), c.outcome == Outcome::Encrypted);
    }
}

// verify-full also checks that the certificate was made for the name the
// server is reached by: this machine's own name leads to 127.0.0.1 as well,
// but the certificate names only 127.0.0.1 and localhost.
TEST_P(EngineTest, ServerCertificateMustNameTheServer)
{
    if (!Remote())
        GTEST_SKIP() << "local databases have no connection to encrypt";
    const QString authority = qEnvironmentVariable("PARVO_PG_SSL_ROOT_CERT");
    if (authority.isEmpty())
        GTEST_SKIP() << "PARVO_PG_SSL_ROOT_CERT is not set: the test server offers no TLS (./test starts one that does)";
    const QString name = QHostInfo::localHostName();
    const QList<QHostAddress> addresses = QHostInfo::fromName(name).addresses();
    // The test goes on only when the machine's name is not localhost and resolves to 127.0.0.1.
    // Connecting by that name then reaches the test server under a name its certificate lacks.
    if (name.compare(QStringLiteral("localhost"), Qt::CaseInsensitive) == 0
        || !addresses.contains(QHostAddress(QHostAddress::LocalHost)))
        GTEST_SKIP() << "this machine's name (" << name.toStdString()
                     << ") does not lead to 127.0.0.1, where the test server listens";
    session->SslMode = QStringLiteral("verify-full");
    session->SslRootCert = authority;
    // The same server is reached by another name. Only the name checked by verify-full changes.
    session->RemoteAddress = name;
    const QString message = ConnectionFailure(*session);
    // The message must quote the name that was used and then give the expected wording.
    EXPECT_TRUE(message.contains(QStringLiteral("\"%1\" adına verilmemiş").arg(name))) << message.toStdString();
    EXPECT_FALSE(session->Connected());

    session->RemoteAddress = QStringLiteral("localhost");
    // The same authority connects under localhost, which the certificate names. EXPECT_NO_THROW
    // fails on any exception.
    EXPECT_NO_THROW(Catalog()) << "the name on the certificate";
}

TEST_P(EngineTest, TablesKeepTheirTypesVersionsAndSizes)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    Run(db, StudentsTableSql);
    // The lower-case lookup finds the table. Column 0 gives the declared spelling and column 1 the
    // table's version, 1.4.
    const EngineResult tables = Run(db, QStringLiteral("SELECT * FROM Information.Tables\nWHERE Name = 'ogrencibilgileri'"));
    ASSERT_EQ(tables.Rows.size(), 1u);
    EXPECT_EQ(tables.Rows[0][0].toString(), "OgrenciBilgileri");
    EXPECT_DOUBLE_EQ(tables.Rows[0][1].toDouble(), 1.4);

    // 12345678901 does not fit in 32 bits, so it is bound as a 64-bit value.
    const EngineResult insert = Run(db,
        QStringLiteral("INSERT INTO OgrenciBilgileri (KimlikNo, Adi, DogumTarihi, BelgeNo)\n"
                       "VALUES (:KimlikNo, :Adi, :DogumTarihi, :BelgeNo)"),
        {{"KimlikNo", 12345678901LL}, {"Adi", QStringLiteral("Ayşe")}, {"DogumTarihi", QDate(2005, 2, 28)}, {"BelgeNo", 7}});
    EXPECT_EQ(insert.RowsAffected, 1);
    // The first identity of a new table is 1.
    EXPECT_EQ(insert.LastIdentity.toInt(), 1);

    const EngineResult row = Run(db, QStringLiteral("SELECT * FROM \"OgrenciBilgileri\""));
    // The table has 18 columns, and the list below checks a sample of them by index.
    ASSERT_EQ(row.Fields.size(), 18u);
    // Size is the declared length for VarChar and 0 for the other types, as the expected values
    // show.
    const struct {
        int column;
        SqlType type;
        int size;
        QVariant value;
    } expected[] = {
        {0, SqlType::Integer, 0, 1},
        {1, SqlType::BigInt, 0, 12345678901LL},
        {2, SqlType::VarChar, 20, QStringLiteral("Ayşe")},
        {3, SqlType::VarChar, 20, QVariant()},
        {8, SqlType::Date, 0, QDate(2005, 2, 28)},
        {12, SqlType::Integer, 0, 7},
        {17, SqlType::SmallInt, 0, 0},
    };
    for (const auto& e : expected) {
        SCOPED_TRACE(e.column);
        EXPECT_EQ(row.Fields[static_cast<std::size_t>(e.column)].Type, e.type);
        EXPECT_EQ(row.Fields[static_cast<std::size_t>(e.column)].Size, e.size);
        // Column 3 was given no value, so it reads as a null QVariant.
        EXPECT_EQ(row.Rows[0][e.column], e.value);
    }

    // A text longer than its column is refused, naming the column.
    try {
        // 21 characters is one more than VarChar(20) allows.
        Run(db, QStringLiteral("UPDATE OgrenciBilgileri SET Adi = :Adi"), {{"Adi", QString(21, u'a')}});
        ADD_FAILURE() << "a 21-character name was stored in VarChar(20)";
    } catch (const EEDBError& error) {
        EXPECT_EQ(error.ErrorCode(), EEDBError::Constraint);
        EXPECT_TRUE(error.Message().contains("Adi")) << error.Message().toStdString();
    }
    // The failed UPDATE left the stored name unchanged.
    EXPECT_EQ(Run(db, QStringLiteral("SELECT Adi FROM OgrenciBilgileri")).Rows[0][0].toString(), QStringLiteral("Ayşe"));
}

// Every type goes to the backend and comes back as it was given, bound as
// parameters (one of them twice, in other letters) next to literals that
// hold what looks like a parameter; computed columns have their value's type.
TEST_P(EngineTest, ValuesOfEveryTypeComeBackAsGiven)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    // The table has one column of each type, and the VERSION clause is required by the engine's
    // CREATE TABLE.
    Run(db, QStringLiteral("CREATE TABLE T (No Integer, Big BigInt, Small SmallInt, Name VarChar(30), Note CLOB, "
                           "Day Date, Moment Timestamp, Yes Boolean, Photo BLOB, Rate Float, "
                           "CONSTRAINT IdxPrimary PRIMARY KEY (No)) VERSION 1.00"));
    // The explicit length keeps the zero bytes inside the data.
    const QByteArray photo("\xFF\xD8\0\x01\x80 foto\0", 12);
    // The name holds quotes and :Ad, which must stay text inside a bound value. The timestamp's
    // 125 ms must come back too.
    const QVariantList given{7, 12345678901LL, 3, QStringLiteral("Iğdır'lı \"Şükrü\" :Ad"), QStringLiteral("çok\nsatır"),
                             QDate(2005, 2, 28), QDateTime(QDate(2024, 6, 30), QTime(23, 59, 58, 125)), true, photo, -1.25};
    const QStringList names{"No", "Big", "Small", "Name", "Note", "Day", "Moment", "Yes", "Photo", "Rate"};
    EngineParams params;
    // names and given are paired by index, so they must stay in the same order.
    for (qsizetype i = 0; i < names.size(); ++i)
        params.emplace_back(names[i], given[i]);
    Run(db, QStringLiteral("INSERT INTO T (No, Big, Small, Name, Note, Day, Moment, Yes, Photo, Rate) "
                           "VALUES (:No, :Big, :Small, :Name, :Note, :Day, :Moment, :Yes, :Photo, :Rate)"), params);
    // Row 8 has an empty name and leaves every other column null.
    Run(db, QStringLiteral("INSERT INTO T (No, Name) VALUES (8, '')"));

    // :no and :NO are one parameter written in different case and bound once as 7. The quoted
    // ':no' is a literal, and row 8's Name is '' rather than ':no', so only row 7 matches.
    const EngineResult read = Run(db, QStringLiteral("SELECT * FROM T WHERE No = :no OR (Name = ':no' AND No = :NO) ORDER BY No"),
                                  {{"no", 7}});
    ASSERT_EQ(read.Rows.size(), 1u);
    // Each value of the row read back must equal the value given at the same position.
    EXPECT_EQ(read.Rows[0], given);
    EXPECT_EQ(Run(db, QStringLiteral("SELECT * FROM T WHERE No = 7")).Rows, std::vector<QVariantList>{given})
        << "a statement without parameters reads the same";
    const EngineResult empty = Run(db, QStringLiteral("SELECT Name, Big, Photo, Day FROM T WHERE No = 8"));
    // Empty text comes back as '', while the unset BigInt, BLOB and Date columns come back null.
    EXPECT_EQ(empty.Rows[0], QVariantList({QStringLiteral(""), QVariant(), QVariant(), QVariant()}));

    const EngineResult computed = Run(db, QStringLiteral("SELECT COUNT(*) AS C, MAX(Big) AS M, MAX(Rate) AS R, 'a:b' AS L FROM T"));
    ASSERT_EQ(computed.Rows.size(), 1u);
    // COUNT gives 2 as a 64-bit value, each MAX gives the value stored in its column, and a
    // literal holding a colon stays text.
    EXPECT_EQ(computed.Rows[0], QVariantList({2LL, 12345678901LL, -1.25, QStringLiteral("a:b")}));
    EXPECT_EQ(computed.Fields[0].Type, SqlType::BigInt);
    EXPECT_EQ(computed.Fields[2].Type, SqlType::Float);
}

TEST_P(EngineTest, TurkishTextComparesWithoutRegardToCase)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    Run(db, StudentsTableSql);
    for (const QString& name : {QStringLiteral("ALİ"), QStringLiteral("IŞIK"), QStringLiteral("İsmail"),
                                QStringLiteral("Çağrı"), QStringLiteral("Cem"), QStringLiteral("deniz"),
                                QStringLiteral("ali"), QStringLiteral("Ilgaz")})
        Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES (:Adi)"), {{"Adi", name}});

    // names returns the Adi values that match a WHERE clause, in the order they were inserted.
    const auto names = [&](const QString& where) {
        return Column(Run(db, QStringLiteral("SELECT Adi FROM OgrenciBilgileri WHERE %1 ORDER BY KayitNo").arg(where)));
    };
    // ali matches ALİ with its dotted capital, but not IŞIK or Ilgaz, which begin with dotless I.
    EXPECT_EQ(names("Adi = 'ali'"), QStringList({QStringLiteral("ALİ"), "ali"}));
    // The dotless ı pairs with I, so ışık matches IŞIK.
    EXPECT_EQ(names(QStringLiteral("Adi = 'ışık'")), QStringList({QStringLiteral("IŞIK")}));
    // 'i%' finds İsmail but not the names that begin with dotless I.
    EXPECT_EQ(names("Adi LIKE 'i%'"), QStringList({QStringLiteral("İsmail")}));
    // The pattern is built with ||, and 'ı%' matches both names that begin with I.
    EXPECT_EQ(names(QStringLiteral("Adi LIKE 'ı' || '%'")), QStringList({QStringLiteral("IŞIK"), "Ilgaz"}));
    // NOT LIKE '%a%' removes every name with an a in any case. IN also ignores case, so DENİZ
    // finds deniz and cem finds Cem.
    EXPECT_EQ(names("NOT (Adi LIKE '%a%') AND Adi IN ('DENİZ', 'cem')"), QStringList({"Cem", "deniz"}));
    // '%İ%' matches both i and İ, so ALİ, İsmail, ali and deniz drop out. UPPER(Adi) <> '' holds
    // for every name.
    EXPECT_EQ(names("Adi IS NOT NULL AND UPPER(Adi) <> '' AND Adi NOT LIKE '%İ%'"),
              QStringList({QStringLiteral("IŞIK"), QStringLiteral("Çağrı"), "Cem", "Ilgaz"}));

    EXPECT_EQ(Column(Run(db, QStringLiteral("SELECT Adi FROM OgrenciBilgileri WHERE Adi <> 'ali' ORDER BY Adi"))),
              QStringList({"Cem", QStringLiteral("Çağrı"), "deniz", "Ilgaz", QStringLiteral("IŞIK"), QStringLiteral("İsmail")}));
    // ALİ and ali both match 'al%', and DISTINCT counts them as one value.
    EXPECT_EQ(Run(db, QStringLiteral("SELECT DISTINCT Adi FROM OgrenciBilgileri WHERE Adi LIKE 'al%'")).Rows.size(), 1u);
    // Without ESCAPE no character escapes: a backslash is itself on every backend.
    Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali\\Veli')"));
    // The SQL pattern is ali\%, so the backslash matches the stored backslash and % stays a
    // wildcard.
    EXPECT_EQ(names(QStringLiteral("Adi LIKE 'ali\\%'")), QStringList({QStringLiteral("Ali\\Veli")}));
    // With ESCAPE '!', !% asks for a literal %, and no name has one.
    EXPECT_EQ(names(QStringLiteral("Adi LIKE 'ali!%' ESCAPE '!'")), QStringList());

    // Empty values sort first on every backend, last when descending.
    Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Soyadi) VALUES ('Boş')"));
    // The row without Adi is null in Adi and comes first in ascending order and last in descending
    // order.
    EXPECT_TRUE(Run(db, QStringLiteral("SELECT Adi FROM OgrenciBilgileri ORDER BY Adi")).Rows.front().front().isNull());
    EXPECT_TRUE(Run(db, QStringLiteral("SELECT Adi FROM OgrenciBilgileri ORDER BY Adi DESC")).Rows.back().front().isNull());
}

TEST_P(EngineTest, AlterKeepsRowsAndGivesNewColumnOrder)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2019"), QStringLiteral("2019"));
    // A table with no key, in an older version, to which the ALTERs below add an identity and
    // reorder the columns.
    Run(db, QStringLiteral("CREATE TABLE \"Parametreler\" (OkulunAdi VarChar(40) Collate \"TRK_CI\", "
                           "OkulMuduru VarChar(35) Collate \"TRK_CI\", OkulMdYrd VarChar(35) Collate \"TRK_CI\", "
                           "KimlikNo VarChar(15)) VERSION 1.20"));
    for (int i = 1; i <= 3; ++i)
        Run(db, QStringLiteral("INSERT INTO Parametreler VALUES (:Okul, 'Müdür', 'Yrd', :Kimlik)"),
            {{"Okul", QStringLiteral("Okul %1").arg(i)}, {"Kimlik", QStringLiteral("1234567890%1").arg(i)}});

    // AT 1 puts the new identity first, and the existing rows get the numbers 1 to 3, as checked
    // below.
    Run(db, QStringLiteral("ALTER TABLE \"Parametreler\"\nADD COLUMN KayitNo Integer Generated by Default as Identity AT 1,\n"
                           "ADD CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)\nVERSION 1.21"));
    // Several clauses in one ALTER. AT 4 puts the column fourth, counting from 1. Widening
    // OkulunAdi and retyping KimlikNo keep the data, and the default fills BelgeResimli in the
    // existing rows.
    Run(db, QStringLiteral("ALTER TABLE \"Parametreler\"\nADD COLUMN MudurUnvani VarChar(35) Collate \"TRK_CI\" AT 4,\n"
                           "ALTER COLUMN OkulunAdi AS VarChar(80) Collate \"TRK_CI\",\nALTER COLUMN KimlikNo AS BigInt,\n"
                           "ADD COLUMN BelgeResimli Boolean Default True\nVERSION 1.33"));

    const EngineResult rows = Run(db, QStringLiteral("SELECT * FROM Parametreler ORDER BY KayitNo"));
    QStringList names;
    for (const EngineField& field : rows.Fields)
        names.append(field.Name);
    EXPECT_EQ(names, QStringList({"KayitNo", "OkulunAdi", "OkulMuduru", "MudurUnvani", "OkulMdYrd", "KimlikNo", "BelgeResimli"}));
    ASSERT_EQ(rows.Rows.size(), 3u);
    for (int i = 0; i < 3; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(rows.Rows[i][0].toInt(), i + 1);
        EXPECT_EQ(rows.Rows[i][1].toString(), QStringLiteral("Okul %1").arg(i + 1));
        EXPECT_TRUE(rows.Rows[i][3].isNull());
        // The text 1234567890 followed by 1, 2 or 3 becomes the BigInt 12345678901 + i.
        EXPECT_EQ(rows.Rows[i][5], QVariant(12345678901LL + i));
        EXPECT_EQ(rows.Rows[i][6], QVariant(true));
    }
    EXPECT_EQ(rows.Fields[1].Size, 80);
    EXPECT_EQ(rows.Fields[5].Type, SqlType::BigInt);
    EXPECT_DOUBLE_EQ(Run(db, QStringLiteral("SELECT Version FROM Information.Tables")).Rows[0][0].toDouble(), 1.33);

    // New rows continue the numbering; a conversion that would lose data fails and changes nothing.
    EXPECT_EQ(Run(db, QStringLiteral("INSERT INTO Parametreler (OkulunAdi) VALUES ('Yeni')")).LastIdentity.toInt(), 4);
    // 'harf' cannot become an Integer, so the next ALTER must fail.
    Run(db, QStringLiteral("UPDATE Parametreler SET OkulMdYrd = 'harf' WHERE KayitNo = 4"));
    EXPECT_NE(ErrorCodeOf([&] { Run(db, QStringLiteral("ALTER TABLE Parametreler ALTER COLUMN OkulMdYrd AS Integer VERSION 1.34")); }), 0);
    // Müdür has 5 characters, more than VarChar(3) allows.
    EXPECT_NE(ErrorCodeOf([&] { Run(db, QStringLiteral("ALTER TABLE Parametreler ALTER COLUMN OkulMuduru AS VarChar(3) VERSION 1.34")); }), 0);
    EXPECT_EQ(Run(db, QStringLiteral("SELECT * FROM Parametreler")).Rows.size(), 4u);
    // Neither failed ALTER changed the rows or the version of 1.33.
    EXPECT_DOUBLE_EQ(Run(db, QStringLiteral("SELECT Version FROM Information.Tables")).Rows[0][0].toDouble(), 1.33);
}

TEST_P(EngineTest, PhotosMoveToTheirOwnTable)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2020"), QStringLiteral("2020"));
    Run(db, QStringLiteral("CREATE TABLE \"OgrenciBilgileri\" (KayitNo Integer Generated by Default as Identity, "
                           "Adi VarChar(20) Collate \"TRK_CI\", Resim BLOB, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.20"));
    Run(db, QStringLiteral("CREATE TABLE \"OgrenciResimleri\" (KayitNo Integer, Resim BLOB, "
                           "CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
    // Adding char(i) gives each row a different photo.
    const QByteArray photo("\xFF\xD8\xFF\xE0\x00\x10JFIF\x00", 11);
    for (int i = 1; i <= 3; ++i)
        Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, Resim) VALUES (:Adi, :Resim)"),
            {{"Adi", QStringLiteral("Öğrenci %1").arg(i)}, {"Resim", photo + char(i)}});
    // Row 2 already has a photo in the new table, and the copy below must leave it alone.
    Run(db, QStringLiteral("INSERT INTO OgrenciResimleri (KayitNo, Resim) VALUES (2, :Resim)"), {{"Resim", QByteArray("kept")}});

    // NOT EXISTS skips rows already present, so only KayitNo 1 and 3 are copied.
    const EngineResult copy = Run(db, QStringLiteral(
        "INSERT INTO \"OgrenciResimleri\" (KayitNo, Resim)\nSELECT KayitNo, Resim FROM \"OgrenciBilgileri\" X\n"
        "WHERE NOT EXISTS (SELECT KayitNo FROM \"OgrenciResimleri\"\nWHERE KayitNo = X.KayitNo )"));
    EXPECT_EQ(copy.RowsAffected, 2);
    // The column is dropped only after its data has been copied.
    Run(db, QStringLiteral("ALTER TABLE \"OgrenciBilgileri\"\nDROP COLUMN Resim\nVERSION 1.30"));

    const EngineResult photos = Run(db, QStringLiteral("SELECT * FROM OgrenciResimleri ORDER BY KayitNo"));
    ASSERT_EQ(photos.Rows.size(), 3u);
    EXPECT_EQ(photos.Fields[1].Type, SqlType::Blob);
    EXPECT_EQ(photos.Rows[0][1].toByteArray(), photo + char(1));
    EXPECT_EQ(photos.Rows[1][1].toByteArray(), QByteArray("kept"));
    EXPECT_EQ(photos.Rows[2][1].toByteArray(), photo + char(3));
    // KayitNo and Adi remain.
    EXPECT_EQ(Run(db, QStringLiteral("SELECT * FROM OgrenciBilgileri")).Fields.size(), 2u);
}

TEST_P(EngineTest, ConflictingChangesAreDetected)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    Run(db, StudentsTableSql);
    Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, Soyadi) VALUES ('ali', 'Kaya')"));
    // read holds the row as the program read it. The calls below expect it to be compared with the
    // stored row.
    const QVariantMap read{{"KayitNo", 1}, {"Adi", QStringLiteral("ali")}, {"Soyadi", QStringLiteral("Kaya")}, {"DogumTarihi", QVariant()}};

    // The first update succeeds and changes Soyadi, so read is now out of date.
    db.Connection().UpdateRow("OgrenciBilgileri", read, {{"Soyadi", QStringLiteral("Yılmaz")}});
    // read still holds Kaya, so an update based on it is refused.
    EXPECT_EQ(ErrorCodeOf([&] { db.Connection().UpdateRow("OgrenciBilgileri", read, {{"Adi", QStringLiteral("Veli")}}); }),
              EEDBError::RowChanged);

    // current matches the row after the first update.
    QVariantMap current = read;
    current["Soyadi"] = QStringLiteral("Yılmaz");
    // Another installation changes only the case: still a change.
    Run(db, QStringLiteral("UPDATE OgrenciBilgileri SET Adi = 'ALİ'"));
    // ali and ALİ compare as equal in queries, yet the delete sees the change.
    EXPECT_EQ(ErrorCodeOf([&] { db.Connection().DeleteRow("OgrenciBilgileri", current); }), EEDBError::RowChanged);
    current["Adi"] = QStringLiteral("ALİ");
    // Once the row is gone, both calls report RowDeleted rather than RowChanged.
    Run(db, QStringLiteral("DELETE FROM OgrenciBilgileri"));
    EXPECT_EQ(ErrorCodeOf([&] { db.Connection().UpdateRow("OgrenciBilgileri", current, {{"Adi", QStringLiteral("x")}}); }),
              EEDBError::RowDeleted);
    EXPECT_EQ(ErrorCodeOf([&] { db.Connection().DeleteRow("OgrenciBilgileri", current); }), EEDBError::RowDeleted);
}

TEST_P(EngineTest, RepairEmptyAndDropTables)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    Run(db, StudentsTableSql);
    Run(db, QStringLiteral("CREATE TABLE \"OgrenciResimleri\" (KayitNo Integer, Resim BLOB, CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
    Run(db, QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('a')"));
    // REPAIR on a healthy table runs without error.
    Run(db, QStringLiteral("REPAIR TABLE \"OgrenciBilgileri\""));
    Run(db, QStringLiteral("EMPTY TABLE \"OgrenciBilgileri\""));
    EXPECT_TRUE(Run(db, QStringLiteral("SELECT * FROM OgrenciBilgileri")).Rows.empty());
    Run(db, QStringLiteral("DROP TABLE \"OgrenciResimleri\""));
    // The first column of Information.Tables is the table name, and only OgrenciBilgileri is left.
    EXPECT_EQ(Column(Run(db, QStringLiteral("SELECT * FROM Information.Tables"))), QStringList({"OgrenciBilgileri"}));

    // Each statement must fail with the code given: a dropped table, an unknown table, a misspelt
    // keyword, an open parenthesis, CREATE DATABASE on a database rather than on the catalog, a
    // key repeated within one INSERT, and text in a number column.
    const struct {
        const char* sql;
        int code;
    } failures[] = {
        {"DROP TABLE \"OgrenciResimleri\"", EEDBError::NotFound},
        {"SELECT * FROM Yok", EEDBError::NotFound},
        {"SELEKT * FROM OgrenciBilgileri", EEDBError::Syntax},
        {"SELECT * FROM OgrenciBilgileri WHERE (", EEDBError::Syntax},
        {"CREATE DATABASE \"X\" PATH 'x'", EEDBError::Syntax},
        {"INSERT INTO OgrenciBilgileri (KayitNo, Adi) VALUES (1, 'a'), (1, 'b')", EEDBError::Constraint},
        {"INSERT INTO OgrenciBilgileri (KimlikNo) VALUES ('on iki')", EEDBError::Constraint},
    };
    for (const auto& f : failures) {
        SCOPED_TRACE(f.sql);
        EXPECT_EQ(ErrorCodeOf([&] { Run(db, QString::fromUtf8(f.sql)); }), f.code);
    }
    // None of the failures left a row, not even the first of the two rows in the one INSERT.
    EXPECT_TRUE(Run(db, QStringLiteral("SELECT * FROM OgrenciBilgileri")).Rows.empty());
}

TEST_P(EngineTest, TransactionsCommitOrRollBackTogether)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    EngineConnection& connection = db.Connection();
    connection.Execute(StudentsTableSql);
    connection.StartTransaction();
    connection.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('kalır')"));
    connection.Commit();
    connection.StartTransaction();
    connection.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('gider')"));
    // The ALTER joins the transaction and is undone with the insert.
    connection.Execute(QStringLiteral("ALTER TABLE OgrenciBilgileri ADD COLUMN Gecici Integer VERSION 1.41"));
    // Transactions do not nest: starting one while another is open throws.
    EXPECT_THROW(connection.StartTransaction(), EEDBError);
    connection.Rollback();

    EXPECT_EQ(Column(connection.Execute(QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))), QStringList({QStringLiteral("kalır")}));
    // The rollback also undid Gecici in the connection's own table definition, which is back to 18
    // columns.
    EXPECT_EQ(connection.Table(QStringLiteral("OgrenciBilgileri"))->Columns.size(), 18u);
    // The version goes back to 1.4, not 1.41.
    EXPECT_DOUBLE_EQ(connection.Execute(QStringLiteral("SELECT Version FROM Information.Tables")).Rows[0][0].toDouble(), 1.4);
}

TEST_P(EngineTest, BatchKeepsWhatWasStoredBeforeAFailingStatement)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    EngineConnection& connection = db.Connection();
    connection.Execute(StudentsTableSql);
    const auto insert = [&](const QString& name) {
        connection.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES (:Adi)"), {{"Adi", name}});
    };
    // 30 characters, more than Adi's VarChar(20) allows.
    const QString tooLong(30, u'x');
    // The uncaught failure ends the lambda, and InBatchDo passes it on. The rows stored before it
    // stay, as checked below.
    EXPECT_THROW(connection.InBatchDo([&] {
        EXPECT_THROW(insert(tooLong), EEDBError);  // the first statement, too, is undone alone
        insert(QStringLiteral("bir"));
        // A statement the backend refuses before it runs (a column it does
        // not know) takes nothing stored before it along.
        EXPECT_THROW(connection.Execute(QStringLiteral("SELECT Yok FROM OgrenciBilgileri WHERE KayitNo = :No"), {{"No", 1}}),
                     EEDBError);
        EXPECT_THROW(insert(tooLong), EEDBError);  // undone alone; the batch goes on
        insert(QStringLiteral("iki"));
        // While the batch runs, the connection reports an open transaction.
        EXPECT_TRUE(connection.InTransaction());
        insert(tooLong);  // this one ends the batch
        // This line never runs, because the throw above leaves the lambda.
        insert(QStringLiteral("hiç"));
    }), EEDBError);
    // The batch's own transaction is closed after the failure.
    EXPECT_FALSE(connection.InTransaction());
    // bir and iki survive, while the failed inserts and hiç do not.
    EXPECT_EQ(Column(connection.Execute(QStringLiteral("SELECT Adi FROM OgrenciBilgileri ORDER BY KayitNo"))),
              QStringList({QStringLiteral("bir"), QStringLiteral("iki")}));

    // Inside an open transaction a batch joins it, and its rollback takes all.
    connection.StartTransaction();
    connection.InBatchDo([&] { insert(QStringLiteral("üç")); });
    // Joining the outer transaction, the batch leaves it open.
    EXPECT_TRUE(connection.InTransaction());
    connection.Rollback();
    // The rollback removes üç as well, so the two earlier rows remain.
    EXPECT_EQ(connection.Execute(QStringLiteral("SELECT COUNT(*) FROM OgrenciBilgileri")).Rows[0][0].toInt(), 2);
}

TEST_P(EngineTest, InsertedRowsComeBackAsStored)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    EngineConnection& connection = db.Connection();
    connection.Execute(StudentsTableSql);
    // The definition is copied here, so later schema changes do not alter this copy.
    const TableDef table = *connection.Table(QStringLiteral("OgrenciBilgileri"));
    const auto column = [&](const char* name) { return table.IndexOf(QString::fromLatin1(name)); };

    // InsertRow returns the whole stored row in table order, including the values the database
    // filled in.
    const QVariantList first = connection.InsertRow(table.Name, {{"Adi", QStringLiteral("Ali")},
                                                                 {"DogumTarihi", QDate(2007, 9, 15)},
                                                                 {"Soyadi", QString()},
                                                                 {"BabaAdi", QStringLiteral("")}});
    ASSERT_EQ(first.size(), 18);
    EXPECT_EQ(first[column("KayitNo")], QVariant(1));
    EXPECT_EQ(first[column("HakedisTipi")], QVariant(0)) << "the default";
    EXPECT_EQ(first[column("DogumTarihi")], QVariant(QDate(2007, 9, 15)));
    EXPECT_TRUE(first[column("Soyadi")].isNull()) << "a null text is stored as NULL";
    EXPECT_EQ(first[column("BabaAdi")], QVariant(QStringLiteral(""))) << "an empty one as it is";

    // An identity given explicitly moves the generated ones above it.
    EXPECT_EQ(connection.InsertRow(table.Name, {{"KayitNo", 10}})[column("KayitNo")], QVariant(10));
    EXPECT_EQ(connection.InsertRow(table.Name, {})[column("KayitNo")], QVariant(11));
    // Rows 1, 10 and 11 all have a null Soyadi: it was given as null for one and left out for the
    // other two.
    EXPECT_EQ(connection.Execute(QStringLiteral("SELECT COUNT(*) FROM OgrenciBilgileri WHERE Soyadi IS NULL")).Rows[0][0].toInt(), 3);
    // The same through INSERT statements, which name the identity or leave it out.
    const auto insert = [&](const char* sql) { return connection.Execute(QString::fromLatin1(sql)).LastIdentity; };
    // An explicit 20 or 30 sets the next generated value to one above it, with the column named in
    // either case.
    EXPECT_EQ(insert("INSERT INTO OgrenciBilgileri (KayitNo, Adi) VALUES (20, 'Can')"), QVariant(20));
    EXPECT_EQ(insert("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Cem')"), QVariant(21));
    EXPECT_EQ(insert("INSERT INTO OgrenciBilgileri (Adi, kayitno) VALUES ('Can', 30)"), QVariant(30));
    EXPECT_EQ(insert("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Cem')"), QVariant(31));

    // A photo is stored as given and comes back among the other columns.
    connection.Execute(QStringLiteral("CREATE TABLE Resimler (KayitNo Integer, Resim BLOB, Turu VarChar(5) Default 'jpeg', "
                                      "CONSTRAINT IdxPrimary PRIMARY KEY (KayitNo)) VERSION 1.40"));
    const QByteArray photo("\xFF\xD8\0foto", 7);
    EXPECT_EQ(connection.InsertRow(QStringLiteral("Resimler"), {{"KayitNo", 1}, {"Resim", photo}}),
              QVariantList({1, photo, QStringLiteral("jpeg")}));
    EXPECT_EQ(connection.Execute(QStringLiteral("SELECT Resim FROM Resimler")).Rows, std::vector<QVariantList>({{photo}}));
    // An empty QByteArray is stored as NULL, unlike the empty text above.
    EXPECT_TRUE(connection.InsertRow(QStringLiteral("Resimler"), {{"KayitNo", 2}, {"Resim", QByteArray()}})[1].isNull());
}

TEST_P(EngineTest, KeptStatementsFollowTableChanges)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    EngineConnection& connection = db.Connection();
    // read runs the same text each time, with the lower-case table name and a parameter, so a kept
    // form of the statement must follow each table change.
    const auto read = [&] {
        return connection.Execute(QStringLiteral("SELECT * FROM ogrencibilgileri WHERE KayitNo = :No"), {{"No", 1}});
    };
    // columns expects exactly one row and returns how many fields the statement now reports.
    const auto columns = [&] {
        const EngineResult row = read();
        EXPECT_EQ(row.Rows.size(), 1u);
        return row.Fields.size();
    };
    // Read before the table exists, then with the table's spelling and types.
    EXPECT_EQ(ErrorCodeOf([&] { read(); }), EEDBError::NotFound);
    connection.Execute(StudentsTableSql);
    connection.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    const EngineResult first = read();
    ASSERT_EQ(first.Fields.size(), 18u);
    // Column 2 is a table column, not a computed one, and it carries its declared size of 20.
    EXPECT_FALSE(first.Fields[2].Computed);
    EXPECT_EQ(first.Fields[2].Size, 20);

    connection.Execute(QStringLiteral("ALTER TABLE OgrenciBilgileri ADD COLUMN Notu Integer VERSION 1.41"));
    // The added column shows at once, giving 19.
    EXPECT_EQ(columns(), 19u);

    // A change that is rolled back takes the statements run meanwhile with it.
    connection.StartTransaction();
    connection.Execute(QStringLiteral("ALTER TABLE OgrenciBilgileri DROP COLUMN Notu VERSION 1.42"));
    // Inside the transaction the drop is seen, giving 18.
    EXPECT_EQ(columns(), 18u);
    connection.Rollback();
    // After the rollback the column is back, giving 19.
    EXPECT_EQ(columns(), 19u);

    connection.Execute(QStringLiteral("DROP TABLE OgrenciBilgileri"));
    connection.Execute(StudentsTableSql);
    connection.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Veli')"));
    // After the drop and re-create the table has 18 columns again, and Veli is KayitNo 1, so read
    // finds one row.
    EXPECT_EQ(columns(), 18u);
}

TEST_P(EngineTest, KeptStatementsFollowChangesOfAnotherProgram)
{
    TEDBDatabase& db = NewDatabase(QStringLiteral("Parvolenkaæ2024"), QStringLiteral("2024"));
    db.Connection().Execute(StudentsTableSql);
    db.Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi) VALUES ('Ali')"));
    // A second object opens the same catalog database, so its change does not come through db's
    // own object.
    auto* other = new TEDBDatabase(session);
    other->SessionName = session->SessionName;
    other->DatabaseName = QStringLiteral("Other");
    other->Database = db.Database;
    const auto columns = [&] {
        return db.Connection().Execute(QStringLiteral("SELECT * FROM OgrenciBilgileri WHERE KayitNo = :No"), {{"No", 1}}).Fields.size();
    };
    EXPECT_EQ(columns(), 18u);
    other->Connection().Execute(QStringLiteral("ALTER TABLE OgrenciBilgileri ADD COLUMN Notu Integer VERSION 1.41"));
    // db sees the column added by the other object on its next run, without being told.
    EXPECT_EQ(columns(), 19u);
}

// The server ends the connection (it was restarted, or the process was
// ended): the statement that finds out fails with a Turkish message that
// says so; what was stored before stays; the next statement connects anew
// and works, on the same objects. A statement that may have run is never
// run again behind the user's back, and a transaction the loss cut short
// is reported as not stored.
TEST_P(EngineTest, LostServerConnectionIsReportedAndMadeAgain)
{
    if (!Remote())
        GTEST_SKIP() << "local databases have no connection to lose";
    const auto server = RequireTestServer();
    ASSERT_TRUE(server);
    // The catalog name Okul becomes the server schema that stored reads below.
    TEDBDatabase& database = NewDatabase(QStringLiteral("Okul"), QStringLiteral("okul"));
    Run(database, StudentsTableSql);
    EngineConnection& connection = database.Connection();
    const ServerQuery admin(*server, engine->ServerDatabase);
    // stored reads straight from the server, so it shows what really reached it, whatever the
    // session's connection does.
    const auto stored = [&] {
        return admin.Column(QStringLiteral("SELECT \"Adi\" FROM \"Okul\".\"OgrenciBilgileri\" ORDER BY \"KayitNo\""));
    };
    // lostMessage returns the connection error's message, or records a failure when work throws
    // nothing.
    const auto lostMessage = [](const std::function<void()>& work) {
        try {
            work();
        } catch (const EEDBError& error) {
            EXPECT_EQ(error.ErrorCode(), EEDBError::Connection) << error.Message().toStdString();
            return error.Message();
        }
        ADD_FAILURE() << "the lost connection went unnoticed";
        return QString();
    };
    // Every message about a lost connection must begin with this text.
    const QString lost = QStringLiteral("Veritabanı sunucusuyla bağlantı kesildi");

    // Ali is stored before any loss.
    connection.InsertRow(QStringLiteral("OgrenciBilgileri"), {{QStringLiteral("Adi"), QStringLiteral("Ali")}});

    // A read finds the loss; the next one works on a new connection.
    EndServerProcess(connection, admin);
    // The first read after the loss fails instead of being run again on its own.
    QString message = lostMessage([&] { Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri")); });
    EXPECT_TRUE(message.startsWith(lost)) << message.toStdString();
    EXPECT_FALSE(message.contains(QStringLiteral("server"))) << "the driver's words are no message for the user";
    // The next read connects anew and still sees Ali.
    EXPECT_EQ(Column(Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))), QStringList{"Ali"});
    EXPECT_EQ(stored(), QVariantList{"Ali"});

    // While the server takes no connections every step says so; once it
    // does again, the next step works.
    const QString serverDatabase = QuoteSqlName(engine->ServerDatabase);
    const ServerQuery maintenance(*server, QStringLiteral("postgres"));  // a database cannot shut itself
    EndServerProcess(connection, admin);
    // While connections are refused, the first step reports the loss, and later steps report, with
    // the expected wording, that the connection could not be made again.
    maintenance.Column(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS false").arg(serverDatabase));
    EXPECT_TRUE(lostMessage([&] { Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri")); }).startsWith(lost));
    // Two attempts show that a failed reconnection leaves the connection ready to try again.
    for (int attempt = 0; attempt < 2; ++attempt) {
        message = lostMessage([&] { Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri")); });
        EXPECT_TRUE(message.contains(QStringLiteral("yeniden kurulamadı"))) << message.toStdString();
    }
    maintenance.Column(QStringLiteral("ALTER DATABASE %1 ALLOW_CONNECTIONS true").arg(serverDatabase));
    // Once connections are allowed again, the next read works with no other step.
    EXPECT_EQ(Column(Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri"))), QStringList{"Ali"});

    // A post that finds the loss is reported, not run again; posted once more it is stored once.
    EndServerProcess(connection, admin);
    const QVariantMap veli{{QStringLiteral("Adi"), QStringLiteral("Veli")}};
    message = lostMessage([&] { connection.InsertRow(QStringLiteral("OgrenciBilgileri"), veli); });
    // The insert met the loss, so its outcome cannot be known. The message must add the expected
    // wording, and the server shows that nothing was stored.
    EXPECT_TRUE(message.startsWith(lost) && message.contains(QStringLiteral("bilinmiyor"))) << message.toStdString();
    EXPECT_EQ(stored(), QVariantList{"Ali"});
    // Posting again stores Veli exactly once.
    connection.InsertRow(QStringLiteral("OgrenciBilgileri"), veli);
    EXPECT_EQ(stored(), (QVariantList{"Ali", "Veli"}));

    // A transaction the loss cuts short is lost as a whole, and said to be.
    message = lostMessage([&] {
        // Can is stored inside the transaction, then the server process ends before Cem is
        // inserted, so neither may survive.
        connection.InTransactionDo([&] {
            connection.InsertRow(QStringLiteral("OgrenciBilgileri"), {{QStringLiteral("Adi"), QStringLiteral("Can")}});
            EndServerProcess(connection, admin);
            connection.InsertRow(QStringLiteral("OgrenciBilgileri"), {{QStringLiteral("Adi"), QStringLiteral("Cem")}});
        });
    });
    // The message must begin with the lost text and add the expected wording that the transaction
    // was not stored.
    EXPECT_TRUE(message.startsWith(lost) && message.contains(QStringLiteral("saklanmadı"))) << message.toStdString();
    // The cut-short transaction is closed.
    EXPECT_FALSE(connection.InTransaction());
    EXPECT_EQ(Column(Run(database, QStringLiteral("SELECT Adi FROM OgrenciBilgileri ORDER BY KayitNo"))),
              (QStringList{"Ali", "Veli"}));

    // The catalog's connection mends itself the same way.
    EndServerProcess(Catalog(), admin);
    EXPECT_TRUE(lostMessage([&] { Catalog().Execute(QStringLiteral("SELECT Name FROM Databases")); }).startsWith(lost));
    // After one failure the catalog works again and lists Okul, its only database.
    EXPECT_EQ(Column(Catalog().Execute(QStringLiteral("SELECT Name FROM Databases"))), QStringList{"Okul"});
}
