/*
 * Turns a template into pages. For each report page it walks each master data band's records,
 * opens and closes group bands as group keys change, and flows each band with its child chain down
 * the page. It starts a new page when a band would pass the top of the page footer. The engine is
 * itself the context for expressions: texts, visibility, check boxes, barcodes and outlines ask it
 * for Line#, Page#, TotalPages#, variables, dialog values, fields and aggregates. KeepTogether
 * measures a group by walking its records in a measuring mode that only adds heights. Finished
 * pages go to the sink. Problems become warnings, each listed once.
 */
#include "ReportEngine.h"
#include "Barcode.h"
#include "RichText.h"
#include "TemplateFiles.h"

#include "platform/controls/HookScope.h"
#include "platform/engine/TurkishText.h"

#include <QDate>

#include <algorithm>
#include <compare>
#include <numeric>
#include <utility>

namespace {

// Variables naming each other deeper than this are taken to be a loop.
constexpr int MaxVariableDepth = 16;

// The order groups sort records in, a total one whatever a condition
// gives: nothing first, then numbers (dates, truth values) by number, then
// texts by the Turkish alphabet (their exact text breaking ties, so that
// values that differ never interleave).
int SortOrder(const TfrxValue& a, const TfrxValue& b)
{
    // Rank 0 for null, 1 for anything that is not text, 2 for text; so null sorts before 3, and 3
    // before "a".
    const auto rank = [](const TfrxValue& v) { return v.IsNull() ? 0 : v.IsText() ? 2 : 1; };
    if (rank(a) != rank(b))
        return rank(a) < rank(b) ? -1 : 1;
    if (a.IsNull())
        return 0;
    if (a.IsText()) {
        const QString x = a.ToText();
        const QString y = b.ToText();
        // When the Turkish comparison finds two texts equal, the exact comparison decides, so only
        // identical texts give 0.
        const int turkish = TurkishText::Compare(x, y);
        return turkish != 0 ? turkish : x.compare(y);
    }
    // + 0.0 makes -0 the same as 0; a NaN has its place too.
    const std::strong_ordering order = std::strong_order(a.ToNumber() + 0.0, b.ToNumber() + 0.0);
    return order < 0 ? -1 : order > 0 ? 1 : 0;
}

// ReportScope is the default scope, used for data, group and summary bands; PageScope is used for
// the page header and footer.
const TfrxAggregateScope ReportScope{};
const TfrxAggregateScope PageScope{TfrxAggregateScope::TKind::skPage, {}, 0};

// A member's value for a scope, the old one back afterwards.
template <typename T>
using TSetFor = THookScope<T>;

// Counts how deeply variables are being evaluated; the destructor takes the count back even when
// an evaluation throws.
struct TDepth {
    explicit TDepth(int& depth) : depth_(depth) { ++depth_; }
    ~TDepth() { --depth_; }
    TDepth(const TDepth&) = delete;
    TDepth& operator=(const TDepth&) = delete;

    int& depth_;
};

}  // namespace

TfrxReportEngine::TfrxReportEngine(const TfrxTemplate& report, const QString& folder,
                                   const std::vector<TfrxDBDataset*>& dataSets, QStringList& warnings,
                                   TfrxTextHeights& heights, const TfrxFunctions* functions)
    : report_(report), folder_(folder), dataSets_(dataSets), warnings_(warnings), heights_(heights),
      functions_(functions)
{
    // Every aggregate call is registered before any record is read, so aggregates_ can collect
    // values from the first record on.
    FindAggregates();
}

int TfrxReportEngine::Run(TfrxPageSink& sink, int totalPages)
{
    // The page number starts again at 0 on each run; StartPage raises it to 1 for the first page.
    sink_ = &sink;
    totalPages_ = totalPages;
    pageNo_ = 0;
    for (const TfrxReportPage& page : report_.Pages)
        RunPage(page);
    sink.Finish();
    // The number of pages handed to the sink.
    return pageNo_;
}

