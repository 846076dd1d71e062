/*
 * Makes and checks argon2id password strings through libsodium. Hash always writes the interactive
 * limits. IsAcceptedHash parses the cost fields that the string names itself and accepts only
 * those within bounds taken from those limits. Verify refuses anything else before libsodium is
 * asked to do the work. EnsureSodium runs before each libsodium call.
 */
#include "PasswordHash.h"
#include "Sodium.h"

#include "platform/text/Exception.h"

#include <algorithm>
#include <optional>

#include <QStringList>

#include <sodium.h>

namespace PasswordHash {
namespace {

// What Hash() writes: argon2id version 19, one lane.
constexpr quint64 OwnPasses = crypto_pwhash_OPSLIMIT_INTERACTIVE;
// The limit is in bytes, while the string's m= field is in KiB; with libsodium's interactive
// limits of 2 passes and 64 MiB, a file may name t up to 4 and m up to 65536.
constexpr quint64 OwnMemoryKiB = crypto_pwhash_MEMLIMIT_INTERACTIVE / 1024;
// Accepted from a file: at most twice our passes and no more memory than ours.
constexpr quint64 MaxPasses = 2 * OwnPasses;
constexpr quint64 MaxMemoryKiB = OwnMemoryKiB;
constexpr quint64 MinMemoryKiB = 8;  // argon2's own least, one lane

// "name=digits" with a small decimal number, else nothing.
std::optional<quint64> Parameter(const QString& text, QLatin1StringView name)
{
    // A parameter needs the name, "=", and at least one more character: "m=65536" gives 65536,
    // while "m=" and "mm=1" give nothing.
    if (!text.startsWith(name) || text.size() <= name.size() + 1 || text.at(name.size()) != u'=')
        return std::nullopt;
    const QStringView digits = QStringView(text).mid(name.size() + 1);
    // Digits only, with no sign or spaces, and at most nine of them, so the value always fits in
    // quint64.
    if (digits.size() > 9 || !std::all_of(digits.begin(), digits.end(), [](QChar c) { return c >= u'0' && c <= u'9'; }))
        return std::nullopt;
    return digits.toULongLong();
}

bool IsBase64(const QString& text)
{
    // Only the standard alphabet without "=" padding is allowed; an empty part is refused.
    return !text.isEmpty() && std::all_of(text.begin(), text.end(), [](QChar c) {
        return (c >= u'A' && c <= u'Z') || (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9') || c == u'+' || c == u'/';
    });
}

}  // namespace

QString Hash(const QString& password)
{
    EnsureSodium();
    const QByteArray bytes = password.toUtf8();
    char hash[crypto_pwhash_STRBYTES];
    // crypto_pwhash_str writes a NUL-terminated string into hash, and it fails when the memory for
    // the limit cannot be had.
    if (crypto_pwhash_str(hash, bytes.constData(), static_cast<unsigned long long>(bytes.size()),
                          crypto_pwhash_OPSLIMIT_INTERACTIVE, crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        throw Exception(QStringLiteral("Şifre saklanacak biçime getirilemedi (bellek yetersiz)."));
    return QString::fromLatin1(hash);
}

// Only the prefix is checked here; the costs and the rest of the form are left to IsAcceptedHash.
bool IsHash(const QString& stored) { return stored.startsWith(QLatin1StringView(crypto_pwhash_argon2id_STRPREFIX)); }

bool IsAcceptedHash(const QString& stored)
{
    // libsodium's buffer holds STRBYTES including the NUL, so a string of that length or longer is
    // not one it writes.
    if (!IsHash(stored) || stored.size() >= crypto_pwhash_STRBYTES)
        return false;
    // "", "argon2id", "v=19", "m=…,t=…,p=…", salt, digest
    const QStringList parts = stored.split(u'$');
    // Splitting "$argon2id$v=19$m=…$salt$digest" on "$" gives six parts, the first of them empty.
    if (parts.size() != 6 || parts.at(2) != QLatin1StringView("v=19") || !IsBase64(parts.at(4)) || !IsBase64(parts.at(5)))
        return false;
    const QStringList costs = parts.at(3).split(u',');
    // The order m, t, p is fixed: "t=2,m=65536,p=1" fails, because its first field is not m.
    if (costs.size() != 3)
        return false;
    const auto memory = Parameter(costs.at(0), QLatin1StringView("m"));
    const auto passes = Parameter(costs.at(1), QLatin1StringView("t"));
    const auto lanes = Parameter(costs.at(2), QLatin1StringView("p"));
    // Exactly one lane is accepted, because that is what Hash writes.
    return memory && passes && lanes && *memory >= MinMemoryKiB && *memory <= MaxMemoryKiB && *passes >= 1
        && *passes <= MaxPasses && *lanes == 1;
}

bool Verify(const QString& hash, const QString& password)
{
    // The refusal comes before libsodium, so costs outside the bounds are never run.
    if (!IsAcceptedHash(hash))
        return false;
    EnsureSodium();
    // An accepted string is ASCII only, so the Latin-1 conversion leaves it unchanged.
    const QByteArray text = hash.toLatin1();
    const QByteArray bytes = password.toUtf8();
    return crypto_pwhash_str_verify(text.constData(), bytes.constData(), static_cast<unsigned long long>(bytes.size())) == 0;
}

bool Matches(const QString& stored, const QString& password)
{
    // A value without the prefix is compared exactly, with no transform applied to the password.
    return IsHash(stored) ? Verify(stored, password) : stored == password;
}

}  // namespace PasswordHash
