/*
 * Reads and writes report templates as XML, and also fragments of report objects for the
 * designer's clipboard, keeping anything the program does not know so it is written back where it
 * stood. Each object type has one Describe function that lists its attributes. When reading, it
 * drives a TAttributeReader, which checks and stores each value; when writing, it drives a
 * TAttributeWriter, which leaves out values equal to their default. Unknown attributes are
 * recorded in the object's TfrxForeign in file order, and unknown child elements are kept as token
 * lists tagged with how many known siblings came before them. Damaged input throws ETemplateError,
 * while ignored content only adds a line to the caller's warnings.
 */
#include "TemplateFile.h"

#include <QSet>
#include <QXmlStreamReader>
#include <QXmlStreamWriter>

#include <algorithm>
#include <cmath>
#include <initializer_list>
#include <limits>
#include <optional>
#include <utility>

namespace {

// Pairs each enum value with its name in the file; readers search by name, writers search by
// value, and the first match wins.
template <typename E>
using TNames = std::initializer_list<std::pair<const char*, E>>;

// Names are compared exactly, case included, so "left" in a file is damage rather than haLeft.
const TNames<TfrxHAlign> HAlignNames{{"Left", TfrxHAlign::haLeft},
                                     {"Center", TfrxHAlign::haCenter},
                                     {"Right", TfrxHAlign::haRight},
                                     {"Block", TfrxHAlign::haBlock}};
const TNames<TfrxVAlign> VAlignNames{
    {"Top", TfrxVAlign::vaTop}, {"Center", TfrxVAlign::vaCenter}, {"Bottom", TfrxVAlign::vaBottom}};
const TNames<TfrxShapeKind> ShapeNames{{"Rectangle", TfrxShapeKind::skRectangle},
                                       {"RoundRectangle", TfrxShapeKind::skRoundRectangle},
                                       {"Ellipse", TfrxShapeKind::skEllipse}};
const TNames<TfrxBarType> BarTypeNames{{"QR", TfrxBarType::btQR}, {"Code128", TfrxBarType::btCode128}};
const TNames<TfrxOrientation> OrientationNames{{"Portrait", TfrxOrientation::poPortrait},
                                               {"Landscape", TfrxOrientation::poLandscape}};
const TNames<TfrxBandKind> BandNames{{"ReportTitle", TfrxBandKind::bkReportTitle},
                                     {"PageHeader", TfrxBandKind::bkPageHeader},
                                     {"MasterData", TfrxBandKind::bkMasterData},
                                     {"PageFooter", TfrxBandKind::bkPageFooter},
                                     {"ReportSummary", TfrxBandKind::bkReportSummary},
                                     {"GroupHeader", TfrxBandKind::bkGroupHeader},
                                     {"GroupFooter", TfrxBandKind::bkGroupFooter},
                                     {"Child", TfrxBandKind::bkChild}};
const TNames<TfrxStretchMode> StretchNames{{"None", TfrxStretchMode::smNone},
                                           {"Grow", TfrxStretchMode::smGrow},
                                           {"MaxHeight", TfrxStretchMode::smMaxHeight}};

const TNames<TfrxGradientDirection> GradientNames{{"Vertical", TfrxGradientDirection::gdVertical},
                                                 {"Horizontal", TfrxGradientDirection::gdHorizontal}};
const TNames<TfrxCheckStyle> CheckStyleNames{
    {"Check", TfrxCheckStyle::csCheck}, {"Cross", TfrxCheckStyle::csCross}, {"None", TfrxCheckStyle::csNone}};

const TNames<TfrxDialogControlKind> DialogControlNames{{"Label", TfrxDialogControlKind::dcLabel},
                                                      {"Edit", TfrxDialogControlKind::dcEdit},
                                                      {"DateEdit", TfrxDialogControlKind::dcDateEdit},
                                                      {"ComboBox", TfrxDialogControlKind::dcComboBox},
                                                      {"CheckBox", TfrxDialogControlKind::dcCheckBox}};

// The root element every template must open with. Read fails on any other root, and on a Version
// other than FormatVersion, a missing Version included, since it then reads as empty text.
const QString RootElement = QStringLiteral("TfrxReport");
const QString FormatVersion = QStringLiteral("1");

// A default no value equals: the attribute is always written.
constexpr double Always = std::numeric_limits<double>::quiet_NaN();

// Every number of a template is a length in millimetres or a font size in
// points: far beyond any paper (100 m) a value would overflow the integer
// coordinates of a drawing, so it is damage, as text that is no number is.
constexpr double MaxLength = 100'000;

// An invalid color is written as an empty attribute, which the reader turns back into an invalid
// QColor, so "no color" survives a round trip.
QString ColorText(const QColor& color) { return color.isValid() ? color.name() : QString(); }

// Reads the attributes of one element; what is read is remembered so that
// the rest can be named as unknown.
class TAttributeReader {
public:
    // The attributes, element name and line are taken at construction, so it must be built while
    // the stream stands on the element's start tag, before any child is read. The warnings list
    // and foreign record are referenced and must outlive it.
    TAttributeReader(const QXmlStreamReader& xml, QStringList& warnings, TfrxForeign* foreign = nullptr)
        : attributes_(xml.attributes()), element_(xml.name().toString()), line_(xml.lineNumber()),
          warnings_(warnings), foreign_(foreign)
    {
    }