void TfrxReportEngine::FindAggregates()
{
    // Registers each aggregate call the expression contains. It also remembers the band whose
    // object contains it, so that Flow lays that band out again after the record is added.
    // Variables belong to no band and pass null.
    const auto add = [&](const QString& expression, const TfrxBand* band) {
        for (const TfrxAggregateCall& call : TfrxExpression::FindAggregates(expression)) {
            aggregates_.Add(call);
            if (band)
                namingAggregates_.insert(band);
        }
    };
    for (const TfrxVariable& variable : report_.Variables.Items())
        add(variable.Value, nullptr);
    for (const TfrxReportPage& page : report_.Pages)
        for (const TfrxBand& band : page.Bands)
            for (const auto& object : band.Objects) {
                add(object->Visible, &band);
                if (object->Kind() == TfrxViewKind::vkCheckBox)
                    add(static_cast<const TfrxCheckBoxView&>(*object).Expression, &band);
                if (object->Kind() == TfrxViewKind::vkMemo)
                    for (const QString& expression :
                         TfrxExpression::Embedded(static_cast<const TfrxMemoView&>(*object).Text))
                        add(expression, &band);
                if (object->Kind() == TfrxViewKind::vkRichText)
                    for (const QString& expression :
                         TfrxExpression::Embedded(static_cast<const TfrxRichTextView&>(*object).Text))
                        add(expression, &band);
            }
}

void TfrxReportEngine::RunPage(const TfrxReportPage& page)
{
    page_ = &page;
    // true, so the report title prints on the first page of each report page.
    StartPage(true);
    for (std::size_t i = 0; i < page.Bands.size(); ++i)
        if (page.Bands[i].Kind == TfrxBandKind::bkMasterData)
            RunMaster(page.Bands[i], GroupsOf(i));
    // Group headers after the last master data band group nothing.
    for (auto band = page.Bands.rbegin(); band != page.Bands.rend() && band->Kind != TfrxBandKind::bkMasterData; ++band)
        if (band->Kind == TfrxBandKind::bkGroupHeader)
            Warn(QStringLiteral("\"%1\" grup başlığının ardında veri bandı yok").arg(band->Name));
    // The summary follows all master bands and may break to a new page like any flowed band.
    if (const TfrxBand* summary = page.FindBand(TfrxBandKind::bkReportSummary))
        Flow(*summary, ReportScope);
    // Places the page footer and hands the last page to the sink.
    FinishPage();
}

std::vector<TfrxReportEngine::TGroup> TfrxReportEngine::GroupsOf(std::size_t master)
{
    const std::vector<TfrxBand>& bands = page_->Bands;
    std::vector<TGroup> groups;
    // Walks back to the previous master data band and collects the group headers in between.
    // Inserting at the front keeps template order, outermost group first.
    for (std::size_t i = master; i-- > 0 && bands[i].Kind != TfrxBandKind::bkMasterData;)
        if (bands[i].Kind == TfrxBandKind::bkGroupHeader)
            groups.insert(groups.begin(), TGroup{&bands[i], nullptr});
    // Footers pair with the headers from the innermost group outwards.
    auto group = groups.rbegin();
    // The footer scan stops at the next master data band or group header, which belong to the next
    // master.
    for (std::size_t i = master + 1; i < bands.size() && bands[i].Kind != TfrxBandKind::bkMasterData
                                     && bands[i].Kind != TfrxBandKind::bkGroupHeader;
         ++i) {
        if (bands[i].Kind != TfrxBandKind::bkGroupFooter)
            continue;
        if (group == groups.rend())
            Warn(QStringLiteral("\"%1\" grup alt bandının grup başlığı yok").arg(bands[i].Name));
        else
            (group++)->Footer = &bands[i];
    }
    return groups;
}

void TfrxReportEngine::RunMaster(const TfrxBand& band, std::vector<TGroup> groups)
{
    const TfrxDBDataset* dataSet = FindDataSet(band.DataSetName);
    // A band whose data set is unknown or has none attached is skipped with a warning.
    if (!dataSet || !dataSet->DataSet()) {
        Warn(QStringLiteral("\"%1\" bandının veri kümesi \"%2\" yok").arg(band.Name, band.DataSetName));
        return;
    }
    // Use opens the data set when it is closed.
    TMaster master{&band, std::move(groups), &use_.Use(*dataSet->DataSet()), {}, {}};
    TDataSet& data = *master.Data;
    // An empty data set prints nothing, not even its group headers.
    if (data.IsEmpty())
        return;
    // Positions are 0-based while RecNo is 1-based. Example: RecNo 4 gives the single position 3.
    if (dataSet->RangeBegin == TfrxRange::rgCurrent) {
        master.Records = {data.RecNo() - 1};
    } else {
        data.First();
        master.Records.resize(data.RecordCount());
        std::iota(master.Records.begin(), master.Records.end(), 0);
    }
    // master_ points at this master only for the walk; the earlier value comes back when running
    // goes out of scope.
    const TSetFor<TMaster*> running(master_, &master);
    // Line# counts from 1 again for each master band.
    line_ = 0;
    openGroups_ = 0;
    ReadRecords(master);
    WalkRecords(0, master.Records.size(), 0);
}

