#include "RtfExport.h"

#include "EmbeddedPicture.h"
#include "OfficeUnits.h"

#include "platform/text/CodePage.h"
#include "platform/text/Exception.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QImage>

#include <map>

using OfficeUnits::Bgr;
using OfficeUnits::Emu;
using OfficeUnits::Twips;

// The font and colour tables of the document, filled as pages use fonts and
// colours. Font 0 is the templates' default font, colour 0 "automatic".
class TRtfTables {
public:
    TRtfTables() { Font(TfrxFont().Name); }

    int Font(const QString& name) { return Index(fonts_, name); }
    int Color(const QColor& color) { return Index(colors_, color.rgb()) + 1; }

    QByteArray Rtf() const;

private:
    template <class TKey>
    static int Index(std::map<TKey, int>& table, const TKey& key)
    {
        return table.try_emplace(key, int(table.size())).first->second;
    }

    std::map<QString, int> fonts_;
    std::map<QRgb, int> colors_;
};

namespace {

QByteArray Number(qint64 value) { return QByteArray::number(value); }

// Text in RTF: the characters RTF reserves escaped, line breaks as \line,
// anything beyond ASCII as a Unicode escape followed by its Windows-1254
// byte (or '?') for readers that know no Unicode (\uc1).
QByteArray RtfText(QStringView text)
{
    QByteArray rtf;
    rtf.reserve(text.size());
    for (const QChar ch : text) {
        const char16_t c = ch.unicode();
        if (c == u'\n') {
            rtf += "\\line ";
        } else if (c == u'\t') {
            rtf += "\\tab ";
        } else if (c == u'\\' || c == u'{' || c == u'}') {
            rtf += '\\';
            rtf += char(c);
        } else if (c < 0x20) {
            continue;  // the \r of Windows line breaks, other control characters
        } else if (c < 0x80) {
            rtf += char(c);
        } else {
            rtf += "\\u" + Number(qint16(c));  // RTF takes signed 16-bit values
            bool exact = false;
            const QByteArray ansi = CodePage::ToAnsi(QStringView(&ch, 1), &exact);
            rtf += exact ? "\\'" + ansi.toHex() : QByteArray("?");
        }
    }
    return rtf;
}

// Drawing object kinds as RTF numbers them.
enum class TShapeType { Rectangle = 1, RoundRectangle = 2, Ellipse = 3, Line = 20, TextBox = 202 };

// One drawing object, placed by its bounding rectangle (mm) relative to the
// page; in front of the text, which does not flow around it.
class TShape {
public:
    TShape(TShapeType type, const QRectF& rect) : type_(type), rect_(rect.normalized()) {}

    TShape& Set(const char* name, const QByteArray& value)
    {
        properties_ += "{\\sp{\\sn " + QByteArray(name) + "}{\\sv " + value + "}}";
        return *this;
    }
    TShape& Set(const char* name, qint64 value) { return Set(name, Number(value)); }

    TShape& Stroke(const QColor& color, double width)
    {
        return Set("lineColor", Bgr(color)).Set("lineWidth", Emu(width));
    }
    TShape& NoStroke() { return Set("fLine", 0); }
    // An invalid colour leaves the shape transparent; a gradient runs from it.
    TShape& Fill(const QColor& color, const TfrxGradient& gradient = {})
    {
        if (!color.isValid())
            return Set("fFilled", 0);
        Set("fFilled", 1).Set("fillColor", Bgr(color));
        if (!gradient.Any())
            return *this;
        // A linear shade from fillColor to fillBackColor; its angle in 16.16 fixed-point degrees.
        const qint64 angle = gradient.Direction == TfrxGradientDirection::gdHorizontal ? -90 : 0;
        return Set("fillType", 7).Set("fillBackColor", Bgr(gradient.EndColor)).Set("fillAngle", angle * 65536)
            .Set("fillFocus", 100);
    }
    // A text box's content, with its distances (mm) from the box's edges.
    TShape& Text(const QByteArray& rtf, double left = 0, double top = 0, double right = 0)
    {
        text_ = rtf;
        return Set("dxTextLeft", Emu(left))
            .Set("dyTextTop", Emu(top))
            .Set("dxTextRight", Emu(right))
            .Set("dyTextBottom", 0);
    }

