/*
 * Checks how the engine keeps data on disk and how it reaches a server, outside the per-backend
 * fixture. The local tests build a LocalSession whose catalog is read from a folder, so a separate
 * process (the sqlite3 shell or a forked child) opens the same database file. Each local test ends
 * its first LocalSession by leaving a block scope before another reader uses the file, and it
 * opens a new LocalSession afterwards to check the result. The remote tests set up a TEDBSession
 * by hand and expect every connection failure to arrive as an EEDBError with the Connection code.
 */
#include "EngineFixture.h"
#include "TestServer.h"

#include <QElapsedTimer>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpServer>

#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

namespace {

// A local session on `folder` whose catalog is kept in a file, so that
// another process sees the same databases.
struct LocalSession {
    explicit LocalSession(const QString& folder)
    {
        // The object's address makes the name differ between LocalSession objects alive at the
        // same time, such as the two in the kill test's parent and child.
        session->SessionName = QStringLiteral("Local-%1").arg(reinterpret_cast<quintptr>(this));
        session->LocalConfigPath = folder;
        session->LocalConfigMemory = false;
        // The database object reaches the session only through this matching name.
        database->SessionName = session->SessionName;
        database->DatabaseName = QStringLiteral("DBDataDir");
        // The tests create this catalog entry after construction and call Connection() only once
        // it exists.
        database->Database = QStringLiteral("Parvolenkaæ2024");
    }
    // Members are built in declaration order, so engine exists before the session and the database
    // take its address.
    TEDBEngine engine;
    TEDBSession* session = new TEDBSession(&engine, &engine);
    TEDBDatabase* database = new TEDBDatabase(&engine);
};

}  // namespace

TEST(LocalEngine, DatabasesOpenInTheSqliteShell)
{
    // findExecutable gives an empty string when sqlite3 is not on the search path, and the test
    // then skips instead of failing.
    const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    if (shell.isEmpty())
        GTEST_SKIP() << "the sqlite3 shell is not installed (./test installs it)";
    TestFolder folder;
    {
        // The inner scope destroys this session before the shell opens the file.
        LocalSession local(folder.Path(""));
        // PATH '2024' puts the file in the folder's 2024 subfolder, which is where the shell is
        // pointed below.
        local.session->Catalog().Execute(QStringLiteral("CREATE DATABASE \"Parvolenkaæ2024\" PATH '2024'"));
        local.database->Connection().Execute(StudentsTableSql);
        // The date is bound as a parameter. The shell output below must show it as 2006-01-31 and
        // must show HakedisTipi, which is left out here, as 0.
        local.database->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, DogumTarihi) VALUES ('Şükrü', :D)"),
                                             {{"D", QDate(2006, 1, 31)}});
    }
    QProcess process;
    process.start(shell, {folder.Path("2024/EDBDatabase.sqlite")});
    // All commands are written first, and closing the write channel then gives the shell end of
    // input so that it exits.
    process.write(".tables\nSELECT Adi, DogumTarihi, HakedisTipi FROM OgrenciBilgileri;\nPRAGMA page_size;\nPRAGMA journal_mode;\n");
    process.closeWriteChannel();
    ASSERT_TRUE(process.waitForFinished(10000));
    const QString output = QString::fromUtf8(process.readAllStandardOutput());
    EXPECT_EQ(process.exitCode(), 0) << process.readAllStandardError().toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("OgrenciBilgileri"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("Şükrü|2006-01-31|0"))) << output.toStdString();
    EXPECT_TRUE(output.contains(QStringLiteral("\n16384\nwal\n"))) << "a new file's pages and journal: " << output.toStdString();
}

TEST(LocalEngine, KilledProgramLeavesEveryCommittedRow)
{
    TestFolder folder;
    {
        LocalSession local(folder.Path(""));
        local.session->Catalog().Execute(QStringLiteral("CREATE DATABASE \"Parvolenkaæ2024\" PATH '2024'"));
        local.database->Connection().Execute(StudentsTableSql);
    }
    // The pipe carries each committed BelgeNo from the child to the parent as a raw int.
    int report[2];
    ASSERT_EQ(pipe(report), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // The child inserts until it is killed and reports each committed row.
        close(report[0]);
        try {
            LocalSession local(folder.Path(""));
            // Each insert runs on its own, and i is written only after Execute returns, so every
            // number the parent reads belongs to a row the child saw stored.
            for (int i = 1;; ++i) {
                local.database->Connection().Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, BelgeNo) VALUES ('Kayıt', :No)"),
                                                     {{"No", i}});
                // _exit ends the child without running destructors or exit handlers copied from
                // the parent.
                if (write(report[1], &i, sizeof i) != sizeof i)
                    _exit(2);
            }
        } catch (...) {
            // Any exception ends the child early. The pipe then closes before 300 reports, and the
            // assertion below fails.
            _exit(1);
        }
    }
    close(report[1]);
    int committed = 0;
    // Reading stops after 300 reports or on any short read. The last value read is the highest
    // committed number.
    for (int value = 0; committed < 300 && read(report[0], &value, sizeof value) == sizeof value;)
        committed = value;
    // SIGKILL stops the child at once, possibly in the middle of an insert.
    kill(child, SIGKILL);
    // Reaping the child makes sure it has ended before the file is opened again.
    waitpid(child, nullptr, 0);
    close(report[0]);
    ASSERT_GE(committed, 300) << "the child stopped early";

    LocalSession local(folder.Path(""));
    EngineConnection& db = local.database->Connection();
    db.Execute(QStringLiteral("REPAIR TABLE \"OgrenciBilgileri\""));
    const EngineResult rows = db.Execute(QStringLiteral("SELECT COUNT(*) AS Sayi, MAX(BelgeNo) AS Son FROM OgrenciBilgileri"));
    // The child may have stored rows after its last report, so the count can be above committed
    // but never below it.
    EXPECT_GE(rows.Rows[0][0].toInt(), committed);
    // BelgeNo was numbered 1, 2, 3 and so on, so COUNT equal to MAX means there is no gap. For
    // example, 305 rows must have a MAX of 305.
    EXPECT_EQ(rows.Rows[0][0].toInt(), rows.Rows[0][1].toInt()) << "no row is missing in between";
}