void TfrxReportEngine::ReadRecords(TMaster& master)
{
    // With no groups, Records keeps the data set's order and Keys stays empty, which ChangedLevel
    // reads as "no groups".
    if (master.Groups.empty())
        return;
    std::vector<std::vector<TfrxValue>> keys;
    for (const int position : master.Records) {
        MoveTo(position);
        std::vector<TfrxValue>& values = keys.emplace_back();
        for (const TGroup& group : master.Groups) {
            // values_ caches variables for one evaluation; clearing it makes each record's
            // variables be evaluated again.
            values_.clear();
            try {
                // A blank condition gives a null key, so all records share the group.
                values.push_back(group.Header->Condition.trimmed().isEmpty()
                                     ? TfrxValue()
                                     : TfrxExpression::Evaluate(group.Header->Condition, *this));
            } catch (const EExpressionError& error) {
                Warn(QStringLiteral("%1: %2").arg(group.Header->Name, error.Message()));
                // A failed condition gives a null key, so the record still gets a place in the
                // order.
                values.emplace_back();
            }
        }
    }
    // Each group's records together whatever the data set's order; within a group that order stays.
    std::vector<std::size_t> order(keys.size());
    std::iota(order.begin(), order.end(), 0);
    // Example with one group: keys A, B, A at positions 0, 1, 2 sort to 0, 2, 1; the two A records
    // keep their data set order.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return std::lexicographical_compare(keys[a].begin(), keys[a].end(), keys[b].begin(), keys[b].end(),
                                            [](const TfrxValue& x, const TfrxValue& y) { return SortOrder(x, y) < 0; });
    });
    std::vector<int> records;
    for (const std::size_t i : order) {
        records.push_back(master.Records[i]);
        // Keys stays parallel to Records, entry by entry.
        master.Keys.push_back(std::move(keys[i]));
    }
    master.Records = std::move(records);
}

void TfrxReportEngine::WalkRecords(std::size_t begin, std::size_t end, int level)
{
    const TfrxBand& band = *master_->Band;
    const int groups = int(master_->Groups.size());
    // Adds the current record to the aggregates, evaluating their expressions for it. Flow calls
    // it when the band is placed, after any page break.
    const auto addRecord = [&] {
        for (const QString& fault : aggregates_.AddRecord(band.Name, [&](const QString& expression) {
                 values_.clear();
                 return TfrxExpression::Evaluate(expression, *this);
             }))
            Warn(fault);
    };
    for (std::size_t record = begin; record < end; ++record) {
        MoveTo(master_->Records[record]);
        // The range's first record opens groups from `level` down. A later record opens groups
        // from the first key that changed. Example: keys (A,x) then (A,y) reopen group 1 only.
        for (int group = record == begin ? level : ChangedLevel(record - 1, record); group < groups; ++group)
            OpenGroup(group, record);
        ++line_;
        // StartNewPage breaks before every record but the first. While measuring there is no page
        // to break.
        if (band.StartNewPage && line_ > 1 && !measuring_)
            NewPage();
        Flow(band, ReportScope, addRecord);
        // The range's last record closes groups down to `level`. Any other record closes down to
        // the first key that changes before the next record. Groups close innermost first.
        const int closing = record + 1 == end ? level : ChangedLevel(record, record + 1);
        for (int group = groups - 1; group >= closing; --group)
            CloseGroup(group);
    }
}

int TfrxReportEngine::ChangedLevel(std::size_t a, std::size_t b) const
{
    if (master_->Keys.empty())  // no groups
        return 0;
    const std::vector<TfrxValue>& x = master_->Keys[a];
    const std::vector<TfrxValue>& y = master_->Keys[b];
    // Gives the index of the first key that differs. Example: (A,x) and (A,y) give 1; (A,x) and
    // (B,x) give 0; identical keys give the group count, so no group changes.
    const auto differ = std::mismatch(x.begin(), x.end(), y.begin(),
                                      [](const TfrxValue& p, const TfrxValue& q) { return SortOrder(p, q) == 0; });
    return int(differ.first - x.begin());
}

TfrxAggregateScope TfrxReportEngine::GroupScope(int level) const
{
    return {TfrxAggregateScope::TKind::skGroup, master_->Band->Name, level};
}

