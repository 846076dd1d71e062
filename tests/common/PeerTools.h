#pragma once

#include <QString>
#include <QStringList>

#include <optional>

// Other programs that read and write our files in tests (LibreOffice,
// python3). Without one the calling test is skipped, or fails when CI is
// set (./test installs them). Use as:
//   const auto soffice = RequirePeerTool("soffice"); if (!soffice) return;
std::optional<QString> RequirePeerTool(const QString& program);

// Converts a file with LibreOffice headless into `outDir` and returns the
// new file's path; `convertTo` is LibreOffice's "extension[:filter:options]",
// `inFilter` its import filter with options, when needed. A failure is
// reported to the test and gives an empty path.
QString ConvertWithLibreOffice(const QString& soffice, const QString& file, const QString& convertTo,
                               const QString& outDir, const QString& inFilter = {});