    QByteArray Rtf(int number) const
    {
        QByteArray rtf = "{\\shp{\\*\\shpinst\\shpleft" + Number(Twips(rect_.left())) + "\\shptop"
                         + Number(Twips(rect_.top())) + "\\shpright" + Number(Twips(rect_.right())) + "\\shpbottom"
                         + Number(Twips(rect_.bottom()))
                         + "\\shpfhdr0\\shpbxpage\\shpbypage\\shpwr3\\shpwrk0\\shpfblwtxt0\\shpz" + Number(number)
                         + "\\shplid" + Number(number) + "{\\sp{\\sn shapeType}{\\sv " + Number(int(type_)) + "}}"
                         + properties_;
        if (!text_.isNull())
            rtf += "{\\shptxt " + text_ + '}';
        return rtf + "}}\n";
    }

private:
    TShapeType type_;
    QRectF rect_;
    QByteArray properties_;
    QByteArray text_;
};

// Where a text's box goes and where in it the text begins (mm), laid out
// as the painter does: word processors agree on no vertical alignment of
// text boxes, and wrap the lines of every one.
class TTextLayout {
public:
    explicit TTextLayout(const TfrxTextItem& item) : box_(item.Rect)
    {
        constexpr double scale = 20;  // pixels per mm: fine enough for the font's whole pixel size
        const QFontMetricsF metrics(TfrxPagePainter::TextFont(item.Font, scale));
        const double width = std::max(0.0, item.Rect.width() - 2 * TfrxPagePainter::TextPadding);
        const int flags = TfrxPagePainter::TextFlags(item) & ~Qt::AlignVertical_Mask;
        const QSizeF text = metrics.boundingRect(QRectF(0, 0, width * scale, 1e6), flags, item.Text).size() / scale;
        if (!item.WordWrap && text.width() > width) {
            // As wide as the longest line, with a millimetre to spare, grown to the side the text runs over.
            const double extra = text.width() - width + 1;
            switch (item.HAlign) {
            case TfrxHAlign::haLeft:
            case TfrxHAlign::haBlock: box_.setRight(box_.right() + extra); break;
            case TfrxHAlign::haCenter: box_.adjust(-extra / 2, 0, extra / 2, 0); break;
            case TfrxHAlign::haRight: box_.setLeft(box_.left() - extra); break;
            }
        }
        const double room = std::max(0.0, item.Rect.height() - text.height());
        switch (item.VAlign) {
        case TfrxVAlign::vaTop: top_ = 0; break;
        case TfrxVAlign::vaCenter: top_ = room / 2; break;
        case TfrxVAlign::vaBottom: top_ = room; break;
        }
    }

    const QRectF& Box() const { return box_; }
    double Top() const { return top_; }

private:
    QRectF box_;
    double top_ = 0;
};

QByteArray Alignment(TfrxHAlign align)
{
    switch (align) {
    case TfrxHAlign::haLeft: return "\\ql";
    case TfrxHAlign::haCenter: return "\\qc";
    case TfrxHAlign::haRight: return "\\qr";
    case TfrxHAlign::haBlock: return "\\qj";
    }
    return "\\ql";
}

// Pictures decoded are embedded at no more than this resolution of the size they are shown at.
constexpr double PictureDpi = 300;

QByteArray Png(const QImage& image)
{
    QByteArray bytes;
    QBuffer buffer(&bytes);
    buffer.open(QIODevice::WriteOnly);
    image.save(&buffer, "PNG");
    return bytes;
}

// Writes one page's items as drawing objects, numbered on from `shapeCount`.
class TPageWriter {
public:
    TPageWriter(TRtfTables& tables, int& shapeCount) : tables_(tables), shapeCount_(shapeCount) {}

    const QByteArray& Rtf() const { return rtf_; }

    void operator()(const TfrxTextItem& item)
    {
        const TfrxFont& font = item.Font;
        QByteArray paragraph = "\\pard\\plain" + Alignment(item.HAlign) + "\\f" + Number(tables_.Font(font.Name))
                               + "\\fs" + Number(qRound(font.Size * 2)) + "\\cf" + Number(tables_.Color(font.Color));
        if (font.Bold)
            paragraph += "\\b";
        if (font.Italic)
            paragraph += "\\i";
        if (font.Underline)
            paragraph += "\\ul";
        paragraph += ' ' + RtfText(item.Text) + "\\par";
        // The fill of its own: a text box may be wider than the text's place.
        if (item.Fill.isValid())
            Add(TShape(TShapeType::Rectangle, item.Rect).Fill(item.Fill, item.Gradient).NoStroke());
        const TTextLayout layout(item);
        const double padding = TfrxPagePainter::TextPadding;
        Add(TShape(TShapeType::TextBox, layout.Box())
                .Fill(QColor())
                .NoStroke()
                .Text(paragraph, padding, layout.Top(), padding));
        AddFrame(item.Rect, item.Frame);
    }

