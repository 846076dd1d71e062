#pragma once

#include <QByteArray>
#include <QString>

#include <array>

// The installation's signing key (Ed25519 through libsodium), which signs
// the verification codes printed on certificates. The secret key lives in a
// file of the program folder that only its owner may read (mode 0600); the
// public key goes to the district office as a short text (PublicKeyText).
class TSigningKey {
public:
    static constexpr int SecretKeyBytes = 64;
    static constexpr int PublicKeyBytes = 32;
    static constexpr int SignatureBytes = 64;

    // The key of `fileName`, made and stored there first when the file is
    // missing. Throws EFileError when it cannot be read or written, when it
    // is no key file, or when others than its owner may read it.
    static TSigningKey OpenOrCreate(const QString& fileName);

    TSigningKey(const TSigningKey&) = delete;
    TSigningKey& operator=(const TSigningKey&) = delete;
    TSigningKey(TSigningKey&& other) noexcept;
    TSigningKey& operator=(TSigningKey&&) = delete;
    ~TSigningKey();

    QByteArray Sign(const QByteArray& message) const;
    QByteArray PublicKey() const;

private:
    TSigningKey() = default;

    std::array<unsigned char, SecretKeyBytes> secret_{};
};

namespace PublicKeyText {

// "PVK1:" and the 32 bytes in URL-safe base64 without padding (48 characters).
QString Of(const QByteArray& publicKey);
// The public key of such a text (blanks around it allowed); throws Exception when it is none.
QByteArray Parse(const QString& text);

}  // namespace PublicKeyText

// Base64 in the URL-safe alphabet without padding, read strictly: a text
// that is not exactly what encoding its bytes gives is refused (nullopt-like
// empty result), so no character of a code can change unnoticed.
namespace StrictBase64 {

QByteArray Encode(const QByteArray& bytes);
// Empty when `text` is not the exact encoding of some bytes.
QByteArray Decode(const QString& text);

}  // namespace StrictBase64
