/*
 * Builds the property panel for the design document's selection as a form with one editor row per
 * attribute, each row holding a read function and a write function into the document. Rebuild runs
 * on every selection or document change. It recreates the rows only when the selected kinds, or
 * the band, differ; otherwise it just rereads values through Refresh. Objects get the attributes
 * that all selected kinds share, drawn from a static table, while a band gets rows of its own.
 * Edits arrive through each editor's Committed signal and go to Commit, which shows any design
 * error below the form.
 */
#include "Inspector.h"

#include <QFormLayout>
#include <QLabel>
#include <QScrollArea>
#include <QVBoxLayout>

#include <algorithm>

namespace {

using K = TInspectorEditorKind;

// Pairs of stored name and shown label for the Frame flags, in the same shape as an attribute's
// choices.
const std::vector<std::pair<QString, QString>> FrameSides{{QStringLiteral("Left"), QStringLiteral("Sol")},
                                                          {QStringLiteral("Top"), QStringLiteral("Üst")},
                                                          {QStringLiteral("Right"), QStringLiteral("Sağ")},
                                                          {QStringLiteral("Bottom"), QStringLiteral("Alt")}};
// One choice list serves both CheckedStyle and UncheckedStyle; only their defaults differ.
const std::vector<std::pair<QString, QString>> CheckStyles{{QStringLiteral("Check"), QStringLiteral("Onay işareti")},
                                                           {QStringLiteral("Cross"), QStringLiteral("Çarpı")},
                                                           {QStringLiteral("None"), QStringLiteral("Yok")}};

// Every attribute the inspector edits, as docs/templates.md names them.
const std::vector<TInspectorAttribute>& Attributes()
{
    // Built once on first use. Each entry gives the stored name, the shown label, the editor kind,
    // the default and, for choices and flags, the options. A check's default of "1" means on.
    static const std::vector<TInspectorAttribute> attributes{
        {QStringLiteral("Name"), QStringLiteral("Ad"), K::ekText, {}},
        {QStringLiteral("Left"), QStringLiteral("Sol"), K::ekMillimetres, QStringLiteral("0")},
        {QStringLiteral("Top"), QStringLiteral("Üst"), K::ekMillimetres, QStringLiteral("0")},
        {QStringLiteral("Width"), QStringLiteral("Genişlik"), K::ekMillimetres, QStringLiteral("0")},
        {QStringLiteral("Height"), QStringLiteral("Yükseklik"), K::ekMillimetres, QStringLiteral("0")},
        {QStringLiteral("Text"), QStringLiteral("Metin"), K::ekText, {}},
        {QStringLiteral("Expression"), QStringLiteral("İfade"), K::ekText, {}},
        {QStringLiteral("FontName"), QStringLiteral("Yazı tipi"), K::ekText, QStringLiteral("Arial")},
        {QStringLiteral("FontSize"), QStringLiteral("Yazı boyu"), K::ekPoints, QStringLiteral("10")},
        {QStringLiteral("FontStyle"), QStringLiteral("Yazı biçemi"), K::ekFlags, {},
         {{QStringLiteral("Bold"), QStringLiteral("Kalın")},
          {QStringLiteral("Italic"), QStringLiteral("Eğik")},
          {QStringLiteral("Underline"), QStringLiteral("Altı çizili")}}},
        {QStringLiteral("FontColor"), QStringLiteral("Yazı rengi"), K::ekColour, QStringLiteral("#000000")},
        {QStringLiteral("HAlign"), QStringLiteral("Yatay hizalama"), K::ekChoice, QStringLiteral("Left"),
         {{QStringLiteral("Left"), QStringLiteral("Sola")},
          {QStringLiteral("Center"), QStringLiteral("Ortaya")},
          {QStringLiteral("Right"), QStringLiteral("Sağa")},
          {QStringLiteral("Block"), QStringLiteral("İki yana")}}},
        {QStringLiteral("VAlign"), QStringLiteral("Dikey hizalama"), K::ekChoice, QStringLiteral("Top"),
         {{QStringLiteral("Top"), QStringLiteral("Üste")},
          {QStringLiteral("Center"), QStringLiteral("Ortaya")},
          {QStringLiteral("Bottom"), QStringLiteral("Alta")}}},
        {QStringLiteral("WordWrap"), QStringLiteral("Sözcükleri kaydır"), K::ekCheck, QStringLiteral("1")},
        {QStringLiteral("StretchMode"), QStringLiteral("Uzama"), K::ekChoice, QStringLiteral("None"),
         {{QStringLiteral("None"), QStringLiteral("Yok: tasarlanan yükseklik")},
          {QStringLiteral("Grow"), QStringLiteral("Metin kadar")},
          {QStringLiteral("MaxHeight"), QStringLiteral("Bandın altına kadar")}}},
        {QStringLiteral("DataSet"), QStringLiteral("Veri kümesi"), K::ekName, {}},
        {QStringLiteral("DataField"), QStringLiteral("Alan"), K::ekName, {}},
        {QStringLiteral("FileName"), QStringLiteral("Dosya"), K::ekText, {}},
        {QStringLiteral("Stretched"), QStringLiteral("Sığdır"), K::ekCheck, QStringLiteral("1")},
        {QStringLiteral("KeepAspectRatio"), QStringLiteral("Oranı koru"), K::ekCheck, QStringLiteral("1")},
        {QStringLiteral("Center"), QStringLiteral("Ortala"), K::ekCheck, QStringLiteral("1")},
        {QStringLiteral("Shape"), QStringLiteral("Şekil"), K::ekChoice, QStringLiteral("Rectangle"),
         {{QStringLiteral("Rectangle"), QStringLiteral("Dikdörtgen")},
          {QStringLiteral("RoundRectangle"), QStringLiteral("Yuvarlak köşeli dikdörtgen")},
          {QStringLiteral("Ellipse"), QStringLiteral("Elips")}}},
        {QStringLiteral("BarType"), QStringLiteral("Kod türü"), K::ekChoice, QStringLiteral("QR"),
         {{QStringLiteral("QR"), QStringLiteral("QR kod")}, {QStringLiteral("Code128"), QStringLiteral("Code 128")}}},
        {QStringLiteral("CheckedStyle"), QStringLiteral("Doğruyken"), K::ekChoice, QStringLiteral("Check"), CheckStyles},
        {QStringLiteral("UncheckedStyle"), QStringLiteral("Yanlışken"), K::ekChoice, QStringLiteral("None"), CheckStyles},
        {QStringLiteral("Color"), QStringLiteral("Renk"), K::ekColour, QStringLiteral("#000000")},
        {QStringLiteral("LineWidth"), QStringLiteral("Çizgi kalınlığı"), K::ekMillimetres, QStringLiteral("0.2")},
        {QStringLiteral("Frame"), QStringLiteral("Çerçeve"), K::ekFlags, {}, FrameSides},
        {QStringLiteral("FrameColor"), QStringLiteral("Çerçeve rengi"), K::ekColour, QStringLiteral("#000000")},
        {QStringLiteral("FrameWidth"), QStringLiteral("Çerçeve kalınlığı"), K::ekMillimetres, QStringLiteral("0.2")},
        {QStringLiteral("Fill"), QStringLiteral("Dolgu"), K::ekColour, {}},
        {QStringLiteral("GradientEndColor"), QStringLiteral("Geçiş rengi"), K::ekColour, {}},
        {QStringLiteral("GradientDirection"), QStringLiteral("Geçiş yönü"), K::ekChoice, QStringLiteral("Vertical"),
         {{QStringLiteral("Vertical"), QStringLiteral("Yukarıdan aşağı")},
          {QStringLiteral("Horizontal"), QStringLiteral("Soldan sağa")}}},
        {QStringLiteral("Visible"), QStringLiteral("Görünür (ifade)"), K::ekText, {}},
    };
    // Rows later copy entries out of this table, so Offering can change a copy without touching
    // the shared entry.
    return attributes;
}

// Which attributes each kind of object has (every one has the common ones).
const std::map<TfrxViewKind, QStringList>& KindAttributes()
{
    // These lists are joined into the map on the first call only, because the static below is
    // initialised once.
    const QStringList frame{QStringLiteral("Frame"), QStringLiteral("FrameColor"), QStringLiteral("FrameWidth")};
    const QStringList font{QStringLiteral("FontName"), QStringLiteral("FontSize"), QStringLiteral("FontStyle"),
                           QStringLiteral("FontColor")};
    const QStringList gradient{QStringLiteral("GradientEndColor"), QStringLiteral("GradientDirection")};
    // Seven kinds are listed, and AttributesOf uses at(), so a kind missing here would throw
    // std::out_of_range. A name listed here must also appear in Attributes(), since AttributeNamed
    // looks it up there.
    static const std::map<TfrxViewKind, QStringList> kinds{
        {TfrxViewKind::vkMemo,
         QStringList{QStringLiteral("Text")} + font
             + QStringList{QStringLiteral("HAlign"), QStringLiteral("VAlign"), QStringLiteral("WordWrap"),
                           QStringLiteral("StretchMode")}
             + frame + QStringList{QStringLiteral("Fill")} + gradient},
        {TfrxViewKind::vkRichText, QStringList{QStringLiteral("Text")} + font + frame + QStringList{QStringLiteral("Fill")}},
        {TfrxViewKind::vkPicture,
         QStringList{QStringLiteral("DataSet"), QStringLiteral("DataField"), QStringLiteral("FileName"),
                     QStringLiteral("Stretched"), QStringLiteral("KeepAspectRatio"), QStringLiteral("Center")}
             + frame},
        {TfrxViewKind::vkLine, {QStringLiteral("Color"), QStringLiteral("LineWidth")}},
        {TfrxViewKind::vkShape,
         QStringList{QStringLiteral("Shape"), QStringLiteral("Color"), QStringLiteral("LineWidth"), QStringLiteral("Fill")}
             + gradient},
        {TfrxViewKind::vkBarcode,
         {QStringLiteral("BarType"), QStringLiteral("Text"), QStringLiteral("Color"), QStringLiteral("Fill")}},
        {TfrxViewKind::vkCheckBox,
         QStringList{QStringLiteral("Expression"), QStringLiteral("CheckedStyle"), QStringLiteral("UncheckedStyle"),
                     QStringLiteral("Color")}
             + frame},
    };
    return kinds;
}

// Every kind starts with these five rows, ahead of its own list.
const QStringList CommonAttributes{QStringLiteral("Name"), QStringLiteral("Left"), QStringLiteral("Top"),
                                   QStringLiteral("Width"), QStringLiteral("Height")};

// Looks the attribute up by its stored name; every caller passes a name taken from the lists in
// this file.
const TInspectorAttribute& AttributeNamed(const QString& name)
{
    return *std::ranges::find(Attributes(), name, &TInspectorAttribute::Name);
}

// A default that differs by kind: a barcode's symbol stands on white.
QString DefaultOf(const TInspectorAttribute& attribute, TfrxViewKind kind)
{
    // Only a barcode's Fill differs from the table. A memo's Fill default stays empty, so a memo
    // and a barcode selected together do not agree on it.
    if (kind == TfrxViewKind::vkBarcode && attribute.Name == u"Fill")
        return QStringLiteral("#ffffff");
    return attribute.Default;
}

// Indexed by the integer value of TfrxViewKind, so its order must follow that enum's order.
const QString KindNames[] = {QStringLiteral("Metin"),   QStringLiteral("Resim"),        QStringLiteral("Çizgi"),
                             QStringLiteral("Şekil"),   QStringLiteral("Barkod"),       QStringLiteral("Onay kutusu"),
                             QStringLiteral("Zengin metin")};

}  // namespace

