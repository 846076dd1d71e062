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

template <typename E>
using TNames = std::initializer_list<std::pair<const char*, E>>;

const TNames<TfrxHAlign> HAlignNames{{"Left", TfrxHAlign::haLeft},
                                     {"Center", TfrxHAlign::haCenter},
                                     {"Right", TfrxHAlign::haRight},
                                     {"Block", TfrxHAlign::haBlock}};
const TNames<TfrxVAlign> VAlignNames{
    {"Top", TfrxVAlign::vaTop}, {"Center", TfrxVAlign::vaCenter}, {"Bottom", TfrxVAlign::vaBottom}};
const TNames<TfrxShapeKind> ShapeNames{{"Rectangle", TfrxShapeKind::skRectangle},
                                       {"RoundRectangle", TfrxShapeKind::skRoundRectangle},
                                       {"Ellipse", TfrxShapeKind::skEllipse}};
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

const QString RootElement = QStringLiteral("TfrxReport");
const QString FormatVersion = QStringLiteral("1");

// A default no value equals: the attribute is always written.
constexpr double Always = std::numeric_limits<double>::quiet_NaN();

// Every number of a template is a length in millimetres or a font size in
// points: far beyond any paper (100 m) a value would overflow the integer
// coordinates of a drawing, so it is damage, as text that is no number is.
constexpr double MaxLength = 100'000;

QString ColorText(const QColor& color) { return color.isValid() ? color.name() : QString(); }

// Reads the attributes of one element; what is read is remembered so that
// the rest can be named as unknown.
class TAttributeReader {
public:
    TAttributeReader(const QXmlStreamReader& xml, QStringList& warnings)
        : attributes_(xml.attributes()), element_(xml.name().toString()), line_(xml.lineNumber()),
          warnings_(warnings)
    {
    }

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
            if (!ok || !std::isfinite(value) || std::abs(value) > MaxLength)
                Damaged(name, *text);
        }
    }
    void Field(const char* name, int& value, int = 0)
    {
        if (const auto text = Take(name)) {
            bool ok = false;
            value = text->toInt(&ok);
            if (!ok)
                Damaged(name, *text);
        }
    }
    void Field(const char* name, bool& value, bool = false)
    {
        if (const auto text = Take(name)) {
            if (*text != u"0" && *text != u"1")
                Damaged(name, *text);
            value = *text == u"1";
        }
    }
    void Field(const char* name, QColor& value, const QColor& = {})
    {
        if (const auto text = Take(name)) {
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
        for (const auto& [known, item] : names)
            if (*text == QLatin1StringView(known)) {
                value = item;
                return;
            }
        Damaged(name, *text);
    }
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

    // Names the attributes nobody read.
    void Finish()
    {
        for (const QXmlStreamAttribute& attribute : attributes_)
            if (!read_.contains(attribute.name().toString()))
                warnings_ << QStringLiteral("Satır %1: <%2> öğesinin bilinmeyen \"%3\" özelliği atlandı")
                                 .arg(line_)
                                 .arg(element_, attribute.name().toString());
    }

private:
    std::optional<QString> Take(const char* name)
    {
        const QString key = QString::fromLatin1(name);
        if (!attributes_.hasAttribute(key))
            return std::nullopt;
        read_.insert(key);
        return attributes_.value(key).toString();
    }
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
    QSet<QString> read_;
};

// Writes the attributes of one element; values equal to their default are
// left out (geometry is always written).
class TAttributeWriter {
public:
    explicit TAttributeWriter(QXmlStreamWriter& xml) : xml_(xml) {}

    void Field(const char* name, const QString& value, const QString& fallback = {})
    {
        if (value != fallback)
            Put(name, value);
    }
    void Field(const char* name, double value, double fallback = 0)
    {
        if (value != fallback)
            Put(name, QString::number(value, 'g', 12));
    }
    void Field(const char* name, int value, int fallback = 0)
    {
        if (value != fallback)
            Put(name, QString::number(value));
    }
    void Field(const char* name, bool value, bool fallback = false)
    {
        if (value != fallback)
            Put(name, value ? QStringLiteral("1") : QStringLiteral("0"));
    }
    void Field(const char* name, const QColor& value, const QColor& fallback = {})
    {
        if (value != fallback)
            Put(name, ColorText(value));
    }
    template <typename E>
    void Field(const char* name, E value, E fallback, TNames<E> names)
    {
        if (value == fallback)
            return;
        for (const auto& [known, item] : names)
            if (item == value)
                Put(name, QString::fromLatin1(known));
    }
    void Flags(const char* name, std::initializer_list<std::pair<const char*, const bool*>> flags)
    {
        QStringList words;
        for (const auto& [flagName, flag] : flags)
            if (*flag)
                words << QString::fromLatin1(flagName);
        if (!words.isEmpty())
            Put(name, words.join(u','));
    }

private:
    void Put(const char* name, const QString& value) { xml_.writeAttribute(QString::fromLatin1(name), value); }

