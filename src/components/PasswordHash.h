#pragma once

#include <QString>

// Salted, slow one-way hashes of passwords (argon2id) in libsodium's text
// form "$argon2id$v=19$m=…,t=…,p=…$salt$digest": it names its own scheme and
// holds only characters an INI value can hold.
//
// The cost of a check is named by the stored text itself, and password files
// travel between schools: only hashes with the costs this program writes (or
// less work) are verified, so that a crafted file cannot make every check
// take gigabytes and minutes.
namespace PasswordHash {

QString Hash(const QString& password);
// In the scheme's form, whatever its costs (a value no earlier writer stored in the clear).
bool IsHash(const QString& stored);
// A well-formed hash whose costs are within what this program writes.
bool IsAcceptedHash(const QString& stored);
// True when `password` is the one `hash` was made from; false without
// verifying for a hash that is not accepted.
bool Verify(const QString& hash, const QString& password);
// A stored value: a hash is verified, anything else compared exactly.
bool Matches(const QString& stored, const QString& password);

}  // namespace PasswordHash
