#include "PdfExport.h"

#include "EmbeddedPicture.h"

#include "platform/text/Exception.h"

#include <QFontMetricsF>
#include <QGlyphRun>
#include <QHash>
#include <QRawFont>
#include <QSaveFile>
#include <QTextLayout>

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <cairo.h>
#include <fontconfig/fontconfig.h>

#include <cmath>
#include <numbers>

namespace {

constexpr double Scale = TfrxPdfExport::Dpi / 25.4;  // device units per mm
constexpr double PointsPerUnit = 72 / TfrxPdfExport::Dpi;

template <typename T, void (*Destroy)(T*)>
struct TCairoDeleter {
    void operator()(T* object) const { Destroy(object); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TCairoDeleter<cairo_surface_t, cairo_surface_destroy>>;
using TContext = std::unique_ptr<cairo_t, TCairoDeleter<cairo_t, cairo_destroy>>;
using TFontFace = std::unique_ptr<cairo_font_face_t, TCairoDeleter<cairo_font_face_t, cairo_font_face_destroy>>;
using TPattern = std::unique_ptr<FcPattern, TCairoDeleter<FcPattern, FcPatternDestroy>>;

QRectF Scaled(const QRectF& mm)
{
    return {mm.left() * Scale, mm.top() * Scale, mm.width() * Scale, mm.height() * Scale};
}

void SetColor(cairo_t* cr, const QColor& color)
{
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// The font files the painter's glyphs come from, as cairo font faces: Qt
// finds them through fontconfig, so fontconfig names the same file, and
// the glyph numbers of Qt's layout are valid in it.
class TFontFaces {
public:
    cairo_font_face_t* Face(const QRawFont& font)
    {
        const QString key = font.familyName() + u'\n' + font.styleName();
        auto found = faces_.find(key);
        if (found == faces_.end())
            found = faces_.emplace(key, Match(font)).first;
        return found->second.get();
    }

private:
    static TFontFace Match(const QRawFont& font)
    {
        const TPattern pattern(FcPatternCreate());
        FcPatternAddString(pattern.get(), FC_FAMILY, reinterpret_cast<const FcChar8*>(font.familyName().toUtf8().constData()));
        FcPatternAddString(pattern.get(), FC_STYLE, reinterpret_cast<const FcChar8*>(font.styleName().toUtf8().constData()));
        FcConfigSubstitute(nullptr, pattern.get(), FcMatchPattern);
        FcDefaultSubstitute(pattern.get());
        FcResult result = FcResultNoMatch;
        const TPattern match(FcFontMatch(nullptr, pattern.get(), &result));
        if (!match)
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" yazı tipi bulunamadı").arg(font.familyName()));
        return TFontFace(cairo_ft_font_face_create_for_pattern(match.get()));
    }

    std::map<QString, TFontFace> faces_;
};

// A text laid out in its rectangle, positions in device units from the rectangle's top left corner.
struct TLaidOutText {
    struct TRun {
        cairo_font_face_t* Face;
        double PixelSize;
        std::vector<cairo_glyph_t> Glyphs;
    };
    std::vector<TRun> Runs;
    std::vector<QRectF> Underlines;
    bool Clipped = false;  // it runs over the rectangle
};

// What makes two texts lay out alike: not their colour.
struct TTextKey {
    QString Text;
    QString FontName;
    double FontSize;
    int Style;
    QSizeF Size;
    int Flags;

    bool operator==(const TTextKey&) const = default;
};

size_t qHash(const TTextKey& key, size_t seed = 0)
{
    return qHashMulti(seed, key.Text, key.FontName, key.FontSize, key.Style, key.Size.width(), key.Size.height(),
                      key.Flags);
}

// Lays texts out as QPainter::drawText does with the same flags: lines on
// whole units one under another, the block aligned vertically in the
// rectangle, each line horizontally, clipped where it runs over. The
// layouts are kept: most texts of a certificate (the labels) come again on
// every page.
class TTextLayouts {
public:
    const TLaidOutText& LaidOut(const TfrxTextItem& item, QSizeF size)
    {
        const TfrxFont& font = item.Font;
        TTextKey key{item.Text, font.Name, font.Size, font.Bold | font.Italic << 1 | font.Underline << 2, size,
                     TfrxPagePainter::TextFlags(item)};
        auto found = layouts_.find(key);
        if (found == layouts_.end()) {
            if (layouts_.size() >= MaxKept)
                layouts_.clear();
            found = layouts_.emplace(std::move(key), LayOut(item, size));
        }
        return found.value();
    }

private:
    static constexpr qsizetype MaxKept = 4096;

