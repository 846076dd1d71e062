// The workbook layer against the Python peers on a 10,000-row, 6-column
// student list:
//   ReadXls:   our reader against python3-xlrd on the file we write;
//   ReadXlsx:  our reader against openpyxl on an .xlsx openpyxl writes;
//   WriteXls:  our writer against python3-xlwt writing the same values.
// The peers time themselves inside Python, without the interpreter's start.
// Run: build/bench/bench_workbook

#include "BenchSupport.h"

#include "platform/workbook/XLSWorkbook.h"

#include <QDir>
#include <QProcess>

#include <benchmark/benchmark.h>

namespace {

// Each list has a heading row above its students, so a full sheet holds ListRows + 1 used rows,
// e.g. 10,001.
constexpr int ListRows = 10'000;
// The order here sets the column of each value: a name's index plus one, so "Adi" goes to column
// 2.
const QStringList Columns{"KimlikNo", "Adi", "Soyadi", "DogumTarihi", "OkulunAdi", "MeslekDali"};
const QString Python = QStringLiteral("/usr/bin/python3");  // Debian's, with Debian's modules

// Writes the heading into row 1 and student i into row i + 1; a StudentValues name missing from
// Columns gets index -1 and is left out of the sheet.
void FillList(TXLSWorkbook& workbook)
{
    TXLSWorksheet& sheet = workbook.Worksheets().Add();
    sheet.SetName(QStringLiteral("Öğrenci Listesi"));
    const TXLSRange heading = sheet.Range("A1", "F1");
    heading.Font().SetBold(true);
    heading.Interior().SetColor(15780518);
    for (int col = 1; col <= Columns.size(); ++col)
        sheet.Cells(1, col).SetValue(Columns[col - 1]);
    for (int i = 1; i <= ListRows; ++i) {
        for (const auto& [name, value] : StudentValues(i)) {
            if (const qsizetype col = Columns.indexOf(name); col >= 0)
                sheet.Cells(i + 1, int(col + 1)).SetValue(value);
        }
    }
}

// Every file shares one folder from Shared(), e.g. "liste.xls", "liste.xlsx" and
// "liste.written.xls".
QString ListFile(const QString& extension) { return Shared().dir.filePath("liste." + extension); }

// Seconds the script printed, or nothing when the peer failed.
std::optional<double> RunPeer(const char* script, const QStringList& arguments)
{
    // The script comes after "-c", so the first entry of arguments is sys.argv[1] inside Python.
    QProcess process;
    process.start(Python, QStringList{"-c", QString::fromUtf8(script)} + arguments);
    // Gives up after 300 seconds; a timeout or a nonzero exit, such as a missing module, both
    // return nothing.
    if (!process.waitForFinished(300'000) || process.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    // The script's last act is printing its own timing, so the whole trimmed output must parse as
    // one number.
    const double seconds = process.readAllStandardOutput().trimmed().toDouble(&ok);
    return ok ? std::optional(seconds) : std::nullopt;
}

const QString& PreparedXls()
{
    // Built on the first call only and kept for the process, so every benchmark reads the same
    // file and PreparedXlsx can convert it.
    static const QString file = [] {
        TXLSWorkbook workbook;
        FillList(workbook);
        workbook.SaveAs(ListFile("xls"));
        return ListFile("xls");
    }();
    return file;
}

const QString& PreparedXlsx()
{
    // openpyxl copies the values of our .xls, dates as dates.
    static const QString file = [] {
        // The script prints 0 only so that its output parses like a timed peer's; the seconds are
        // not used.
        RunPeer(R"(
import sys, xlrd, openpyxl
source = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
book = openpyxl.Workbook()
sheet = book.active
for r in range(source.nrows):
    sheet.append([xlrd.xldate.xldate_as_datetime(c.value, 0).date() if c.ctype == xlrd.XL_CELL_DATE else c.value
                  for c in source.row(r)])
book.save(sys.argv[2])
print(0)
)",
                {PreparedXls(), ListFile("xlsx")});
        return ListFile("xlsx");
    }();
    return file;
}

void ReadOurs(benchmark::State& state, const QString& file)
{
    // Each iteration opens the file anew, so the time covers a whole read, not a cached workbook.
    for (auto _ : state) {
        TXLSWorkbook workbook;
        // Worksheets are counted from 1; the check wants the heading plus every student back.
        if (!workbook.Open(file) || workbook.Worksheets()[1].UsedRows() != ListRows + 1)
            state.SkipWithError("the list did not read back");
    }
}

void ReadPeer(benchmark::State& state, const char* script, const QString& file)
{
    for (auto _ : state) {
        // Each iteration starts a new Python process, but the time kept is what the script
        // measured, without the interpreter's start.
        const std::optional<double> seconds = RunPeer(script, {file});
        if (!seconds) {
            state.SkipWithError("the Python peer is missing or failed");
            // One failure ends the loop, since a missing module would fail every later run too.
            break;
        }
        // With UseManualTime this value, not the wall clock, is what the benchmark reports.
        state.SetIterationTime(*seconds);
    }
}

void BM_ReadXls(benchmark::State& state) { ReadOurs(state, PreparedXls()); }
void BM_ReadXlsx(benchmark::State& state) { ReadOurs(state, PreparedXlsx()); }

void BM_XlrdReadXls(benchmark::State& state)
{
    ReadPeer(state, R"(
import sys, time, xlrd
start = time.perf_counter()
sheet = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
values = [sheet.row_values(r) for r in range(sheet.nrows)]
print(time.perf_counter() - start)
)",
             PreparedXls());
}

void BM_OpenpyxlReadXlsx(benchmark::State& state)
{
    ReadPeer(state, R"(
import sys, time, openpyxl
start = time.perf_counter()
sheet = openpyxl.load_workbook(sys.argv[1]).active
values = [row for row in sheet.iter_rows(values_only=True)]
print(time.perf_counter() - start)
)",
             PreparedXlsx());
}