// Rows come in a fixed order: common, then kind-specific, then Visible. For vkLine that gives
// Name, Left, Top, Width, Height, Color, LineWidth, Visible, which is eight rows.
std::vector<TInspectorAttribute> TfrxInspector::AttributesOf(TfrxViewKind kind)
{
    std::vector<TInspectorAttribute> listed;
    for (const QString& name : CommonAttributes + KindAttributes().at(kind) + QStringList{QStringLiteral("Visible")})
        listed.push_back(AttributeNamed(name));
    return listed;
}

TfrxInspector::TfrxInspector(TfrxDesignDocument& document, QWidget* parent)
    : QWidget(parent), document_(document), title_(new QLabel(this)), message_(new QLabel(this))
{
    // The accessible names let assistive tools tell the title apart from the error line.
    title_->setAccessibleName(QStringLiteral("Seçilen"));
    QFont bold = title_->font();
    bold.setBold(true);
    title_->setFont(bold);
    message_->setAccessibleName(QStringLiteral("Hata"));
    message_->setWordWrap(true);
    message_->setStyleSheet(QStringLiteral("color: #b00020"));
    // Hidden until Commit catches an error; it is hidden again on the next good edit or rebuild.
    message_->hide();
    auto* scroll = new QScrollArea(this);
    scroll->setWidgetResizable(true);
    scroll->setFrameShape(QFrame::NoFrame);
    form_ = new QWidget(scroll);
    formLayout_ = new QFormLayout(form_);
    formLayout_->setFieldGrowthPolicy(QFormLayout::AllNonFixedFieldsGrow);
    scroll->setWidget(form_);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(2, 2, 2, 2);
    layout->addWidget(title_);
    layout->addWidget(scroll, 1);
    layout->addWidget(message_);
    // Both signals go to Rebuild, which decides for itself whether the rows must be made anew or
    // only reread.
    connect(&document_, &TfrxDesignDocument::SelectionChanged, this, &TfrxInspector::Rebuild);
    connect(&document_, &TfrxDesignDocument::Changed, this, &TfrxInspector::Rebuild);
    // Fills the title and rows for whatever is already selected.
    Rebuild();
}