void TfrxReportEngine::OpenGroup(int level, std::size_t record)
{
    const TfrxBand& header = *master_->Groups[level].Header;
    if (!measuring_) {
        // A group that must start a new page, or that asks to keep together and would pass the
        // page footer, breaks the page. This happens only when the page already holds a band, so
        // no empty page is made.
        const bool newPage =
            header.StartNewPage || (header.KeepTogether && y_ + GroupHeight(level, record) > FooterTop());
        if (bandsOnPage_ > 0 && newPage)
            NewPage();
        // Aggregates start the group only on the real pass; measuring leaves them untouched.
        aggregates_.StartGroup(master_->Band->Name, level);
    }
    // While the header flows, openGroups_ is its own level. A page break inside it then reprints
    // only the outer headers, and its outline entry takes that depth.
    openGroups_ = level;
    Flow(header, GroupScope(level));
    openGroups_ = level + 1;
}

void TfrxReportEngine::CloseGroup(int level)
{
    if (const TfrxBand* footer = master_->Groups[level].Footer)
        Flow(*footer, GroupScope(level));
    // The group no longer counts as open, so StartPage stops reprinting its header.
    openGroups_ = level;
}

double TfrxReportEngine::GroupHeight(int level, std::size_t record)
{
    // Extends the range while the records keep this level's key. Example: at level 0 with keys A,
    // A, B, record 0 gives end 2.
    std::size_t end = record + 1;
    while (end < master_->Records.size() && ChangedLevel(end - 1, end) > level)
        ++end;
    double height = 0;
    {
        // Measuring only sums heights. line_ and openGroups_ are restored afterwards because
        // WalkRecords changes them.
        const TSetFor<bool> measuring(measuring_, true);
        const TSetFor<double> measured(measured_, 0.0);
        const TSetFor<int> line(line_, line_);
        const TSetFor<int> open(openGroups_, openGroups_);
        // The walk starts at this group's level, so it counts the group's header, records, inner
        // groups and footers.
        WalkRecords(record, end, level);
        height = measured_;
    }
    // The walk moved the data set; this returns it to the group's first record.
    MoveTo(master_->Records[record]);
    return height;
}

void TfrxReportEngine::MoveTo(int position)
{
    TDataSet& data = *master_->Data;
    // Example: RecNo 3 is position 2; moving to position 5 calls MoveBy(3).
    if (const int distance = position - (data.RecNo() - 1); distance != 0)
        data.MoveBy(distance);
}

void TfrxReportEngine::StartPage(bool first)
{
    ++pageNo_;
    // The page takes its size from the template page.
    current_ = TfrxPreparedPage{QSizeF(page_->PageWidth(), page_->PageHeight()), {}, {}};
    y_ = page_->TopMargin;
    bandsOnPage_ = 0;
    aggregates_.StartPage();
    // The report title comes first, above the page header.
    if (const TfrxBand* title = page_->FindBand(TfrxBandKind::bkReportTitle); title && first)
        y_ += Place(*title, y_, ReportScope);
    if (const TfrxBand* header = page_->FindBand(TfrxBandKind::bkPageHeader); header && PrintsOnThisPage(*header))
        y_ += Place(*header, y_, PageScope);
    // Reprints the headers of open groups that ask for it. master_ is null outside a master, for
    // example for the summary.
    for (int group = 0; master_ && group < openGroups_; ++group)
        if (const TfrxBand& header = *master_->Groups[group].Header; header.ReprintOnNewPage)
            y_ += Place(header, y_, GroupScope(group));
}

void TfrxReportEngine::NewPage()
{
    FinishPage();
    StartPage(false);
}

void TfrxReportEngine::FinishPage()
{
    // The footer is placed at FooterTop, so its chain ends on the bottom margin.
    if (const TfrxBand* footer = page_->FindBand(TfrxBandKind::bkPageFooter); footer && PrintsOnThisPage(*footer))
        Place(*footer, FooterTop(), PageScope);
    sink_->AddPage(std::move(current_));
    // current_ is emptied after it has been moved into the sink.
    current_ = {};
}

bool TfrxReportEngine::PrintsOnThisPage(const TfrxBand& band) const
{
    // Example: with 5 counted pages, a band that leaves out the last page is skipped on page 5.
    // With no count, totalPages_ is 0, which no page number equals.
    return (band.PrintOnFirstPage || pageNo_ > 1) && (band.PrintOnLastPage || pageNo_ != totalPages_);
}