    void operator()(const TfrxPictureItem& item)
    {
        const TfrxEmbeddedPicture embedded = TfrxPictureEmbedding::Embed(item, PictureDpi);
        if (embedded.IsNull()) {
            AddFrame(item.Rect, TfrxPagePainter::MissingPictureFrame(item));
            return;
        }
        // A JPEG as its own bytes, other pictures as PNG.
        const QRectF placed = TfrxPagePainter::PlacePicture(item, item.Rect, embedded.Natural);
        const bool jpeg = !embedded.Jpeg.isEmpty();
        AddPicture(jpeg ? "jpegblip" : "pngblip", jpeg ? embedded.Jpeg : Png(embedded.Image), embedded.Pixels, placed);
        AddFrame(item.Rect, item.Frame);
    }

    void operator()(const TfrxLineItem& item)
    {
        const QLineF& line = item.Line;
        TShape shape(TShapeType::Line, QRectF(line.p1(), line.p2()));
        // A line runs from the top left to the bottom right corner of its box unless flipped.
        if ((line.dx() < 0) != (line.dy() < 0))
            shape.Set("fFlipV", 1);
        Add(shape.Stroke(item.Color, item.Width));
    }

    void operator()(const TfrxShapeItem& item)
    {
        switch (item.Shape) {
        case TfrxShapeKind::skRectangle:
            Add(TShape(TShapeType::Rectangle, item.Rect).Stroke(item.Color, item.Width).Fill(item.Fill, item.Gradient));
            break;
        case TfrxShapeKind::skRoundRectangle: {
            // The painter's corners have a 2 mm radius; RTF gives it in 1/21600 of the shorter side.
            const double side = std::min(item.Rect.width(), item.Rect.height());
            const qint64 adjust = side > 0 ? std::min<qint64>(10'800, qRound64(2 * 21'600 / side)) : 0;
            Add(TShape(TShapeType::RoundRectangle, item.Rect)
                    .Set("adjustValue", adjust)
                    .Stroke(item.Color, item.Width)
                    .Fill(item.Fill, item.Gradient));
            break;
        }
        case TfrxShapeKind::skEllipse:
            Add(TShape(TShapeType::Ellipse, item.Rect).Stroke(item.Color, item.Width).Fill(item.Fill, item.Gradient));
            break;
        }
    }

    // As a picture: RTF readers draw no vector barcodes of their own.
    void operator()(const TfrxBarcodeItem& item)
    {
        const QImage image = TfrxPagePainter::BarcodeImage(item, PictureDpi);
        AddPicture("pngblip", Png(image), image.size(), item.Rect);
    }

private:
    // A picture of `kind` ("jpegblip", "pngblip") filling `placed`, in a text
    // box of its own: word processors keep text boxes in their order with
    // lines and shapes, where LibreOffice lifts picture objects above them all.
    void AddPicture(const char* kind, const QByteArray& bytes, QSize pixels, const QRectF& placed)
    {
        const QByteArray picture = QByteArray("{\\pict\\") + kind + "\\picw" + Number(pixels.width()) + "\\pich"
                                   + Number(pixels.height()) + "\\picwgoal" + Number(Twips(placed.width()))
                                   + "\\pichgoal" + Number(Twips(placed.height())) + ' ' + bytes.toHex() + '}';
        Add(TShape(TShapeType::TextBox, placed)
                .Fill(QColor())
                .NoStroke()
                .Text("\\pard\\plain\\fs2 " + picture + "\\par"));
    }

    void Add(const TShape& shape) { rtf_ += shape.Rtf(++shapeCount_); }

    // A frame of four edges is one rectangle, any other its edges as lines.
    void AddFrame(const QRectF& rect, const TfrxFrame& frame)
    {
        if (frame.Left && frame.Top && frame.Right && frame.Bottom) {
            Add(TShape(TShapeType::Rectangle, rect).Stroke(frame.Color, frame.Width).Fill(QColor()));
            return;
        }
        const std::pair<bool, QLineF> edges[] = {
            {frame.Left, {rect.topLeft(), rect.bottomLeft()}},
            {frame.Top, {rect.topLeft(), rect.topRight()}},
            {frame.Right, {rect.topRight(), rect.bottomRight()}},
            {frame.Bottom, {rect.bottomLeft(), rect.bottomRight()}},
        };
        for (const auto& [drawn, line] : edges) {
            if (drawn)
                (*this)(TfrxLineItem{line, frame.Color, frame.Width});
        }
    }

