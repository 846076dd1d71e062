/*
 * Builds one delimited line, quoting each field only when it needs it and joining the fields with
 * the delimiter.
 */
#include "DelimitedText.h"

#include <algorithm>

namespace {

bool NeedsQuotes(const QString& field, QChar delimiter)
{
    return std::any_of(field.cbegin(), field.cend(), [delimiter](QChar c) {
        // Code 0 lies outside the range 1-32, so it alone does not force quotes; a"b is written
        // "a""b".
        return (c.unicode() >= 1 && c.unicode() <= u' ') || c == u'"' || c == delimiter;
    });
}

}  // namespace

QString DelimitedText(const QStringList& fields, QChar delimiter)
{
    QStringList written;
    written.reserve(fields.size());
    for (const QString& field : fields) {
        if (NeedsQuotes(field, delimiter))
            written.append(u'"' + QString(field).replace(u'"', QStringLiteral("\"\"")) + u'"');
        else
            written.append(field);
    }
    return written.join(delimiter);
}
