#pragma once

#include "PreparedPage.h"

#include <QByteArray>

#include <vector>

// The preview's own file of prepared pages (docs/report-exports.md,
// "Prepared pages"): a report saved as it was printed, to be shown,
// printed or exported again without its data. Read back exactly: every
// number as it was, each picture's bytes as they were.
namespace TfrxPreparedPagesFile {

// The largest file read (photos make up most of it).
constexpr qint64 MaxFileBytes = 128LL * 1024 * 1024;
// The file name extension, with its dot.
inline const QString Extension = QStringLiteral(".pvs");

QByteArray Write(const std::vector<TfrxPreparedPage>& pages);
// Throws ETemplateError with a Turkish sentence when the bytes are not such
// a file, are damaged or hold a number past the template bounds.
std::vector<TfrxPreparedPage> Read(const QByteArray& bytes);

}  // namespace TfrxPreparedPagesFile
