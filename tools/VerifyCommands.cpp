/*
 * Backs the verify and public-key commands. verify takes its first argument as the code text, or
 * reads the QR code from a picture file of that name with zbar, parses its third argument as a
 * public key, and reports whether CertificateCode::Verify accepts the code. public-key opens or
 * makes the installation's key and prints its public half.
 */
#include "VerifyCommands.h"

#include "components/CertificateCode.h"
#include "components/SigningKey.h"
#include "platform/text/Exception.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTextStream>

#include <zbar.h>

#include <memory>

namespace VerifyCommands {
namespace {

const QString KeyOption = QStringLiteral("--key");

// Adapts a zbar C destroy function to a unique_ptr deleter, so the scanner and the image are freed
// on every exit, including a throw.
template <typename T, void (*Destroy)(T*)>
struct TZbarDeleter {
    void operator()(T* object) const { Destroy(object); }
};
using TScanner = std::unique_ptr<zbar::zbar_image_scanner_t,
                                 TZbarDeleter<zbar::zbar_image_scanner_t, zbar::zbar_image_scanner_destroy>>;
using TImage = std::unique_ptr<zbar::zbar_image_t, TZbarDeleter<zbar::zbar_image_t, zbar::zbar_image_destroy>>;

// The texts of the QR codes in a picture file.
QStringList QRCodesIn(const QString& fileName)
{
    const QImage picture(fileName);
    if (picture.isNull())
        throw EFileError(QStringLiteral("\"%1\" bir resim olarak okunamadı").arg(fileName));
    const QImage grey = picture.convertToFormat(QImage::Format_Grayscale8);
    // zbar reads rows without padding.
    QByteArray pixels;
    // QImage pads each scan line to a multiple of four bytes, so a 101-pixel-wide picture has
    // 104-byte lines and only the first 101 bytes of each are copied.
    pixels.reserve(qsizetype(grey.width()) * grey.height());
    for (int y = 0; y < grey.height(); ++y)
        pixels.append(reinterpret_cast<const char*>(grey.constScanLine(y)), grey.width());
    const TScanner scanner(zbar::zbar_image_scanner_create());
    // All symbologies are switched off first and then QR alone is switched on, so other barcodes
    // on the page are ignored.
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_NONE, zbar::ZBAR_CFG_ENABLE, 0);
    zbar::zbar_image_scanner_set_config(scanner.get(), zbar::ZBAR_QRCODE, zbar::ZBAR_CFG_ENABLE, 1);
    // Declared after pixels, so the image is destroyed before the buffer it points at; no cleanup
    // handler is given to zbar for that buffer.
    const TImage image(zbar::zbar_image_create());
    zbar::zbar_image_set_format(image.get(), zbar_fourcc('Y', '8', '0', '0'));
    zbar::zbar_image_set_size(image.get(), unsigned(grey.width()), unsigned(grey.height()));
    zbar::zbar_image_set_data(image.get(), pixels.constData(), unsigned(pixels.size()), nullptr);
    QStringList codes;
    // A zero or negative result (nothing found, or an error) leaves the list empty, which CodeOf
    // reports as no QR code.
    if (zbar::zbar_scan_image(scanner.get(), image.get()) > 0) {
        for (const zbar::zbar_symbol_t* symbol = zbar::zbar_image_first_symbol(image.get()); symbol;
             symbol = zbar::zbar_symbol_next(symbol))
            codes << QString::fromUtf8(zbar::zbar_symbol_get_data(symbol),
                                       int(zbar::zbar_symbol_get_data_length(symbol)));
    }
    return codes;
}

// The code given as text, or read from the picture file of that name.
QString CodeOf(const QString& argument)
{
    // Any argument that is not an existing file is taken as the code text itself.
    if (!QFileInfo(argument).isFile())
        return argument;
    const QStringList codes = QRCodesIn(argument);
    if (codes.isEmpty())
        throw Exception(QStringLiteral("\"%1\" resminde QR kodu bulunamadı").arg(argument));
    // A page may carry other QR codes: ours begins so.
    for (const QString& code : codes)
        if (code.startsWith(QStringLiteral("PV1|")))
            return code;
    // Without a PV1| code, the first one found is returned for Verify to judge.
    return codes.front();
}

// The public key given as text, or in the file of that name.
QByteArray PublicKeyOf(const QString& argument)
{
    if (!QFileInfo(argument).isFile())
        return PublicKeyText::Parse(argument);
    QFile file(argument);
    // The size is checked before opening, so a file over 4096 bytes is refused unread.
    if (file.size() > 4096 || !file.open(QIODevice::ReadOnly))
        throw EFileError(QStringLiteral("\"%1\" açık anahtar dosyası okunamadı").arg(argument));
    return PublicKeyText::Parse(QString::fromUtf8(file.readAll()));
}

void Print(QTextStream& out, const TCertificateIdentity& identity)
{
    const std::pair<const char*, QString> lines[] = {
        {"Belge No", identity.BelgeNo},
        {"Belge Seri No", identity.BelgeSeriNo},
        {"Belge Tarihi", identity.BelgeTarihi.isValid() ? identity.BelgeTarihi.toString(QStringLiteral("dd.MM.yyyy"))
                                                        : QString()},
        {"Adı Soyadı", identity.Name},
        {"T.C. Kimlik No", CertificateCode::MaskedKimlikNo(identity.KimlikNoLast4)},
        {"Okul", identity.School},
    };
    for (const auto& [label, value] : lines)
        out << QString::fromUtf8(label).leftJustified(15) << ": " << value << '\n';
}

}  // namespace

int Verify(const QStringList& arguments)
{
    // Takes checks only option texts, not parameters, so the --key word among verify's three fixed
    // arguments is checked here; a wrong one exits 2, like a usage error.
    if (arguments[1] != KeyOption) {
        QTextStream(stderr) << "kullanım: parvolenkista-tool verify <kod|resim> --key <açık anahtar>\n";
        return 2;
    }
    // The key is parsed before the code, so a bad key fails before any picture is scanned.
    const QByteArray publicKey = PublicKeyOf(arguments[2]);
    const QString code = CodeOf(arguments[0]);
    QTextStream out(stdout);
    try {
        const TCertificateIdentity identity = CertificateCode::Verify(code, publicKey);
        out << "GEÇERLİ: belge gerçek; imza bu açık anahtarın sahibi kurumun.\n";
        Print(out, identity);
        return 0;
    } catch (const CertificateCode::ENotGenuine& error) {
        out << "GEÇERSİZ: " << error.Why() << '\n';
        return 1;
    }
}

int PublicKey(const QStringList& arguments)
{
    // Leaves a key file in the program folder when none is there; this is the same file that
    // render's --key reads.
    const TSigningKey key = TSigningKey::OpenOrCreate(QDir(arguments[0]).filePath(KeyFileName));
    QTextStream(stdout) << PublicKeyText::Of(key.PublicKey()) << '\n';
    return 0;
}

}  // namespace VerifyCommands