    QXmlStreamWriter& xml_;
};

// One description of each object's attributes serves reading and writing:
// `V` is const when writing.
template <typename Io, typename V>
void DescribeBase(Io& io, V& v)
{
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
    io.Flags("Frame", {{"Left", &f.Left}, {"Top", &f.Top}, {"Right", &f.Right}, {"Bottom", &f.Bottom}});
    io.Field("FrameColor", f.Color, QColor(Qt::black));
    io.Field("FrameWidth", f.Width, 0.2);
}

template <typename Io, typename F>
void DescribeFont(Io& io, F& font)
{
    io.Field("FontName", font.Name, QStringLiteral("Arial"));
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

template <typename Io, typename B>
void DescribeBand(Io& io, B& band)
{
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
const QString CheckBoxElement = QStringLiteral("CheckBox");
const QString RichTextElement = QStringLiteral("RichText");
const QString DialogPageElement = QStringLiteral("DialogPage");

class TReader {
public:
    TReader(const QByteArray& bytes, QStringList& warnings) : xml_(bytes), warnings_(warnings) {}

    TfrxTemplate Read()
    {
        TfrxTemplate report;
        if (!xml_.readNextStartElement() || xml_.name() != RootElement)
            Fail(QStringLiteral("bir rapor şablonu değil"));
        QString version;
        TAttributeReader root(xml_, warnings_);
        root.Field("Version", version);
        root.Finish();
        if (version != FormatVersion)
            Fail(QStringLiteral("bilinmeyen sürüm \"%1\"").arg(version));
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"ReportOptions")
                ReadLeaf([&](auto& io) { DescribeOptions(io, report.ReportOptions); });
            else if (xml_.name() == u"Variables")
                ReadVariables(report.Variables);
            else if (xml_.name() == u"Page")
                report.Pages.push_back(ReadPage());
            else if (xml_.name() == DialogPageElement)
                report.DialogPages.push_back(ReadDialogPage());
            else
                SkipUnknown();
        }
        if (xml_.hasError())
            Fail(xml_.errorString());
        return report;
    }

private:
    template <typename Work>
    void ReadLeaf(Work&& describe)
    {
        TAttributeReader io(xml_, warnings_);
        describe(io);
        io.Finish();
        while (xml_.readNextStartElement())
            SkipUnknown();
    }

    void ReadVariables(TfrxVariables& variables)
    {
        while (xml_.readNextStartElement()) {
            if (xml_.name() != u"Variable") {
                SkipUnknown();
                continue;
            }
            TfrxVariable variable;
            ReadLeaf([&](auto& io) { DescribeVariable(io, variable); });
            variables.AddItem(variable.Name, variable.Value);
        }
    }

    TfrxDialogPage ReadDialogPage()
    {
        TfrxDialogPage page;
        TAttributeReader io(xml_, warnings_);
        DescribeDialogPage(io, page);
        io.Finish();
        while (xml_.readNextStartElement()) {
            const auto kind = std::find_if(DialogControlNames.begin(), DialogControlNames.end(),
                                           [&](const auto& name) { return xml_.name() == QLatin1StringView(name.first); });
            if (kind == DialogControlNames.end()) {
                SkipUnknown();
                continue;
            }
            TfrxDialogControl& control = page.Controls.emplace_back();
            control.Kind = kind->second;
            ReadLeaf([&](auto& leaf) { DescribeDialogControl(leaf, control); });
        }
        return page;
    }

    TfrxReportPage ReadPage()
    {
        TfrxReportPage page;
        TAttributeReader io(xml_, warnings_);
        DescribePage(io, page);
        io.Finish();
        while (xml_.readNextStartElement()) {
            if (xml_.name() == u"Band")
                page.Bands.push_back(ReadBand());
            else
                SkipUnknown();
        }
        return page;
    }

    TfrxBand ReadBand()
    {
        TfrxBand band(TfrxBandKind(-1));
        TAttributeReader io(xml_, warnings_);
        DescribeBand(io, band);
        io.Finish();
        if (int(band.Kind) < 0)
            Fail(QStringLiteral("bandın türü (Kind) yok"));
        while (xml_.readNextStartElement()) {
            if (xml_.name() == MemoElement)
                band.Objects.push_back(ReadView<TfrxMemoView>());
            else if (xml_.name() == PictureElement)
                band.Objects.push_back(ReadView<TfrxPictureView>());
            else if (xml_.name() == LineElement)
                band.Objects.push_back(ReadView<TfrxLineView>());
            else if (xml_.name() == ShapeElement)
                band.Objects.push_back(ReadView<TfrxShapeView>());
            else if (xml_.name() == CheckBoxElement)
                band.Objects.push_back(ReadView<TfrxCheckBoxView>());
            else if (xml_.name() == RichTextElement)
                band.Objects.push_back(ReadView<TfrxRichTextView>());
            else
                SkipUnknown();
        }
        return band;
    }

    template <typename V>
    std::unique_ptr<TfrxView> ReadView()
    {
        auto view = std::make_unique<V>();
        ReadLeaf([&](auto& io) { Describe(io, *view); });
        return view;
    }

    void SkipUnknown()
    {
        warnings_ << QStringLiteral("Satır %1: bilinmeyen <%2> öğesi atlandı")
                         .arg(xml_.lineNumber())
                         .arg(xml_.name().toString());
        xml_.skipCurrentElement();
    }

    [[noreturn]] void Fail(const QString& why) const
    {
        throw ETemplateError(QStringLiteral("Rapor şablonu bozuk (satır %1): %2").arg(xml_.lineNumber()).arg(why));
    }

    QXmlStreamReader xml_;
    QStringList& warnings_;
};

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
        xml_.writeAttribute(QStringLiteral("Version"), FormatVersion);
        Leaf(QStringLiteral("ReportOptions"), [&](auto& io) { DescribeOptions(io, report.ReportOptions); });
        if (!report.Variables.Items().empty()) {
            xml_.writeStartElement(QStringLiteral("Variables"));
            for (const TfrxVariable& variable : report.Variables.Items())
                Leaf(QStringLiteral("Variable"), [&](auto& io) { DescribeVariable(io, variable); });
            xml_.writeEndElement();
        }
        for (const TfrxReportPage& page : report.Pages)
            WritePage(page);
        for (const TfrxDialogPage& page : report.DialogPages)
            WriteDialogPage(page);
        xml_.writeEndElement();
        xml_.writeEndDocument();
    }

