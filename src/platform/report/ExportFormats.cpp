/*
 * Holds the fixed table of export formats a preview offers: PDF, JPEG, RTF and Excel. Each entry
 * has its menu caption, its save-dialog preset and a factory that opens the matching page sink for
 * a file name. The table is built on first use; ExportFormats hands it out as a span, and
 * ExportFormatOf picks one entry by filter.
 */
#include "ExportFormats.h"

#include "PdfExport.h"
#include "RtfExport.h"
#include "XlsExport.h"

#include <algorithm>
#include <array>

namespace {

// JPEG pages are written at this resolution (dots per inch).
constexpr int JpegDpi = 150;

// The filter string pairs each description with its pattern, separated by |: first the format's
// own files, then all files. The default extension is the given one with a leading dot.
TDialogFilter DialogFilter(const QString& title, const QString& description, const QString& extension)
{
    return {title, u'.' + extension,
            QStringLiteral("%1 (*.%2)|*.%2|Bütün dosyalar (*.*)|*.*").arg(description, extension), 1, ReportExportKind};
}

const std::array<TfrxExportFormat, 4>& Formats()
{
    static const std::array<TfrxExportFormat, 4> formats{{
        {TfrxExportFilter::efPDF, QStringLiteral("PDF dosyası..."),
         DialogFilter(QStringLiteral("PDF Olarak Kaydet"), QStringLiteral("PDF Dosyaları"), QStringLiteral("pdf")),
         [](const QString& fileName, const TfrxReportOptions& options) -> std::unique_ptr<TfrxPageSink> {
             return std::make_unique<TfrxPdfExport>(fileName, options);
         }},
        {TfrxExportFilter::efJPEG, QStringLiteral("JPEG resimleri..."),
         DialogFilter(QStringLiteral("JPEG Olarak Kaydet"), QStringLiteral("JPEG Dosyaları"), QStringLiteral("jpg")),
         [](const QString& fileName, const TfrxReportOptions&) -> std::unique_ptr<TfrxPageSink> {
             // Only the PDF sink reads the report options; JPEG pages are drawn at JpegDpi.
             return std::make_unique<TfrxJpegSink>(fileName, JpegDpi);
         }},
        {TfrxExportFilter::efRTF, QStringLiteral("RTF belgesi..."),
         DialogFilter(QStringLiteral("RTF Olarak Kaydet"), QStringLiteral("RTF Belgeleri"), QStringLiteral("rtf")),
         [](const QString& fileName, const TfrxReportOptions&) -> std::unique_ptr<TfrxPageSink> {
             return std::make_unique<TfrxRtfExport>(fileName);
         }},
        {TfrxExportFilter::efXLS, QStringLiteral("Excel çalışma kitabı..."),
         DialogFilter(QStringLiteral("Excel Olarak Kaydet"), QStringLiteral("Excel Dosyaları"), QStringLiteral("xls")),
         [](const QString& fileName, const TfrxReportOptions&) -> std::unique_ptr<TfrxPageSink> {
             return std::make_unique<TfrxXlsExport>(fileName);
         }},
    }};
    return formats;
}

}  // namespace

std::span<const TfrxExportFormat> ExportFormats()
{
    return Formats();
}

const TfrxExportFormat& ExportFormatOf(TfrxExportFilter filter)
{
    const auto& formats = Formats();
    // The filter must be one of the four in the table, because find_if finds no entry for any
    // other.
    return *std::find_if(formats.begin(), formats.end(), [&](const TfrxExportFormat& format) { return format.Filter == filter; });
}
