/*
 * Holds the template being designed, its selection and an undo stack, and carries out every
 * designer action on them. Each edit runs a change function on copies of the template and
 * selection inside Edit; if the template differs, a TfrxTemplateEdit holding whole before and
 * after copies is pushed, and the push's redo calls Restore, which swaps both in and emits Changed
 * and SelectionChanged. All editing works on the first page, objects being addressed by band and
 * index, so each change that reorders or removes them also sets the selection it leaves. Open,
 * NewReport and Reset empty the undo stack; Save stamps author and tag and writes the file through
 * QSaveFile.
 */
#include "DesignDocument.h"

#include "platform/report/TemplateFile.h"
#include "platform/report/TemplateFiles.h"

#include "platform/text/BoundedFile.h"

#include <QFileInfo>
#include <QSaveFile>
#include <QSet>
#include <QUndoCommand>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <utility>

// One edit: the template and the selection before and after it. Whole
// copies keep every command's undo exact whatever it touched; a template
// of a few thousand objects copies in well under a millisecond.
class TfrxTemplateEdit : public QUndoCommand {
public:
    // Copies the document's current template and selection as the before state, so it must be
    // built before the document changes; Edit builds it while template_ still holds the old state,
    // and the push then applies `after`.
    TfrxTemplateEdit(TfrxDesignDocument& document, const QString& text, TfrxTemplate after,
                     TfrxDesignSelection selectionAfter)
        : QUndoCommand(text), document_(document), before_(document.template_),
          selectionBefore_(document.selection_), after_(std::move(after)), selectionAfter_(std::move(selectionAfter))
    {
    }
    // Undo and redo both replace the whole template and selection, emitting both signals each
    // time.
    void undo() override { document_.Restore(before_, selectionBefore_); }
    void redo() override { document_.Restore(after_, selectionAfter_); }

private:
    TfrxDesignDocument& document_;
    TfrxTemplate before_;
    TfrxDesignSelection selectionBefore_;
    TfrxTemplate after_;
    TfrxDesignSelection selectionAfter_;
};