TEST(LocalEngine, RepairReportsADamagedFile)
{
    TestFolder folder;
    {
        LocalSession local(folder.Path(""));
        local.session->Catalog().Execute(QStringLiteral("CREATE DATABASE \"Parvolenkaæ2024\" PATH '2024'"));
        EngineConnection& db = local.database->Connection();
        db.Execute(StudentsTableSql);
        db.StartTransaction();
        // The 2000 rows make the file large enough for the size check below.
        for (int i = 0; i < 2000; ++i)
            db.Execute(QStringLiteral("INSERT INTO OgrenciBilgileri (Adi, OkulunAdi) VALUES ('Öğrenci', :Okul)"),
                       {{"Okul", QStringLiteral("Okul %1").arg(i)}});
        db.Commit();
        // A TRUNCATE checkpoint copies the write-ahead log into the main file and empties the log,
        // so the overwritten pages hold the rows themselves.
        db.RunNative(QStringLiteral("PRAGMA wal_checkpoint(TRUNCATE)"));
    }
    // Overwrite pages in the middle of the file, as a failing disk would.
    QFile file(folder.Path("2024/EDBDatabase.sqlite"));
    ASSERT_TRUE(file.open(QIODevice::ReadWrite));
    ASSERT_GT(file.size(), 40'000);
    // The write starts halfway through, for example at byte 20 000 of a 40 000-byte file, so it
    // stays inside the file and away from its first pages.
    file.seek(file.size() / 2);
    file.write(QByteArray(8192, '\x5A'));
    file.close();

    LocalSession local(folder.Path(""));
    // The damaged pages must be reported under their own error code, not as a generic failure.
    EXPECT_EQ(ErrorCodeOf([&] { local.database->Connection().Execute(QStringLiteral("REPAIR TABLE \"OgrenciBilgileri\"")); }),
              EEDBError::Damaged);
}

TEST(RemoteEngine, UnreachableServerNamesItsAddressQuickly)
{
    // A port that was free a moment ago: nothing answers there.
    QTcpServer probe;
    ASSERT_TRUE(probe.listen(QHostAddress::LocalHost));
    const int port = probe.serverPort();
    // The port is closed again, so a connection to it is refused instead of answered.
    probe.close();

    TEDBEngine engine;
    auto* session = new TEDBSession(&engine, &engine);
    session->SessionName = QStringLiteral("Unreachable");
    session->SessionType = TEDBSession::stRemote;
    session->RemotePort = port;
    session->LoginUser = QStringLiteral("Administrator");
    QElapsedTimer timer;
    timer.start();
    try {
        // Catalog() connects on first use, so the failure shows up here.
        session->Catalog();
        FAIL() << "connected to a closed port";
    } catch (const EEDBError& error) {
        EXPECT_EQ(error.ErrorCode(), EEDBError::Connection);
        EXPECT_TRUE(error.Message().contains(QStringLiteral("127.0.0.1:%1").arg(port))) << error.Message().toStdString();
    }
    // A refused port must fail within 6 seconds, not wait out a long timeout.
    EXPECT_LT(timer.elapsed(), 6000);
    // A failed connect leaves the session disconnected.
    EXPECT_FALSE(session->Connected());
}

TEST(RemoteEngine, WrongLoginIsRefused)
{
    const auto server = RequireTestServer();
    // Without a configured server the test returns early and counts as passed.
    if (!server)
        return;
    TEDBEngine engine;
    auto* session = new TEDBSession(&engine, &engine);
    session->SessionName = QStringLiteral("WrongLogin");
    session->SessionType = TEDBSession::stRemote;
    session->RemotePort = server->Port;
    session->LoginUser = server->User;
    session->LoginPassword = QStringLiteral("yanlış");
    // A wrong password is reported with the same code as an unreachable server.
    EXPECT_EQ(ErrorCodeOf([&] { session->Catalog(); }), EEDBError::Connection);
}
