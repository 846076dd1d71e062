/*
 * Registers a six-argument report function that turns its arguments into a certificate identity
 * and returns that identity's signed verification code. The signing key is opened or made on the
 * first call, and later calls reuse it. Key and coding failures reach the report as expression
 * errors.
 */
#include "VerificationFunction.h"
#include "CertificateCode.h"
#include "SigningKey.h"

#include "platform/report/Report.h"

#include <memory>
#include <optional>

namespace {

// The last four digits of an identity number (a number or a text).
QString LastDigits(const TfrxValue& value)
{
    QString digits;
    for (const QChar c : value.ToText())
        if (c >= u'0' && c <= u'9')
            digits += c;
    // Non-digits are dropped before the last four are taken, so "12 345-678" gives "5678"; fewer
    // than four digits come back whole.
    return digits.right(4);
}

}  // namespace

void AddVerificationFunction(TfrxReport& report, const QString& keyFile)
{
    // The optional sits behind a shared pointer, so every copy of the function shares one key
    // slot.
    auto key = std::make_shared<std::optional<TSigningKey>>();
    report.AddFunction(QStringLiteral("VerificationCode"),
                       {6, 6, [key, keyFile](const std::vector<TfrxValue>& a) {
                            const TCertificateIdentity identity{
                                a[0].ToText(), a[1].ToText(),
                                a[2].IsNull() ? QDate() : DateOf(a[2].ToDateTime()),
                                a[3].ToText(), LastDigits(a[4]), a[5].ToText()};
                            try {
                                // When OpenOrCreate throws, the slot stays empty and the next call
                                // tries again.
                                if (!*key)
                                    key->emplace(TSigningKey::OpenOrCreate(keyFile));
                                return TfrxValue(CertificateCode::Make(identity, **key));
                            } catch (const Exception& error) {
                                // The report sees the key's or coder's own message.
                                throw EExpressionError(error.Message());
                            }
                        }},
                       {QStringLiteral("(BelgeNo, BelgeSeriNo, BelgeTarihi, Adı Soyadı, KimlikNo, Okul)"),
                        QStringLiteral("Belgenin imzalı doğrulama kodu")});
}