void TfrxInspector::Rebuild()
{
    const TfrxDesignSelection& selection = document_.Selection();
    // The rows stay while they are for the same kinds (or the same band):
    // an edit does not take away the control being used.
    QStringList shownFor;
    // The key is the deduplicated list of selected kinds, so moving from one memo to another keeps
    // the same rows. This works because object rows read through SharedAttribute, which follows
    // the current selection. A band's key includes its index because band rows capture that index.
    if (!selection.Objects.empty())
        for (const TfrxObjectRef ref : selection.Objects)
            shownFor << QString::number(int(document_.Object(ref).Kind()));
    else if (!selection.Bands.empty())
        shownFor << QStringLiteral("band %1 %2")
                        .arg(selection.Bands.front())
                        .arg(int(document_.Page().Bands.at(selection.Bands.front()).Kind));
    // Deduplication without sorting keeps first-seen order, so the same kinds selected in a
    // different order still produce a new key and a rebuild.
    shownFor.removeDuplicates();
    // An empty rows_ also forces a rebuild, so a selection that had no rows is never left without
    // the rows it needs.
    if (shownFor != shownFor_ || rows_.empty()) {
        shownFor_ = shownFor;
        message_->hide();
        // The editors are freed with deleteLater only after rows_ is cleared here, so no Committed
        // lambda can reach an index that no longer exists.
        for (const TRow& row : rows_)
            row.Editor->deleteLater();
        rows_.clear();
        // Later: the control that made the change may still be sending it.
        while (formLayout_->rowCount() > 0) {
            // takeRow hands back the layout items. Deleting an item frees only its wrapper, so its
            // widget is hidden and scheduled for deletion separately.
            const QFormLayout::TakeRowResult taken = formLayout_->takeRow(0);
            for (QLayoutItem* item : {taken.labelItem, taken.fieldItem}) {
                if (item) {
                    item->widget()->hide();
                    item->widget()->deleteLater();
                }
                delete item;
            }
        }
        // With nothing selected, the form stays empty and only the title changes.
        if (!selection.Objects.empty())
            ShowObjects();
        else if (!selection.Bands.empty())
            ShowBand(selection.Bands.front());
    }
    // One object shows its kind and name, several show a count (three selected reads "3 nesne"),
    // and a band shows its name.
    if (selection.Objects.size() == 1)
        title_->setText(QStringLiteral("%1: %2").arg(KindNames[int(document_.Object(selection.Objects.front()).Kind())],
                                                     document_.Object(selection.Objects.front()).Name));
    else if (!selection.Objects.empty())
        title_->setText(QStringLiteral("%1 nesne").arg(selection.Objects.size()));
    else if (!selection.Bands.empty())
        title_->setText(QStringLiteral("Bant: %1").arg(document_.Page().Bands.at(selection.Bands.front()).Name));
    else
        title_->setText(QStringLiteral("Seçili nesne yok"));
    // Runs even when the rows were kept, so values changed by another edit appear in the form.
    Refresh();
}