std::vector<const TfrxBand*> TfrxReportEngine::Chain(const TfrxBand& band)
{
    std::vector<const TfrxBand*> chain{&band};
    // Follows Child names, without case, among child bands only.
    while (!chain.back()->Child.isEmpty()) {
        const QString& name = chain.back()->Child;
        const auto child = std::find_if(page_->Bands.begin(), page_->Bands.end(), [&](const TfrxBand& b) {
            return b.Kind == TfrxBandKind::bkChild && b.Name.compare(name, Qt::CaseInsensitive) == 0;
        });
        if (child == page_->Bands.end()) {
            Warn(QStringLiteral("\"%1\" bandının alt bandı \"%2\" yok").arg(chain.back()->Name, name));
            break;
        }
        // A child already in the chain stops the walk. Example: A, then B, then A again keeps A
        // and B.
        if (std::find(chain.begin(), chain.end(), &*child) != chain.end()) {
            Warn(QStringLiteral("\"%1\" alt bandı kendine dönüyor").arg(child->Name));
            break;
        }
        chain.push_back(&*child);
    }
    return chain;
}

double TfrxReportEngine::FooterTop()
{
    // Uses the footer chain's template heights, not their laid-out heights.
    double footerHeight = 0;
    if (const TfrxBand* footer = page_->FindBand(TfrxBandKind::bkPageFooter))
        for (const TfrxBand* band : Chain(*footer))
            footerHeight += band->Height;
    // Example: page 297 mm, bottom margin 10, footer 15 with a 5 mm child gives 267.
    return page_->PageHeight() - page_->BottomMargin - footerHeight;
}

void TfrxReportEngine::Flow(const TfrxBand& band, const TfrxAggregateScope& scope, const std::function<void()>& onPrint)
{
    // scope_ holds this band's aggregate scope while it flows; the old one comes back afterwards.
    const TSetFor<TfrxAggregateScope> scoped(scope_, scope);
    bool first = true;
    for (const TfrxBand* part : Chain(band)) {
        // Only the band itself calls onPrint; its children do not.
        const bool hooked = std::exchange(first, false) && onPrint;
        TfrxLaidOutBand laidOut = LayOut(*part);
        if (measuring_) {
            measured_ += laidOut.Height;
            continue;
        }
        // Texts naming Page# or an aggregate are worked out again where they print.
        bool again = false;
        // A part moves to a new page only when the page already holds a band; on an empty page it
        // is placed even if too tall.
        if (bandsOnPage_ > 0 && y_ + laidOut.Height > FooterTop()) {
            NewPage();
            again = true;
        }
        // The record joins the aggregates on the page where it lands. A band whose texts name an
        // aggregate is laid out again so they include this record.
        if (hooked) {
            onPrint();
            again = again || namingAggregates_.contains(part);
        }
        // The outline entry points at the band itself, at the top of where it is placed.
        if (part == &band)
            AddOutlineEntry(band);
        if (again)
            laidOut = LayOut(*part);
        const double height = laidOut.Height;
        AddItems(std::move(laidOut), y_);
        y_ += height;
        ++bandsOnPage_;
    }
}

// Places a band and its children at `top` with no page break checks, and returns their total
// height. The title and the page headers and footer use it.
double TfrxReportEngine::Place(const TfrxBand& band, double top, const TfrxAggregateScope& scope)
{
    const TSetFor<TfrxAggregateScope> scoped(scope_, scope);
    double height = 0;
    for (const TfrxBand* part : Chain(band)) {
        TfrxLaidOutBand laidOut = LayOut(*part);
        const double partHeight = laidOut.Height;
        AddItems(std::move(laidOut), top + height);
        height += partHeight;
    }
    return height;
}

void TfrxReportEngine::AddOutlineEntry(const TfrxBand& band)
{
    if (band.OutlineText.trimmed().isEmpty())
        return;
    values_.clear();
    QString text;
    try {
        text = TfrxExpression::Evaluate(band.OutlineText, *this).ToText();
    } catch (const EExpressionError& error) {
        Warn(QStringLiteral("%1: %2").arg(band.Name, error.Message()));
        // A failed outline text shows the error message as its entry.
        text = error.Message();
    }
    // Its depth is the number of groups open at the time.
    current_.Outline.push_back({text, openGroups_, y_});
}

