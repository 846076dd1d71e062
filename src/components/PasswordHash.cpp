#include "PasswordHash.h"

#include "platform/text/Exception.h"

#include <sodium.h>

namespace PasswordHash {
namespace {

void EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}

}  // namespace

QString Hash(const QString& password)
{
    EnsureSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("Şifre saklanacak biçime getirilemedi (bellek yetersiz)."));
    return QString::fromLatin1(hash);
}

bool IsHash(const QString& stored) { return stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX)); }

bool Verify(const QString& hash, const QString& password)
{
    EnsureSodium();
    const QByteArray text = hash.toLatin1();
    if (!IsHash(hash) || text.size() >= crypto_pwhash_STRBYTES)
        return false;
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

bool Matches(const QString& stored, const QString& password)
{
    return IsHash(stored) ? Verify(stored, password) : stored == password;
}

}  // namespace PasswordHash
