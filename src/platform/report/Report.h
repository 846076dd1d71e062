#pragma once

#include "Expression.h"
#include "PageSink.h"
#include "ReportDataSet.h"
#include "ReportObjects.h"

#include <QObject>
#include <QPointer>
#include <QStringList>

#include <functional>

class QPagedPaintDevice;

// How the designer lists a function a program added.
struct TfrxFunctionHelp {
    QString Arguments;    // "(BelgeNo, BelgeSeriNo, ...)"
    QString Description;  // one Turkish line
};

struct TfrxAddedFunction {
    QString Name;
    int MinArguments = 0;
    int MaxArguments = 0;
    TfrxFunctionHelp Help;
};
class QWidget;

// A report: a template (loaded from a "*.fr3" file or built in code), the
// data sets it reads and the pages it prepares.
//
// Printing streams pages: ExportToPdf, ExportToJpeg and Print prepare one
// page at a time and paint it at once. PrepareReport keeps the pages for a
// preview as display lists (texts, positions and the pictures' encoded
// bytes, which share memory with the data set's values), so even a long
// report stays small; DrawPage paints one of them.
class TfrxReport : public QObject {
    Q_OBJECT

public:
    explicit TfrxReport(QObject* owner = nullptr);
    ~TfrxReport() override;

    // Empties the report and loads the file when it exists (a missing file
    // leaves the report empty); a damaged file throws ETemplateError and
    // leaves the report empty. Warnings() names what was skipped.
    void LoadFromFile(const QString& fileName);
    // Throws EFileError when the file cannot be written.
    void SaveToFile(const QString& fileName) const;
    void Clear();

    const QString& FileName() const { return fileName_; }
    void SetFileName(const QString& fileName) { fileName_ = fileName; }
    TfrxReportOptions& ReportOptions() { return template_.ReportOptions; }
    const TfrxReportOptions& ReportOptions() const { return template_.ReportOptions; }
    TfrxVariables& Variables() { return template_.Variables; }
    const TfrxVariables& Variables() const { return template_.Variables; }
    std::vector<TfrxReportPage>& Pages() { return template_.Pages; }
    const std::vector<TfrxReportPage>& Pages() const { return template_.Pages; }
    TfrxTemplate& Template() { return template_; }
    const TfrxTemplate& Template() const { return template_; }

    // What loading skipped and what printing could not work out (bad
    // expressions, missing data sets or pictures), each named once.
    const QStringList& Warnings() const { return warnings_; }

    // Data sets the template may name by their user names; not owned.
    void AddDataSet(TfrxDBDataset* dataSet);
    void RemoveDataSet(TfrxDBDataset* dataSet);

    // Adds a function to the expression language of this report's templates
    // (a program's own, e.g. one that signs); it replaces one of that name.
    // `help` is what the designer shows of it.
    void AddFunction(const QString& name, TfrxFunction function, TfrxFunctionHelp help = {});
    // The functions added, under the names they were added by.
    const std::vector<TfrxAddedFunction>& AddedFunctions() const { return added_; }
    // The data sets handed over (those still there), in the order they came.
    std::vector<TfrxDBDataset*> DataSets() const;

    // Prepares the pages for DrawPage; false when the template has no page.
    bool PrepareReport();
    int PagesCount() const;
    QSizeF PageSize(int index) const;  // mm
    // `scale`: painter units per millimetre.
    void DrawPage(int index, QPainter& painter, double scale) const;
    const std::vector<TfrxPreparedPage>& PreparedPages() const { return prepared_.Pages(); }
    // The prepared pages in a file of their own (TfrxPreparedPagesFile);
    // both throw EFileError naming the file, and a file that cannot be read
    // leaves the pages as they were.
    void SavePreparedPages(const QString& fileName) const;
    void LoadPreparedPages(const QString& fileName);

    // Shows the template's dialog pages in turn (TfrxDialogForm); false when
    // the user cancelled one.
    bool ShowDialogs(QWidget* parent = nullptr);
    // After the dialog pages, prepares the pages anew and shows them in the
    // preview (modal), from which the user prints and exports. An empty
    // report shows no page; a cancelled dialog page prepares nothing.
    void ShowReport(QWidget* parent = nullptr);
    // What the preview's "Düzenle" runs: the designer on this report's
    // template (which may load the template again); the preview then
    // prepares the pages anew. Unset, the button is unavailable.
    std::function<void(QWidget* parent)> OnDesign;
    // Where the preview's export starts until the user has exported a
    // report (then in that folder, remembered for the user).
    QString ExportFolder;

    // The page count; throws EFileError when the file cannot be written,
    // Exception when the template has no page.
    int ExportToPdf(const QString& fileName);
    static constexpr int JpegDpi = 150;
    // The files written (see TfrxJpegSink for their names).
    QStringList ExportToJpeg(const QString& fileName, int dpi = JpegDpi);
    int Print(QPagedPaintDevice& device);
    // Runs the template into any sink, page by page; the page count. A
    // first pass counts the pages when a text asks for TotalPages#.
    int Export(TfrxPageSink& sink);

private:
    bool NeedsPageCount() const;

    QString fileName_;
    TfrxTemplate template_;
    QStringList warnings_;
    std::vector<QPointer<TfrxDBDataset>> dataSets_;
    TfrxFunctions functions_;
    std::vector<TfrxAddedFunction> added_;
    TfrxPreparedPages prepared_;
};
