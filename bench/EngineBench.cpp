// The engine against the database's own shell doing the same work:
//   ReadAll:  open the students table (100,000 rows, 18 columns) and read every row;
//   Inserts:  10,000 single-row INSERT statements, each its own transaction.
// Locally the peer is the sqlite3 shell on the same file; on the server it is
// psql on the same schema (the read as \copy and as a SELECT, output to
// /dev/null).
// Run: build/bench/bench_engine (the sqlite3 shell must be installed); the
// server benchmarks need a server: scripts/with-test-postgres build/bench/bench_engine

#include "BenchSupport.h"

#include <QProcess>
#include <QStandardPaths>

namespace {

const QString ReadAllSql = QStringLiteral("SELECT * FROM \"OgrenciBilgileri\"");

// Runs the sqlite3 shell on a file with the given input, output thrown away.
void RunShell(const QString& file, const QString& input)
{
    static const QString shell = QStandardPaths::findExecutable(QStringLiteral("sqlite3"));
    QProcess process;
    process.setStandardInputFile(input);
    process.setStandardOutputFile(QProcess::nullDevice());
    process.start(shell, {file});
    if (!process.waitForFinished(-1) || process.exitCode() != 0)
        throw std::runtime_error("sqlite3 failed: " + process.readAllStandardError().toStdString());
}

void BM_EngineReadAll(benchmark::State& state, bool onServer)
{
    if (!ServerReady(state, onServer))
        return;
    Bench& bench = BenchOf(onServer);
    PrepareStudents(bench);
    for (auto _ : state) {
        bench.database->Close();
        const EngineResult result = bench.Open(QStringLiteral("Students")).Execute(ReadAllSql);
        if (result.Rows.size() != StudentRows)
            state.SkipWithError("wrong row count");
        benchmark::DoNotOptimize(result.Rows.back().back());
    }
    state.counters["peak_MB"] = static_cast<double>(PeakMegabytes());
}

void BM_ShellReadAll(benchmark::State& state)
{
    PrepareStudents();
    QTemporaryDir scratch;
    const QString input = WriteScratchFile(scratch, "read.sql", ReadAllSql + ";\n");
    for (auto _ : state)
        RunShell(Shared().File(QStringLiteral("Students")), input);
}

void BM_PsqlReadAll(benchmark::State& state, const QString& script)
{
    if (!ServerReady(state, true))
        return;
    PrepareStudents(SharedServer());
    for (auto _ : state)
        SharedServer().RunPsql(QStringLiteral("Students"), script);
}

void BM_EngineInserts(benchmark::State& state, bool onServer)
{
    if (!ServerReady(state, onServer))
        return;
    Bench& bench = BenchOf(onServer);
    for (auto _ : state) {
        state.PauseTiming();
        EngineConnection& db = EmptyStudents(QStringLiteral("EngineInserts"), bench);
        state.ResumeTiming();
        for (int i = 1; i <= SingleInserts; ++i)
            db.Execute(InsertStudent(i));
    }
}

void BM_ShellInserts(benchmark::State& state)
{
    QTemporaryDir scratch;
    // The same statements in plain SQLite, into a table made by the engine.
    const QString input = WriteScratchFile(scratch, "insert.sql", InsertScript());
    for (auto _ : state) {
        state.PauseTiming();
        EmptyStudents(QStringLiteral("ShellInserts"));
        Shared().database->Close();
        state.ResumeTiming();
        RunShell(Shared().File(QStringLiteral("ShellInserts")), input);
    }
}

BENCHMARK_CAPTURE(BM_EngineReadAll, Local, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ShellReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_EngineReadAll, Server, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_PsqlReadAll, Copy, QStringLiteral("\\copy (%1) TO '/dev/null'\n").arg(ReadAllSql))
    ->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_PsqlReadAll, Select, ReadAllSql + ";\n")->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK_CAPTURE(BM_EngineInserts, Local, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ShellInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_EngineInserts, Server, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