namespace {

// Where a band of each kind goes among the others, and the name it is given.
struct TBandKindInfo {
    TfrxBandKind Kind;
    // Bands are kept ordered by rank; master data and child bands share rank 3, so either may
    // follow the other.
    int Rank;
    // Stem of a new band's name; UniqueName adds the number.
    const char* Name;
};
constexpr TBandKindInfo BandKinds[] = {
    {TfrxBandKind::bkReportTitle, 0, "RaporBasligi"},   {TfrxBandKind::bkPageHeader, 1, "SayfaBasligi"},
    {TfrxBandKind::bkGroupHeader, 2, "GrupBasligi"},    {TfrxBandKind::bkMasterData, 3, "AnaVeri"},
    {TfrxBandKind::bkChild, 3, "EkBant"},               {TfrxBandKind::bkGroupFooter, 4, "GrupAltligi"},
    {TfrxBandKind::bkReportSummary, 5, "RaporOzeti"},   {TfrxBandKind::bkPageFooter, 6, "SayfaAltligi"},
};

// The kind must appear in BandKinds: the found entry is dereferenced without a check.
const TBandKindInfo& InfoOf(TfrxBandKind kind)
{
    return *std::find_if(std::begin(BandKinds), std::end(BandKinds),
                         [&](const TBandKindInfo& info) { return info.Kind == kind; });
}

// Millimetres, as are all sizes and positions here.
constexpr double NewBandHeight = 20;
// Beyond any paper (10 m): a side the designer refuses.
constexpr double MaxObjectSide = 10'000;
constexpr double DuplicateOffset = 5;  // mm, so that the copy is seen beside the original
// Sizes in mm of the memo or picture a dropped field becomes.
constexpr QSizeF FieldMemoSize{50, 6};
constexpr QSizeF FieldPictureSize{30, 40};

struct TPaper {
    const char* Name;
    double Width;
    double Height;
};
// Portrait sides in mm, width first.
constexpr TPaper Papers[] = {{"A4", 210, 297}, {"A5", 148, 210}, {"Letter", 215.9, 279.4}};
// The paper name whose width and height are taken as passed instead of from Papers.
const QString CustomPaper = QStringLiteral("Custom");

// A new object of the given kind with its default values; NamesOf gives its names.
std::unique_ptr<TfrxView> NewView(TfrxViewKind kind)
{
    switch (kind) {
    case TfrxViewKind::vkMemo:
        return std::make_unique<TfrxMemoView>();
    case TfrxViewKind::vkPicture:
        return std::make_unique<TfrxPictureView>();
    case TfrxViewKind::vkLine:
        return std::make_unique<TfrxLineView>();
    case TfrxViewKind::vkShape:
        return std::make_unique<TfrxShapeView>();
    case TfrxViewKind::vkBarcode:
        return std::make_unique<TfrxBarcodeView>();
    case TfrxViewKind::vkCheckBox:
        return std::make_unique<TfrxCheckBoxView>();
    case TfrxViewKind::vkRichText:
        return std::make_unique<TfrxRichTextView>();
    }
    return nullptr;
}

// The stem of a new object's name and the name of the command inserting it.
std::pair<QString, QString> NamesOf(TfrxViewKind kind)
{
    // First comes the stem UniqueName numbers, written without Turkish letters, then the undo
    // text.
    switch (kind) {
    case TfrxViewKind::vkMemo:
        return {QStringLiteral("Metin"), QStringLiteral("Metin ekle")};
    case TfrxViewKind::vkPicture:
        return {QStringLiteral("Resim"), QStringLiteral("Resim ekle")};
    case TfrxViewKind::vkLine:
        return {QStringLiteral("Cizgi"), QStringLiteral("Çizgi ekle")};
    case TfrxViewKind::vkShape:
        return {QStringLiteral("Sekil"), QStringLiteral("Şekil ekle")};
    case TfrxViewKind::vkBarcode:
        return {QStringLiteral("Barkod"), QStringLiteral("Barkod ekle")};
    case TfrxViewKind::vkCheckBox:
        return {QStringLiteral("OnayKutusu"), QStringLiteral("Onay kutusu ekle")};
    case TfrxViewKind::vkRichText:
        return {QStringLiteral("ZenginMetin"), QStringLiteral("Zengin metin ekle")};
    }
    return {};
}

QRectF RectOf(const TfrxView& view) { return {view.Left, view.Top, view.Width, view.Height}; }

void SetRect(TfrxView& view, const QRectF& rect)
{
    view.Left = rect.left();
    view.Top = rect.top();
    view.Width = rect.width();
    view.Height = rect.height();
}

// Unchecked indexes on the first page; used inside change functions with refs taken from the
// selection.
TfrxView& At(TfrxTemplate& report, TfrxObjectRef ref)
{
    return *report.Pages.front().Bands[ref.Band].Objects[ref.Index];
}

// The lowest "<stem>N" no object or band of the page is called.
QString UniqueName(const TfrxReportPage& page, const QString& stem)
{
    // Bands and objects share one set of names. With Metin1 and Metin3 taken, stem "Metin" gives
    // Metin2: the lowest free number, not one past the highest.
    QSet<QString> taken;
    for (const TfrxBand& band : page.Bands) {
        taken.insert(band.Name);
        for (const auto& object : band.Objects)
            taken.insert(object->Name);
    }
    for (int n = 1;; ++n)
        if (const QString name = stem + QString::number(n); !taken.contains(name))
            return name;
}

// Whether a band or an object other than `except` is called `name`.
bool NameTaken(const TfrxReportPage& page, const QString& name, const TfrxView* except = nullptr)
{
    // `except` is compared by address, so an object keeps its own name when renamed to it; no band
    // is ever excepted.
    return std::ranges::any_of(page.Bands, [&](const TfrxBand& band) {
        return band.Name == name || std::ranges::any_of(band.Objects, [&](const auto& object) {
                   return object->Name == name && object.get() != except;
               });
    });
}

// Appends `view` to the band (renamed where its name is taken) and selects it.
void AddObject(TfrxTemplate& report, TfrxDesignSelection& selection, int band, std::unique_ptr<TfrxView> view)
{
    TfrxReportPage& page = report.Pages.front();
    // A pasted "Metin1" on a page that already has one becomes the lowest free MetinN; an empty
    // name, as after duplicating, gets one the same way.
    if (view->Name.isEmpty() || NameTaken(page, view->Name))
        view->Name = UniqueName(page, NamesOf(view->Kind()).first);
    auto& objects = page.Bands[band].Objects;
    // Appended last, so drawn over the band's other objects; the indexes of the objects already
    // there are unchanged.
    objects.push_back(std::move(view));
    // The selection is added to, not replaced: callers clear it first when only the new objects
    // should be selected.
    selection.Objects.push_back({band, int(objects.size()) - 1});
}

void RemoveSelected(TfrxTemplate& report, TfrxDesignSelection& selection)
{
    std::vector<TfrxObjectRef> refs = selection.Objects;
    // Erased from the highest (band, index) down, so an erase never shifts a ref still to be
    // erased: with refs 1 and 3 of a band, 3 goes first and 1 still points at its object.
    std::ranges::sort(refs, std::greater<>());
    for (const TfrxObjectRef ref : refs) {
        auto& objects = report.Pages.front().Bands[ref.Band].Objects;
        objects.erase(objects.begin() + ref.Index);
    }
    // The old refs are stale once objects are gone.
    selection = {};
}

// The attributes of one object as the file writes them.
QXmlStreamAttributes AttributesOf(const TfrxView& view, QString* element = nullptr)
{
    // The fragment is <Objects> holding one element per object, so the first read reaches
    // <Objects> and the second the object's own element, whose name and attributes are returned.
    QXmlStreamReader xml(TfrxTemplateFile::WriteObjects({&view}));
    xml.readNextStartElement();
    xml.readNextStartElement();
    if (element)
        *element = xml.name().toString();
    return xml.attributes();
}

// Moves the selected objects of each band over the others (`front`) or
// under them, keeping their order among themselves.
void Restack(TfrxTemplate& report, TfrxDesignSelection& selection, bool front)
{
    auto& bands = report.Pages.front().Bands;
    for (int band = 0; band < int(bands.size()); ++band) {
        auto& objects = bands[band].Objects;
        std::vector<int> chosen;
        for (const TfrxObjectRef ref : selection.Objects)
            if (ref.Band == band)
                chosen.push_back(ref.Index);
        std::ranges::sort(chosen);
        std::vector<std::unique_ptr<TfrxView>> moved;
        for (const int index : chosen)
            moved.push_back(std::move(objects[index]));
        // Moved-out slots hold null pointers and are dropped here, leaving the unselected objects
        // in their order.
        std::erase(objects, nullptr);
        // The end of the list is drawn last, over the rest. With A B C D and B, D chosen, front
        // gives A C B D and back gives B D A C.
        const int first = front ? int(objects.size()) : 0;
        objects.insert(objects.begin() + first, std::make_move_iterator(moved.begin()),
                       std::make_move_iterator(moved.end()));
        for (TfrxObjectRef& ref : selection.Objects)
            if (ref.Band == band)
                ref.Index = first + int(std::ranges::find(chosen, ref.Index) - chosen.begin());
    }
}

void Rebuild(TfrxVariables& variables, std::vector<TfrxVariable> items)
{
    // Clears the list and adds the items back in the given order.
    variables.Clear();
    for (TfrxVariable& item : items)
        variables.AddItem(std::move(item));
}

bool VariableTaken(const TfrxVariables& variables, const QString& name)
{
    // Case-insensitive, over every item of the list, categories included.
    return std::ranges::any_of(variables.Items(),
                               [&](const TfrxVariable& v) { return v.Name.compare(name, Qt::CaseInsensitive) == 0; });
}

}  // namespace

