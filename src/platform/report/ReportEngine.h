#pragma once

#include "Aggregates.h"
#include "BandLayout.h"
#include "Expression.h"
#include "PageSink.h"
#include "ReportDataSet.h"

#include <QHash>
#include <QSet>
#include <QStringList>

// One run of a template over its data: the bands in order, pages broken
// where a band does not fit, each finished page handed to the sink.
//  - per template page: report title once at the top of its first page,
//    page header at the top of each page (below the title; not on the
//    first or last page when the band says so), the headers of the open
//    groups that are reprinted, master data once per record within its
//    groups (a page per record when the band says so), report summary,
//    page footer at the bottom of each page;
//  - each band followed by its child band (and that by its own);
//  - a band, grown with its stretching memos, that does not fit above the
//    page footer starts a new page.
class TfrxReportEngine : private TfrxExpressionContext {
public:
    // `functions`: what the program added to the expression language (may be null).
    TfrxReportEngine(const TfrxTemplate& report, const QString& folder, const std::vector<TfrxDBDataset*>& dataSets,
                     QStringList& warnings, TfrxTextHeights& heights, const TfrxFunctions* functions = nullptr);

    // The number of pages given to the sink. `totalPages` is what
    // TotalPages# reads and what tells the last page (0 when not known yet).
    int Run(TfrxPageSink& sink, int totalPages);

private:
    // A group of a master data band: its header and its footer (if any).
    struct TGroup {
        const TfrxBand* Header;
        const TfrxBand* Footer;
    };
    // The master data band being run: its records in print order with the
    // values of the groups' conditions.
    struct TMaster {
        const TfrxBand* Band;
        std::vector<TGroup> Groups;
        TDataSet* Data;
        std::vector<int> Records;                   // positions in the data set
        std::vector<std::vector<TfrxValue>> Keys;  // per record, per group
    };

    void RunPage(const TfrxReportPage& page);
    std::vector<TGroup> GroupsOf(std::size_t master);
    void RunMaster(const TfrxBand& band, std::vector<TGroup> groups);
    void ReadRecords(TMaster& master);
    // Records [begin, end) with their groups from `level` inward.
    void WalkRecords(std::size_t begin, std::size_t end, int level);
    // The first group whose condition differs between two records (the
    // group count when none does).
    int ChangedLevel(std::size_t a, std::size_t b) const;
    void OpenGroup(int level, std::size_t record);
    void CloseGroup(int level);
    TfrxAggregateScope GroupScope(int level) const;
    double GroupHeight(int level, std::size_t record);
    void MoveTo(int position);  // in the master band's data set

    void StartPage(bool first);
    void NewPage();
    void FinishPage();
    bool PrintsOnThisPage(const TfrxBand& band) const;
    // The band and its children, in print order.
    std::vector<const TfrxBand*> Chain(const TfrxBand& band);
    // The band chain where the flow of bands has come to (breaking the page
    // when a band does not fit); `onPrint` runs just before the band itself
    // (not its children) prints.
    void Flow(const TfrxBand& band, const TfrxAggregateScope& scope, const std::function<void()>& onPrint = {});
    // The band chain at `top`, however much room there is; its height.
    double Place(const TfrxBand& band, double top, const TfrxAggregateScope& scope);
    TfrxLaidOutBand LayOut(const TfrxBand& band);
    // The band's record in the page's outline, where it prints now.
    void AddOutlineEntry(const TfrxBand& band);
    void AddItems(TfrxLaidOutBand&& band, double top);
    TfrxDrawItem ItemOf(const TfrxView& view);
    TfrxTextItem CheckBoxItem(const TfrxCheckBoxView& box, const QRectF& rect);
    // The box, then a text item for each piece of each run.
    std::vector<TfrxTextItem> RichTextItems(const TfrxRichTextView& view);
    bool IsVisible(const TfrxView& view);
    QString TextOf(const TfrxMemoView& memo);
    TfrxDrawItem BarcodeOf(const TfrxBarcodeView& barcode, const QRectF& rect);
    QByteArray PictureOf(const TfrxPictureView& picture);
    double FooterTop();
    TfrxDBDataset* FindDataSet(const QString& userName) const;
    TDataSet& DataOf(const QString& userName);
    void FindAggregates();
    void Warn(const QString& message);

    TfrxValue FieldValue(const QString& dataSet, const QString& field) override;
    std::optional<TfrxValue> NamedValue(const QString& name) override;
    // The value of a dialog page's control, as the user left it.
    std::optional<TfrxValue> DialogValue(const QString& name) const;
    TfrxValue AggregateValue(const TfrxAggregateCall& call) override;
    const TfrxFunction* AddedFunction(const QString& name) const override;

    const TfrxTemplate& report_;
    QString folder_;
    const std::vector<TfrxDBDataset*>& dataSets_;
    QStringList& warnings_;
    TfrxTextHeights& heights_;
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

    TfrxAggregates aggregates_;
    QSet<const TfrxBand*> namingAggregates_;  // bands whose objects name an aggregate
    TfrxAggregateScope scope_;                // of the band being printed
    TMaster* master_ = nullptr;
    int openGroups_ = 0;     // of the master band being run, from the outermost
    bool measuring_ = false;  // bands only add their heights to measured_
    double measured_ = 0;
};
