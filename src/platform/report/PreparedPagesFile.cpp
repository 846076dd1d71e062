/*
 * Serialises prepared pages to a byte array and reads them back. The format is a magic tag and
 * version, then a table of picture bytes with each picture stored once. After that come the pages,
 * each with its size, tagged items and outline entries. TWriter and TReader must handle every
 * field in the same order. The reader checks each value it reads and throws ETemplateError on
 * truncated, out-of-range, unknown or trailing data.
 */
#include "PreparedPagesFile.h"

#include "TemplateFile.h"

#include <QBuffer>
#include <QDataStream>
#include <QHash>

#include <cmath>
#include <tuple>

namespace {

// A file starts with these eight bytes, written raw without a length.
const QByteArray Magic = QByteArrayLiteral("PRVPAGES");
// The reader compares the version for equality, so files of any other version are refused.
constexpr quint16 Version = 1;
// Lengths, sizes and positions are bounded as in templates.
constexpr double MaxNumber = 100'000;
// Groups inside groups: far more than any report nests.
constexpr qint32 MaxLevel = 1024;

// Written as a quint8 before each item. The reader accepts values up to Barcode, so the order of
// these values is part of the format.
enum class TItemTag : quint8 { Text, Picture, Line, Shape, Barcode };

// Both sides fix the stream version and the double precision, so the bytes do not depend on the
// stream's defaults.
QDataStream& Stream(QDataStream& stream)
{
    stream.setVersion(QDataStream::Qt_6_0);
    stream.setFloatingPointPrecision(QDataStream::DoublePrecision);
    return stream;
}

class TWriter {
public:
    explicit TWriter(QByteArray& bytes) : stream_(&bytes, QIODevice::WriteOnly) { Stream(stream_); }

    void Pages(const std::vector<TfrxPreparedPage>& pages)
    {
        stream_.writeRawData(Magic.constData(), int(Magic.size()));
        stream_ << Version;
        // The same picture on many pages (a logo, a background) is written once.
        std::vector<QByteArray> pictures;
        // Pictures are deduplicated by their bytes and numbered in order of first appearance;
        // items then refer to that number.
        for (const TfrxPreparedPage& page : pages)
            for (const TfrxDrawItem& item : page.Items)
                if (const auto* picture = std::get_if<TfrxPictureItem>(&item);
                    picture && !pictureIndex_.contains(picture->Picture)) {
                    pictureIndex_.insert(picture->Picture, quint32(pictures.size()));
                    pictures.push_back(picture->Picture);
                }
        stream_ << quint32(pictures.size());
        for (const QByteArray& picture : pictures)
            Bytes(picture);
        stream_ << quint32(pages.size());
        for (const TfrxPreparedPage& page : pages) {
            // Writes page width, height and item count, then each item through the operator()
            // overloads below.
            stream_ << page.Size.width() << page.Size.height() << quint32(page.Items.size());
            for (const TfrxDrawItem& item : page.Items)
                std::visit(*this, item);
            stream_ << quint32(page.Outline.size());
            for (const TfrxOutlineEntry& entry : page.Outline) {
                Text(entry.Text);
                stream_ << qint32(entry.Level) << entry.Top;
            }
        }
    }

    void operator()(const TfrxTextItem& item)
    {
        stream_ << quint8(TItemTag::Text) << item.Rect;
        Text(item.Text);
        Text(item.Font.Name);
        // Bold, italic and underline go into bits 0 to 2; the two alignments and WordWrap are each
        // written as one byte.
        stream_ << item.Font.Size << Flags({item.Font.Bold, item.Font.Italic, item.Font.Underline})
                << item.Font.Color << quint8(item.HAlign) << quint8(item.VAlign) << quint8(item.WordWrap);
        Frame(item.Frame);
        stream_ << item.Fill;
        Gradient(item.Gradient);
    }

    void operator()(const TfrxPictureItem& item)
    {
        // Pages fills pictureIndex_ from every picture item before any item is written, so each
        // lookup here finds its number.
        stream_ << quint8(TItemTag::Picture) << item.Rect << pictureIndex_.value(item.Picture)
                << Flags({item.Stretched, item.KeepAspectRatio, item.Center});
        Frame(item.Frame);
    }

    void operator()(const TfrxLineItem& item)
    {
        // The line's two points go out as four doubles, which the reader takes back as a
        // rectangle.
        stream_ << quint8(TItemTag::Line) << item.Line << item.Color << item.Width;
    }

    void operator()(const TfrxShapeItem& item)
    {
        stream_ << quint8(TItemTag::Shape) << item.Rect << quint8(item.Shape) << item.Color << item.Width
                << item.Fill;
        Gradient(item.Gradient);
    }

