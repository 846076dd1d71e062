#pragma once

#include "Expression.h"
#include "PageSink.h"
#include "ReportDataSet.h"

#include <QHash>
#include <QStringList>

// One run of a template over its data: the bands in order, pages broken
// where a band does not fit, each finished page handed to the sink.
//  - per template page: report title once at the top of its first page,
//    page header at the top of each page (below the title), master data
//    once per record (a page per record when the band says so), report
//    summary, page footer at the bottom of each page;
//  - a band that does not fit above the page footer starts a new page.
class TfrxReportEngine : private TfrxExpressionContext {
public:
    // `functions`: what the program added to the expression language (may be null).
    TfrxReportEngine(const TfrxTemplate& report, const QString& folder, const std::vector<TfrxDBDataset*>& dataSets,
                     QStringList& warnings, const TfrxFunctions* functions = nullptr);

    // The number of pages given to the sink. `totalPages` is what
    // TotalPages# reads (0 when not known yet).
    int Run(TfrxPageSink& sink, int totalPages);

private:
    void RunPage(const TfrxReportPage& page);
    void RunMaster(const TfrxBand& band);
    void StartPage(bool first);
    void NewPage();
    void FinishPage();
    void PrintBand(const TfrxBand& band, double top);
    void PrintBandFlowing(const TfrxBand& band);
    void AddObject(const TfrxView& view, QPointF origin);
    bool IsVisible(const TfrxView& view);
    QString TextOf(const TfrxMemoView& memo);
    TfrxDrawItem BarcodeOf(const TfrxBarcodeView& barcode, const QRectF& rect);
    QByteArray PictureOf(const TfrxPictureView& picture);
    double FooterTop() const;
    TfrxDBDataset* FindDataSet(const QString& userName) const;
    TDataSet& DataOf(const QString& userName);
    void Warn(const QString& message);

    TfrxValue FieldValue(const QString& dataSet, const QString& field) override;
    std::optional<TfrxValue> NamedValue(const QString& name) override;
    const TfrxFunction* AddedFunction(const QString& name) const override;

    const TfrxTemplate& report_;
    QString folder_;
    const std::vector<TfrxDBDataset*>& dataSets_;
    QStringList& warnings_;
    const TfrxFunctions* functions_;

    TfrxDataSetUse use_;
    QHash<QString, QByteArray> files_;  // pictures read from the template's folder
    TfrxPageSink* sink_ = nullptr;
    const TfrxReportPage* page_ = nullptr;
    TfrxPreparedPage current_;
    double y_ = 0;
    int bandsOnPage_ = 0;
    int pageNo_ = 0;
    int totalPages_ = 0;
    int line_ = 0;
    int depth_ = 0;  // variables naming variables
    // Variables worked out for the memo or Visible being evaluated: each
    // once, however often the variables name each other.
    QHash<QString, TfrxValue> values_;
};
