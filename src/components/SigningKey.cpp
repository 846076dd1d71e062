/*
 * Loads an Ed25519 secret key from a file, creating and storing one if the file is missing, and
 * signs with it through libsodium. Public keys get a text form, "PVK1:" plus unpadded base64url,
 * and parsing it accepts only text that encodes back to the same characters. The secret bytes are
 * zeroed when a key is destroyed or moved from. The file must be a regular file of exactly
 * SecretKeyBytes bytes, readable only by its owner, that owner must be the effective user, and its
 * public half must match its seed.
 */
#include "SigningKey.h"
#include "Sodium.h"

#include "platform/text/Exception.h"

#include <QFile>

#include <sodium.h>

#include <cerrno>
#include <cstring>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

// These tie the sizes declared in the header to libsodium's own.
static_assert(TSigningKey::SecretKeyBytes == crypto_sign_SECRETKEYBYTES);
static_assert(TSigningKey::PublicKeyBytes == crypto_sign_PUBLICKEYBYTES);
static_assert(TSigningKey::SignatureBytes == crypto_sign_BYTES);

namespace {

const QString PublicKeyPrefix = QStringLiteral("PVK1:");

// A file descriptor closed when it goes.
class TFd {
public:
    // A negative descriptor is held but never closed, so a failed open can be wrapped before it is
    // tested.
    explicit TFd(int fd) : fd_(fd) {}
    ~TFd()
    {
        if (fd_ >= 0)
            ::close(fd_);
    }
    TFd(const TFd&) = delete;
    TFd& operator=(const TFd&) = delete;
    int Get() const { return fd_; }

private:
    int fd_;
};

[[noreturn]] void Fail(const QString& fileName, const QString& why)
{
    throw EFileError(QStringLiteral("İmza anahtarı \"%1\" kullanılamıyor: %2").arg(fileName, why));
}

// errno is read when this is called, so it must come before any call that could change it.
QString SystemError() { return QString::fromLocal8Bit(std::strerror(errno)); }

// Reads or writes all `size` bytes through `io` (read or write), going on
// after an interruption; false at an error or the end of the file.
template <typename Byte, typename Io>
bool Whole(Byte* data, std::size_t size, Io io)
{
    // A read or write interrupted by a signal is tried again; a return of 0, the end of the file
    // for read, counts as failure.
    std::size_t done = 0;
    while (done < size) {
        const ssize_t moved = io(data + done, size - done);
        if (moved < 0 && errno == EINTR)
            continue;
        if (moved <= 0)
            return false;
        done += std::size_t(moved);
    }
    return true;
}

}  // namespace

