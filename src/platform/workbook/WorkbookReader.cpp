#include "WorkbookReader.h"

#include "WorkbookModel.h"

#include <new>

std::unique_ptr<TWorkbookModel> ReadWorkbook(const QByteArray& bytes)
{
    static const QByteArray compoundFileSignature("\xD0\xCF\x11\xE0\xA1\xB1\x1A\xE1", 8);
    static const QByteArray zipSignature("PK\x03\x04", 4);
    try {
        if (bytes.startsWith(compoundFileSignature))
            return ReadXls(bytes);
        if (bytes.startsWith(zipSignature))
            return ReadXlsx(bytes);
    } catch (const std::exception&) {
        // A file too big for memory or for the model's limits is as
        // unreadable as a damaged one.
    }
    return nullptr;
}
