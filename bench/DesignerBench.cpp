// The designer over a large template: opening it, and what one frame of
// dragging a selection costs (the snap asked each mouse move) and its
// release (one undo step); then the same on the design surface, drawn. The
// peer of opening is the file reader alone.
#include "BenchSupport.h"

#include "platform/report/designer/DesignDocument.h"
#include "platform/report/designer/DesignView.h"
#include "platform/report/TemplateFile.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QFile>
#include <QImage>
#include <QMouseEvent>
#include <QTemporaryDir>

#include <algorithm>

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

// The surface as a designer window shows it.
constexpr QSize ViewSize{1200, 900};

// Milliseconds of each round, their median and worst reported as counters:
// a frame that stutters now and then shows in the worst.
class TFrameTimes {
public:
    void Add(const QElapsedTimer& timer) { times_.push_back(timer.nsecsElapsed() / 1e6); }
    void Report(benchmark::State& state)
    {
        std::ranges::sort(times_);
        state.counters["median_ms"] = times_[times_.size() / 2];
        state.counters["worst_ms"] = times_.back();
    }

private:
    std::vector<double> times_;
};

// The template opened in the document, the surface built and drawn once.
void BM_DesignViewOpen2000Objects(benchmark::State& state)
{
    TFrameTimes times;
    for (auto _ : state) {
        QElapsedTimer timer;
        timer.start();
        TfrxDesignDocument document(Stamp);
        TfrxDesignView view(document);
        view.resize(ViewSize);
        view.show();
        document.Open(Large().file);
        QImage image(ViewSize, QImage::Format_ARGB32_Premultiplied);
        view.render(&image);
        times.Add(timer);
    }
    times.Report(state);
}

// Counts what the viewport paints, so that a frame is known to be drawn.
class TPaintCounter : public QObject {
public:
    int Paints = 0;

protected:
    bool eventFilter(QObject*, QEvent* event) override
    {
        Paints += event->type() == QEvent::Paint;
        return false;
    }
};

void SendMouse(QWidget* viewport, QEvent::Type type, QPoint at)
{
    QMouseEvent event(type, at, viewport->mapToGlobal(at), type == QEvent::MouseMove ? Qt::NoButton : Qt::LeftButton,
                      Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(viewport, &event);
}

// The large template open on a surface at 100 %, drawn once.
struct TShownTemplate {
    TShownTemplate()
    {
        document.Open(Large().file);
        view.resize(ViewSize);
        view.show();
        view.SetZoom(1);
        QApplication::processEvents();
    }
    TfrxDesignDocument document{Stamp};
    TfrxDesignView view{document};
};

const QPointF Grabbed(9, 4.5);  // band mm inside the first object

// A frame of dragging 100 selected objects with the mouse: the move handled,
// the viewport repainted; the mouse goes to and fro between two places on
// the grid, so every frame moves them.
void BM_DesignViewDragFrame100Objects(benchmark::State& state)
{
    TShownTemplate shown;
    TfrxDesignDocument& document = shown.document;
    TfrxDesignView& view = shown.view;
    document.Select(HundredObjects());
    QWidget* viewport = view.Viewport();
    TPaintCounter painted;
    viewport->installEventFilter(&painted);
    SendMouse(viewport, QEvent::MouseButtonPress, view.ViewportPoint(0, Grabbed));
    TFrameTimes times;
    int frame = 0;
    for (auto _ : state) {
        const QPoint to = view.ViewportPoint(0, Grabbed + QPointF(++frame % 2 ? 3 : 7, 2));
        QElapsedTimer timer;
        timer.start();
        SendMouse(viewport, QEvent::MouseMove, to);
        QApplication::processEvents();
        times.Add(timer);
    }
    times.Report(state);
    state.counters["paints_per_frame"] = double(painted.Paints) / frame;
    state.counters["undo_steps"] = document.UndoStack().count();  // none until the release
}

// The release of that drag: one undo step, the surface built again from the
// document and drawn.
void BM_DesignViewDropMove100Objects(benchmark::State& state)
{
    TShownTemplate shown;
    TfrxDesignDocument& document = shown.document;
    TfrxDesignView& view = shown.view;
    QWidget* viewport = view.Viewport();
    TFrameTimes times;
    int round = 0;
    for (auto _ : state) {
        document.Select(HundredObjects());
        const QPointF from = Grabbed + QPointF(round % 2 ? 5 : 0, 0);
        const QPoint to = view.ViewportPoint(0, from + QPointF(++round % 2 ? 5 : -5, 0));
        SendMouse(viewport, QEvent::MouseButtonPress, view.ViewportPoint(0, from));
        SendMouse(viewport, QEvent::MouseMove, to);
        QApplication::processEvents();
        QElapsedTimer timer;
        timer.start();
        SendMouse(viewport, QEvent::MouseButtonRelease, to);
        QApplication::processEvents();
        times.Add(timer);
    }
    times.Report(state);
    state.counters["undo_steps"] = document.UndoStack().count();  // one a release
}

}  // namespace

BENCHMARK(BM_DesignerOpen2000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_TemplateRead2000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DesignerDragFrame100Objects)->Unit(benchmark::kMicrosecond)->UseRealTime()->Iterations(100);
BENCHMARK(BM_DesignerDropMove100Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);
BENCHMARK(BM_DesignViewOpen2000Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_DesignViewDragFrame100Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(200);
BENCHMARK(BM_DesignViewDropMove100Objects)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(20);

// The surface draws: a widgets application, on no screen unless one is asked for.
int main(int argc, char** argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication application(argc, argv);
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
