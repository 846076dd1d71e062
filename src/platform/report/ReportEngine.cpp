#include "ReportEngine.h"
#include "Barcode.h"
#include "TemplateFiles.h"

namespace {

// Variables naming each other deeper than this are taken to be a loop.
constexpr int MaxVariableDepth = 16;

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
                                   const TfrxFunctions* functions)
    : report_(report), folder_(folder), dataSets_(dataSets), warnings_(warnings), functions_(functions)
{
}

int TfrxReportEngine::Run(TfrxPageSink& sink, int totalPages)
{
    sink_ = &sink;
    totalPages_ = totalPages;
    pageNo_ = 0;
    for (const TfrxReportPage& page : report_.Pages)
        RunPage(page);
    sink.Finish();
    return pageNo_;
}

void TfrxReportEngine::RunPage(const TfrxReportPage& page)
{
    page_ = &page;
    StartPage(true);
    for (const TfrxBand& band : page.Bands)
        if (band.Kind == TfrxBandKind::bkMasterData)
            RunMaster(band);
    if (const TfrxBand* summary = page.FindBand(TfrxBandKind::bkReportSummary))
        PrintBandFlowing(*summary);
    FinishPage();
}

void TfrxReportEngine::RunMaster(const TfrxBand& band)
{
    const TfrxDBDataset* dataSet = FindDataSet(band.DataSetName);
    if (!dataSet || !dataSet->DataSet()) {
        Warn(QStringLiteral("\"%1\" bandının veri kümesi \"%2\" yok").arg(band.Name, band.DataSetName));
        return;
    }
    TDataSet& data = use_.Use(*dataSet->DataSet());
    const auto printRecord = [&] {
        ++line_;
        if (band.StartNewPage && line_ > 1)
            NewPage();
        PrintBandFlowing(band);
    };
    line_ = 0;
    if (dataSet->RangeBegin == TfrxRange::rgCurrent) {
        if (!data.IsEmpty())
            printRecord();
        return;
    }
    for (data.First(); !data.Eof(); data.Next())
        printRecord();
}

void TfrxReportEngine::StartPage(bool first)
{
    ++pageNo_;
    current_ = TfrxPreparedPage{QSizeF(page_->PageWidth(), page_->PageHeight()), {}};
    y_ = page_->TopMargin;
    bandsOnPage_ = 0;
    // The report title comes first, above the page header.
    for (const TfrxBandKind kind : {TfrxBandKind::bkReportTitle, TfrxBandKind::bkPageHeader}) {
        const TfrxBand* band = page_->FindBand(kind);
        if (!band || (kind == TfrxBandKind::bkReportTitle && !first))
            continue;
        PrintBand(*band, y_);
        y_ += band->Height;
    }
}

void TfrxReportEngine::NewPage()
{
    FinishPage();
    StartPage(false);
}

void TfrxReportEngine::FinishPage()
{
    if (const TfrxBand* footer = page_->FindBand(TfrxBandKind::bkPageFooter))
        PrintBand(*footer, FooterTop());
    sink_->AddPage(std::move(current_));
    current_ = {};
}

double TfrxReportEngine::FooterTop() const
{
    const TfrxBand* footer = page_->FindBand(TfrxBandKind::bkPageFooter);
    return page_->PageHeight() - page_->BottomMargin - (footer ? footer->Height : 0);
}

void TfrxReportEngine::PrintBandFlowing(const TfrxBand& band)
{
    if (bandsOnPage_ > 0 && y_ + band.Height > FooterTop())
        NewPage();
    PrintBand(band, y_);
    y_ += band.Height;
    ++bandsOnPage_;
}

void TfrxReportEngine::PrintBand(const TfrxBand& band, double top)
{
    for (const auto& object : band.Objects)
        if (IsVisible(*object))
            AddObject(*object, QPointF(page_->LeftMargin, top));
}