    // An absent attribute leaves the member as it was constructed: the fallback parameter is
    // unnamed and unused here. An attribute the writer left out as default therefore reads back
    // right only if that fallback equals the member's constructed value; the same holds for every
    // overload.
    void Field(const char* name, QString& value, const QString& = {})
    {
        if (const auto text = Take(name))
            value = *text;
    }
    void Field(const char* name, double& value, double = 0)
    {
        if (const auto text = Take(name)) {
            bool ok = false;
            value = text->toDouble(&ok);
            // Rejects text that is no number, infinities, NaN, and anything beyond MaxLength
            // either way: "-12.5" passes, while "abc" and "2e5" (200000) throw.
            if (!ok || !std::isfinite(value) || std::abs(value) > MaxLength)
                Damaged(name, *text);
        }
    }
    void Field(const char* name, int& value, int = 0)
    {
        if (const auto text = Take(name)) {
            bool ok = false;
            // Only the parse is checked; any value an int can hold is accepted.
            value = text->toInt(&ok);
            if (!ok)
                Damaged(name, *text);
        }
    }
    void Field(const char* name, bool& value, bool = false)
    {
        if (const auto text = Take(name)) {
            // Only "0" and "1" are accepted; "true" throws, so the assignment below is reached
            // only for those two texts.
            if (*text != u"0" && *text != u"1")
                Damaged(name, *text);
            value = *text == u"1";
        }
    }
    void Field(const char* name, QColor& value, const QColor& = {})
    {
        if (const auto text = Take(name)) {
            // An empty value means no color. Otherwise the text must begin with '#' and parse:
            // "#ff0000" passes, while "red" throws even though QColor would accept it.
            value = text->isEmpty() ? QColor() : QColor(*text);
            if (!text->isEmpty() && (!value.isValid() || !text->startsWith(u'#')))
                Damaged(name, *text);
        }
    }
    template <typename E>
    void Field(const char* name, E& value, E, TNames<E> names)
    {
        const auto text = Take(name);
        if (!text)
            return;
        // An unmatched name throws: for a known attribute an unknown value is damage, not foreign
        // content to keep.
        for (const auto& [known, item] : names)
            if (*text == QLatin1StringView(known)) {
                value = item;
                return;
            }
        Damaged(name, *text);
    }
    // Reads a comma-separated set such as "Left,Top" and sets the named flags to true. Flags not
    // named keep their current value, and empty parts as in "Left,,Top" are skipped.
    void Flags(const char* name, std::initializer_list<std::pair<const char*, bool*>> flags)
    {
        const auto text = Take(name);
        if (!text)
            return;
        const QStringList words = text->split(u',', Qt::SkipEmptyParts);
        for (const QString& word : words) {
            bool known = false;
            for (const auto& [flagName, flag] : flags)
                if (word == QLatin1StringView(flagName))
                    known = *flag = true;
            if (!known)
                Damaged(name, *text);
        }
    }

    // Names the attributes nobody read and keeps them where they stood.
    void Finish()
    {
        // Must run after all Field and Flags calls, since read_ then holds what was taken. Every
        // attribute, known or not, goes into Order by qualified name so the writer can restore the
        // file's order; only the unread ones become warnings and foreign attributes.
        for (const QXmlStreamAttribute& attribute : attributes_) {
            if (foreign_)
                foreign_->Order << attribute.qualifiedName().toString();
            if (read_.contains(attribute.name().toString()))
                continue;
            warnings_ << QStringLiteral("Satır %1: <%2> öğesinin bilinmeyen \"%3\" özelliği kullanılmadı")
                             .arg(line_)
                             .arg(element_, attribute.qualifiedName().toString());
            if (foreign_)
                foreign_->Attributes.push_back({attribute.qualifiedName().toString(), attribute.value().toString()});
        }
    }

private:
    // Marks the attribute read even if its value later proves damaged. An attribute present with
    // empty text yields an empty string, not nullopt.
    std::optional<QString> Take(const char* name)
    {
        const QString key = QString::fromLatin1(name);
        if (!attributes_.hasAttribute(key))
            return std::nullopt;
        read_.insert(key);
        return attributes_.value(key).toString();
    }
    // Always throws, so code after a call runs only for valid text, and the first damaged
    // attribute ends the whole read.
    [[noreturn]] void Damaged(const char* name, const QString& text) const
    {
        throw ETemplateError(QStringLiteral("Rapor şablonu bozuk: satır %1, <%2> öğesinin \"%3\" özelliği "
                                            "geçersiz: \"%4\"")
                                 .arg(line_)
                                 .arg(element_, QString::fromLatin1(name), text));
    }

