#pragma once

#include "platform/engine/EDBComponents.h"

#include <QTemporaryDir>

#include <benchmark/benchmark.h>

#include <optional>

// What the benchmark programs share: a local session on a temporary folder
// and the students table with rows as a register holds them.

inline constexpr int StudentRows = 100'000;
inline constexpr int SingleInserts = 10'000;

extern const QString StudentsTable;

// The values of student `i`: names vary from row to row, students of one
// school, field and branch come in runs.
EngineParams StudentValues(int i);
// The same row as one INSERT statement with literal values; with quoted
// names it is also a statement of the database's own shell.
QString InsertStudent(int i, bool quoteNames = false);
// The same row as one INSERT statement with parameters named like the columns.
QString InsertStudentWithParams();

// The throwaway server that scripts/with-test-postgres starts
// (PARVO_PG_PORT, PARVO_PG_USER, PARVO_PG_PASSWORD); none without it.
struct BenchServer {
    int Port = 0;
    QString User;
    QString Password;
};
std::optional<BenchServer> ServerOfEnvironment();

// A session on a temporary folder, or on the server when one is given;
// every catalog database then is a schema of the server database
// BenchServerDatabase.
inline const QString BenchServerDatabase = QStringLiteral("parvolenkista_bench");

class Bench {
public:
    explicit Bench(const std::optional<BenchServer>& server = std::nullopt);
    // The database of that name, made when missing.
    EngineConnection& Open(const QString& name);
    // The SQLite file of a local database.
    QString File(const QString& name) const;
    // Runs psql on the server database with `script` as input, in the schema
    // of the catalog database `name`; its output is thrown away.
    void RunPsql(const QString& name, const QString& script) const;

    std::optional<BenchServer> server;

    QTemporaryDir dir;
    TEDBEngine engine;
    TEDBSession* session;
    TEDBDatabase* database;
};

// Made on first use, gone before the application object (RunBenchmarks):
// the local one, and the one on the server (only with a server).
Bench& Shared();
Bench& SharedServer();

// The "Students" database with StudentRows rows.
EngineConnection& PrepareStudents(Bench& bench = Shared());
// The database of that name with an empty students table.
EngineConnection& EmptyStudents(const QString& name, Bench& bench = Shared());

// Students 1..count in OgrenciBilgileri with their photos in
// OgrenciResimleri (KayitNo i), in one transaction.
void FillStudents(EngineConnection& db, int count, QByteArray (*photoOf)(int student));

// Peak resident memory of this process so far.
long PeakMegabytes();

// The bench of a benchmark's backend. ServerReady is false, and the
// benchmark skipped, when it runs on the server and there is none.
bool ServerReady(benchmark::State& state, bool onServer);
Bench& BenchOf(bool onServer);

// InsertStudent 1..SingleInserts with quoted names, a statement a line.
QString InsertScript();
// psql running InsertScript on an empty students table: the peer of
// inserts and posts on the server.
void BM_PsqlInserts(benchmark::State& state);

// Writes `text` into a file of `scratch`; its path.
QString WriteScratchFile(const QTemporaryDir& scratch, const QString& name, const QString& text);

// Runs the registered benchmarks inside a Qt application. Benchmarks on the
// server register themselves only when there is one, and say so otherwise.
int RunBenchmarks(int argc, char** argv);