    void operator()(const TfrxBarcodeItem& item)
    {
        stream_ << quint8(TItemTag::Barcode) << item.Rect;
        Text(item.Text);
        stream_ << quint32(item.Bars.size());
        for (const QRectF& bar : item.Bars)
            stream_ << bar;
        stream_ << item.Color << item.Fill;
    }

private:
    // Packs the flags low bit first: {true, false, true} gives 0b101 = 5.
    static quint8 Flags(std::initializer_list<bool> flags)
    {
        quint8 bits = 0;
        quint8 bit = 1;
        for (const bool flag : flags) {
            if (flag)
                bits |= bit;
            bit <<= 1;
        }
        return bits;
    }

    void Bytes(const QByteArray& bytes)
    {
        // Writes a quint32 length, then the raw bytes; Text stores strings as UTF-8 this way.
        stream_ << quint32(bytes.size());
        stream_.writeRawData(bytes.constData(), int(bytes.size()));
    }

    void Text(const QString& text) { Bytes(text.toUtf8()); }

    void Gradient(const TfrxGradient& gradient) { stream_ << gradient.EndColor << quint8(gradient.Direction); }

    void Frame(const TfrxFrame& frame)
    {
        stream_ << Flags({frame.Left, frame.Top, frame.Right, frame.Bottom}) << frame.Color << frame.Width;
    }

    QDataStream stream_;
    QHash<QByteArray, quint32> pictureIndex_;
};

class TReader {
public:
    // buffer_ is declared before stream_, so it already exists when the stream takes its address.
    // The data is set and the buffer opened before any read.
    explicit TReader(const QByteArray& bytes) : stream_(&buffer_)
    {
        buffer_.setData(bytes);
        buffer_.open(QIODevice::ReadOnly);
        Stream(stream_);
    }

    std::vector<TfrxPreparedPage> Pages()
    {
        QByteArray magic(Magic.size(), Qt::Uninitialized);
        // A short read or a different tag means the bytes are not a prepared pages file.
        if (stream_.readRawData(magic.data(), int(magic.size())) != Magic.size() || magic != Magic)
            Fail(QStringLiteral("hazır rapor sayfaları dosyası değil"));
        if (Get<quint16>() != Version)
            Fail(QStringLiteral("bu sürüm okuyamıyor"));
        // The picture table comes before the pages, so picture items can refer back to it by
        // index.
        for (quint32 n = Count(); n > 0; --n)
            pictures_.push_back(Bytes());
        std::vector<TfrxPreparedPage> pages;
        for (quint32 n = Count(); n > 0; --n)
            pages.push_back(Page());
        // Bytes left after the last page are refused, so a file must match its counts exactly.
        if (!buffer_.atEnd())
            Fail(QStringLiteral("sayfalardan sonra fazladan veri var"));
        return pages;
    }

private:
    [[noreturn]] static void Fail(const QString& why)
    {
        throw ETemplateError(QStringLiteral("Dosya okunamadı: %1.").arg(why));
    }

    template <typename T>
    T Get()
    {
        // A short read leaves the stream status bad, so the first failure throws here.
        T value{};
        stream_ >> value;
        if (stream_.status() != QDataStream::Ok)
            Fail(QStringLiteral("dosya yarıda kesilmiş"));
        return value;
    }

    // A count of things each of which takes at least one byte.
    quint32 Count()
    {
        // Each counted thing takes at least one byte, so a count above the bytes left cannot be
        // right. Refusing it also bounds allocations such as the one in Bytes.
        const auto count = Get<quint32>();
        if (count > buffer_.bytesAvailable())
            Fail(QStringLiteral("bir sayı dosyanın boyunu aşıyor"));
        return count;
    }

    double Number()
    {
        const auto value = Get<double>();
        // NaN, infinities and values beyond ±100000 are refused.
        if (!std::isfinite(value) || std::abs(value) > MaxNumber)
            Fail(QStringLiteral("bir ölçü sınırların dışında"));
        return value;
    }

    QRectF Rect()
    {
        const double left = Number();
        const double top = Number();
        const double width = Number();
        return {left, top, width, Number()};
    }

    template <typename E>
    E Enum(E last)
    {
        // Accepts values from 0 up to `last`, the enum's last value.
        const auto value = Get<quint8>();
        if (value > quint8(last))
            Fail(QStringLiteral("bilinmeyen bir değer var"));
        return E(value);
    }

    std::tuple<bool, bool, bool, bool> Flags()
    {
        // Four bits are read, low bit first, and higher bits are ignored. Items with three flags
        // drop the fourth with std::ignore.
        const auto bits = Get<quint8>();
        return {(bits & 1) != 0, (bits & 2) != 0, (bits & 4) != 0, (bits & 8) != 0};
    }

    QColor Color()
    {
        const auto color = Get<QColor>();
        // Only colour specs listed here are accepted; any other spec read from the bytes fails.
        switch (color.spec()) {
        case QColor::Invalid:
        case QColor::Rgb:
        case QColor::Hsv:
        case QColor::Cmyk:
        case QColor::Hsl:
        case QColor::ExtendedRgb:
            return color;
        }
        Fail(QStringLiteral("bir renk okunamadı"));
    }

