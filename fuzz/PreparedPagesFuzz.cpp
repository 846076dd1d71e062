// Any bytes as a file of prepared pages (the preview's "Aç"): the reader
// refuses them with ETemplateError or gives pages; those write, read back
// and write again byte for byte, and the first pages are drawn.
#include "platform/report/PreparedPagesFile.h"
#include "platform/report/TemplateFile.h"

#include <QGuiApplication>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <cstdlib>

namespace {

// Pages drawn per input, and the drawing's width in pixels.
constexpr std::size_t PagesDrawn = 3;
constexpr int ImageWidth = 200;

}  // namespace

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    std::vector<TfrxPreparedPage> pages;
    try {
        pages = TfrxPreparedPagesFile::Read(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const ETemplateError&) {
        return 0;
    }
    const QByteArray written = TfrxPreparedPagesFile::Write(pages);
    if (TfrxPreparedPagesFile::Write(TfrxPreparedPagesFile::Read(written)) != written)
        std::abort();
    for (std::size_t page = 0; page < std::min(pages.size(), PagesDrawn); ++page) {
        const QSizeF size = pages[page].Size;
        if (size.width() <= 0 || size.height() <= 0)
            continue;
        const double scale = ImageWidth / size.width();
        QImage image(ImageWidth, std::clamp(int(size.height() * scale), 1, 4 * ImageWidth), QImage::Format_RGB32);
        QPainter painter(&image);
        TfrxPagePainter::Paint(pages[page], painter, scale);
    }
    return 0;
}
