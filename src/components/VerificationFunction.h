#pragma once

#include <QString>

class TfrxReport;

// Adds to the report's expression language
//   VerificationCode(BelgeNo, BelgeSeriNo, BelgeTarihi, Name, KimlikNo, School)
// which gives the certificate's verification code (CertificateCode.h),
// signed with the installation's key in `keyFile`; the key is made there
// when first needed and then kept for the report's life. The report layer
// knows no tables: the template hands the fields over as arguments.
void AddVerificationFunction(TfrxReport& report, const QString& keyFile);
