// The engine against the sqlite3 shell on the same database file:
//   ReadAll:  open the students table (100,000 rows, 18 columns) and read every row;
//   Inserts:  10,000 single-row INSERT statements, each its own transaction.
// Run: build/bench/bench_engine (the sqlite3 shell must be installed).

#include "BenchSupport.h"

#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include <benchmark/benchmark.h>

namespace {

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

QString WriteInput(const QTemporaryDir& scratch, const QString& name, const QString& text)
{
    const QString path = scratch.filePath(name);
    QFile file(path);
    if (!file.open(QIODevice::WriteOnly) || file.write(text.toUtf8()) < 0)
        throw std::runtime_error("cannot write " + path.toStdString());
    return path;
}

void BM_EngineReadAll(benchmark::State& state)
{
    PrepareStudents();
    for (auto _ : state) {
        Shared().database->Close();
        const EngineResult result = Shared().Open(QStringLiteral("Students")).Execute(QStringLiteral("SELECT * FROM \"OgrenciBilgileri\""));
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
    const QString input = WriteInput(scratch, "read.sql", "SELECT * FROM \"OgrenciBilgileri\";\n");
    for (auto _ : state)
        RunShell(Shared().File(QStringLiteral("Students")), input);
}

void BM_EngineInserts(benchmark::State& state)
{
    for (auto _ : state) {
        state.PauseTiming();
        EngineConnection& db = EmptyStudents(QStringLiteral("EngineInserts"));
        state.ResumeTiming();
        for (int i = 1; i <= SingleInserts; ++i)
            db.Execute(InsertStudent(i));
    }
}

void BM_ShellInserts(benchmark::State& state)
{
    QTemporaryDir scratch;
    QString text;
    for (int i = 1; i <= SingleInserts; ++i)
        text += InsertStudent(i) + ";\n";
    // The same statements in plain SQLite, into a table made by the engine.
    const QString input = WriteInput(scratch, "insert.sql", text);
    for (auto _ : state) {
        state.PauseTiming();
        EmptyStudents(QStringLiteral("ShellInserts"));
        Shared().database->Close();
        state.ResumeTiming();
        RunShell(Shared().File(QStringLiteral("ShellInserts")), input);
    }
}

BENCHMARK(BM_EngineReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_ShellReadAll)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(5);
BENCHMARK(BM_EngineInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_ShellInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
