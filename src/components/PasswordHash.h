#pragma once

#include <QString>

// Salted, slow one-way hashes of passwords (argon2id) in libsodium's text
// form "$argon2id$v=19$m=…,t=…,p=…$salt$digest": it names its own scheme and
// holds only characters an INI value can hold.
namespace PasswordHash {

QString Hash(const QString& password);
bool IsHash(const QString& stored);
// True when `password` is the one `hash` was made from.
bool Verify(const QString& hash, const QString& password);
// A stored value: a hash is verified, anything else compared exactly.
bool Matches(const QString& stored, const QString& password);

}  // namespace PasswordHash
