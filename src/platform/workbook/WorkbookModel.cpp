/*
 * Appends a text to the workbook's string pool and returns its index, refusing to grow past
 * quint32 indices.
 */
#include "WorkbookModel.h"

#include "platform/text/Exception.h"

#include <limits>

quint32 TWorkbookModel::AddString(const QString& text)
{
    if (Strings.size() >= std::numeric_limits<quint32>::max())
        throw Exception(QStringLiteral("Çalışma kitabında çok fazla metin var"));
    Strings.push_back(text);
    return quint32(Strings.size() - 1);
}