TfrxLaidOutBand TfrxReportEngine::LayOut(const TfrxBand& band)
{
    std::vector<TfrxBandObject> objects;
    objects.reserve(band.Objects.size());
    for (const auto& object : band.Objects)
        if (object->Kind() == TfrxViewKind::vkRichText && IsVisible(*object)) {
            for (TfrxTextItem& item : RichTextItems(static_cast<const TfrxRichTextView&>(*object)))
                objects.push_back({std::move(item), TfrxStretchMode::smNone});
        } else if (IsVisible(*object)) {
            const TfrxStretchMode stretch = object->Kind() == TfrxViewKind::vkMemo
                                                ? static_cast<const TfrxMemoView&>(*object).StretchMode
                                                : TfrxStretchMode::smNone;
            objects.push_back({ItemOf(*object), stretch});
        }
    // A memo grows no taller than the space between the page's margins.
    return TfrxBandLayout::LayOut(band.Height, std::move(objects),
                                  page_->PageHeight() - page_->TopMargin - page_->BottomMargin, heights_);
}

void TfrxReportEngine::AddItems(TfrxLaidOutBand&& band, double top)
{
    for (TfrxDrawItem& item : band.Items) {
        // Layout positions are relative to the band; this moves them by the left margin and the
        // band's top.
        TfrxBandLayout::Move(item, QPointF(page_->LeftMargin, top));
        current_.Items.push_back(std::move(item));
    }
}

TfrxDrawItem TfrxReportEngine::ItemOf(const TfrxView& view)
{
    const QRectF rect(view.Left, view.Top, view.Width, view.Height);
    switch (view.Kind()) {
    case TfrxViewKind::vkMemo: {
        const auto& memo = static_cast<const TfrxMemoView&>(view);
        return TfrxTextItem{rect, TextOf(memo), memo.Font, memo.HAlign, memo.VAlign, memo.WordWrap,
                            memo.Frame, memo.Fill, memo.Gradient};
    }
    case TfrxViewKind::vkPicture: {
        const auto& picture = static_cast<const TfrxPictureView&>(view);
        return TfrxPictureItem{rect, PictureOf(picture), picture.Stretched, picture.KeepAspectRatio, picture.Center,
                               picture.Frame};
    }
    case TfrxViewKind::vkLine: {
        const auto& line = static_cast<const TfrxLineView&>(view);
        // A line runs from the view's top-left to its bottom-right corner.
        return TfrxLineItem{QLineF(rect.topLeft(), rect.bottomRight()), line.Color, line.LineWidth};
    }
    case TfrxViewKind::vkBarcode:
        return BarcodeOf(static_cast<const TfrxBarcodeView&>(view), rect);
    case TfrxViewKind::vkCheckBox:
        return CheckBoxItem(static_cast<const TfrxCheckBoxView&>(view), rect);
    case TfrxViewKind::vkRichText: {  // the box; RichTextItems adds the text
        const auto& rich = static_cast<const TfrxRichTextView&>(view);
        return TfrxTextItem{rect, QString(), rich.Font, TfrxHAlign::haLeft, TfrxVAlign::vaTop, false,
                            rich.Frame, rich.Fill, {}};
    }
    case TfrxViewKind::vkShape:
        break;
    }
    // Shapes come here after the switch.
    const auto& shape = static_cast<const TfrxShapeView&>(view);
    return TfrxShapeItem{rect, shape.Shape, shape.Color, shape.LineWidth, shape.Fill, shape.Gradient};
}

TfrxTextItem TfrxReportEngine::CheckBoxItem(const TfrxCheckBoxView& box, const QRectF& rect)
{
    bool checked = false;
    values_.clear();
    try {
        // A blank expression, or one that fails, leaves the box unchecked.
        checked = !box.Expression.trimmed().isEmpty() && TfrxExpression::Evaluate(box.Expression, *this).ToBoolean();
    } catch (const EExpressionError& error) {
        Warn(QStringLiteral("%1: %2").arg(box.Name, error.Message()));
    }
    // The marks are the dingbats' check and cross, so that every output
    // (pictures, PDF text, RTF, Excel cells) shows them as they are.
    static const QString Marks[] = {QStringLiteral("\u2714"), QStringLiteral("\u2718"), QString()};
    TfrxFont font;
    font.Name = QStringLiteral("DejaVu Sans");
    // The mark fills four fifths of the box's square.
    font.Size = std::max(1.0, std::min(rect.width(), rect.height()) * 0.8 / 25.4 * 72);
    font.Color = box.Color;
    // The style's numeric value picks one of the three marks.
    return {rect, Marks[int(checked ? box.CheckedStyle : box.UncheckedStyle)], font, TfrxHAlign::haCenter,
            TfrxVAlign::vaCenter, false, box.Frame, QColor(), {}};
}