TfrxDesignDocument::TfrxDesignDocument(TfrxReportStamp stamp, QObject* parent)
    : QObject(parent), stamp_(std::move(stamp)), undo_(this)
{
    // A document always holds a template with a page from the start.
    NewReport();
}

void TfrxDesignDocument::NewReport(const QString& fileName)
{
    TfrxTemplate report;
    // The report is named after the file, e.g. "/x/Karne.fr3" gives "Karne"; an empty file name
    // gives an empty name.
    report.ReportOptions.Name = QFileInfo(fileName).completeBaseName();
    TfrxReportPage& page = report.Pages.emplace_back();
    page.Name = QStringLiteral("Sayfa1");
    Reset(std::move(report), fileName);
    // Stamped after Reset and outside the undo stack, so a new report carries the author and tag
    // from the start.
    template_ = Stamped();
    // Nothing was loaded, so the first Save always writes the template out.
    loaded_ = {};
    loadedBytes_.clear();
    warnings_.clear();
}

void TfrxDesignDocument::Open(const QString& fileName)
{
    // A name with no file behind it opens as a new report that Save later creates.
    if (!QFileInfo::exists(fileName))
        return NewReport(fileName);
    const QByteArray bytes = ReadBoundedFile(fileName, MaxTemplateFileBytes);
    QStringList warnings;
    TfrxTemplate report;
    try {
        report = TfrxTemplateFile::Read(bytes, warnings);
    } catch (const ETemplateError& error) {
        // The reader's message is prefixed with the file's name in quotes.
        throw ETemplateError(QStringLiteral("\"%1\": %2").arg(QFileInfo(fileName).fileName(), error.Message()));
    }
    // Kept as read, before the page below is added, so Save can tell whether anything was changed
    // and write the original bytes back.
    loaded_ = report;
    loadedBytes_ = bytes;
    warnings_ = warnings;
    // Editing always works on the first page, so a file without pages gets an empty one.
    if (report.Pages.empty())
        report.Pages.emplace_back().Name = QStringLiteral("Sayfa1");
    Reset(std::move(report), fileName);
}

void TfrxDesignDocument::Reset(TfrxTemplate report, const QString& fileName)
{
    template_ = std::move(report);
    fileName_ = fileName;
    selection_ = {};
    // Undo never reaches back past an open or a new report.
    undo_.clear();
    emit Changed();
    emit SelectionChanged();
}

TfrxTemplate TfrxDesignDocument::Stamped() const
{
    // A copy with the stamp's author and the first page's tag; the document itself is not changed.
    TfrxTemplate report = template_;
    report.ReportOptions.Author = stamp_.Author;
    report.Pages.front().Tag = stamp_.Tag;
    return report;
}

void TfrxDesignDocument::Save()
{
    if (fileName_.isEmpty())
        throw EFileError(QStringLiteral("Rapor şablonunun dosya adı yok: \"Farklı Kaydet\" ile bir ad verin"));
    const TfrxTemplate stamped = Stamped();
    // When the stamped template equals what was read, the read bytes are written back exactly, so
    // an unchanged template keeps its file byte for byte.
    const bool unchanged = !loadedBytes_.isEmpty() && stamped == loaded_;
    const QByteArray bytes = unchanged ? loadedBytes_ : TfrxTemplateFile::Write(stamped);
    // QSaveFile writes a temporary file and replaces the target only on commit, so a failed save
    // leaves the old file as it was.
    QSaveFile file(fileName_);
    if (!file.open(QIODevice::WriteOnly) || file.write(bytes) != bytes.size() || !file.commit())
        throw EFileError(QStringLiteral("\"%1\" rapor şablonu yazılamadı: %2").arg(fileName_, file.errorString()));
    // The stamp becomes part of the template outside the undo stack; Changed is emitted only when
    // it altered author or tag.
    const bool restamped = !(stamped == template_);
    template_ = stamped;
    loaded_ = stamped;
    loadedBytes_ = bytes;
    // The current undo position is marked as the saved one.
    undo_.setClean();
    if (restamped)
        emit Changed();
}

