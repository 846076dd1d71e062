/*
 * Starts libsodium through a function-local static, so sodium_init runs only once.
 */
#include "Sodium.h"

#include "platform/text/Exception.h"

#include <sodium.h>

void EnsureSodium()
{
    static const bool ready = sodium_init() >= 0;
    if (!ready)
        throw Exception(QStringLiteral("Şifreleme kitaplığı başlatılamadı."));
}