    TLaidOutText LayOut(const TfrxTextItem& item, QSizeF size)
    {
        const QFont font = TfrxPagePainter::TextFont(item.Font, Scale);
        QString text = item.Text;
        text.replace(u'\n', QChar::LineSeparator);
        QTextLayout layout(text, font);
        QTextOption option;
        option.setWrapMode(item.WordWrap ? QTextOption::WordWrap : QTextOption::ManualWrap);
        option.setAlignment(item.HAlign == TfrxHAlign::haBlock ? Qt::AlignJustify : Qt::AlignLeft);
        if (!item.WordWrap)
            option.setFlags(QTextOption::IncludeTrailingSpaces);
        layout.setTextOption(option);
        const double lineWidth = item.WordWrap ? std::max(0.0, size.width()) : double(0x01000000);
        const double leading = QFontMetricsF(font).leading();
        double height = -leading;
        double width = 0;
        layout.beginLayout();
        for (QTextLine line = layout.createLine(); line.isValid(); line = layout.createLine()) {
            line.setLineWidth(lineWidth);
            height = std::ceil(height + leading);
            line.setPosition(QPointF(0, height));
            height += line.height();
            width = std::max(width, line.naturalTextWidth());
        }
        layout.endLayout();

        TLaidOutText result;
        result.Clipped = size.width() < width || size.height() < height;
        double top = 0;
        if (item.VAlign == TfrxVAlign::vaBottom)
            top = size.height() - height;
        else if (item.VAlign == TfrxVAlign::vaCenter)
            top = (size.height() - height) / 2;
        for (int i = 0; i < layout.lineCount(); ++i) {
            const QTextLine line = layout.lineAt(i);
            double left = 0;
            if (item.HAlign == TfrxHAlign::haRight)
                left = size.width() - line.horizontalAdvance();
            else if (item.HAlign == TfrxHAlign::haCenter)
                left = (size.width() - line.horizontalAdvance()) / 2;
            for (const QGlyphRun& run : line.glyphRuns())
                Add(result, run, QPointF(left, top));
        }
        return result;
    }

    void Add(TLaidOutText& text, const QGlyphRun& run, QPointF origin)
    {
        const QRawFont font = run.rawFont();
        const QList<quint32> indexes = run.glyphIndexes();
        const QList<QPointF> positions = run.positions();
        if (indexes.isEmpty())
            return;
        TLaidOutText::TRun& out = text.Runs.emplace_back(TLaidOutText::TRun{faces_.Face(font), font.pixelSize(), {}});
        out.Glyphs.reserve(indexes.size());
        for (qsizetype i = 0; i < indexes.size(); ++i)
            out.Glyphs.push_back({indexes[i], origin.x() + positions[i].x(), origin.y() + positions[i].y()});
        if (run.underline()) {
            const QRectF bounds = run.boundingRect().translated(origin);
            text.Underlines.emplace_back(bounds.left(), origin.y() + positions.first().y() + font.underlinePosition(),
                                         bounds.width(), std::max(1.0, font.lineThickness()));
        }
    }

    TFontFaces faces_;
    QHash<TTextKey, TLaidOutText> layouts_;
};

// A picture as a cairo surface: a JPEG carries its bytes as MIME data,
// which the PDF surface embeds in place of the pixels, stretched over the
// surface's extent; one pixel stands in for them.
TSurface PictureSurface(const TfrxEmbeddedPicture& picture)
{
    if (picture.Jpeg.isEmpty()) {
        const QImage image = picture.Image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
        TSurface surface(cairo_image_surface_create(CAIRO_FORMAT_ARGB32, image.width(), image.height()));
        cairo_surface_flush(surface.get());
        unsigned char* data = cairo_image_surface_get_data(surface.get());
        const int stride = cairo_image_surface_get_stride(surface.get());
        for (int y = 0; y < image.height(); ++y)
            std::memcpy(data + y * stride, image.constScanLine(y), std::size_t(image.width()) * 4);
        cairo_surface_mark_dirty(surface.get());
        return surface;
    }
    TSurface surface(cairo_image_surface_create(CAIRO_FORMAT_RGB24, 1, 1));
    auto* bytes = new QByteArray(picture.Jpeg);  // shares the data; cairo releases it with the surface
    cairo_surface_set_mime_data(
        surface.get(), CAIRO_MIME_TYPE_JPEG, reinterpret_cast<const unsigned char*>(bytes->constData()),
        static_cast<unsigned long>(bytes->size()), [](void* data) { delete static_cast<QByteArray*>(data); }, bytes);
    return surface;
}

// Draws one page's items, in device units with the origin at the page's top left corner.
class TItemWriter {
public:
    TItemWriter(cairo_t* cr, TTextLayouts& texts) : cr_(cr), texts_(texts) {}

