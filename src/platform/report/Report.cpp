/*
 * Loads and saves the template and keeps the data sets and added functions a report reads. It runs
 * TfrxReportEngine for every output. Export is the one path: the preview's prepared pages, PDF,
 * JPEG and a paint device each get their pages from one engine run. A counting run into
 * TfrxPageCounter comes first when the template needs the total page count. ShowReport chains the
 * dialog pages, PrepareReport and the preview. The prepared pages can be saved to their own file
 * and read back.
 */
#include "Report.h"

#include "DialogForm.h"
#include "PdfExport.h"
#include "PreparedPagesFile.h"
#include "PreviewForm.h"
#include "ReportEngine.h"
#include "TemplateFile.h"
#include "TemplateFiles.h"

#include "platform/text/BoundedFile.h"

#include <QFile>
#include <QFileInfo>
#include <QSaveFile>

TfrxReport::TfrxReport(QObject* owner) : QObject(owner) {}

TfrxReport::~TfrxReport() = default;

void TfrxReport::Clear()
{
    template_ = {};
    warnings_.clear();
    prepared_.Clear();
}

void TfrxReport::LoadFromFile(const QString& fileName)
{
    // Clear comes before the name is kept, so a missing file still leaves the file name, which
    // Export uses as the folder for pictures.
    Clear();
    fileName_ = fileName;
    if (!QFileInfo::exists(fileName))
        return;
    // Only parsing is inside the try, so whatever ReadBoundedFile throws passes out unchanged.
    const QByteArray bytes = ReadBoundedFile(fileName, MaxTemplateFileBytes);
    try {
        template_ = TfrxTemplateFile::Read(bytes, warnings_);
    } catch (const ETemplateError& error) {
        // Cleared again so that part of a template and its warnings do not stay; the new error
        // starts with the file's bare name.
        Clear();
        throw ETemplateError(QStringLiteral("\"%1\": %2").arg(QFileInfo(fileName).fileName(), error.Message()));
    }
}

void TfrxReport::SaveToFile(const QString& fileName) const
{
    // QSaveFile writes to a temporary file and replaces the target only on commit, so a failed
    // write leaves the old template in place.
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(TfrxTemplateFile::Write(template_)) < 0 || !file.commit())
        throw EFileError(QStringLiteral("\"%1\" rapor şablonu yazılamadı: %2").arg(fileName, file.errorString()));
}

void TfrxReport::AddDataSet(TfrxDBDataset* dataSet)
{
    // Removing first keeps each data set in the list once; one added again moves to the end.
    RemoveDataSet(dataSet);
    dataSets_.emplace_back(dataSet);
}

void TfrxReport::RemoveDataSet(TfrxDBDataset* dataSet)
{
    // Also drops entries whose object has been destroyed, because their QPointer has turned null.
    std::erase_if(dataSets_, [&](const QPointer<TfrxDBDataset>& known) { return !known || known == dataSet; });
}

std::vector<TfrxDBDataset*> TfrxReport::DataSets() const
{
    std::vector<TfrxDBDataset*> live;
    for (const auto& dataSet : dataSets_)
        if (dataSet)
            live.push_back(dataSet);
    return live;
}

// True when any band leaves the last page out or any memo's raw text contains TotalPages#,
// compared without case.
bool TfrxReport::NeedsPageCount() const
{
    for (const TfrxReportPage& page : template_.Pages)
        for (const TfrxBand& band : page.Bands) {
            // Leaving a band off the last page needs to know which page that is.
            if (!band.PrintOnLastPage)
                return true;
            for (const auto& object : band.Objects)
                if (object->Kind() == TfrxViewKind::vkMemo
                    && static_cast<const TfrxMemoView&>(*object).Text.contains(u"TotalPages#", Qt::CaseInsensitive))
                    return true;
        }
    return false;
}