// The key is made beside its place and linked there: a key another program
// made meanwhile stays (link replaces no file), and that one is read.
TSigningKey TSigningKey::OpenOrCreate(const QString& fileName)
{
    EnsureSodium();
    const QByteArray path = QFile::encodeName(fileName);
    TSigningKey key;
    // Only ENOENT leads to creating the file; any other access error goes on to the open below,
    // which reports it.
    if (::access(path.constData(), F_OK) != 0 && errno == ENOENT) {
        unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
        // The public key is not kept, because libsodium's secret key already holds it after the
        // seed.
        crypto_sign_keypair(publicKey, key.secret_.data());
        QByteArray temporary = path + ".XXXXXX";
        const TFd made(::mkostemp(temporary.data(), O_CLOEXEC));  // mode 0600
        if (made.Get() < 0)
            Fail(fileName, QStringLiteral("dosya yazılamadı (%1)").arg(SystemError()));
        // fsync comes before link, so the contents are on disk before the final name appears.
        const bool written = Whole(key.secret_.data(), key.secret_.size(),
                                   [&](const unsigned char* data, std::size_t size) {
                                       return ::write(made.Get(), data, size);
                                   })
                             && ::fsync(made.Get()) == 0;
        // link fails with EEXIST when another program made the file meanwhile; errno is saved
        // before unlink can change it.
        const bool linked = written && ::link(temporary.constData(), path.constData()) == 0;
        const int linkError = errno;
        ::unlink(temporary.constData());
        // The temporary name has already been removed, whatever the outcome; on success the key
        // stays under its final name.
        if (linked)
            return key;
        // After a write that succeeded, EEXIST falls through to reading the other program's key,
        // which overwrites the one just made.
        if (!written || linkError != EEXIST) {
            errno = linkError;
            Fail(fileName, QStringLiteral("dosya yazılamadı (%1)").arg(SystemError()));
        }
    }
    // O_NOFOLLOW makes the open fail when the final path part is a symbolic link.
    const TFd file(::open(path.constData(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC));
    if (file.Get() < 0)
        Fail(fileName, QStringLiteral("dosya açılamadı (%1)").arg(SystemError()));
    struct stat status {};
    if (::fstat(file.Get(), &status) != 0)
        Fail(fileName, SystemError());
    if (!S_ISREG(status.st_mode) || status.st_size != SecretKeyBytes)
        Fail(fileName, QStringLiteral("bir imza anahtarı dosyası değil"));
    // Any group or other permission bit, or an owner other than the effective user, is refused.
    if ((status.st_mode & (S_IRWXG | S_IRWXO)) != 0 || status.st_uid != ::geteuid())
        Fail(fileName, QStringLiteral("dosyayı sahibinden başkası da okuyabiliyor ya da dosya başkasının; "
                                      "yalnız sahibi okuyabilmeli (chmod 600)"));
    if (!Whole(key.secret_.data(), key.secret_.size(),
               [&](unsigned char* data, std::size_t size) { return ::read(file.Get(), data, size); }))
        Fail(fileName, QStringLiteral("dosya okunamadı"));
    // The public half the file holds must be the one its seed gives.
    std::array<unsigned char, SecretKeyBytes> again{};
    unsigned char publicKey[crypto_sign_PUBLICKEYBYTES];
    // The whole secret key is rebuilt from its first half, the seed, and compared in constant
    // time, so a changed public half marks the file as corrupt.
    crypto_sign_seed_keypair(publicKey, again.data(), key.secret_.data());
    const bool whole = sodium_memcmp(again.data(), key.secret_.data(), again.size()) == 0;
    sodium_memzero(again.data(), again.size());
    if (!whole)
        Fail(fileName, QStringLiteral("dosya bozuk"));
    return key;
}

// The array is copied and the source zeroed, so a moved-from key holds only zero bytes.
TSigningKey::TSigningKey(TSigningKey&& other) noexcept : secret_(other.secret_)
{
    sodium_memzero(other.secret_.data(), other.secret_.size());
}

TSigningKey::~TSigningKey()
{
    sodium_memzero(secret_.data(), secret_.size());
}

QByteArray TSigningKey::Sign(const QByteArray& message) const
{
    QByteArray signature(SignatureBytes, Qt::Uninitialized);
    // The length output is null because a detached signature is always SignatureBytes long.
    crypto_sign_detached(reinterpret_cast<unsigned char*>(signature.data()), nullptr,
                         reinterpret_cast<const unsigned char*>(message.constData()),
                         static_cast<unsigned long long>(message.size()), secret_.data());
    return signature;
}

QByteArray TSigningKey::PublicKey() const
{
    QByteArray key(PublicKeyBytes, Qt::Uninitialized);
    // The public key is taken from the second half of the secret key.
    crypto_sign_ed25519_sk_to_pk(reinterpret_cast<unsigned char*>(key.data()), secret_.data());
    return key;
}

namespace StrictBase64 {

// The URL-safe alphabet without padding: 32 bytes encode to 43 characters.
constexpr auto Options = QByteArray::Base64UrlEncoding | QByteArray::OmitTrailingEquals;

QByteArray Encode(const QByteArray& bytes)
{
    return bytes.toBase64(Options);
}

QByteArray Decode(const QString& text)
{
    const QByteArray ascii = text.toLatin1();
    // Characters outside the alphabet make the decode fail instead of being skipped.
    auto decoded = QByteArray::fromBase64Encoding(ascii, Options | QByteArray::AbortOnBase64DecodingErrors);
    // Unused low bits of the last character would let it change unnoticed.
    if (!decoded || QString::fromLatin1(Encode(*decoded)) != text)
        return {};
    return *decoded;
}

}  // namespace StrictBase64

namespace PublicKeyText {

QString Of(const QByteArray& publicKey)
{
    return PublicKeyPrefix + QString::fromLatin1(StrictBase64::Encode(publicKey));
}

QByteArray Parse(const QString& text)
{
    const QString trimmed = text.trimmed();
    // Text without the prefix gives an empty key, which fails the size test and throws.
    const QByteArray key = trimmed.startsWith(PublicKeyPrefix) ? StrictBase64::Decode(trimmed.mid(PublicKeyPrefix.size()))
                                                               : QByteArray();
    if (key.size() != TSigningKey::PublicKeyBytes)
        throw Exception(QStringLiteral("\"%1\" bir açık anahtar değil: açık anahtar \"%2\" ile başlayan %3 "
                                       "karakterlik bir metindir.")
                            .arg(trimmed, PublicKeyPrefix)
                            .arg(PublicKeyPrefix.size() + 43));
    return key;
}

}  // namespace PublicKeyText