void TfrxReportEngine::AddObject(const TfrxView& view, QPointF origin)
{
    const QRectF rect(origin.x() + view.Left, origin.y() + view.Top, view.Width, view.Height);
    switch (view.Kind()) {
    case TfrxViewKind::vkMemo: {
        const auto& memo = static_cast<const TfrxMemoView&>(view);
        current_.Items.emplace_back(TfrxTextItem{rect, TextOf(memo), memo.Font, memo.HAlign, memo.VAlign, memo.WordWrap,
                                                 memo.Frame, memo.Fill});
        break;
    }
    case TfrxViewKind::vkPicture: {
        const auto& picture = static_cast<const TfrxPictureView&>(view);
        current_.Items.emplace_back(TfrxPictureItem{rect, PictureOf(picture), picture.Stretched,
                                                    picture.KeepAspectRatio, picture.Center, picture.Frame});
        break;
    }
    case TfrxViewKind::vkLine: {
        const auto& line = static_cast<const TfrxLineView&>(view);
        current_.Items.emplace_back(TfrxLineItem{QLineF(rect.topLeft(), rect.bottomRight()), line.Color, line.LineWidth});
        break;
    }
    case TfrxViewKind::vkShape: {
        const auto& shape = static_cast<const TfrxShapeView&>(view);
        current_.Items.emplace_back(TfrxShapeItem{rect, shape.Shape, shape.Color, shape.LineWidth, shape.Fill});
        break;
    }
    case TfrxViewKind::vkBarcode:
        current_.Items.push_back(BarcodeOf(static_cast<const TfrxBarcodeView&>(view), rect));
        break;
    }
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
        return TfrxTextItem{rect, error.Message(), font, TfrxHAlign::haLeft, TfrxVAlign::vaTop, true, {}, {}};
    }
}

QByteArray TfrxReportEngine::PictureOf(const TfrxPictureView& picture)
{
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
    const auto cached = files_.constFind(picture.FileName);
    if (cached != files_.constEnd())
        return *cached;
    QString problem;
    const QByteArray bytes = ReadTemplateFile(folder_, picture.FileName, problem);
    if (!problem.isEmpty())
        Warn(QStringLiteral("%1: resim %2").arg(picture.Name, problem));
    files_.insert(picture.FileName, bytes);
    return bytes;
}

TfrxDBDataset* TfrxReportEngine::FindDataSet(const QString& userName) const
{
    const auto found = std::find_if(dataSets_.begin(), dataSets_.end(), [&](const TfrxDBDataset* dataSet) {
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
    if (!found)
        throw EExpressionError(QStringLiteral("\"%1\" veri kümesinde \"%2\" alanı yok").arg(dataSet, field));
    return data.IsEmpty() ? TfrxValue() : TfrxValue::FromVariant(found->Value());
}

std::optional<TfrxValue> TfrxReportEngine::NamedValue(const QString& name)
{
    if (name.compare(u"Line#", Qt::CaseInsensitive) == 0)
        return double(line_);
    if (name.compare(u"Page#", Qt::CaseInsensitive) == 0)
        return double(pageNo_);
    if (name.compare(u"TotalPages#", Qt::CaseInsensitive) == 0)
        return double(totalPages_);
    const TfrxVariable* variable = report_.Variables.Find(name);
    if (!variable)
        return std::nullopt;
    const auto known = values_.constFind(variable->Name);
    if (known != values_.constEnd())
        return *known;
    if (depth_ >= MaxVariableDepth)
        throw EExpressionError(QStringLiteral("\"%1\" değişkeni kendine dönüyor").arg(name));
    TfrxValue value;
    if (!variable->Value.trimmed().isEmpty()) {
        const TDepth deeper(depth_);
        value = TfrxExpression::Evaluate(variable->Value, *this);
    }
    values_.insert(variable->Name, value);
    return value;
}

const TfrxFunction* TfrxReportEngine::AddedFunction(const QString& name) const
{
    if (!functions_)
        return nullptr;
    const auto function = functions_->find(name);
    return function == functions_->end() ? nullptr : &function->second;
}

void TfrxReportEngine::Warn(const QString& message)
{
    if (!warnings_.contains(message))
        warnings_ << message;
}
