// The designer's document over a large template: opening it, and what one
// frame of dragging a selection costs (the snap asked each mouse move) and
// its release (one undo step). The peer of opening is the file reader alone.
#include "BenchSupport.h"

#include "platform/report/designer/DesignDocument.h"
#include "platform/report/TemplateFile.h"

#include <QFile>
#include <QTemporaryDir>

namespace {

constexpr int Bands = 10;
constexpr int ObjectsPerBand = 200;  // 2,000 in all
const TfrxReportStamp Stamp{QStringLiteral("Parvolenkista"), 65793};

// A template of 2,000 framed memos, 200 on each of 10 bands.
QByteArray LargeTemplate()
{
    TfrxTemplate report;
    report.ReportOptions.Author = Stamp.Author;
    TfrxReportPage& page = report.Pages.emplace_back();
    page.Name = QStringLiteral("Sayfa1");
    page.Tag = Stamp.Tag;
    for (int b = 0; b < Bands; ++b) {
        TfrxBand& band = page.Bands.emplace_back(TfrxBandKind::bkMasterData);
        band.Name = QStringLiteral("Bant%1").arg(b);
        band.Height = 200;
        for (int i = 0; i < ObjectsPerBand; ++i) {
            auto memo = std::make_unique<TfrxMemoView>();
            memo->Name = QStringLiteral("Metin%1_%2").arg(b).arg(i);
            memo->Left = (i % 10) * 19;
            memo->Top = (i / 10) * 9.5;
            memo->Width = 18;
            memo->Height = 9;
            memo->Text = QStringLiteral("[Table1.\"Adi\"] %1").arg(i);
            memo->Frame = {true, true, true, true, Qt::black, 0.2};
            band.Objects.push_back(std::move(memo));
        }
    }
    return TfrxTemplateFile::Write(report);
}

struct TLargeFile {
    TLargeFile() : bytes(LargeTemplate()), file(dir.filePath(QStringLiteral("Buyuk.fr3")))
    {
        QFile out(file);
        out.open(QIODevice::WriteOnly);
        out.write(bytes);
    }
    QTemporaryDir dir;
    QByteArray bytes;
    QString file;
};

TLargeFile& Large()
{
    static TLargeFile large;
    return large;
}

void BM_DesignerOpen2000Objects(benchmark::State& state)
{
    for (auto _ : state) {
        TfrxDesignDocument document(Stamp);
        document.Open(Large().file);
        benchmark::DoNotOptimize(document.Page().Bands.size());
    }
}

void BM_TemplateRead2000Objects(benchmark::State& state)
{
    for (auto _ : state) {
        QStringList warnings;
        benchmark::DoNotOptimize(TfrxTemplateFile::Read(Large().bytes, warnings).Pages.size());
    }
}

// Half a band: the other 100 objects there are what it snaps to.
TfrxDesignSelection HundredObjects()
{
    TfrxDesignSelection selection;
    for (int i = 0; i < 100; ++i)
        selection.Objects.push_back({0, i});
    return selection;
}

void BM_DesignerDragFrame100Objects(benchmark::State& state)
{
    TfrxDesignDocument document(Stamp);
    document.Open(Large().file);
    document.Select(HundredObjects());
    double x = 0;
    for (auto _ : state)
        benchmark::DoNotOptimize(document.SnapMove({x += 0.1, 0.05}, 5).Delta);
}

void BM_DesignerDropMove100Objects(benchmark::State& state)
{
    TfrxDesignDocument document(Stamp);
    document.Open(Large().file);
    document.Select(HundredObjects());
    for (auto _ : state)
        document.MoveSelection({1, 0});
}

}  // namespace

BENCHMARK(BM_DesignerOpen2000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_TemplateRead2000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DesignerDragFrame100Objects)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_DesignerDropMove100Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
