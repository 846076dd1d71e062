#include "PdfExport.h"

#include "EmbeddedPicture.h"
#include "PdfTextLayout.h"

#include "platform/text/Exception.h"

#include <QSaveFile>

#include <cairo-pdf.h>

#include <atomic>
#include <condition_variable>
#include <cstring>
#include <deque>
#include <mutex>
#include <numbers>
#include <optional>
#include <thread>

namespace {

constexpr double Scale = TfrxPdfExport::Dpi / 25.4;  // device units per mm
constexpr double PointsPerUnit = 72 / TfrxPdfExport::Dpi;

template <typename T, void (*Destroy)(T*)>
struct TCairoDeleter {
    void operator()(T* object) const { Destroy(object); }
};
using TSurface = std::unique_ptr<cairo_surface_t, TCairoDeleter<cairo_surface_t, cairo_surface_destroy>>;
using TContext = std::unique_ptr<cairo_t, TCairoDeleter<cairo_t, cairo_destroy>>;

QRectF Scaled(const QRectF& mm)
{
    return {mm.left() * Scale, mm.top() * Scale, mm.width() * Scale, mm.height() * Scale};
}

void SetColor(cairo_t* cr, const QColor& color)
{
    cairo_set_source_rgba(cr, color.redF(), color.greenF(), color.blueF(), color.alphaF());
}

// The fill colour, or the gradient from it over `rect` (device units).
void SetFill(cairo_t* cr, const QRectF& rect, const QColor& fill, const TfrxGradient& gradient)
{
    if (!gradient.Any())
        return SetColor(cr, fill);
    const QPointF end = gradient.Direction == TfrxGradientDirection::gdHorizontal ? rect.topRight() : rect.bottomLeft();
    cairo_pattern_t* pattern = cairo_pattern_create_linear(rect.left(), rect.top(), end.x(), end.y());
    for (const auto& [offset, color] : {std::pair{0.0, fill}, std::pair{1.0, gradient.EndColor}})
        cairo_pattern_add_color_stop_rgba(pattern, offset, color.redF(), color.greenF(), color.blueF(), color.alphaF());
    cairo_set_source(cr, pattern);  // holds its own reference
    cairo_pattern_destroy(pattern);
}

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

// A page with its texts laid out, in the order of its text items (null for an empty text).
struct TLaidOutPage {
    TfrxPreparedPage Page;
    std::vector<std::shared_ptr<const TfrxLaidOutText>> Texts;
};

// The rectangle a text is laid out in: its place less the padding.
QRectF TextRect(const TfrxTextItem& item)
{
    const double padding = TfrxPagePainter::TextPadding * Scale;
    return Scaled(item.Rect).adjusted(padding, 0, -padding, 0);
}

TLaidOutPage LaidOut(TfrxPreparedPage&& page, TfrxTextLayouts& layouts)
{
    TLaidOutPage result{std::move(page), {}};
    for (const TfrxDrawItem& item : result.Page.Items) {
        if (const auto* text = std::get_if<TfrxTextItem>(&item))
            result.Texts.push_back(text->Text.isEmpty() ? nullptr : layouts.LaidOut(*text, TextRect(*text).size()));
    }
    return result;
}

// Draws one page's items, in device units with the origin at the page's top left corner.
class TItemWriter {
public:
    TItemWriter(cairo_t* cr, const TLaidOutPage& page) : cr_(cr), text_(page.Texts.begin()) {}

    void operator()(const TfrxTextItem& item)
    {
        const QRectF rect = Scaled(item.Rect);
        if (item.Fill.isValid()) {
            SetFill(cr_, rect, item.Fill, item.Gradient);
            cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_fill(cr_);
        }
        if (const std::shared_ptr<const TfrxLaidOutText>& text = *text_++)
            DrawText(*text, TextRect(item), item.Font.Color);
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
        if (placed.isEmpty()) {  // nothing to show, and a scale of 0 would stop cairo
            DrawFrame(rect, item.Frame);
            return;
        }
        const TSurface surface = PictureSurface(picture);
        if (cairo_surface_status(surface.get()) != CAIRO_STATUS_SUCCESS) {  // beyond cairo's 32,767 pixels a side
            DrawFrame(rect, TfrxPagePainter::MissingPictureFrame(item));
            return;
        }
        const QSizeF extent(cairo_image_surface_get_width(surface.get()),
                            cairo_image_surface_get_height(surface.get()));
        cairo_save(cr_);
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
            SetFill(cr_, rect, item.Fill, item.Gradient);
            cairo_fill_preserve(cr_);
        }
        Stroke(item.Color, item.Width);
    }