void TfrxInspector::Refresh()
{
    // Passes each row's read result to its editor as it is, including nullopt.
    for (const TRow& row : rows_)
        row.Editor->Show(row.Read());
}

void TfrxInspector::AddRow(const TInspectorAttribute& attribute, std::function<std::optional<QString>()> read,
                           std::function<void(const QString&)> write)
{
    // The editor is parented to form_, and its widget goes into the form beside the attribute's
    // label.
    TInspectorEditor* editor = MakeInspectorEditor(attribute, form_);
    formLayout_->addRow(attribute.Label, editor->Widget());
    rows_.push_back({editor, std::move(read), std::move(write)});
    // The lambda captures the row's index rather than a reference, because a later push_back may
    // move the vector's elements.
    connect(editor, &TInspectorEditor::Committed, this,
            [this, index = rows_.size() - 1](const QString& value) { Commit(rows_.at(index), value); });
}

// The attributes all selected objects have.
void TfrxInspector::ShowObjects()
{
    // The first selected object's kind decides which attributes are walked, and in what order.
    std::vector<TfrxViewKind> kinds;
    for (const TfrxObjectRef ref : document_.Selection().Objects)
        kinds.push_back(document_.Object(ref).Kind());
    for (const TInspectorAttribute& attribute : AttributesOf(kinds.front())) {
        // Common rows and Visible are not in the first kind's list, so they always pass. A
        // kind-specific row passes only if every selected kind lists it. For a memo with a line,
        // Text is dropped and Name stays.
        const bool shared = std::ranges::all_of(kinds, [&](TfrxViewKind kind) {
            return !KindAttributes().at(kinds.front()).contains(attribute.Name)
                   || KindAttributes().at(kind).contains(attribute.Name);
        });
        if (!shared)
            continue;
        // The default is only filled in when all kinds agree on it. For a memo with a barcode,
        // Fill defaults to empty and to white, so an empty Fill is shown empty.
        const bool sameDefault = std::ranges::all_of(
            kinds, [&](TfrxViewKind kind) { return DefaultOf(attribute, kind) == DefaultOf(attribute, kinds.front()); });
        AddRow(
            Offering(attribute),
            [this, attribute, sameDefault, kind = kinds.front()]() -> std::optional<QString> {
                // An empty shared value stands for an unset attribute, so the default is shown in
                // its place; a single barcode with empty Fill shows "#ffffff".
                const std::optional<QString> value = document_.SharedAttribute(attribute.Name);
                if (value && value->isEmpty() && sameDefault)
                    return DefaultOf(attribute, kind);
                return value;
            },
            [this, name = attribute.Name](const QString& value) { document_.SetAttribute(name, value); });
    }
}