void TfrxDesignDocument::SaveAs(const QString& fileName)
{
    // Save reads fileName_, so the new name is set first and put back if Save throws for any
    // reason.
    const QString previous = std::exchange(fileName_, fileName);
    try {
        Save();
    } catch (...) {
        fileName_ = previous;
        throw;
    }
}

const TfrxView& TfrxDesignDocument::Object(TfrxObjectRef ref) const
{
    // at() checks both indexes and throws std::out_of_range for a ref not on the page.
    return *Page().Bands.at(ref.Band).Objects.at(ref.Index);
}

void TfrxDesignDocument::Select(TfrxDesignSelection selection)
{
    const auto& bands = Page().Bands;
    // Refs outside the page are dropped instead of refused; duplicates are kept.
    std::erase_if(selection.Objects, [&](TfrxObjectRef ref) {
        return ref.Band < 0 || ref.Band >= int(bands.size()) || ref.Index < 0
               || ref.Index >= int(bands[ref.Band].Objects.size());
    });
    std::erase_if(selection.Bands, [&](int band) { return band < 0 || band >= int(bands.size()); });
    // No signal when the cleaned selection equals the current one.
    if (selection == selection_)
        return;
    selection_ = std::move(selection);
    emit SelectionChanged();
}

QRectF TfrxDesignDocument::SelectionBounds() const
{
    QRectF bounds;
    // Only objects in the first selected object's band are counted; an empty selection gives a
    // null rect.
    for (const TfrxObjectRef ref : selection_.Objects)
        if (ref.Band == selection_.Objects.front().Band)
            bounds = bounds.isNull() ? RectOf(Object(ref)) : bounds.united(RectOf(Object(ref)));
    return bounds;
}

void TfrxDesignDocument::Edit(const QString& text, const TChange& change)
{
    TfrxTemplate after = template_;
    TfrxDesignSelection selection = selection_;
    // The change works on copies, so a change that throws leaves the document as it was.
    change(after, selection);
    // An edit that leaves the template as it was, e.g. aligning objects already aligned, pushes no
    // undo step but still applies its selection.
    if (after == template_)
        return Select(std::move(selection));
    // Pushing runs the command's redo, which applies `after` through Restore.
    undo_.push(new TfrxTemplateEdit(*this, text, std::move(after), std::move(selection)));
}

void TfrxDesignDocument::Restore(const TfrxTemplate& state, const TfrxDesignSelection& selection)
{
    template_ = state;
    selection_ = selection;
    emit Changed();
    emit SelectionChanged();
}

// Objects.

TfrxObjectRef TfrxDesignDocument::InsertObject(TfrxViewKind kind, int band, const QRectF& rect)
{
    // The band is checked here because the change function and AddObject index bands without
    // checks.
    if (band < 0 || band >= int(Page().Bands.size()))
        throw EDesignError(QStringLiteral("Nesne eklemek için önce bir bant ekleyin"));
    Edit(NamesOf(kind).second, [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        auto view = NewView(kind);
        SetRect(*view, rect);
        selection = {};
        AddObject(report, selection, band, std::move(view));
    });
    // The change cleared the selection and AddObject appended the new object's ref, so the last
    // ref is the new object.
    return selection_.Objects.back();
}

TfrxObjectRef TfrxDesignDocument::DropField(int band, QPointF at, const QString& dataSet, const QString& field,
                                            bool blob)
{
    if (band < 0 || band >= int(Page().Bands.size()))
        throw EDesignError(QStringLiteral("Alanı bir bandın üzerine bırakın"));
    Edit(QStringLiteral("Alan ekle"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        std::unique_ptr<TfrxView> view;
        // A picture field is bound by data set and field name; any other field becomes a memo
        // whose text, for "Table1" and "Adi", is [Table1."Adi"]. `at` is the top-left corner.
        if (blob) {
            auto picture = std::make_unique<TfrxPictureView>();
            picture->DataSet = dataSet;
            picture->DataField = field;
            SetRect(*picture, {at, FieldPictureSize});
            view = std::move(picture);
        } else {
            auto memo = std::make_unique<TfrxMemoView>();
            memo->Text = QStringLiteral("[%1.\"%2\"]").arg(dataSet, field);
            SetRect(*memo, {at, FieldMemoSize});
            view = std::move(memo);
        }
        selection = {};
        AddObject(report, selection, band, std::move(view));
    });
    return selection_.Objects.back();
}

void TfrxDesignDocument::DeleteSelection()
{
    // With nothing selected the template is unchanged, so no undo step is added.
    Edit(QStringLiteral("Sil"), RemoveSelected);
}

void TfrxDesignDocument::MoveSelection(QPointF delta)
{
    Edit(QStringLiteral("Taşı"), [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        // Every selected object moves by the same delta in mm, whatever its band.
        for (const TfrxObjectRef ref : selection.Objects) {
            TfrxView& view = At(report, ref);
            view.Left += delta.x();
            view.Top += delta.y();
        }
    });
}

void TfrxDesignDocument::ResizeSelection(QSizeF delta)
{
    Edit(QStringLiteral("Boyutlandır"), [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        for (const TfrxObjectRef ref : selection.Objects) {
            TfrxView& view = At(report, ref);
            // A line may run either way; a box has no negative side.
            const double floor = view.Kind() == TfrxViewKind::vkLine ? -MaxObjectSide : 0;
            // A box of width 10 shrunk by 15 stops at 0; a line of width 10 goes to -5, running
            // the other way.
            view.Width = std::max(floor, view.Width + delta.width());
            view.Height = std::max(floor, view.Height + delta.height());
        }
    });
}

