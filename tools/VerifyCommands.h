#pragma once

#include <QStringList>

// The subcommands around certificates' verification codes:
//  - "verify <code|image> --key <public key>" says whether a code (as text,
//    or the QR code in a scanned picture) is genuine and prints what it
//    certifies; exit code 0 genuine, 1 not;
//  - "public-key <program folder>" prints the public key of the
//    installation whose program folder is given, for the district office
//    (the key is made there when it has none yet).
namespace VerifyCommands {

// The installation's signing key in its program folder, as the program keeps it.
inline const QString KeyFileName = QStringLiteral("Parvolenkista.key");

int Verify(const QStringList& arguments);
int PublicKey(const QStringList& arguments);

}  // namespace VerifyCommands
