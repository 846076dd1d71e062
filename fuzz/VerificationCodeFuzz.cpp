// Any bytes as a scanned verification code (UTF-8), and as a public key's
// text: verifying may only say "not genuine"; reading a key may only refuse
// it. Every text read back as a key is the one that key writes.
#include "components/CertificateCode.h"
#include "components/SigningKey.h"
#include "platform/text/Exception.h"

#include <QString>

#include <cstdint>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    const QString text = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    // The key that signed the corpus' genuine code.
    static const QByteArray key = PublicKeyText::Parse(QStringLiteral("PVK1:dVxMuSVsp83ErP3Gz-7ahJAX5bn5UU6ZGRvWfgsNQnY"));
    try {
        CertificateCode::Verify(text, key);
    } catch (const CertificateCode::ENotGenuine&) {
    }
    try {
        const QByteArray read = PublicKeyText::Parse(text);
        if (PublicKeyText::Of(read) != text.trimmed())
            std::abort();
    } catch (const Exception&) {
    }
    return 0;
}
