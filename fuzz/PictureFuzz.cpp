// Any bytes as a stored picture, decoded the two ways the program decodes
// one: by the picture control (TGraphic::FromData: the kind told by the
// leading bytes, a bitmap read past the graphic field's header) and by the
// report (the field's bytes without that header, decoded to fit a frame,
// stretched or at its own size), and as the PDF and RTF exports embed one.
#include "components/DBImages.h"
#include "platform/data/Field.h"
#include "platform/report/EmbeddedPicture.h"
#include "platform/report/PreparedPage.h"

#include <QGuiApplication>

#include <cstdint>

extern "C" int LLVMFuzzerInitialize(int* argc, char*** argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    new QGuiApplication(*argc, *argv);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QByteArray bytes(reinterpret_cast<const char*>(data), qsizetype(size));
    TGraphic::FromData(bytes);

    TfrxPictureItem item{QRectF(0, 0, 30, 40), GraphicFileData(bytes), true, true, true, {}};
    TfrxPagePainter::DecodePicture(item, QSize(120, 160));
    TfrxPictureEmbedding::Embed(item, 300);
    item.Stretched = false;
    TfrxPagePainter::DecodePicture(item, QSize(120, 160));
    TfrxPictureEmbedding::Embed(item, 300);
    return 0;
}