    void operator()(const TfrxTextItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        if (item.Fill.isValid()) {
            SetColor(cr_, item.Fill);
            cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_fill(cr_);
        }
        const double padding = TfrxPagePainter::TextPadding * Scale;
        DrawText(item, rect.adjusted(padding, 0, -padding, 0));
        DrawFrame(rect, item.Frame);
    }

    void operator()(const TfrxPictureItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        const TfrxEmbeddedPicture picture = TfrxPictureEmbedding::Embed(item, TfrxPdfExport::Dpi);
        if (picture.IsNull()) {
            DrawFrame(rect, TfrxPagePainter::MissingPictureFrame(item));
            return;
        }
        // Pictures that are not stretched show a device unit per pixel, as painted on a printer.
        const QRectF placed = TfrxPagePainter::PlacePicture(item, rect, picture.Pixels);
        const TSurface surface = PictureSurface(picture);
        const QSizeF extent(cairo_image_surface_get_width(surface.get()), cairo_image_surface_get_height(surface.get()));
        cairo_save(cr_);
        cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
        cairo_clip(cr_);
        cairo_translate(cr_, placed.x(), placed.y());
        cairo_scale(cr_, placed.width() / extent.width(), placed.height() / extent.height());
        cairo_set_source_surface(cr_, surface.get(), 0, 0);
        cairo_pattern_set_filter(cairo_get_source(cr_), CAIRO_FILTER_GOOD);
        cairo_rectangle(cr_, 0, 0, extent.width(), extent.height());
        cairo_fill(cr_);
        cairo_restore(cr_);
        DrawFrame(rect, item.Frame);
    }

    void operator()(const TfrxLineItem& item) const
    {
        cairo_move_to(cr_, item.Line.x1() * Scale, item.Line.y1() * Scale);
        cairo_line_to(cr_, item.Line.x2() * Scale, item.Line.y2() * Scale);
        Stroke(item.Color, item.Width);
    }

    void operator()(const TfrxShapeItem& item) const
    {
        const QRectF rect = Scaled(item.Rect);
        switch (item.Shape) {
        case TfrxShapeKind::skRectangle:
            cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
            break;
        case TfrxShapeKind::skRoundRectangle:
            RoundedRectangle(rect, 2 * Scale);
            break;
        case TfrxShapeKind::skEllipse:
            cairo_save(cr_);
            cairo_translate(cr_, rect.center().x(), rect.center().y());
            cairo_scale(cr_, std::max(rect.width(), 1e-3) / 2, std::max(rect.height(), 1e-3) / 2);
            cairo_new_sub_path(cr_);
            cairo_arc(cr_, 0, 0, 1, 0, 2 * std::numbers::pi);
            cairo_close_path(cr_);
            cairo_restore(cr_);
            break;
        }
        if (item.Fill.isValid()) {
            SetColor(cr_, item.Fill);
            cairo_fill_preserve(cr_);
        }
        Stroke(item.Color, item.Width);
    }

private:
    void DrawText(const TfrxTextItem& item, const QRectF& rect) const
    {
        if (item.Text.isEmpty())
            return;
        const TLaidOutText& text = texts_.LaidOut(item, rect.size());
        cairo_save(cr_);
        cairo_translate(cr_, rect.x(), rect.y());
        if (text.Clipped) {
            cairo_rectangle(cr_, 0, 0, rect.width(), rect.height());
            cairo_clip(cr_);
        }
        SetColor(cr_, item.Font.Color);
        for (const TLaidOutText::TRun& run : text.Runs) {
            cairo_set_font_face(cr_, run.Face);
            cairo_set_font_size(cr_, run.PixelSize);
            cairo_show_glyphs(cr_, run.Glyphs.data(), int(run.Glyphs.size()));
        }
        for (const QRectF& underline : text.Underlines)
            cairo_rectangle(cr_, underline.x(), underline.y(), underline.width(), underline.height());
        cairo_fill(cr_);
        cairo_restore(cr_);
    }

    void DrawFrame(const QRectF& rect, const TfrxFrame& frame) const
    {
        if (!frame.Any())
            return;
        const auto edge = [this](QPointF from, QPointF to) {
            cairo_move_to(cr_, from.x(), from.y());
            cairo_line_to(cr_, to.x(), to.y());
        };
        if (frame.Left)
            edge(rect.topLeft(), rect.bottomLeft());
        if (frame.Top)
            edge(rect.topLeft(), rect.topRight());
        if (frame.Right)
            edge(rect.topRight(), rect.bottomRight());
        if (frame.Bottom)
            edge(rect.bottomLeft(), rect.bottomRight());
        Stroke(frame.Color, frame.Width);
    }