void TfrxInspector::SetCatalogue(const TfrxDesignCatalogue& catalogue)
{
    // Only a pointer is kept, so the catalogue must outlive the inspector or be replaced.
    // Suggestions read it whenever they are asked for.
    catalogue_ = &catalogue;
    Refresh();
}

// A data set's name offers the data sets; a picture's field the BLOB
// fields of its data set.
TInspectorAttribute TfrxInspector::Offering(TInspectorAttribute attribute) const
{
    // Suggestions is a function, not a list, so each call sees the current catalogue and
    // selection. Before SetCatalogue, both lists come back empty.
    if (attribute.Name == u"DataSet") {
        attribute.Suggestions = [this] {
            QStringList names;
            if (catalogue_)
                for (const TfrxCatalogueDataSet& dataSet : catalogue_->DataSets)
                    names << dataSet.Name;
            return names;
        };
    } else if (attribute.Name == u"DataField") {
        attribute.Suggestions = [this] {
            QStringList names;
            // When the selection has no single DataSet value, value_or gives an empty name.
            const QString chosen = document_.SharedAttribute(QStringLiteral("DataSet")).value_or(QString());
            if (catalogue_)
                for (const TfrxCatalogueDataSet& dataSet : catalogue_->DataSets)
                    for (const TfrxCatalogueField& field : dataSet.Fields)
                        if (dataSet.Name == chosen && field.Blob)
                            names << field.Name;
            return names;
        };
    }
    return attribute;
}

