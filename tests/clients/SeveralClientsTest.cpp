// Several programs on one database at once: clerk processes (worker/) add,
// edit and delete students and photos of the student page for a while,
// partly on the same records; afterwards the database must hold every
// change that was reported stored, unique certificate numbers, and no
// photo without its student.

#include "TestServer.h"
#include "TestSupport.h"
#include "components/DateDir.h"
#include "db/fEdbModule.h"
#include "db/fGeneller.h"
#include "main/fAnaForm.h"
#include "platform/data/EDBQuery.h"

#include <QDir>
#include <QProcess>
#include <QUuid>

#include <gtest/gtest.h>

#include <functional>
#include <iostream>
#include <map>
#include <memory>
#include <set>

namespace {

struct Crowd {
    const char* backend;
    int clients;
    int seconds;
};

void PrintTo(const Crowd& crowd, std::ostream* out)
{
    *out << crowd.clients << " clients on " << crowd.backend << " for " << crowd.seconds << " s";
}

// What the logs of all clerks say happened to the rows of one table.
struct Changes {
    // Per KayitNo: the mark each stored change replaced ("-" for a new row),
    // and what it became ("" for a deletion).
    std::map<int, std::multimap<QString, QString>> steps;
    int stored = 0;
    int deleted = 0;
};

struct Figures {
    std::map<QChar, Changes> tables;
    std::map<QString, int> conflicts;  // "S 1008" etc.
    QStringList errors;
    int steps = 0;
};

void ReadLog(const QString& path, Figures& figures)
{
    const QString text = QString::fromUtf8(TestFolder::ReadFile(path));
    for (const QString& line : text.split(u'\n', Qt::SkipEmptyParts)) {
        const QStringList parts = line.split(u' ');
        if (parts[0] == u"P" && parts.size() >= 5 && parts[3] != parts[4]) {
            Changes& changes = figures.tables[parts[1][0]];
            changes.steps[parts[2].toInt()].emplace(parts[3], parts[4]);
            ++changes.stored;
        } else if (parts[0] == u"P") {
            // A record stored without a change of its own (a photo of it changed) stores nothing.
        } else if (parts[0] == u"D" && parts.size() >= 4) {
            Changes& changes = figures.tables[parts[1][0]];
            changes.steps[parts[2].toInt()].emplace(parts[3], QString());  // the row is gone
            ++changes.deleted;
        } else if (parts[0] == u"C") {
            ++figures.conflicts[parts[1] + u' ' + parts[2]];
        } else if (parts[0] == u"steps") {
            figures.steps += parts[1].toInt();
        } else {
            figures.errors.append(line);
        }
    }
}

// Marks of the rows of a table by KayitNo.
std::map<int, QString> MarksOf(EngineConnection& db, const QString& sql)
{
    std::map<int, QString> marks;
    for (const QVariantList& row : db.Execute(sql).Rows)
        marks[row[0].toInt()] = row[1].typeId() == QMetaType::QByteArray ? QString::fromLatin1(row[1].toByteArray()) : row[1].toString();
    return marks;
}

// A row's stored changes must form lines from its inserts: a mark that two
// changes replaced means one of them overwrote the other unseen. A deletion
// ends a line (the row may be stored anew); only the last line may stay open,
// ending in the mark the row holds, unless the row went with its owner.
void ExpectNothingLost(QChar table, const Changes& changes, const std::map<int, QString>& marks,
                       const std::function<bool(int)>& ownerGone = [](int) { return false; })
{
    const QString absent = QStringLiteral("-");
    for (const auto& [key, steps] : changes.steps) {
        const std::string row = QStringLiteral("%1 row %2").arg(table).arg(key).toStdString();
        QStringList open;
        for (const auto& [from, to] : steps) {
            if (from != absent) {
                EXPECT_EQ(steps.count(from), 1u) << row << ": two clients changed " << from.toStdString() << " and both were told it was stored";
                const bool made = std::any_of(steps.begin(), steps.end(), [&](const auto& step) { return step.second == from; });
                EXPECT_TRUE(made) << row << ": " << from.toStdString() << " was changed but never stored";
            }
            if (!to.isEmpty() && !steps.contains(to))
                open.append(to);
        }
        EXPECT_LE(open.size(), 1) << row << ": several changes without a successor: " << open.join(u' ').toStdString();
        const auto stored = marks.find(key);
        if (open.isEmpty())
            EXPECT_EQ(stored, marks.end()) << row << " was deleted but is there";
        else if (stored == marks.end() && !ownerGone(key))
            ADD_FAILURE() << row << " is gone without a deletion";
        else if (stored != marks.end())
            EXPECT_EQ(stored->second, open.front()) << row << ": the last stored change is lost";
    }
    for (const auto& [key, mark] : marks)
        EXPECT_TRUE(changes.steps.contains(key)) << table.toLatin1() << " row " << key << " came from nowhere";
}

QStringList Duplicates(EngineConnection& db, const QString& column)
{
    QStringList found;
    const EngineResult result = db.Execute(QStringLiteral("SELECT %1, COUNT(*) FROM OgrenciBilgileri WHERE %1 IS NOT NULL "
                                                          "GROUP BY %1 HAVING COUNT(*) > 1")
                                               .arg(column));
    for (const QVariantList& row : result.Rows)
        found.append(QStringLiteral("%1 x%2").arg(row[0].toString(), row[1].toString()));
    return found;
}

class SeveralClients : public ::testing::TestWithParam<Crowd> {
protected:
    bool Remote() const { return QString::fromLatin1(GetParam().backend) == u"postgres"; }