    QXmlStreamAttributes attributes_;
    QString element_;
    qint64 line_;
    QStringList& warnings_;
    TfrxForeign* foreign_;
    // Names handed out by Take, consulted by Finish to tell known attributes from unknown ones.
    QSet<QString> read_;
};

// Writes the attributes of one element: in the order the file had them
// (its unknown ones among them), then the others the program knows, those
// equal to their default left out (geometry is always written).
class TAttributeWriter {
public:
    // Nothing is written until Finish: the Field calls only collect values in known_, so the
    // file's order can be applied afterwards. Finish must run before any child is started, since a
    // stream writer accepts attributes only right after the start tag.
    TAttributeWriter(QXmlStreamWriter& xml, const TfrxForeign& foreign) : xml_(xml), foreign_(foreign) {}

    void Field(const char* name, const QString& value, const QString& fallback = {})
    {
        Put(name, value, value == fallback);
    }
    void Field(const char* name, double value, double fallback = 0)
    {
        // Twelve significant digits, so 0.1 + 0.2 is written as "0.3". The default test is exact,
        // and Always, being NaN, equals nothing, so such fields are never treated as default.
        Put(name, QString::number(value, 'g', 12), value == fallback);
    }
    void Field(const char* name, int value, int fallback = 0)
    {
        Put(name, QString::number(value), value == fallback);
    }
    void Field(const char* name, bool value, bool fallback = false)
    {
        Put(name, value ? QStringLiteral("1") : QStringLiteral("0"), value == fallback);
    }
    void Field(const char* name, const QColor& value, const QColor& fallback = {})
    {
        Put(name, ColorText(value), value == fallback);
    }
    template <typename E>
    void Field(const char* name, E value, E fallback, TNames<E> names)
    {
        // A value with no name in the list puts nothing, so its attribute is left out.
        for (const auto& [known, item] : names)
            if (item == value)
                Put(name, QString::fromLatin1(known), value == fallback);
    }
    void Flags(const char* name, std::initializer_list<std::pair<const char*, const bool*>> flags)
    {
        QStringList words;
        for (const auto& [flagName, flag] : flags)
            if (*flag)
                words << QString::fromLatin1(flagName);
        // No flag set counts as the default; otherwise, for example, Bold and Italic give
        // "Bold,Italic".
        Put(name, words.join(u','), words.isEmpty());
    }

    void Finish()
    {
        // First come the names the file had, in its order. A known name is written with its
        // current value even when that now equals its default, so a file with FontSize="10" keeps
        // it. An unknown name is written with its stored text, and a name that is neither is
        // skipped.
        for (const QString& name : foreign_.Order) {
            if (const auto known = std::ranges::find(known_, name, &TKnown::Name); known != known_.end()) {
                xml_.writeAttribute(known->Name, known->Value);
                known->Written = true;
            } else if (const auto unknown = std::ranges::find(foreign_.Attributes, name, &TfrxForeignAttribute::Name);
                       unknown != foreign_.Attributes.end()) {
                xml_.writeAttribute(unknown->Name, unknown->Value);
            }
        }
        // Then come the known fields the file lacked, in Describe order, each left out when
        // default.
        for (const TKnown& known : known_)
            if (!known.Written && !known.Default)
                xml_.writeAttribute(known.Name, known.Value);
    }

private:
    struct TKnown {
        QString Name;
        QString Value;
        // True when the value equals its fallback; only the second pass of Finish consults it.
        bool Default;
        // Set when the first pass writes the field in the file's order, so the second pass does
        // not write it twice.
        bool Written = false;
    };
    void Put(const char* name, const QString& value, bool isDefault)
    {
        known_.push_back({QString::fromLatin1(name), value, isDefault});
    }