private:
    template <typename Work>
    void Leaf(const QString& element, Work&& describe)
    {
        xml_.writeStartElement(element);
        TAttributeWriter io(xml_);
        describe(io);
        xml_.writeEndElement();
    }

    void WriteDialogPage(const TfrxDialogPage& page)
    {
        xml_.writeStartElement(DialogPageElement);
        TAttributeWriter io(xml_);
        DescribeDialogPage(io, page);
        for (const TfrxDialogControl& control : page.Controls) {
            const auto name = std::find_if(DialogControlNames.begin(), DialogControlNames.end(),
                                           [&](const auto& known) { return known.second == control.Kind; });
            Leaf(QString::fromLatin1(name->first), [&](auto& leaf) { DescribeDialogControl(leaf, control); });
        }
        xml_.writeEndElement();
    }

    void WritePage(const TfrxReportPage& page)
    {
        xml_.writeStartElement(QStringLiteral("Page"));
        TAttributeWriter io(xml_);
        DescribePage(io, page);
        for (const TfrxBand& band : page.Bands) {
            xml_.writeStartElement(QStringLiteral("Band"));
            TAttributeWriter bandIo(xml_);
            DescribeBand(bandIo, band);
            for (const auto& object : band.Objects)
                WriteView(*object);
            xml_.writeEndElement();
        }
        xml_.writeEndElement();
    }

    void WriteView(const TfrxView& view)
    {
        switch (view.Kind()) {
        case TfrxViewKind::vkMemo:
            return Leaf(MemoElement, [&](auto& io) { Describe(io, static_cast<const TfrxMemoView&>(view)); });
        case TfrxViewKind::vkPicture:
            return Leaf(PictureElement, [&](auto& io) { Describe(io, static_cast<const TfrxPictureView&>(view)); });
        case TfrxViewKind::vkLine:
            return Leaf(LineElement, [&](auto& io) { Describe(io, static_cast<const TfrxLineView&>(view)); });
        case TfrxViewKind::vkShape:
            return Leaf(ShapeElement, [&](auto& io) { Describe(io, static_cast<const TfrxShapeView&>(view)); });
        case TfrxViewKind::vkCheckBox:
            return Leaf(CheckBoxElement, [&](auto& io) { Describe(io, static_cast<const TfrxCheckBoxView&>(view)); });
        case TfrxViewKind::vkRichText:
            return Leaf(RichTextElement, [&](auto& io) { Describe(io, static_cast<const TfrxRichTextView&>(view)); });
        }
    }

    QXmlStreamWriter xml_;
};

}  // namespace

namespace TfrxTemplateFile {

TfrxTemplate Read(const QByteArray& xml, QStringList& warnings)
{
    return TReader(xml, warnings).Read();
}

QByteArray Write(const TfrxTemplate& report)
{
    QByteArray bytes;
    TWriter(bytes).Write(report);
    return bytes;
}

}  // namespace TfrxTemplateFile