void TfrxDesignDocument::SetObjectRect(TfrxObjectRef ref, const QRectF& rect)
{
    Object(ref);  // throws for an object that is not there
    Edit(QStringLiteral("Boyutlandır"),
         [&](TfrxTemplate& report, const TfrxDesignSelection&) { SetRect(At(report, ref), rect); });
}

TfrxSnap TfrxDesignDocument::SnapMove(QPointF delta, double grid, double tolerance) const
{
    if (selection_.Objects.empty())
        return {delta, {}, {}};
    // The selection's bounds after the proposed move; SnapEdges returns the extra shift needed to
    // snap them.
    const QRectF box = SelectionBounds().translated(delta);
    TfrxSnap snap = SnapEdges(box, Qt::LeftEdge | Qt::RightEdge | Qt::TopEdge | Qt::BottomEdge, grid, tolerance);
    // With bounds left 10, delta 3.2, grid 5 and no object near, the box's left 13.2 snaps to 15:
    // the extra 1.8 makes Delta.x 5.0 and Rect starts at 15.
    snap.Delta += delta;
    snap.Rect = box.translated(snap.Delta - delta);
    return snap;
}

TfrxSnap TfrxDesignDocument::SnapResize(const QRectF& rect, Qt::Edges edges, double grid, double tolerance) const
{
    TfrxSnap snap = SnapEdges(rect, edges, grid, tolerance);
    snap.Rect = rect;
    // Only one edge per axis moves: left wins over right and top over bottom when both are given,
    // and it takes the whole axis's shift.
    if (edges & Qt::LeftEdge)
        snap.Rect.setLeft(rect.left() + snap.Delta.x());
    else if (edges & Qt::RightEdge)
        snap.Rect.setRight(rect.right() + snap.Delta.x());
    if (edges & Qt::TopEdge)
        snap.Rect.setTop(rect.top() + snap.Delta.y());
    else if (edges & Qt::BottomEdge)
        snap.Rect.setBottom(rect.bottom() + snap.Delta.y());
    return snap;
}

TfrxSnap TfrxDesignDocument::SnapEdges(const QRectF& box, Qt::Edges edges, double grid, double tolerance) const
{
    TfrxSnap snap;
    // Edges are matched against the other objects of the first selected object's band; with
    // nothing selected, band 0.
    const int band = selection_.Objects.empty() ? 0 : selection_.Objects.front().Band;
    std::vector<QRectF> others;
    // The check covers a page with no bands, where nothing is matched.
    if (band < int(Page().Bands.size())) {
        const auto& objects = Page().Bands[band].Objects;
        for (int i = 0; i < int(objects.size()); ++i)
            if (std::ranges::find(selection_.Objects, TfrxObjectRef{band, i}) == selection_.Objects.end())
                others.push_back(RectOf(*objects[i]));
    }
    // One axis: the moving edge nearest another object's edge within the
    // tolerance meets it, else the first moving edge goes to the grid.
    const auto axis = [&](std::vector<double> mine, auto theirs, Qt::Orientation orientation) {
        if (mine.empty())
            return 0.0;
        std::optional<std::pair<double, double>> best;  // shift, edge
        for (const QRectF& other : others)
            for (const double edge : theirs(other))
                for (const double own : mine)
                    if (const double shift = edge - own;
                        std::abs(shift) <= tolerance && (!best || std::abs(shift) < std::abs(best->first)))
                        best = {shift, edge};
        if (best) {
            snap.Guides.push_back({orientation, best->second});
            return best->first;
        }
        // Left or top comes first when both edges move; a grid of 0 or less gives no shift.
        return grid > 0 ? std::round(mine.front() / grid) * grid - mine.front() : 0.0;
    };
    const auto picked = [&](Qt::Edge low, double lowValue, Qt::Edge high, double highValue) {
        std::vector<double> values;
        if (edges & low)
            values.push_back(lowValue);
        if (edges & high)
            values.push_back(highValue);
        return values;
    };
    snap.Delta.rx() = axis(picked(Qt::LeftEdge, box.left(), Qt::RightEdge, box.right()),
                           [](const QRectF& r) { return std::array{r.left(), r.right()}; }, Qt::Vertical);
    snap.Delta.ry() = axis(picked(Qt::TopEdge, box.top(), Qt::BottomEdge, box.bottom()),
                           [](const QRectF& r) { return std::array{r.top(), r.bottom()}; }, Qt::Horizontal);
    return snap;
}

QByteArray TfrxDesignDocument::CopySelection() const
{
    std::vector<TfrxObjectRef> refs = selection_.Objects;
    std::ranges::sort(refs);  // pasted in the order they are drawn
    std::vector<const TfrxView*> views;
    // Object throws for a selected ref no longer on the page.
    for (const TfrxObjectRef ref : refs)
        views.push_back(&Object(ref));
    return TfrxTemplateFile::WriteObjects(views);
}

QByteArray TfrxDesignDocument::CutSelection()
{
    // Copied before the objects are removed.
    QByteArray copied = CopySelection();
    Edit(QStringLiteral("Kes"), RemoveSelected);
    return copied;
}