    // The program on the shared database, as each clerk starts it.
    void OpenProgram()
    {
        fGeneller::ProgDir = folder.Path("");
        fGeneller::NewDate = 1;
        form = std::make_unique<TAnaForm>();
        module = std::make_unique<TEdbModule>(fGeneller::ProgDir);
        module->DBEngine1->ServerDatabase = serverDatabase;
        form->show();  // the program sets up its queries as its window shows
        form->DateDir1->SetDataDir(QStringLiteral("2024"));
        form->DateDir1->Execute(false);
    }
    void CloseProgram()
    {
        form.reset();
        module.reset();
    }

    TestFolder folder;
    QString serverDatabase = QStringLiteral("clients_%1").arg(QUuid::createUuid().toString(QUuid::Id128));
    std::unique_ptr<TAnaForm> form;
    std::unique_ptr<TEdbModule> module;
};

INSTANTIATE_TEST_SUITE_P(Backends, SeveralClients,
                         ::testing::Values(Crowd{"postgres", 4, 15}, Crowd{"sqlite", 2, 10}),
                         [](const auto& info) { return std::string(info.param.backend); });

}  // namespace

TEST_P(SeveralClients, KeepEveryStoredChangeAndNumberEachCertificateOnce)
{
    if (Remote()) {
        const auto server = RequireTestServer();
        if (!server)
            return;
        folder.Write("Database.ini", ServerSettingsIni(*server, folder.Path("")));
    }
    const QString previousFolder = QDir::currentPath();
    QDir::setCurrent(folder.Path(""));
    // The database exists before the clerks start, with a few students they all work on.
    OpenProgram();
    for (int i = 0; i < 3; ++i) {
        form->QueryOgrenciler->Append();
        form->QueryOgrenciler->FieldByName("Adi").SetAsString(QStringLiteral("seed-%1").arg(i));
        form->QueryOgrenciler->Post();
    }
    QString seeds;
    for (form->QueryOgrenciler->First(); !form->QueryOgrenciler->Eof(); form->QueryOgrenciler->Next())
        seeds += QStringLiteral("P S %1 - %2\n").arg(form->QueryOgrenciler->FieldByName("KayitNo").AsInteger())
                     .arg(form->QueryOgrenciler->FieldByName("Adi").AsString());
    folder.Write("seed.log", seeds.toUtf8());
    CloseProgram();

    const Crowd crowd = GetParam();
    std::vector<std::unique_ptr<QProcess>> clerks;
    for (int client = 1; client <= crowd.clients; ++client) {
        auto& clerk = clerks.emplace_back(std::make_unique<QProcess>());
        clerk->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        clerk->start(QStringLiteral(PARVO_CLIENT),
                     {folder.Path(""), QStringLiteral("2024"), Remote() ? serverDatabase : QStringLiteral("-"),
                      QString::number(client), QString::number(crowd.seconds), QString::number(1000 + client),
                      folder.Path(QStringLiteral("client%1.log").arg(client))});
    }
    for (auto& clerk : clerks) {
        ASSERT_TRUE(clerk->waitForFinished((crowd.seconds + 60) * 1000)) << "a clerk did not end";
        EXPECT_EQ(clerk->exitStatus(), QProcess::NormalExit);
        EXPECT_EQ(clerk->exitCode(), 0) << folder.Read("client1.log").left(500).toStdString();
    }

    Figures figures;
    ReadLog(folder.Path("seed.log"), figures);
    for (int client = 1; client <= crowd.clients; ++client)
        ReadLog(folder.Path(QStringLiteral("client%1.log").arg(client)), figures);

    OpenProgram();
    EngineConnection& db = module->DBDataDir->Connection();
    const auto students = MarksOf(db, QStringLiteral("SELECT KayitNo, Adi FROM OgrenciBilgileri"));
    const auto photos = MarksOf(db, QStringLiteral("SELECT KayitNo, Resim FROM OgrenciResimleri"));
    ExpectNothingLost(u'S', figures.tables[u'S'], students);
    // Deleting a student removes its photo, also one the deleting program had not read.
    ExpectNothingLost(u'R', figures.tables[u'R'], photos, [&](int key) { return !students.contains(key); });
    const QStringList duplicateNumbers = Duplicates(db, QStringLiteral("BelgeNo"));
    EXPECT_EQ(duplicateNumbers, QStringList());
    EXPECT_EQ(Duplicates(db, QStringLiteral("KimlikNo")), QStringList());
    for (const auto& [key, mark] : photos)
        EXPECT_TRUE(students.contains(key)) << "photo " << key << " (" << mark.toStdString() << ") has no student";
    CloseProgram();
    QDir::setCurrent(previousFolder);

    int conflicts = 0;
    for (const auto& [kind, count] : figures.conflicts)
        conflicts += count;
    std::cout << crowd.clients << " clients x " << crowd.seconds << " s: " << figures.steps << " steps; students "
              << figures.tables[u'S'].stored << " stored, " << figures.tables[u'S'].deleted << " deleted; photos "
              << figures.tables[u'R'].stored << " stored, " << figures.tables[u'R'].deleted << " deleted; conflicts reported "
              << conflicts;
    for (const auto& [kind, count] : figures.conflicts)
        std::cout << " [" << kind.toStdString() << ": " << count << ']';
    std::cout << "; other errors " << figures.errors.size() << "; certificate numbers given twice or more "
              << duplicateNumbers.size() << '\n';
    for (const QString& error : figures.errors.mid(0, 10))
        std::cout << "  " << error.toStdString() << '\n';
    EXPECT_GT(conflicts, 0) << "the clerks never collided";
    EXPECT_EQ(figures.errors, QStringList());
}