std::vector<TfrxTextItem> TfrxReportEngine::RichTextItems(const TfrxRichTextView& view)
{
    // First the box: its fill and frame under the text.
    std::vector<TfrxTextItem> items{std::get<TfrxTextItem>(ItemOf(view))};
    std::vector<TfrxRichText::TRun> runs;
    try {
        runs = TfrxRichText::Parse(view.Text, view.Font);
        for (TfrxRichText::TRun& run : runs) {
            values_.clear();
            run.Text = TfrxExpression::Expand(run.Text, *this);
        }
    } catch (const EExpressionError& error) {
        Warn(QStringLiteral("%1: %2").arg(view.Name, error.Message()));
        // On failure, the whole text becomes one run holding the error message.
        runs = {{error.Message(), view.Font}};
    }
    for (TfrxTextItem& item : TfrxRichText::LayOut(runs, items.front().Rect))
        items.push_back(std::move(item));
    return items;
}

bool TfrxReportEngine::IsVisible(const TfrxView& view)
{
    if (view.Visible.trimmed().isEmpty())
        return true;
    values_.clear();
    try {
        return TfrxExpression::Evaluate(view.Visible, *this).ToBoolean();
    } catch (const EExpressionError& error) {
        Warn(QStringLiteral("%1: %2").arg(view.Name, error.Message()));
        // An object whose Visible expression fails stays visible, with a warning.
        return true;
    }
}

QString TfrxReportEngine::TextOf(const TfrxMemoView& memo)
{
    values_.clear();
    try {
        return TfrxExpression::Expand(memo.Text, *this);
    } catch (const EExpressionError& error) {
        Warn(QStringLiteral("%1: %2").arg(memo.Name, error.Message()));
        // The error message prints in the memo's place.
        return error.Message();
    }
}

// A barcode that cannot be made shows why in its place, as a memo shows a bad expression.
TfrxDrawItem TfrxReportEngine::BarcodeOf(const TfrxBarcodeView& barcode, const QRectF& rect)
{
    values_.clear();
    try {
        const QString text = TfrxExpression::Evaluate(barcode.Text, *this).ToText();
        const TfrxBarcodeSymbol symbol = TfrxBarcode::Encode(barcode.BarType, text);
        return TfrxBarcodeItem{rect, text, TfrxBarcode::Layout(symbol, barcode.BarType, rect), barcode.Color,
                               barcode.Fill};
    } catch (const Exception& error) {
        Warn(QStringLiteral("%1: %2").arg(barcode.Name, error.Message()));
        TfrxFont font;
        font.Size = 6;
        // A 6 pt word-wrapped text in the barcode's rectangle.
        return TfrxTextItem{rect, error.Message(), font, TfrxHAlign::haLeft, TfrxVAlign::vaTop, true, {}, {}};
    }
}

QByteArray TfrxReportEngine::PictureOf(const TfrxPictureView& picture)
{
    // A field picture reads the data set's current record; an empty data set or a failure gives no
    // picture.
    if (!picture.DataField.isEmpty()) {
        try {
            TDataSet& data = DataOf(picture.DataSet);
            if (data.IsEmpty())
                return {};
            // A bitmap from a graphic field prints without the field's header.
            return GraphicFileData(data.FieldByName(picture.DataField).AsBytes());
        } catch (const Exception& error) {
            Warn(QStringLiteral("%1: %2").arg(picture.Name, error.Message()));
            return {};
        }
    }
    if (picture.FileName.isEmpty())
        return {};
    // Files are read once per engine and cached by name, including ones that could not be read.
    const auto cached = files_.constFind(picture.FileName);
    if (cached != files_.constEnd())
        return *cached;
    QString problem;
    // The file name is resolved against the template's folder.
    const QByteArray bytes = ReadTemplateFile(folder_, picture.FileName, problem);
    if (!problem.isEmpty())
        Warn(QStringLiteral("%1: resim %2").arg(picture.Name, problem));
    files_.insert(picture.FileName, bytes);
    return bytes;
}

