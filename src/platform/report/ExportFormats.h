#pragma once

#include "PageSink.h"
#include "PreviewForm.h"

#include "platform/controls/FileDialogFilter.h"

#include <functional>
#include <memory>
#include <span>

// The files a preview exports to: the menu text, the file dialog's preset
// and the sink that writes the pages.
struct TfrxExportFormat {
    TfrxExportFilter Filter;
    QString Caption;
    TDialogFilter Dialog;
    std::function<std::unique_ptr<TfrxPageSink>(const QString& fileName, const TfrxReportOptions& options)> Create;
};

// The kind under which the folder of the last exported report is remembered.
inline const QString ReportExportKind = QStringLiteral("ReportExport");

std::span<const TfrxExportFormat> ExportFormats();
const TfrxExportFormat& ExportFormatOf(TfrxExportFilter filter);
