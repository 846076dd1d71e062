/*
 * Builds and checks signed verification codes. Make cleans the identity's text fields and joins
 * them after the prefix with '|'. It shortens the school, then the name, until the UTF-8 message
 * plus the signature fits MaxBytes, then appends the key's signature in base64. Verify reverses
 * this: it splits at the last separator, requires the prefix and seven fields, and checks the
 * signature with libsodium against the given public key before returning the fields.
 */
#include "CertificateCode.h"
#include "SigningKey.h"
#include "Sodium.h"

#include "platform/text/Exception.h"

#include <QStringList>

#include <sodium.h>

namespace CertificateCode {
namespace {

const QString Prefix = QStringLiteral("PV1");
constexpr QChar Separator = u'|';
// Verify rejects any other count, so a separator left inside a field would break a genuine code.
constexpr int Fields = 7;  // with the prefix, before the signature
const QString DateFormat = QStringLiteral("dd.MM.yyyy");

QString FieldText(QString text)
{
    // The separator becomes '/' so no field can add a field, and line breaks become spaces so the
    // code stays on one line.
    text.replace(Separator, u'/').replace(u'\r', u' ').replace(u'\n', u' ');
    return text.trimmed();
}

QString Message(const TCertificateIdentity& identity)
{
    return QStringList{Prefix,
                       identity.BelgeNo,
                       identity.BelgeSeriNo,
                       identity.BelgeTarihi.isValid() ? identity.BelgeTarihi.toString(DateFormat) : QString(),
                       identity.Name,
                       identity.KimlikNoLast4,
                       identity.School}
        .join(Separator);
}

// The signature's length in the code, with the separator before it.
constexpr qsizetype SignatureChars = 1 + (TSigningKey::SignatureBytes * 4 + 2) / 3;

// Drops the last character (a whole surrogate pair).
void Shorten(QString& text)
{
    // Chopping both halves avoids leaving a lone high surrogate; trimming drops a space the cut
    // exposes.
    text.chop(text.size() >= 2 && text.back().isLowSurrogate() ? 2 : 1);
    text = text.trimmed();
}

}  // namespace

QString Make(TCertificateIdentity identity, const TSigningKey& key)
{
    for (QString* field : {&identity.BelgeNo, &identity.BelgeSeriNo, &identity.Name, &identity.KimlikNoLast4,
                           &identity.School})
        *field = FieldText(*field);
    QString message = Message(identity);
    // Length is counted in UTF-8 bytes, the form that is signed; each pass removes one character,
    // so the loop ends or throws.
    while (message.toUtf8().size() + SignatureChars > MaxBytes) {
        if (!identity.School.isEmpty())
            Shorten(identity.School);
        else if (!identity.Name.isEmpty())
            Shorten(identity.Name);
        else
            throw Exception(QStringLiteral("Doğrulama kodu yapılamadı: belge numarası ve seri numarası çok uzun."));
        message = Message(identity);
    }
    const QByteArray bytes = message.toUtf8();
    // The signature covers exactly the bytes Verify rebuilds from the text left of the last
    // separator.
    return message + Separator + QString::fromLatin1(StrictBase64::Encode(key.Sign(bytes)));
}

TCertificateIdentity Verify(const QString& code, const QByteArray& publicKey)
{
    EnsureSodium();
    const QString text = code.trimmed();
    const qsizetype last = text.lastIndexOf(Separator);
    // With no separator, left(0) gives one empty field, and the last < 0 test refuses it anyway.
    const QStringList fields = text.left(std::max<qsizetype>(last, 0)).split(Separator);
    if (last < 0 || fields.size() != Fields || fields.front() != Prefix)
        throw ENotGenuine(QStringLiteral("Bu bir Parvolenkista belge doğrulama kodu değil."));
    const QByteArray signature = StrictBase64::Decode(text.mid(last + 1));
    const QByteArray message = text.left(last).toUtf8();
    // The sizes are checked first so libsodium never reads past either buffer.
    if (signature.size() != TSigningKey::SignatureBytes || publicKey.size() != TSigningKey::PublicKeyBytes
        || crypto_sign_verify_detached(reinterpret_cast<const unsigned char*>(signature.constData()),
                                       reinterpret_cast<const unsigned char*>(message.constData()),
                                       static_cast<unsigned long long>(message.size()),
                                       reinterpret_cast<const unsigned char*>(publicKey.constData()))
               != 0)
        throw ENotGenuine(QStringLiteral("İmza tutmuyor: kod değiştirilmiş ya da belge bu anahtarın sahibince "
                                         "düzenlenmemiş."));
    // An empty date field, which Make writes for an invalid date, parses back as an invalid QDate.
    const QDate date = QDate::fromString(fields[3], DateFormat);
    return {fields[1], fields[2], date, fields[4], fields[5], fields[6]};
}

QString MaskedKimlikNo(const QString& last4)
{
    // Seven stars stand before the four kept digits; an empty input stays empty.
    return last4.isEmpty() ? QString() : QStringLiteral("*******") + last4;
}

}  // namespace CertificateCode