void TfrxInspector::ShowBand(int band)
{
    // The band is looked up anew on each call, so no reference into Bands is held across edits
    // that may change that vector.
    const auto bandOf = [this, band]() -> const TfrxBand& { return document_.Page().Bands.at(band); };
    // Bands are named where they are made; the document has no renaming of them.
    AddRow({QStringLiteral("Name"), QStringLiteral("Ad"), K::ekText, {}, {}, true},
           [bandOf] { return std::optional<QString>(bandOf().Name); }, [](const QString&) {});
    AddRow({QStringLiteral("Height"), QStringLiteral("Yükseklik"), K::ekMillimetres, {}},
           [bandOf] { return std::optional<QString>(QString::number(bandOf().Height)); },
           [this, band](const QString& value) { document_.ResizeBand(band, value.toDouble()); });
    // Only master data bands get the data-set and page-break rows.
    if (bandOf().Kind != TfrxBandKind::bkMasterData)
        return;
    AddRow(Offering(AttributeNamed(QStringLiteral("DataSet"))),
           [bandOf] { return std::optional<QString>(bandOf().DataSetName); },
           [this, band](const QString& value) { document_.SetBandDataSet(band, value); });
    AddRow({QStringLiteral("StartNewPage"), QStringLiteral("Her kayıt yeni sayfada"), K::ekCheck, {}},
           [bandOf] { return std::optional<QString>(bandOf().StartNewPage ? QStringLiteral("1") : QStringLiteral("0")); },
           [this, band](const QString& value) { document_.SetBandStartNewPage(band, value == u"1"); });
}

// The row is taken by value, so its functions stay usable even if Write triggers a rebuild that
// clears rows_.
void TfrxInspector::Commit(TRow row, const QString& value)
{
    try {
        // A successful write hides any earlier error message.
        row.Write(value);
        message_->hide();
    } catch (const EDesignError& error) {
        message_->setText(error.Message());
        message_->show();
        // Rereads the document so the editor drops the rejected value and shows what is actually
        // stored.
        row.Editor->Show(row.Read());
    }
}