    // Vectors: each dark area a filled rectangle, sharp at any resolution.
    void operator()(const TfrxBarcodeItem& item) const
    {
        if (item.Fill.isValid()) {
            const QRectF rect = Scaled(item.Rect);
            SetColor(cr_, item.Fill);
            cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_fill(cr_);
        }
        SetColor(cr_, item.Color);
        for (const QRectF& bar : item.Bars) {
            const QRectF rect = Scaled(bar);
            cairo_rectangle(cr_, rect.x(), rect.y(), rect.width(), rect.height());
            cairo_fill(cr_);
        }
    }

private:
    void DrawText(const TfrxLaidOutText& text, const QRectF& rect, const QColor& color) const
    {
        cairo_save(cr_);
        cairo_translate(cr_, rect.x(), rect.y());
        if (text.Clipped) {
            cairo_rectangle(cr_, 0, 0, rect.width(), rect.height());
            cairo_clip(cr_);
        }
        SetColor(cr_, color);
        for (const TfrxLaidOutText::TRun& run : text.Runs) {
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
    std::vector<std::shared_ptr<const TfrxLaidOutText>>::const_iterator text_;  // of the next text item
};

// Pages handed from the thread that prepares them to the one that writes
// them, a few at a time.
class TPageQueue {
public:
    // Waits while the queue is full.
    void Push(TLaidOutPage&& page)
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return pages_.size() < Capacity; });
        pages_.push_back(std::move(page));
        changed_.notify_all();
    }

    // Waits for a page; none when the queue is closed and empty.
    std::optional<TLaidOutPage> Pop()
    {
        std::unique_lock lock(mutex_);
        changed_.wait(lock, [this] { return !pages_.empty() || closed_; });
        if (pages_.empty())
            return std::nullopt;
        TLaidOutPage page = std::move(pages_.front());
        pages_.pop_front();
        changed_.notify_all();
        return page;
    }

    void Close()
    {
        const std::lock_guard lock(mutex_);
        closed_ = true;
        changed_.notify_all();
    }

private:
    static constexpr std::size_t Capacity = 8;

    std::mutex mutex_;
    std::condition_variable changed_;
    std::deque<TLaidOutPage> pages_;
    bool closed_ = false;
};

}  // namespace

// The file and the PDF surface that streams into it. The pages' texts are
// laid out where the report prepares them; a thread of its own draws them
// with cairo, so that both run at once. A failure of the writing thread
// shows at the next page or at the end.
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
        writer_ = std::jthread([this] { WritePages(); });
    }

    ~TDocument() { StopWriting(); }

    void AddPage(TfrxPreparedPage&& page)
    {
        CheckWriter();
        queue_.Push(LaidOut(std::move(page), layouts_));
    }

    void Finish()
    {
        StopWriting();
        CheckWriter();
        context_.reset();
        cairo_surface_finish(surface_.get());
        Check(cairo_surface_status(surface_.get()));
        if (!file_.commit())
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" dosyası yazılamadı (%2)")
                                 .arg(file_.fileName(), file_.errorString()));
    }

private:
    // The writing thread: draws the pages as they come; after a failure it
    // only takes them off the queue.
    void WritePages()
    {
        int pages = 0;
        while (std::optional<TLaidOutPage> page = queue_.Pop()) {
            if (failed_)
                continue;
            cairo_t* cr = context_.get();
            if (pages++ > 0) {
                cairo_show_page(cr);
                const QSizeF points = page->Page.Size * Scale * PointsPerUnit;
                cairo_pdf_surface_set_size(surface_.get(), points.width(), points.height());
            }
            cairo_save(cr);
            cairo_scale(cr, PointsPerUnit, PointsPerUnit);
            TItemWriter writer(cr, *page);
            for (const TfrxDrawItem& item : page->Page.Items)
                std::visit(writer, item);
            cairo_restore(cr);
            if (cairo_status(cr) != CAIRO_STATUS_SUCCESS)
                failed_ = true;
        }
    }

    void StopWriting()
    {
        queue_.Close();
        if (writer_.joinable())
            writer_.join();
    }

    void CheckWriter() const
    {
        if (failed_)
            Check(cairo_status(context_.get()));
    }

    void Check(cairo_status_t status) const
    {
        if (status != CAIRO_STATUS_SUCCESS)
            throw EFileError(QStringLiteral("Rapor yazdırılamıyor: \"%1\" dosyası yazılamadı (%2)")
                                 .arg(file_.fileName(), QString::fromUtf8(cairo_status_to_string(status))));
    }

    static cairo_status_t Write(void* closure, const unsigned char* data, unsigned int length)
    {
        auto* document = static_cast<TDocument*>(closure);
        const qint64 written = document->file_.write(reinterpret_cast<const char*>(data), length);
        return written == qint64(length) ? CAIRO_STATUS_SUCCESS : CAIRO_STATUS_WRITE_ERROR;
    }

    QSaveFile file_;
    TfrxTextLayouts layouts_{Scale};  // its font faces outlive the surface, which uses them until it is finished
    TSurface surface_;
    TContext context_;
    TPageQueue queue_;
    std::atomic<bool> failed_ = false;
    std::jthread writer_;  // the last member: it stops first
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
    document_->AddPage(std::move(page));
}

void TfrxPdfExport::Finish()
{
    if (document_)
        document_->Finish();
}
