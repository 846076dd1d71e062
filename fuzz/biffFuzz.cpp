// Any bytes as the workbook stream of a well-formed compound file, so that
// the fuzzer works on the BIFF records rather than on the container.
#include "platform/workbook/GsfArchive.h"
#include "platform/workbook/WorkbookReader.h"
#include "platform/workbook/WorkbookModel.h"

#include <cstddef>
#include <cstdint>
#include <exception>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    try {
        ReadXls(CompoundFileWith("Workbook", QByteArray(reinterpret_cast<const char*>(data), qsizetype(size))));
    } catch (const std::exception&) {
        // Limits exceeded: ReadWorkbook turns this into a refusal.
    }
    return 0;
}