void TfrxDesignDocument::Paste(const QByteArray& objects, int band)
{
    if (band < 0 || band >= int(Page().Bands.size()))
        throw EDesignError(QStringLiteral("Yapıştırmak için bir bant seçin"));
    QStringList warnings;
    std::vector<std::unique_ptr<TfrxView>> views;
    try {
        // Read before Edit, so clipboard bytes that are no report objects throw without touching
        // the document; reader warnings are ignored.
        views = TfrxTemplateFile::ReadObjects(objects, warnings);
    } catch (const ETemplateError&) {
        throw EDesignError(QStringLiteral("Panodakiler rapor nesnesi değil"));
    }
    Edit(QStringLiteral("Yapıştır"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        selection = {};
        for (const auto& view : views)
            AddObject(report, selection, band, view->Clone());
    });
}

void TfrxDesignDocument::DuplicateSelection()
{
    Edit(QStringLiteral("Çoğalt"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        // The originals leave the selection so it ends holding only the copies; their refs stay
        // valid because copies are appended after them.
        const std::vector<TfrxObjectRef> originals = std::exchange(selection.Objects, {});
        for (const TfrxObjectRef ref : originals) {
            auto copy = At(report, ref).Clone();
            copy->Left += DuplicateOffset;
            copy->Top += DuplicateOffset;
            // A cleared name makes AddObject give the copy a fresh one from its kind's stem.
            copy->Name.clear();
            AddObject(report, selection, ref.Band, std::move(copy));
        }
    });
}

void TfrxDesignDocument::Align(TfrxAlignment alignment)
{
    Edit(QStringLiteral("Hizala"), [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        if (selection.Objects.empty())
            return;
        // The anchor is the first object in selection order, not the leftmost.
        const QRectF anchor = RectOf(At(report, selection.Objects.front()));
        for (const TfrxObjectRef ref : selection.Objects) {
            TfrxView& view = At(report, ref);
            switch (alignment) {
            case TfrxAlignment::alLefts:
                view.Left = anchor.left();
                break;
            case TfrxAlignment::alRights:
                // With the anchor at left 10, width 40, an object 20 wide gets left 30, so both
                // right edges sit at 50.
                view.Left = anchor.right() - view.Width;
                break;
            case TfrxAlignment::alTops:
                view.Top = anchor.top();
                break;
            case TfrxAlignment::alBottoms:
                view.Top = anchor.bottom() - view.Height;
                break;
            case TfrxAlignment::alHorizontalCentres:
                view.Left = anchor.center().x() - view.Width / 2;
                break;
            case TfrxAlignment::alVerticalCentres:
                view.Top = anchor.center().y() - view.Height / 2;
                break;
            }
        }
    });
}

void TfrxDesignDocument::SameWidth()
{
    SameSide(QStringLiteral("Aynı genişlik"), &TfrxView::Width);
}

void TfrxDesignDocument::SameHeight()
{
    SameSide(QStringLiteral("Aynı yükseklik"), &TfrxView::Height);
}

void TfrxDesignDocument::SameSide(const QString& text, double TfrxView::*side)
{
    Edit(text, [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        for (const TfrxObjectRef ref : selection.Objects)
            At(report, ref).*side = At(report, selection.Objects.front()).*side;
    });
}

void TfrxDesignDocument::SpaceEvenly(Qt::Orientation orientation)
{
    Edit(QStringLiteral("Eşit aralıkla dağıt"), [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        if (selection.Objects.size() < 3)
            return;
        const bool across = orientation == Qt::Horizontal;
        std::vector<TfrxView*> views;
        for (const TfrxObjectRef ref : selection.Objects)
            views.push_back(&At(report, ref));
        const auto start = [&](TfrxView* v) -> double& { return across ? v->Left : v->Top; };
        const auto size = [&](const TfrxView* v) { return across ? v->Width : v->Height; };
        // Sorted by where each starts; the first keeps its place and the last its start.
        std::ranges::sort(views, {}, [&](TfrxView* v) { return start(v); });
        double sizes = 0;
        for (const TfrxView* v : views)
            sizes += size(v);
        // The gap shares the span from the first's start to the last's end, less all sizes. Widths
        // 10 at lefts 0, 15 and 50 span 60 with 30 of sizes, so the gap is 15 and the lefts become
        // 0, 25 and 50; overlapping objects give a negative gap.
        const double gap = (start(views.back()) + size(views.back()) - start(views.front()) - sizes)
                           / double(views.size() - 1);
        double next = start(views.front());
        for (TfrxView* v : views) {
            start(v) = next;
            next += size(v) + gap;
        }
    });
}

void TfrxDesignDocument::BringToFront()
{
    Edit(QStringLiteral("Öne getir"),
         [](TfrxTemplate& report, TfrxDesignSelection& selection) { Restack(report, selection, true); });
}

void TfrxDesignDocument::SendToBack()
{
    Edit(QStringLiteral("Arkaya gönder"),
         [](TfrxTemplate& report, TfrxDesignSelection& selection) { Restack(report, selection, false); });
}

std::optional<QString> TfrxDesignDocument::SharedAttribute(const QString& name) const
{
    std::optional<QString> shared;
    for (const TfrxObjectRef ref : selection_.Objects) {
        // Values as the file writes them; an attribute an object does not write counts as an empty
        // value.
        const QString value = AttributesOf(Object(ref)).value(name).toString();
        // Any two differing values, or no selection at all, give nullopt.
        if (shared && *shared != value)
            return std::nullopt;
        shared = value;
    }
    return shared;
}

