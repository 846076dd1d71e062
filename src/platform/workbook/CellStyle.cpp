#include "CellStyle.h"

#include "CellStore.h"
#include "platform/text/Exception.h"

#include <algorithm>

quint16 TStyleTable::Index(const TCellStyle& style)
{
    // Workbooks hold a handful of styles; a linear search beats hashing them.
    const auto found = std::find(styles_.begin(), styles_.end(), style);
    if (found != styles_.end())
        return quint16(found - styles_.begin());
    if (styles_.size() > TCell::MaxStyle)
        throw Exception(QStringLiteral("Çalışma kitabında en çok %1 ayrı hücre biçimi olabilir").arg(TCell::MaxStyle + 1));
    styles_.push_back(style);
    return quint16(styles_.size() - 1);
}
