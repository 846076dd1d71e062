// Reading the users of a password file of 10,000 and of 100,000 users: the
// file opened as an INI file and its user section listed, as the password
// check does before every database is opened. Ten times the users should
// take about ten times as long.
// Run: build/bench/bench_passwords

#include "BenchSupport.h"

#include "platform/text/IniFile.h"

#include <QFile>
#include <QTemporaryDir>

#include <benchmark/benchmark.h>

namespace {

QString PasswordFile(const QTemporaryDir& dir, int users)
{
    const QString name = dir.filePath(QStringLiteral("users%1.pwd").arg(users));
    QByteArray bytes = "[]\r\n";
    for (int i = 0; i < users; ++i)
        bytes += "Kullan\xFD" "c\xFD" + QByteArray::number(i) + "=$argon2id$v=19$m=65536,t=2,p=1$c2FsdHNhbHRzYWx0$ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGlnZXN0ZGlnZXN0\r\n";
    QFile file(name);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size())
        qFatal("the password file could not be written");
    return name;
}

void BM_ReadUsers(benchmark::State& state)
{
    const QTemporaryDir dir;
    const int users = static_cast<int>(state.range(0));
    const QString name = PasswordFile(dir, users);
    for (auto _ : state) {
        const TIniFile ini(name);
        if (ini.ReadSection(QString()).size() != users)
            state.SkipWithError("users were lost");
    }
}

BENCHMARK(BM_ReadUsers)->Arg(10'000)->Arg(100'000)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