int TfrxReport::Export(TfrxPageSink& sink)
{
    warnings_.clear();
    const std::vector<TfrxDBDataset*> dataSets = DataSets();
    // Empty when the report has no file name; the engine reads picture files relative to this
    // folder.
    const QString folder = fileName_.isEmpty() ? QString() : QFileInfo(fileName_).absolutePath();
    TfrxTextHeights heights;
    int totalPages = 0;
    if (NeedsPageCount()) {
        TfrxPageCounter counter;
        // The counting pass runs with no total. Example: it counts 5 pages; the real run then gets
        // 5, so Page# 5 is known to be last and TotalPages# shows 5.
        totalPages = TfrxReportEngine(template_, folder, dataSets, warnings_, heights, &functions_).Run(counter, 0);
    }
    return TfrxReportEngine(template_, folder, dataSets, warnings_, heights, &functions_).Run(sink, totalPages);
}

void TfrxReport::AddFunction(const QString& name, TfrxFunction function, TfrxFunctionHelp help)
{
    // Names compare without case, so AddedFunctions lists each name once; functions_ is keyed by
    // the lower-case name, so the new function replaces the old one.
    std::erase_if(added_, [&](const TfrxAddedFunction& f) { return f.Name.compare(name, Qt::CaseInsensitive) == 0; });
    added_.push_back({name, function.MinArguments, function.MaxArguments, std::move(help)});
    functions_[name.toLower()] = std::move(function);
}

bool TfrxReport::PrepareReport()
{
    // Cleared before the emptiness check, so an empty template leaves no pages from an earlier
    // run.
    prepared_.Clear();
    if (template_.Pages.empty())
        return false;
    Export(prepared_);
    return true;
}

bool TfrxReport::ShowDialogs(QWidget* parent)
{
    for (TfrxDialogPage& page : template_.DialogPages) {
        TfrxDialogForm form(page, parent);
        if (!ExecuteDialogForm(form))
            return false;
    }
    return true;
}

void TfrxReport::ShowReport(QWidget* parent)
{
    if (!ShowDialogs(parent))
        return;
    // The result is not checked: an empty template still opens the preview, with no pages.
    PrepareReport();
    TfrxPreviewForm preview(*this, parent);
    ExecutePreview(preview);
}

int TfrxReport::PagesCount() const
{
    return int(prepared_.Pages().size());
}

QSizeF TfrxReport::PageSize(int index) const
{
    // at() throws std::out_of_range for an index outside the pages.
    return prepared_.Pages().at(index).Size;
}

void TfrxReport::SavePreparedPages(const QString& fileName) const
{
    QSaveFile file(fileName);
    if (!file.open(QIODevice::WriteOnly) || file.write(TfrxPreparedPagesFile::Write(prepared_.Pages())) < 0
        || !file.commit())
        throw EFileError(QStringLiteral("\"%1\" yazılamadı: %2").arg(fileName, file.errorString()));
}

void TfrxReport::LoadPreparedPages(const QString& fileName)
{
    const QByteArray bytes = ReadBoundedFile(fileName, TfrxPreparedPagesFile::MaxFileBytes);
    try {
        // Assign runs only after Read has succeeded, so a damaged file leaves the prepared pages
        // as they were.
        prepared_.Assign(TfrxPreparedPagesFile::Read(bytes));
    } catch (const ETemplateError& error) {
        throw EFileError(QStringLiteral("\"%1\": %2").arg(QFileInfo(fileName).fileName(), error.Message()));
    }
}

void TfrxReport::DrawPage(int index, QPainter& painter, double scale) const
{
    TfrxPagePainter::Paint(prepared_.Pages().at(index), painter, scale);
}

int TfrxReport::ExportToPdf(const QString& fileName)
{
    // Checked before the PDF sink is built.
    if (template_.Pages.empty())
        throw Exception(QStringLiteral("Rapor şablonunda sayfa yok"));
    TfrxPdfExport sink(fileName, template_.ReportOptions);
    return Export(sink);
}

QStringList TfrxReport::ExportToJpeg(const QString& fileName, int dpi)
{
    TfrxJpegSink sink(fileName, dpi);
    Export(sink);
    // The sink names the files it wrote, one for each page it received.
    return sink.Files();
}

int TfrxReport::Print(QPagedPaintDevice& device)
{
    TfrxDeviceSink sink(device);
    return Export(sink);
}