void TfrxDesignDocument::SetAttribute(const QString& name, const QString& value)
{
    // A name is one object's: bands name their child bands by it.
    if (name == u"Name" && selection_.Objects.size() > 1)
        throw EDesignError(QStringLiteral("Birden çok nesneye aynı ad verilemez"));
    // The object's own current name is allowed.
    if (name == u"Name" && !selection_.Objects.empty() && NameTaken(Page(), value, &Object(selection_.Objects.front())))
        throw EDesignError(QStringLiteral("\"%1\" adı başka bir nesnenin ya da bandın").arg(value));
    // Through the file's own reading: the same names, checks and messages.
    const auto changed = [&](const TfrxView& view) {
        QString element;
        // The object's element is written again with `name` replaced, or left out when `value` is
        // empty.
        QXmlStreamAttributes attributes = AttributesOf(view, &element);
        QByteArray bytes;
        QXmlStreamWriter xml(&bytes);
        xml.writeStartElement(QStringLiteral("Objects"));
        xml.writeStartElement(element);
        for (const QXmlStreamAttribute& attribute : attributes)
            if (attribute.name() != name)
                xml.writeAttribute(attribute.name().toString(), attribute.value().toString());
        if (!value.isEmpty())
            xml.writeAttribute(name, value);
        xml.writeEndElement();
        xml.writeEndElement();
        QStringList warnings;
        try {
            auto views = TfrxTemplateFile::ReadObjects(bytes, warnings);
            // A warning means the reader did not know the attribute, reported as no such property;
            // a read error means the value did not fit.
            if (warnings.isEmpty())
                return std::move(views.front());
        } catch (const ETemplateError& error) {
            throw EDesignError(QStringLiteral("\"%1\" değeri \"%2\" özelliğine uymuyor").arg(value, name));
        }
        throw EDesignError(QStringLiteral("\"%1\" nesnesinin \"%2\" diye bir özelliği yok").arg(view.Name, name));
    };
    // Every replacement is built before Edit, so a value refused for any one object changes none.
    std::vector<std::unique_ptr<TfrxView>> replacements;
    for (const TfrxObjectRef ref : selection_.Objects)
        replacements.push_back(changed(Object(ref)));
    Edit(QStringLiteral("%1 değiştir").arg(name), [&](TfrxTemplate& report, const TfrxDesignSelection& selection) {
        for (size_t i = 0; i < selection.Objects.size(); ++i) {
            // Replacement i belongs to selection ref i: Edit hands the change a copy of the same
            // selection the replacements were built from.
            const TfrxObjectRef ref = selection.Objects[i];
            report.Pages.front().Bands[ref.Band].Objects[ref.Index] = replacements[i]->Clone();
        }
    });
}

// Bands.

int TfrxDesignDocument::AddBand(TfrxBandKind kind)
{
    const TBandKindInfo& info = InfoOf(kind);
    const auto& bands = Page().Bands;
    // The new band goes before the first band of higher rank. With title, page header, master data
    // and page footer, a group footer (rank 4) gets index 3, before the page footer.
    const int index = int(std::ranges::find_if(bands, [&](const TfrxBand& band) {
                              return InfoOf(band.Kind).Rank > info.Rank;
                          }) - bands.begin());
    Edit(QStringLiteral("Bant ekle"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        TfrxReportPage& page = report.Pages.front();
        TfrxBand band(kind);
        band.Name = UniqueName(page, QString::fromLatin1(info.Name));
        band.Height = NewBandHeight;
        // A new master data band is bound to "Table1" from the start.
        if (kind == TfrxBandKind::bkMasterData)
            band.DataSetName = QStringLiteral("Table1");
        page.Bands.insert(page.Bands.begin() + index, std::move(band));
        selection = {{}, {index}};
    });
    return index;
}

void TfrxDesignDocument::DeleteBand(int band)
{
    // Throws std::out_of_range for a band not on the page before anything is edited; the band's
    // objects go with it.
    Page().Bands.at(band);
    Edit(QStringLiteral("Bandı sil"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        auto& bands = report.Pages.front().Bands;
        bands.erase(bands.begin() + band);
        selection = {};
    });
}

void TfrxDesignDocument::ResizeBand(int band, double height)
{
    Edit(QStringLiteral("Bant yüksekliği"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        // A negative height is stored as 0; a bad index throws inside Edit, before any undo step.
        report.Pages.front().Bands.at(band).Height = std::max(0.0, height);
    });
}

void TfrxDesignDocument::MoveBand(int from, int to)
{
    Edit(QStringLiteral("Bandı taşı"), [&](TfrxTemplate& report, TfrxDesignSelection& selection) {
        auto& bands = report.Pages.front().Bands;
        TfrxBand moved = std::move(bands.at(from));
        bands.erase(bands.begin() + from);
        // `to` counts in the list without the moved band and is clamped, so moving band 0 of four
        // to 9 puts it last, at index 3, which is then selected. Ranks are not enforced here.
        bands.insert(bands.begin() + std::clamp(to, 0, int(bands.size())), std::move(moved));
        selection = {{}, {std::clamp(to, 0, int(bands.size()) - 1)}};
    });
}

void TfrxDesignDocument::SetBandDataSet(int band, const QString& dataSet)
{
    // Only master data bands take a data set; the index is checked by at() before the edit.
    if (Page().Bands.at(band).Kind != TfrxBandKind::bkMasterData)
        throw EDesignError(QStringLiteral("Veri kümesi yalnızca ana veri bandına verilir"));
    Edit(QStringLiteral("Veri kümesi"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        report.Pages.front().Bands[band].DataSetName = dataSet;
    });
}