TfrxDBDataset* TfrxReportEngine::FindDataSet(const QString& userName) const
{
    const auto found = std::find_if(dataSets_.begin(), dataSets_.end(), [&](const TfrxDBDataset* dataSet) {
        // The first data set whose user name matches, without case.
        return dataSet->UserName.compare(userName, Qt::CaseInsensitive) == 0;
    });
    return found == dataSets_.end() ? nullptr : *found;
}

TDataSet& TfrxReportEngine::DataOf(const QString& userName)
{
    const TfrxDBDataset* dataSet = FindDataSet(userName);
    if (!dataSet || !dataSet->DataSet())
        throw EExpressionError(QStringLiteral("\"%1\" veri kümesi yok").arg(userName));
    return use_.Use(*dataSet->DataSet());
}

TfrxValue TfrxReportEngine::FieldValue(const QString& dataSet, const QString& field)
{
    TDataSet& data = DataOf(dataSet);
    const TField* found = data.FindField(field);
    // A missing field is an error even when the data set is empty; an empty data set gives null.
    if (!found)
        throw EExpressionError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(dataSet, field));
    return data.IsEmpty() ? TfrxValue() : TfrxValue::FromVariant(found->Value());
}

std::optional<TfrxValue> TfrxReportEngine::NamedValue(const QString& name)
{
    // The numbering names come before variables, so a variable cannot hide them.
    if (name.compare(u"Line#", Qt::CaseInsensitive) == 0)
        return double(line_);
    if (name.compare(u"Page#", Qt::CaseInsensitive) == 0)
        return double(pageNo_);
    if (name.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
        return double(totalPages_);
    const TfrxVariable* variable = report_.Variables.Find(name);
    // A name that is not a variable may be a dialog control; neither gives nullopt.
    if (!variable)
        return DialogValue(name);
    const auto known = values_.constFind(variable->Name);
    if (known != values_.constEnd())
        return *known;
    // Variables naming each other in a loop stop after MaxVariableDepth nested evaluations.
    // Example: A = B and B = A throws on the seventeenth level.
    if (depth_ >= MaxVariableDepth)
        throw EExpressionError(QStringLiteral("\"%1\" değişkeni kendine dönüyor").arg(name));
    TfrxValue value;
    if (!variable->Value.trimmed().isEmpty()) {
        const TDepth deeper(depth_);
        value = TfrxExpression::Evaluate(variable->Value, *this);
    }
    // Cached until the next values_.clear(), so within one expression a variable is worked out
    // once.
    values_.insert(variable->Name, value);
    return value;
}

std::optional<TfrxValue> TfrxReportEngine::DialogValue(const QString& name) const
{
    for (const TfrxDialogPage& page : report_.DialogPages)
        for (const TfrxDialogControl& control : page.Controls) {
            // Labels have no value and are skipped.
            if (control.Kind == TfrxDialogControlKind::dcLabel || control.Name.compare(name, Qt::CaseInsensitive) != 0)
                continue;
            switch (control.Kind) {
            case TfrxDialogControlKind::dcCheckBox:
                // A check box is true only when its value is "1".
                return control.Value == u"1";
            case TfrxDialogControlKind::dcDateEdit:
                // An empty date edit gives today's date; otherwise the value is read as an ISO
                // date.
                return TfrxValue::FromVariant(control.Value.isEmpty() ? QDate::currentDate()
                                                                      : QDate::fromString(control.Value, Qt::ISODate));
            default:
                return control.Value;
            }
        }
    return std::nullopt;
}

TfrxValue TfrxReportEngine::AggregateValue(const TfrxAggregateCall& call)
{
    // The band named in the call must be a master data band on the current page.
    const bool dataBand = std::any_of(page_->Bands.begin(), page_->Bands.end(), [&](const TfrxBand& band) {
        return band.Kind == TfrxBandKind::bkMasterData && band.Name.compare(call.Band, Qt::CaseInsensitive) == 0;
    });
    if (!dataBand)
        throw EExpressionError(QStringLiteral("\"%1\" bir veri bandı değil").arg(call.Band));
    return aggregates_.Value(call, scope_);
}

const TfrxFunction* TfrxReportEngine::AddedFunction(const QString& name) const
{
    // Null when the engine was given no function table.
    if (!functions_)
        return nullptr;
    const auto function = functions_->find(name);
    return function == functions_->end() ? nullptr : &function->second;
}

void TfrxReportEngine::Warn(const QString& message)
{
    // Each message is listed once, however often it occurs.
    if (!warnings_.contains(message))
        warnings_ << message;
}
