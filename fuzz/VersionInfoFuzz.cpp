// Any bytes two ways: as a version info file (.vif), read the way the
// program's component and the build's version-resource command read it, then
// compiled into a version resource; and as a version resource itself. A
// resource that parses is written and must parse again to the same blocks.
#include "FuzzFile.h"

#include "components/FileVersion.h"
#include "components/VersionResource.h"
#include "platform/text/Exception.h"

#include <cstdint>
#include <cstdlib>

namespace {

// Writes a parsed resource and parses it again: the same blocks come back.
void WriteAndParseAgain(const TVersionResource& resource)
{
    const auto again = TVersionResource::Parse(resource.ToBytes());
    if (!again || !(again->Root() == resource.Root()))
        std::abort();
}

void Query(const TVersionResource& resource)
{
    resource.FixedFileInfo();
    if (const auto translation = resource.FirstTranslation())
        resource.String(*translation, QStringLiteral("FileVersion"));
    resource.Find(QStringLiteral("\\StringFileInfo\\040904E4\\Comments"));
}

void ReadInfoFile(const uint8_t* data, size_t size)
{
    const QString path = WriteFuzzFile(QStringLiteral("Parvolenkista.vif"), data, size);
    TFileVerInfo info;
    info.VersionNo().SetBuildNoFromDate(true);
    info.LoadInfoFile(path);
    info.VersionStrings();
    info.FileInfoStr();
    info.ProgDateStr();
    info.VerDateTime();
    try {
        const TVersionResource resource = TVersionResource::FromFileVerInfo(info);
        Query(resource);
        WriteAndParseAgain(resource);
    } catch (const Exception&) {
        // A string too long for the resource's 16-bit lengths: the tool's refusal.
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    ReadInfoFile(data, size);
    if (const auto resource = TVersionResource::Parse(QByteArrayView(reinterpret_cast<const char*>(data), qsizetype(size)))) {
        Query(*resource);
        WriteAndParseAgain(*resource);
    }
    return 0;
}