void TfrxDesignDocument::SetBandStartNewPage(int band, bool startNewPage)
{
    Edit(QStringLiteral("Yeni sayfada başla"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        report.Pages.front().Bands.at(band).StartNewPage = startNewPage;
    });
}

// Variables.

void TfrxDesignDocument::AddVariable(const QString& name, const QString& value)
{
    if (name.trimmed().isEmpty())
        throw EDesignError(QStringLiteral("Değişkenin bir adı olmalı"));
    if (VariableTaken(template_.Variables, name))
        throw EDesignError(QStringLiteral("\"%1\" adında bir değişken zaten var").arg(name.trimmed()));
    Edit(QStringLiteral("Değişken ekle"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        // The name is stored as passed; its trimmed form serves only to test for a blank name and
        // in the message.
        report.Variables.AddItem(name, value);
    });
}

void TfrxDesignDocument::RenameVariable(const QString& name, const QString& newName)
{
    if (newName.trimmed().isEmpty())
        throw EDesignError(QStringLiteral("Değişkenin bir adı olmalı"));
    // Renaming to another case of the same name, e.g. "sayi" to "Sayi", passes the check.
    if (newName.compare(name, Qt::CaseInsensitive) != 0 && VariableTaken(template_.Variables, newName))
        throw EDesignError(QStringLiteral("\"%1\" adında bir değişken zaten var").arg(newName.trimmed()));
    Edit(QStringLiteral("Değişkeni yeniden adlandır"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        std::vector<TfrxVariable> items = report.Variables.Items();
        // Every item named exactly `name`, category or variable, is renamed; when none is, the
        // template is unchanged and no undo step is added.
        for (TfrxVariable& item : items)
            if (item.Name == name)
                item.Name = newName;
        Rebuild(report.Variables, std::move(items));
    });
}

void TfrxDesignDocument::DeleteVariable(const QString& name)
{
    Edit(QStringLiteral("Değişkeni sil"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        std::vector<TfrxVariable> items = report.Variables.Items();
        // Exact, case-sensitive match, categories included; the rebuilt list keeps the order of
        // the rest.
        std::erase_if(items, [&](const TfrxVariable& item) { return item.Name == name; });
        Rebuild(report.Variables, std::move(items));
    });
}

void TfrxDesignDocument::SetVariableValue(const QString& name, const QString& value)
{
    // An unknown variable is refused before anything is edited.
    if (!template_.Variables.Find(name))
        throw EDesignError(QStringLiteral("\"%1\" adında bir değişken yok").arg(name));
    Edit(QStringLiteral("Değişkenin değeri"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        report.Variables.SetValue(name, value);
    });
}

// Page setup.

TfrxPageSetup TfrxDesignDocument::PageSetup() const
{
    const TfrxReportPage& page = Page();
    // The page's size as stored, with the orientation apart.
    return {page.PaperSize, {page.PaperWidth, page.PaperHeight}, page.Orientation,
            {page.LeftMargin, page.TopMargin, page.RightMargin, page.BottomMargin}};
}

void TfrxDesignDocument::SetPageSetup(const TfrxPageSetup& wanted)
{
    TfrxPageSetup setup = wanted;
    if (const auto paper = std::ranges::find_if(
            Papers, [&](const TPaper& p) { return setup.PaperSize == QLatin1StringView(p.Name); });
        paper != std::end(Papers))
        setup.Paper = {paper->Width, paper->Height};
    else if (setup.PaperSize != CustomPaper)
        throw EDesignError(QStringLiteral("Bilinmeyen kağıt boyutu: \"%1\"").arg(setup.PaperSize));
    if (setup.Paper.width() <= 0 || setup.Paper.height() <= 0 || setup.Paper.width() > MaxObjectSide
        || setup.Paper.height() > MaxObjectSide)
        throw EDesignError(QStringLiteral("Kağıdın kenarları 0 ile %1 mm arasında olmalı").arg(MaxObjectSide));
    // Margins are checked against the paper as it lies: A4 in landscape is 297 wide and 210 high,
    // so left plus right must stay under 297 and top plus bottom under 210.
    const QSizeF lying =
        setup.Orientation == TfrxOrientation::poPortrait ? setup.Paper : setup.Paper.transposed();
    const QMarginsF& m = setup.Margins;
    if (std::min({m.left(), m.top(), m.right(), m.bottom()}) < 0 || m.left() + m.right() >= lying.width()
        || m.top() + m.bottom() >= lying.height())
        throw EDesignError(QStringLiteral("Kenar boşlukları kağıda sığmıyor"));
    Edit(QStringLiteral("Sayfa yapısı"), [&](TfrxTemplate& report, const TfrxDesignSelection&) {
        TfrxReportPage& page = report.Pages.front();
        page.PaperSize = setup.PaperSize;
        // Width and height are stored as given, not transposed; the orientation is kept apart.
        page.PaperWidth = setup.Paper.width();
        page.PaperHeight = setup.Paper.height();
        page.Orientation = setup.Orientation;
        page.LeftMargin = m.left();
        page.TopMargin = m.top();
        page.RightMargin = m.right();
        page.BottomMargin = m.bottom();
    });
}