    QByteArray Bytes()
    {
        const quint32 size = Count();
        // Count has already checked the size against the bytes left, so this allocation is no
        // larger than the remaining data.
        QByteArray bytes(qsizetype(size), Qt::Uninitialized);
        if (stream_.readRawData(bytes.data(), int(size)) != int(size))
            Fail(QStringLiteral("dosya yarıda kesilmiş"));
        return bytes;
    }

    QString Text() { return QString::fromUtf8(Bytes()); }

    TfrxFrame Frame()
    {
        TfrxFrame frame;
        // Sides are bits 0 to 3 in the order left, top, right, bottom, matching TWriter::Frame.
        std::tie(frame.Left, frame.Top, frame.Right, frame.Bottom) = Flags();
        frame.Color = Color();
        frame.Width = Number();
        return frame;
    }

    TfrxGradient Gradient()
    {
        TfrxGradient gradient;
        gradient.EndColor = Color();
        // The direction byte may not exceed gdHorizontal.
        gradient.Direction = Enum(TfrxGradientDirection::gdHorizontal);
        return gradient;
    }

    TfrxPreparedPage Page()
    {
        TfrxPreparedPage page;
        const double width = Number();
        // Width is read first because reads must follow the written order.
        page.Size = QSizeF(width, Number());
        for (quint32 n = Count(); n > 0; --n)
            page.Items.push_back(Item());
        for (quint32 n = Count(); n > 0; --n) {
            TfrxOutlineEntry& entry = page.Outline.emplace_back();
            entry.Text = Text();
            entry.Level = Get<qint32>();
            // Levels outside 0 to MaxLevel are refused.
            if (entry.Level < 0 || entry.Level > MaxLevel)
                Fail(QStringLiteral("bir içindekiler düzeyi sınırların dışında"));
            entry.Top = Number();
        }
        return page;
    }

    TfrxDrawItem Item()
    {
        // The tag picks the item's layout; Shape leaves the switch and is read after it.
        switch (Enum(TItemTag::Barcode)) {
        case TItemTag::Text: {
            TfrxTextItem item;
            item.Rect = Rect();
            item.Text = Text();
            item.Font.Name = Text();
            item.Font.Size = Number();
            std::tie(item.Font.Bold, item.Font.Italic, item.Font.Underline, std::ignore) = Flags();
            item.Font.Color = Color();
            item.HAlign = Enum(TfrxHAlign::haBlock);
            item.VAlign = Enum(TfrxVAlign::vaBottom);
            item.WordWrap = Get<quint8>() != 0;
            item.Frame = Frame();
            item.Fill = Color();
            item.Gradient = Gradient();
            return item;
        }
        case TItemTag::Picture: {
            TfrxPictureItem item;
            item.Rect = Rect();
            const auto index = Get<quint32>();
            // An index must name a picture in the table read before the pages.
            if (index >= pictures_.size())
                Fail(QStringLiteral("olmayan bir resim anılıyor"));
            item.Picture = pictures_[index];
            std::tie(item.Stretched, item.KeepAspectRatio, item.Center, std::ignore) = Flags();
            item.Frame = Frame();
            return item;
        }
        case TItemTag::Line: {
            TfrxLineItem item;
            const QRectF ends = Rect();  // x1, y1, x2, y2 as written
            // The first two numbers are the first point, the last two the second.
            item.Line = QLineF(ends.left(), ends.top(), ends.width(), ends.height());
            item.Color = Color();
            item.Width = Number();
            return item;
        }
        case TItemTag::Barcode: {
            TfrxBarcodeItem item;
            item.Rect = Rect();
            item.Text = Text();
            for (quint32 n = Count(); n > 0; --n)
                item.Bars.push_back(Rect());
            item.Color = Color();
            item.Fill = Color();
            return item;
        }
        case TItemTag::Shape:
            break;
        }
        // Shape fields, read in the order TWriter's shape overload writes them.
        TfrxShapeItem item;
        item.Rect = Rect();
        item.Shape = Enum(TfrxShapeKind::skEllipse);
        item.Color = Color();
        item.Width = Number();
        item.Fill = Color();
        item.Gradient = Gradient();
        return item;
    }

    QBuffer buffer_;
    QDataStream stream_;
    std::vector<QByteArray> pictures_;
};

}  // namespace

namespace TfrxPreparedPagesFile {

QByteArray Write(const std::vector<TfrxPreparedPage>& pages)
{
    QByteArray bytes;
    // The whole file is built in memory and returned.
    TWriter(bytes).Pages(pages);
    return bytes;
}

std::vector<TfrxPreparedPage> Read(const QByteArray& bytes)
{
    // Throws ETemplateError on malformed input, so no partial list of pages is returned.
    return TReader(bytes).Pages();
}

}  // namespace TfrxPreparedPagesFile
