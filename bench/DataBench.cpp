// Data sets against the engine underneath them:
//   Posts:   10,000 rows appended and posted through a live query, against the
//            engine running the same 10,000 INSERT statements with parameters;
//   Locate:  finding a student by identity number among 100,000 rows.
// On the server the posts are measured against psql running the same rows as
// 10,000 INSERT statements.
// Run: build/bench/bench_data; with the server benchmarks:
//   scripts/with-test-postgres build/bench/bench_data

#include "BenchSupport.h"

#include "platform/data/EDBQuery.h"

namespace {

void BM_EngineInserts(benchmark::State& state, bool onServer)
{
    if (!ServerReady(state, onServer))
        return;
    const QString insert = InsertStudentWithParams();
    for (auto _ : state) {
        state.PauseTiming();
        EngineConnection& db = EmptyStudents(QStringLiteral("EngineInserts"), BenchOf(onServer));
        state.ResumeTiming();
        for (int i = 1; i <= SingleInserts; ++i)
            db.Execute(insert, StudentValues(i));
    }
}

TEDBQuery& StudentsQuery(QObject& owner, bool live, const Bench& bench = Shared())
{
    auto* query = new TEDBQuery(&owner);
    query->SessionName = bench.session->SessionName;
    query->DatabaseName = bench.database->DatabaseName;
    query->RequestSensitive = live;
    query->SetSQL({"SELECT * FROM \"OgrenciBilgileri\""});
    return *query;
}

void BM_DataSetPosts(benchmark::State& state, bool onServer)
{
    if (!ServerReady(state, onServer))
        return;
    Bench& bench = BenchOf(onServer);
    for (auto _ : state) {
        state.PauseTiming();
        EmptyStudents(QStringLiteral("DataSetPosts"), bench);
        QObject owner;
        TEDBQuery& query = StudentsQuery(owner, true, bench);
        query.Open();
        state.ResumeTiming();
        for (int i = 1; i <= SingleInserts; ++i) {
            query.Append();
            for (const auto& [name, value] : StudentValues(i))
                query.FieldByName(name).SetValue(value);
            query.Post();
        }
    }
}

void BM_Locate(benchmark::State& state)
{
    PrepareStudents();
    QObject owner;
    TEDBQuery& query = StudentsQuery(owner, false);
    query.Open();
    int i = 0;
    for (auto _ : state) {
        // Keys spread over the whole table, the last ones farthest away.
        const qlonglong key = 10'000'000'000LL + StudentRows - (i++ * 7919) % StudentRows;
        if (!query.Locate(QStringLiteral("KimlikNo"), key))
            state.SkipWithError("a student was not found");
    }
}

BENCHMARK_CAPTURE(BM_EngineInserts, Local, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_DataSetPosts, Local, false)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_EngineInserts, Server, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK_CAPTURE(BM_DataSetPosts, Server, true)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_PsqlInserts)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);
BENCHMARK(BM_Locate)->Unit(benchmark::kMillisecond)->Iterations(50)->Repetitions(5)->ReportAggregatesOnly(true);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
