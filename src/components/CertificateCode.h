#pragma once

#include <QDate>
#include <QString>

class TSigningKey;

// What a certificate's verification code certifies.
struct TCertificateIdentity {
    QString BelgeNo;
    QString BelgeSeriNo;
    QDate BelgeTarihi;  // null when the certificate has no date
    QString Name;
    QString KimlikNoLast4;  // the identity number's last four digits: the rest is not printed in the code
    QString School;

    bool operator==(const TCertificateIdentity&) const = default;
};

// The verification code printed on a certificate as a QR code: the
// certificate's identity and an Ed25519 signature over it, as one line of
// text that a phone shows as it is:
//
//   PV1|BelgeNo|BelgeSeriNo|dd.mm.yyyy|Name|last 4 digits|School|signature
//
// The signature (64 bytes, URL-safe base64, 86 characters) covers every
// character before the last "|". A "|" or a line break inside a field
// becomes "/" or a blank. The whole text is at most MaxBytes bytes of UTF-8,
// what a QR code of version 10 holds at error correction level M with the
// header that names UTF-8 as libqrencode writes it; a longer school name
// (then name) is shortened to fit.
namespace CertificateCode {

constexpr int MaxBytes = 210;

// Throws Exception when even without the school and name it does not fit.
QString Make(TCertificateIdentity identity, const TSigningKey& key);

// Why a code is not genuine, in Turkish.
class ENotGenuine : public std::exception {
public:
    explicit ENotGenuine(QString why) : why_(std::move(why)) {}
    const QString& Why() const { return why_; }
    const char* what() const noexcept override { return "not genuine"; }

private:
    QString why_;
};

// The identity of a genuine code signed by `publicKey`; throws ENotGenuine otherwise.
TCertificateIdentity Verify(const QString& code, const QByteArray& publicKey);

// The identity number as the reader sees it: "*******" and the last four digits.
QString MaskedKimlikNo(const QString& last4);

}  // namespace CertificateCode