    void RoundedRectangle(const QRectF& rect, double radius) const
    {
        const double r = std::min({radius, rect.width() / 2, rect.height() / 2});
        constexpr double quarter = std::numbers::pi / 2;
        cairo_new_sub_path(cr_);
        cairo_arc(cr_, rect.right() - r, rect.top() + r, r, -quarter, 0);
        cairo_arc(cr_, rect.right() - r, rect.bottom() - r, r, 0, quarter);
        cairo_arc(cr_, rect.left() + r, rect.bottom() - r, r, quarter, 2 * quarter);
        cairo_arc(cr_, rect.left() + r, rect.top() + r, r, 2 * quarter, 3 * quarter);
        cairo_close_path(cr_);
    }

    // Strokes the current path with a pen of `width` mm, square caps and
    // bevelled joins as Qt's default pen; a width of 0 is the thinnest line.
    void Stroke(const QColor& color, double width) const
    {
        SetColor(cr_, color);
        cairo_set_line_width(cr_, std::max(width * Scale, 1.0));
        cairo_set_line_cap(cr_, CAIRO_LINE_CAP_SQUARE);
        cairo_set_line_join(cr_, CAIRO_LINE_JOIN_BEVEL);
        cairo_stroke(cr_);
    }

    cairo_t* cr_;
    TTextLayouts& texts_;
};

}  // namespace

// The file, the PDF surface that streams into it and the fonts used so far.
class TfrxPdfExport::TDocument {
public:
    TDocument(const QString& fileName, const TfrxReportOptions& options, QSizeF firstPage) : file_(fileName)
    {
        if (!file_.open(QIODevice::WriteOnly))
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" dosyası açılamadı (%2)")
                                 .arg(fileName, file_.errorString()));
        const QSizeF points = firstPage * Scale * PointsPerUnit;
        surface_.reset(cairo_pdf_surface_create_for_stream(&TDocument::Write, this, points.width(), points.height()));
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_TITLE, options.Name.toUtf8().constData());
        cairo_pdf_surface_set_metadata(surface_.get(), CAIRO_PDF_METADATA_CREATOR, options.Author.toUtf8().constData());
        context_.reset(cairo_create(surface_.get()));
    }

    void AddPage(const TfrxPreparedPage& page)
    {
        if (pages_++ > 0) {
            cairo_show_page(context_.get());
            const QSizeF points = page.Size * Scale * PointsPerUnit;
            cairo_pdf_surface_set_size(surface_.get(), points.width(), points.height());
        }
        cairo_t* cr = context_.get();
        cairo_save(cr);
        cairo_scale(cr, PointsPerUnit, PointsPerUnit);
        const TItemWriter writer(cr, texts_);
        for (const TfrxDrawItem& item : page.Items)
            std::visit(writer, item);
        cairo_restore(cr);
        Check();
    }

    void Finish()
    {
        context_.reset();
        cairo_surface_finish(surface_.get());
        Check();
        if (!file_.commit())
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" dosyası yazılamadı (%2)")
                                 .arg(file_.fileName(), file_.errorString()));
    }

private:
    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* document = static_cast<TDocument*>(closure);
        const qint64 written = document->file_.write(reinterpret_cast<const char*>(data), length);
        return written == qint64(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    void Check() const
    {
        const cairo_status_t status = context_ ? cairo_status(context_.get()) : cairo_surface_status(surface_.get());
        if (status != CAIRO_STATUS_SUCCESS)
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" dosyası yazılamadı (%2)")
                                 .arg(file_.fileName(), QString::fromUtf8(cairo_status_to_string(status))));
    }

    QSaveFile file_;
    TTextLayouts texts_;  // its font faces outlive the surface, which uses them until it is finished
    TSurface surface_;
    TContext context_;
    int pages_ = 0;
};

TfrxPdfExport::TfrxPdfExport(const QString& fileName, const TfrxReportOptions& options)
    : fileName_(fileName), options_(options)
{
}

TfrxPdfExport::~TfrxPdfExport() = default;

void TfrxPdfExport::AddPage(TfrxPreparedPage&& page)
{
    if (!document_)
        document_ = std::make_unique<TDocument>(fileName_, options_, page.Size);
    document_->AddPage(page);
}

void TfrxPdfExport::Finish()
{
    if (document_)
        document_->Finish();
}