void BM_WriteXls(benchmark::State& state)
{
    const QString file = ListFile("written.xls");
    // Each iteration fills a fresh workbook before saving it, so the time counts building the
    // cells as well as writing the file.
    for (auto _ : state) {
        TXLSWorkbook workbook;
        FillList(workbook);
        workbook.SaveAs(file);
    }
}

void BM_XlwtWriteXls(benchmark::State& state)
{
    // The values come from our file before the clock starts.
    ReadPeer(state, R"(
import sys, time, xlrd, xlwt
source = xlrd.open_workbook(sys.argv[1]).sheet_by_index(0)
rows = [[(c.ctype, c.value) for c in source.row(r)] for r in range(source.nrows)]
start = time.perf_counter()
book = xlwt.Workbook(encoding='utf-8')
sheet = book.add_sheet('Öğrenci Listesi')
heading = xlwt.easyxf('font: bold on; pattern: pattern solid, fore_colour light_blue')
date = xlwt.easyxf(num_format_str='dd.mm.yyyy')
number = xlwt.easyxf(num_format_str='0')
for r, row in enumerate(rows):
    for c, (kind, value) in enumerate(row):
        style = heading if r == 0 else date if kind == xlrd.XL_CELL_DATE else number if kind == xlrd.XL_CELL_NUMBER else None
        sheet.write(r, c, value, style) if style else sheet.write(r, c, value)
book.save(sys.argv[1] + '.xlwt.xls')
print(time.perf_counter() - start)
)",
             PreparedXls());
}

// Our code runs 10 times on wall time; each peer runs 3 times on the time its script reports,
// since every run starts Python.
BENCHMARK(BM_ReadXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_XlrdReadXls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_ReadXlsx)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_OpenpyxlReadXlsx)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);
BENCHMARK(BM_WriteXls)->Unit(benchmark::kMillisecond)->UseRealTime()->Iterations(10);
BENCHMARK(BM_XlwtWriteXls)->Unit(benchmark::kMillisecond)->UseManualTime()->Iterations(3);

}  // namespace

int main(int argc, char** argv) { return RunBenchmarks(argc, argv); }
