// Transfer files at the size of a large register: 10,000 students with a
// 30 KB photo each are written to a transfer file, then merged into an
// empty database. The merge is measured against the write of the same file
// in the same run (it should stay within 2x), with the peak memory of each
// step (it should stay near the file's size, not the database's twice).
// Run: build/bench/bench_transfer [students]

#include "BenchSupport.h"
#include "BenchWindow.h"

#include "platform/controls/FileDialogFilter.h"
#include "platform/data/EDBQuery.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QRandomGenerator>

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
    TBenchWindow window;
    TAnaForm& form = window.Form();
    const QString file = window.File(QStringLiteral("transfer.cds"));
    const TFileDialogHookScope choose([&](QFileDialog&) { return QStringList{file}; });

    FillStudents(window.Module().DBDataDir->Connection(), students, &PhotoOf);
    form.QueryOgrenciler->Refresh();
    const long before = PeakMegabytes();
    const TStep write = Measure([&] { form.BtnDataGonderClick(); });

    window.Open(QStringLiteral("2025"));
    const TStep merge = Measure([&] { form.BtnDataAktarClick(); });
    const int merged = form.QueryOgrenciler->RecordCount();

    const double fileMegabytes = QFileInfo(file).size() / (1024.0 * 1024.0);
    std::printf("students %d, photo %d KB, transfer file %.1f MB, memory before the steps %ld MB\n", students,
                PhotoBytes / 1024, fileMegabytes, before);
    std::printf("write: %.2f s, peak %ld MB\n", write.Seconds, write.PeakMegabytes);
    std::printf("merge: %.2f s, peak %ld MB (%d students merged)\n", merge.Seconds, merge.PeakMegabytes, merged);
    std::printf("merge / write: %.2fx (limit 2x)\n", merge.Seconds / write.Seconds);
    return merged == students ? 0 : 1;
}