    QXmlStreamWriter& xml_;
    const TfrxForeign& foreign_;
    std::vector<TKnown> known_;
};

// One description of each object's attributes serves reading and writing:
// `V` is const when writing.
template <typename Io, typename V>
void DescribeBase(Io& io, V& v)
{
    // Geometry passes Always, so Left, Top, Width and Height are written on every object, zeros
    // included.
    io.Field("Name", v.Name);
    io.Field("Left", v.Left, Always);
    io.Field("Top", v.Top, Always);
    io.Field("Width", v.Width, Always);
    io.Field("Height", v.Height, Always);
    io.Field("Visible", v.Visible);
}

template <typename Io, typename F>
void DescribeFrame(Io& io, F& f)
{
    // The four frame sides share one attribute; with no side set it is left out.
    io.Flags("Frame", {{"Left", &f.Left}, {"Top", &f.Top}, {"Right", &f.Right}, {"Bottom", &f.Bottom}});
    io.Field("FrameColor", f.Color, QColor(Qt::black));
    io.Field("FrameWidth", f.Width, 0.2);
}

template <typename Io, typename F>
void DescribeFont(Io& io, F& font)
{
    io.Field("FontName", font.Name, QStringLiteral("Arial"));
    // The fallback is 10.0 rather than 10: with a double member and an int literal, the writer's
    // double and int overloads would match equally well and the call would not compile.
    io.Field("FontSize", font.Size, 10.0);
    io.Flags("FontStyle", {{"Bold", &font.Bold}, {"Italic", &font.Italic}, {"Underline", &font.Underline}});
    io.Field("FontColor", font.Color, QColor(Qt::black));
}

template <typename Io, typename G>
void DescribeGradient(Io& io, G& g)
{
    io.Field("GradientEndColor", g.EndColor);
    io.Field("GradientDirection", g.Direction, TfrxGradientDirection::gdVertical, GradientNames);
}

// The requires clause picks the overload by the object's type with const removed, so one function
// serves the reader (mutable object) and the writer (const object). The call order is also the
// order in which fields absent from the file are written.
template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxMemoView>
{
    DescribeBase(io, v);
    io.Field("Text", v.Text);
    DescribeFont(io, v.Font);
    io.Field("HAlign", v.HAlign, TfrxHAlign::haLeft, HAlignNames);
    io.Field("VAlign", v.VAlign, TfrxVAlign::vaTop, VAlignNames);
    io.Field("WordWrap", v.WordWrap, true);
    DescribeFrame(io, v.Frame);
    io.Field("Fill", v.Fill);
    io.Field("StretchMode", v.StretchMode, TfrxStretchMode::smNone, StretchNames);
    DescribeGradient(io, v.Gradient);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxPictureView>
{
    DescribeBase(io, v);
    io.Field("DataSet", v.DataSet);
    io.Field("DataField", v.DataField);
    io.Field("FileName", v.FileName);
    io.Field("Stretched", v.Stretched, true);
    io.Field("KeepAspectRatio", v.KeepAspectRatio, true);
    io.Field("Center", v.Center, true);
    DescribeFrame(io, v.Frame);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxLineView>
{
    DescribeBase(io, v);
    io.Field("Color", v.Color, QColor(Qt::black));
    io.Field("LineWidth", v.LineWidth, 0.2);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxShapeView>
{
    DescribeBase(io, v);
    io.Field("Shape", v.Shape, TfrxShapeKind::skRectangle, ShapeNames);
    io.Field("Color", v.Color, QColor(Qt::black));
    io.Field("LineWidth", v.LineWidth, 0.2);
    io.Field("Fill", v.Fill);
    DescribeGradient(io, v.Gradient);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxCheckBoxView>
{
    DescribeBase(io, v);
    io.Field("Expression", v.Expression);
    io.Field("CheckedStyle", v.CheckedStyle, TfrxCheckStyle::csCheck, CheckStyleNames);
    io.Field("UncheckedStyle", v.UncheckedStyle, TfrxCheckStyle::csNone, CheckStyleNames);
    io.Field("Color", v.Color, QColor(Qt::black));
    DescribeFrame(io, v.Frame);
}

// A control's kind is not an attribute: it is the element name, read and written through
// DialogControlNames.
template <typename Io, typename C>
void DescribeDialogControl(Io& io, C& control)
{
    io.Field("Name", control.Name);
    io.Field("Caption", control.Caption);
    io.Field("Value", control.Value);
    io.Field("Items", control.Items);
}

template <typename Io, typename P>
void DescribeDialogPage(Io& io, P& page)
{
    io.Field("Name", page.Name);
    io.Field("Caption", page.Caption);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxRichTextView>
{
    DescribeBase(io, v);
    io.Field("Text", v.Text);
    DescribeFont(io, v.Font);
    DescribeFrame(io, v.Frame);
    io.Field("Fill", v.Fill);
}

template <typename Io, typename V>
void Describe(Io& io, V& v)
    requires std::is_same_v<std::remove_const_t<V>, TfrxBarcodeView>
{
    DescribeBase(io, v);
    io.Field("BarType", v.BarType, TfrxBarType::btQR, BarTypeNames);
    io.Field("Text", v.Text);
    io.Field("Color", v.Color, QColor(Qt::black));
    io.Field("Fill", v.Fill, QColor(Qt::white));
}

template <typename Io, typename B>
void DescribeBand(Io& io, B& band)
{
    // -1 is no band kind, so a real Kind never equals the fallback and is always written. When
    // reading, Kind stays -1 if absent, which ReadBand reports.
    io.Field("Kind", band.Kind, TfrxBandKind(-1), BandNames);
    io.Field("Name", band.Name);
    io.Field("Height", band.Height, Always);
    io.Field("DataSet", band.DataSetName);
    io.Field("StartNewPage", band.StartNewPage, false);
    io.Field("Condition", band.Condition);
    io.Field("KeepTogether", band.KeepTogether, false);
    io.Field("ReprintOnNewPage", band.ReprintOnNewPage, false);
    io.Field("Child", band.Child);
    io.Field("PrintOnFirstPage", band.PrintOnFirstPage, true);
    io.Field("PrintOnLastPage", band.PrintOnLastPage, true);
    io.Field("OutlineText", band.OutlineText);
}

template <typename Io, typename P>
void DescribePage(Io& io, P& page)
{
    io.Field("Name", page.Name);
    io.Field("Tag", page.Tag, 0);
    io.Field("PaperSize", page.PaperSize, QStringLiteral("A4"));
    io.Field("PaperWidth", page.PaperWidth, 210.0);
    io.Field("PaperHeight", page.PaperHeight, 297.0);
    io.Field("Orientation", page.Orientation, TfrxOrientation::poPortrait, OrientationNames);
    io.Field("LeftMargin", page.LeftMargin, 10.0);
    io.Field("TopMargin", page.TopMargin, 10.0);
    io.Field("RightMargin", page.RightMargin, 10.0);
    io.Field("BottomMargin", page.BottomMargin, 10.0);
}

template <typename Io, typename O>
void DescribeOptions(Io& io, O& options)
{
    io.Field("Name", options.Name);
    io.Field("Author", options.Author);
}

template <typename Io, typename V>
void DescribeVariable(Io& io, V& variable)
{
    io.Field("Name", variable.Name);
    io.Field("Value", variable.Value);
}

// The element names of the objects, in the order a band's objects are tried.
const QString MemoElement = QStringLiteral("Memo");
const QString PictureElement = QStringLiteral("Picture");
const QString LineElement = QStringLiteral("Line");
const QString ShapeElement = QStringLiteral("Shape");
const QString BarcodeElement = QStringLiteral("Barcode");
// The root of a fragment of objects (the designer's clipboard).
const QString ObjectsElement = QStringLiteral("Objects");
const QString CheckBoxElement = QStringLiteral("CheckBox");
const QString RichTextElement = QStringLiteral("RichText");
const QString DialogPageElement = QStringLiteral("DialogPage");

// Parses one template or one clipboard fragment from a byte array. Each Read method expects the
// stream on its element's start tag and returns with it on that element's end tag, so the caller's
// loop over siblings carries on from there.
class TReader {
public:
    TReader(const QByteArray& bytes, QStringList& warnings) : xml_(bytes), warnings_(warnings)
    {
        // Names are taken as written: a prefix or a namespace declaration in
        // unknown content is kept as text and written back as it was.
        xml_.setNamespaceProcessing(false);
    }

    TfrxTemplate Read()
    {
        TfrxTemplate report;
        // readNextStartElement skips the prolog; false here means the input is empty or broken
        // before any element.
        if (!xml_.readNextStartElement() || xml_.name() != RootElement)
            Fail(QStringLiteral("bir rapor şablonu değil"));
        QString version;
        // The root's attributes also go into report.Foreign, so unknown root attributes and their
        // order survive.
        TAttributeReader root(xml_, warnings_, &report.Foreign);
        root.Field("Version", version);
        root.Finish();
        if (version != FormatVersion)
            Fail(QStringLiteral("bilinmeyen sürüm \"%1\"").arg(version));
        // known counts the known top-level elements read so far. An unknown element is tagged with
        // that count, so it is written back before the known element that followed it.
        for (int known = 0; xml_.readNextStartElement();) {
            if (xml_.name() == u"ReportOptions")
                ReadLeaf(report.ReportOptions.Foreign, [&](auto& io) { DescribeOptions(io, report.ReportOptions); });
            else if (xml_.name() == u"Variables")
                ReadVariables(report.Variables);
            else if (xml_.name() == u"Page")
                report.Pages.push_back(ReadPage());
            else if (xml_.name() == DialogPageElement)
                report.DialogPages.push_back(ReadDialogPage());
            else {
                KeepUnknown(report.Foreign, known);
                continue;
            }
            ++known;
        }
        // A parse error or truncated input also ends the loop above as if the root had closed; it
        // is only reported here.
        if (xml_.hasError())
            Fail(xml_.errorString());
        return report;
    }

private:
    template <typename Work>
    void ReadLeaf(TfrxForeign& foreign, Work&& describe)
    {
        TAttributeReader io(xml_, warnings_, &foreign);
        describe(io);
        io.Finish();
        // A leaf has no known children: each child element is kept as foreign at position 0 and
        // written back after the attributes, in file order.
        while (xml_.readNextStartElement())
            KeepUnknown(foreign, 0);
    }

    void ReadVariables(TfrxVariables& variables)
    {
        // Variables has no known attributes, so this reader only records their order and warns
        // about each one.
        TAttributeReader(xml_, warnings_, &variables.Foreign).Finish();
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Variable") {
                // The position is the number of variables read so far; an unknown element after
                // two variables gets 2.
                KeepUnknown(variables.Foreign, int(variables.Items().size()));
                continue;
            }
            TfrxVariable variable;
            ReadLeaf(variable.Foreign, [&](auto& io) { DescribeVariable(io, variable); });
            variables.AddItem(std::move(variable));
        }
    }

    TfrxDialogPage ReadDialogPage()
    {
        TfrxDialogPage page;
        TAttributeReader io(xml_, warnings_, &page.Foreign);
        DescribeDialogPage(io, page);
        io.Finish();
        while (xml_.readNextStartElement()) {
            // The element name decides the control's kind; a name not in DialogControlNames makes
            // the whole element foreign.
            const auto kind = std::find_if(DialogControlNames.begin(), DialogControlNames.end(),
                                           [&](const auto& name) { return xml_.name() == QLatin1StringView(name.first); });
            if (kind == DialogControlNames.end()) {
                KeepUnknown(page.Foreign, int(page.Controls.size()));
                continue;
            }
            // The control is emplaced first so that ReadLeaf fills it in place.
            TfrxDialogControl& control = page.Controls.emplace_back();
            control.Kind = kind->second;
            ReadLeaf(control.Foreign, [&](auto& leaf) { DescribeDialogControl(leaf, control); });
        }
        return page;
    }

    TfrxReportPage ReadPage()
    {
        TfrxReportPage page;
        TAttributeReader io(xml_, warnings_, &page.Foreign);
        DescribePage(io, page);
        io.Finish();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Band")
                page.Bands.push_back(ReadBand());
            else
                KeepUnknown(page.Foreign, int(page.Bands.size()));
        }
        return page;
    }

    TfrxBand ReadBand()
    {
        // Built with the same sentinel kind that DescribeBand uses as its fallback.
        TfrxBand band(TfrxBandKind(-1));
        TAttributeReader io(xml_, warnings_, &band.Foreign);
        DescribeBand(io, band);
        io.Finish();
        // Reached when Kind is absent; a present but unknown name has already thrown in Field.
        if (int(band.Kind) < 0)
            Fail(QStringLiteral("bandın türü (Kind) yok"));
        // A child that is no object element is kept as foreign, positioned by the number of
        // objects read so far.
        while (xml_.readNextStartElement())
            if (!ReadObject(band.Objects))
                KeepUnknown(band.Foreign, int(band.Objects.size()));
        return band;
    }

    // Reads the object element the reader stands on; false when it is none.
    bool ReadObject(std::vector<std::unique_ptr<TfrxView>>& objects)
    {
        // Element names are compared exactly, case included.
        if (xml_.name() == MemoElement)
            objects.push_back(ReadView<TfrxMemoView>());
        else if (xml_.name() == PictureElement)
            objects.push_back(ReadView<TfrxPictureView>());
        else if (xml_.name() == LineElement)
            objects.push_back(ReadView<TfrxLineView>());
        else if (xml_.name() == ShapeElement)
            objects.push_back(ReadView<TfrxShapeView>());
        else if (xml_.name() == BarcodeElement)
            objects.push_back(ReadView<TfrxBarcodeView>());
        else if (xml_.name() == CheckBoxElement)
            objects.push_back(ReadView<TfrxCheckBoxView>());
        else if (xml_.name() == RichTextElement)
            objects.push_back(ReadView<TfrxRichTextView>());
        else
            return false;
        return true;
    }

public:
    // Reads a fragment rooted at ObjectsElement. Unknown children are still read whole and warned
    // about, but they are collected in a throwaway TfrxForeign and so dropped.
    std::vector<std::unique_ptr<TfrxView>> ReadObjects()
    {
        if (!xml_.readNextStartElement() || xml_.name() != ObjectsElement)
            Fail(QStringLiteral("rapor nesneleri değil"));
        std::vector<std::unique_ptr<TfrxView>> objects;
        TfrxForeign ignored;
        while (xml_.readNextStartElement())
            if (!ReadObject(objects))
                KeepUnknown(ignored, 0);
        if (xml_.hasError())
            Fail(xml_.errorString());
        return objects;
    }

private:

    template <typename V>
    std::unique_ptr<TfrxView> ReadView()
    {
        // The concrete type is filled through its Describe overload, then handed back as a
        // TfrxView.
        auto view = std::make_unique<V>();
        ReadLeaf(view->Foreign, [&](auto& io) { Describe(io, *view); });
        return view;
    }

    // Reads the unknown element the reader stands on, whole, into `foreign`
    // after the `position`th known element. It is never acted on (a
    // script, say, is not run), only written back.
    void KeepUnknown(TfrxForeign& foreign, int position)
    {
        using TKind = TfrxForeignToken::TKind;
        warnings_ << QStringLiteral("Satır %1: bilinmeyen <%2> öğesi kullanılmadı")
                         .arg(xml_.lineNumber())
                         .arg(xml_.qualifiedName().toString());
        // The tokens are recorded so the writer can replay them.
        TfrxForeignElement element{position, {}};
        // Reading starts on the unknown start tag at depth 0; each start tag deepens and each end
        // tag climbs back, so the loop stops on the matching end tag. For example, <a><b/></a>
        // yields start a, start b, end, end. Only tags, text that is not whitespace alone, and
        // comments are kept.
        for (int depth = 0; !xml_.hasError();) {
            if (xml_.isStartElement()) {
                TfrxForeignToken start{TKind::StartElement, xml_.qualifiedName().toString(), {}};
                for (const QXmlStreamAttribute& attribute : xml_.attributes())
                    start.Attributes.push_back({attribute.qualifiedName().toString(), attribute.value().toString()});
                element.Tokens.push_back(std::move(start));
                ++depth;
            } else if (xml_.isEndElement()) {
                element.Tokens.push_back({TKind::EndElement, {}, {}});
                if (--depth == 0)
                    break;
            } else if (xml_.isCharacters() && !xml_.isWhitespace()) {
                element.Tokens.push_back({TKind::Text, xml_.text().toString(), {}});
            } else if (xml_.isComment()) {
                element.Tokens.push_back({TKind::Comment, xml_.text().toString(), {}});
            }
            // If a parse error occurs, the loop ends early and the partial element is still
            // stored; the caller's error check then fails the read.
            xml_.readNext();
        }
        foreign.Elements.push_back(std::move(element));
    }

    [[noreturn]] void Fail(const QString& why) const
    {
        // The line is where the stream stands when the failure is found, not where the element
        // began.
        throw ETemplateError(QStringLiteral("Rapor şablonu bozuk (satır %1): %2").arg(xml_.lineNumber()).arg(why));
    }

    QXmlStreamReader xml_;
    QStringList& warnings_;
};

// Writes into the caller's byte array through a stream writer with two-space indentation. All
// elements go through Leaf or Parent, so each gets its attributes first, then its known and
// unknown children interleaved.
class TWriter {
public:
    explicit TWriter(QByteArray& bytes) : xml_(&bytes)
    {
        xml_.setAutoFormatting(true);
        xml_.setAutoFormattingIndent(2);
    }

    void Write(const TfrxTemplate& report)
    {
        xml_.writeStartDocument();
        xml_.writeStartElement(RootElement);
        TAttributeWriter root(xml_, report.Foreign);
        root.Field("Version", FormatVersion);
        root.Finish();
        TForeignElements foreign(xml_, report.Foreign);
        int known = 0;
        // Options equal to a default-constructed value produce no element at all.
        if (report.ReportOptions != TfrxReportOptions{}) {
            foreign.Before(known++);
            Leaf(QStringLiteral("ReportOptions"), report.ReportOptions.Foreign,
                 [&](auto& io) { DescribeOptions(io, report.ReportOptions); });
        }
        // Variables are written when they hold items or any foreign content, so a <Variables>
        // holding only unknown attributes survives.
        if (!report.Variables.Items().empty() || !report.Variables.Foreign.Empty()) {
            foreign.Before(known++);
            WriteVariables(report.Variables);
        }
        for (const TfrxReportPage& page : report.Pages) {
            foreign.Before(known++);
            WritePage(page);
        }
        for (const TfrxDialogPage& page : report.DialogPages) {
            foreign.Before(known++);
            WriteDialogPage(page);
        }
        // Unknown top-level elements tagged after the last known one are written at the end.
        foreign.Finish();
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

    void WriteObjects(const std::vector<const TfrxView*>& objects)
    {
        xml_.writeStartDocument();
        xml_.writeStartElement(ObjectsElement);
        for (const TfrxView* object : objects)
            WriteView(*object);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    // Writes an element's unknown child elements between its known ones.
    class TForeignElements {
    public:
        // Holds a reference to the element list, which must outlive it. next_ only moves forward,
        // so Before must be called with rising positions; the reader stored them in rising order.
        TForeignElements(QXmlStreamWriter& xml, const TfrxForeign& foreign) : xml_(xml), elements_(foreign.Elements)
        {
        }
        // Those that stood before the `position`th known child.
        void Before(int position)
        {
            // For example, with elements at positions 0, 0 and 2, Before(0) writes the first two,
            // Before(1) writes none and Before(2) writes the third.
            for (; next_ < elements_.size() && elements_[next_].Position <= position; ++next_)
                Write(elements_[next_]);
        }
        // Writes whatever remains, whatever its position.
        void Finish() { Before(std::numeric_limits<int>::max()); }

    private:
        void Write(const TfrxForeignElement& element)
        {
            using TKind = TfrxForeignToken::TKind;
            for (const TfrxForeignToken& token : element.Tokens)
                switch (token.Kind) {
                case TKind::StartElement:
                    // The tokens come from KeepUnknown in file order, so start and end tokens
                    // balance as they did in the file.
                    xml_.writeStartElement(token.Text);
                    for (const TfrxForeignAttribute& attribute : token.Attributes)
                        xml_.writeAttribute(attribute.Name, attribute.Value);
                    break;
                case TKind::EndElement:
                    xml_.writeEndElement();
                    break;
                case TKind::Text:
                    WriteText(token.Text);
                    break;
                case TKind::Comment:
                    xml_.writeComment(token.Text);
                    break;
                }
        }

        // A carriage return written as it is would be read back as a line
        // feed: it is written as a reference.
        void WriteText(const QString& text)
        {
            // For example, "a\r\nb" is written as "a", then &#13;, then "\nb"; reading the
            // reference back yields the carriage return itself.
            const QStringList lines = text.split(u'\r');
            for (qsizetype i = 0; i < lines.size(); ++i) {
                if (i > 0)
                    xml_.writeEntityReference(QStringLiteral("#13"));
                xml_.writeCharacters(lines[i]);
            }
        }

        QXmlStreamWriter& xml_;
        const std::vector<TfrxForeignElement>& elements_;
        size_t next_ = 0;
    };

    // An element whose known children are none.
    template <typename Work>
    void Leaf(const QString& element, const TfrxForeign& foreign, Work&& describe)
    {
        // The start tag, then the attributes through TAttributeWriter, then all foreign children,
        // since a leaf has no known ones.
        xml_.writeStartElement(element);
        TAttributeWriter io(xml_, foreign);
        describe(io);
        io.Finish();
        TForeignElements(xml_, foreign).Finish();
        xml_.writeEndElement();
    }

    // An element with its attributes, then its known children each written
    // by `child` in turn, the unknown ones between them.
    template <typename Describe, typename Children, typename Child>
    void Parent(const QString& element, const TfrxForeign& foreign, Describe&& describe, const Children& children,
                Child&& child)
    {
        xml_.writeStartElement(element);
        TAttributeWriter io(xml_, foreign);
        describe(io);
        io.Finish();
        TForeignElements unknown(xml_, foreign);
        // The position passed to Before is the child's index, matching the counts the reader used
        // when tagging unknown children.
        int known = 0;
        for (const auto& item : children) {
            unknown.Before(known++);
            child(item);
        }
        unknown.Finish();
        xml_.writeEndElement();
    }

    void WriteVariables(const TfrxVariables& variables)
    {
        // Variables has no known attributes, so describe is empty and only the attributes the file
        // had are written back.
        Parent(QStringLiteral("Variables"), variables.Foreign, [](auto&) {}, variables.Items(),
               [&](const TfrxVariable& variable) {
                   Leaf(QStringLiteral("Variable"), variable.Foreign,
                        [&](auto& io) { DescribeVariable(io, variable); });
               });
    }

    void WriteDialogPage(const TfrxDialogPage& page)
    {
        Parent(DialogPageElement, page.Foreign, [&](auto& io) { DescribeDialogPage(io, page); }, page.Controls,
               [&](const TfrxDialogControl& control) {
                   // This reverses ReadDialogPage's lookup: the control's kind gives its element
                   // name.
                   const auto name = std::find_if(DialogControlNames.begin(), DialogControlNames.end(),
                                                  [&](const auto& known) { return known.second == control.Kind; });
                   Leaf(QString::fromLatin1(name->first), control.Foreign,
                        [&](auto& leaf) { DescribeDialogControl(leaf, control); });
               });
    }

    void WritePage(const TfrxReportPage& page)
    {
        Parent(QStringLiteral("Page"), page.Foreign, [&](auto& io) { DescribePage(io, page); }, page.Bands,
               [&](const TfrxBand& band) {
                   // Band objects are written through WriteView, which picks each element name by
                   // kind.
                   Parent(QStringLiteral("Band"), band.Foreign, [&](auto& io) { DescribeBand(io, band); },
                          band.Objects, [&](const auto& object) { WriteView(*object); });
               });
    }

    template <typename V>
    void WriteViewAs(const QString& element, const TfrxView& view)
    {
        // The static_cast relies on view.Kind() naming the object's real type, as WriteView's
        // switch assumes.
        Leaf(element, view.Foreign, [&](auto& io) { Describe(io, static_cast<const V&>(view)); });
    }

    void WriteView(const TfrxView& view)
    {
        // Each kind maps to the element name ReadObject tests for, so written objects read back as
        // the same type.
        switch (view.Kind()) {
        case TfrxViewKind::vkMemo:
            return WriteViewAs<TfrxMemoView>(MemoElement, view);
        case TfrxViewKind::vkPicture:
            return WriteViewAs<TfrxPictureView>(PictureElement, view);
        case TfrxViewKind::vkLine:
            return WriteViewAs<TfrxLineView>(LineElement, view);
        case TfrxViewKind::vkShape:
            return WriteViewAs<TfrxShapeView>(ShapeElement, view);
        case TfrxViewKind::vkBarcode:
            return WriteViewAs<TfrxBarcodeView>(BarcodeElement, view);
        case TfrxViewKind::vkCheckBox:
            return WriteViewAs<TfrxCheckBoxView>(CheckBoxElement, view);
        case TfrxViewKind::vkRichText:
            return WriteViewAs<TfrxRichTextView>(RichTextElement, view);
        }
    }

    QXmlStreamWriter xml_;
};

}  // namespace

namespace TfrxTemplateFile {

TfrxTemplate Read(const QByteArray& xml, QStringList& warnings)
{
    // Throws ETemplateError on damaged input. Warnings are appended to and never cleared.
    return TReader(xml, warnings).Read();
}

QByteArray Write(const TfrxTemplate& report)
{
    QByteArray bytes;
    // Write ends the document before the temporary writer is destroyed, so bytes holds the whole
    // file here.
    TWriter(bytes).Write(report);
    return bytes;
}

std::vector<std::unique_ptr<TfrxView>> ReadObjects(const QByteArray& xml, QStringList& warnings)
{
    // Same rules as Read, but unknown elements in the fragment are dropped after their warning.
    return TReader(xml, warnings).ReadObjects();
}

QByteArray WriteObjects(const std::vector<const TfrxView*>& objects)
{
    QByteArray bytes;
    // Each pointer is dereferenced, so none may be null.
    TWriter(bytes).WriteObjects(objects);
    return bytes;
}

}  // namespace TfrxTemplateFile