    TRtfTables& tables_;
    int& shapeCount_;
    QByteArray rtf_;
};

}  // namespace

QByteArray TRtfTables::Rtf() const
{
    std::vector<const QString*> fonts(fonts_.size());
    for (const auto& [name, index] : fonts_)
        fonts[index] = &name;
    QByteArray rtf = "{\\fonttbl";
    for (std::size_t i = 0; i < fonts.size(); ++i) {
        // A semicolon would end the name early.
        const QString name = QString(*fonts[i]).remove(u';');
        const QString family = TfrxPagePainter::FontFamily(name);
        // The template's font, and the one we print it with for readers that lack it.
        rtf += "{\\f" + Number(qint64(i)) + "\\fnil\\fcharset162 " + RtfText(name);
        if (family != name)
            rtf += "{\\*\\falt " + RtfText(family) + '}';
        rtf += ";}";
    }
    rtf += "}\n{\\colortbl;";
    std::vector<QRgb> colors(colors_.size());
    for (const auto& [rgb, index] : colors_)
        colors[index] = rgb;
    for (const QRgb rgb : colors)
        rtf += "\\red" + Number(qRed(rgb)) + "\\green" + Number(qGreen(rgb)) + "\\blue" + Number(qBlue(rgb)) + ';';
    return rtf + "}\n";
}

TfrxRtfExport::TfrxRtfExport(const QString& fileName) : file_(fileName), tables_(std::make_unique<TRtfTables>())
{
    if (!file_.open(QIODevice::WriteOnly) || !pages_.open())
        Fail(file_.isOpen() ? static_cast<const QFileDevice&>(pages_) : file_);
}

TfrxRtfExport::~TfrxRtfExport() = default;

void TfrxRtfExport::AddPage(TfrxPreparedPage&& page)
{
    if (pageCount_++ == 0)
        firstPage_ = page.Size;
    QByteArray rtf = pageCount_ == 1 ? "\\sectd" : "\\sect\\sectd";
    rtf += "\\sbkpage\\pgwsxn" + Number(Twips(page.Size.width())) + "\\pghsxn" + Number(Twips(page.Size.height()))
           + "\\marglsxn0\\margrsxn0\\margtsxn0\\margbsxn0";
    if (page.Size.width() > page.Size.height())
        rtf += "\\lndscpsxn";
    // The objects are anchored to the page's only paragraph, a tiny empty one.
    rtf += "\n\\pard\\plain\\fs2\n";
    TPageWriter writer(*tables_, shapeCount_);
    for (const TfrxDrawItem& item : page.Items)
        std::visit(writer, item);
    rtf += writer.Rtf() + "\\par\n";
    Write(pages_, rtf);
}

void TfrxRtfExport::Finish()
{
    QByteArray head = "{\\rtf1\\ansi\\ansicpg1254\\deff0\\uc1\n" + tables_->Rtf() + "\\paperw"
                      + Number(Twips(firstPage_.width())) + "\\paperh" + Number(Twips(firstPage_.height()))
                      + "\\margl0\\margr0\\margt0\\margb0";
    if (firstPage_.width() > firstPage_.height())
        head += "\\landscape";
    Write(file_, head + '\n');
    if (!pages_.seek(0))
        Fail(pages_);
    while (!pages_.atEnd()) {
        const QByteArray chunk = pages_.read(1 << 20);
        if (chunk.isEmpty())
            Fail(pages_);
        Write(file_, chunk);
    }
    Write(file_, "}\n");
    if (!file_.commit())
        Fail(file_);
}

void TfrxRtfExport::Write(QFileDevice& file, QByteArrayView bytes)
{
    if (file.write(bytes.data(), bytes.size()) != bytes.size())
        Fail(file);
}

void TfrxRtfExport::Fail(const QFileDevice& file) const
{
    // The temporary file's troubles are the document's: the user knows no other file.
    throw EFileError(QStringLiteral("\"%1\" dosyası yazılamadı: %2").arg(file_.fileName(), file.errorString()));
}
