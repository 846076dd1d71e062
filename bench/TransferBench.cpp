// Transfer files at the size of a large register: 10,000 students with a
// 30 KB photo each are written to a transfer file, then merged into an
// empty database. The merge is measured against the write of the same file
// in the same run (it should stay within 2x), with the peak memory of each
// step (it should stay near the file's size, not the database's twice).
// With a server, the same file is merged into a database there too, against
// the local merge (it should stay within 3x).
// Run: build/bench/bench_transfer [students]
//      scripts/with-test-postgres build/bench/bench_transfer [students]

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/data/EDBQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>
#include <QTemporaryDir>

#include <cstdio>
#include <fstream>

namespace {

constexpr int PhotoBytes = 30 * 1024;

// Starts a new peak of resident memory, so that each step reports its own.
void ResetPeakMemory() { std::ofstream("/proc/self/clear_refs") << "5"; }

QByteArray PhotoOf(int student)
{
    QByteArray photo(PhotoBytes, Qt::Uninitialized);
    QRandomGenerator random(static_cast<quint32>(student));
    random.fillRange(reinterpret_cast<quint32*>(photo.data()), PhotoBytes / 4);
    photo[0] = '\xFF';
    photo[1] = '\xD8';
    return photo;
}

struct TStep {
    double Seconds;
    long PeakMegabytes;
};

template <typename TWork>
TStep Measure(TWork&& work)
{
    ResetPeakMemory();
    QElapsedTimer timer;
    timer.start();
    work();
    return {timer.elapsed() / 1000.0, PeakMegabytes()};
}

}  // namespace

int main(int argc, char** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    const int students = argc > 1 ? std::atoi(argv[1]) : 10'000;
    const QTemporaryDir kept;
    const QString file = kept.filePath(QStringLiteral("transfer.cds"));
    const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{file}; });

    TStep write{};
    TStep merge{};
    int merged = 0;
    long before = 0;
    {
        TBenchWindow window;
        TAnaForm& form = window.Form();
        FillStudents(window.Module().DBDataDir->Connection(), students, &PhotoOf);
        form.QueryOgrenciler->Refresh();
        before = PeakMegabytes();
        write = Measure([&] { form.BtnDataGonderClick(); });
        window.Open(QStringLiteral("2025"));
        merge = Measure([&] { form.BtnDataAktarClick(); });
        merged = form.QueryOgrenciler->RecordCount();
    }

    const double fileMegabytes = QFileInfo(file).size() / (1024.0 * 1024.0);
    std::printf("students %d, photo %d KB, transfer file %.1f MB, memory before the steps %ld MB\n", students,
                PhotoBytes / 1024, fileMegabytes, before);
    std::printf("write: %.2f s, peak %ld MB\n", write.Seconds, write.PeakMegabytes);
    std::printf("merge: %.2f s, peak %ld MB (%d students merged)\n", merge.Seconds, merge.PeakMegabytes, merged);
    std::printf("merge / write: %.2fx (limit 2x)\n", merge.Seconds / write.Seconds);

    const std::optional<BenchServer> server = ServerOfEnvironment();
    if (!server) {
        std::printf("merge on the server: skipped (no server: run through scripts/with-test-postgres)\n");
        return merged == students ? 0 : 1;
    }
    TBenchWindow window(server);
    const TStep serverMerge = Measure([&] { window.Form().BtnDataAktarClick(); });
    const int serverMerged = window.Form().QueryOgrenciler->RecordCount();
    std::printf("merge on the server: %.2f s, peak %ld MB (%d students merged)\n", serverMerge.Seconds,
                serverMerge.PeakMegabytes, serverMerged);
    std::printf("server merge / local merge: %.2fx (limit 3x)\n", serverMerge.Seconds / merge.Seconds);
    return merged == students && serverMerged == students ? 0 : 1;
}
