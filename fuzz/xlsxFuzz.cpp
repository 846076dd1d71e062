// Any bytes through the .xlsx reader: it may refuse them, never crash.
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        ReadXlsx(QByteArray(reinterpret_cast<const char*>(data), qsizetype(size)));
    } catch (const std::exception&) {
        // Limits exceeded: ReadWorkbook turns this into a refusal.
    }
    return 0;
}
