#include "ExecutableSection.h"

#include <QFile>
#include <QtEndian>

#include <cstddef>
#include <elf.h>

namespace ExecutableSection {
namespace {

// Where the fields this reader needs lie in the two ELF classes. Offsets and
// sizes in the file are "addresses": 4 bytes wide in ELF32, 8 in ELF64.
struct TElfLayout {
    quint64 FileHeaderSize;
    quint64 SectionTableOffset;   // e_shoff
    quint64 SectionEntrySize;     // e_shentsize
    quint64 SectionCount;         // e_shnum
    quint64 NameTableIndex;       // e_shstrndx
    quint64 SectionHeaderSize;
    quint64 SectionName;          // sh_name
    quint64 SectionType;          // sh_type
    quint64 SectionOffset;        // sh_offset
    quint64 SectionSize;          // sh_size
    int AddressWidth;
};

constexpr TElfLayout Elf32Layout{
    sizeof(Elf32_Ehdr),           offsetof(Elf32_Ehdr, e_shoff),   offsetof(Elf32_Ehdr, e_shentsize),
    offsetof(Elf32_Ehdr, e_shnum), offsetof(Elf32_Ehdr, e_shstrndx), sizeof(Elf32_Shdr),
    offsetof(Elf32_Shdr, sh_name), offsetof(Elf32_Shdr, sh_type),  offsetof(Elf32_Shdr, sh_offset),
    offsetof(Elf32_Shdr, sh_size), 4};

constexpr TElfLayout Elf64Layout{
    sizeof(Elf64_Ehdr),           offsetof(Elf64_Ehdr, e_shoff),   offsetof(Elf64_Ehdr, e_shentsize),
    offsetof(Elf64_Ehdr, e_shnum), offsetof(Elf64_Ehdr, e_shstrndx), sizeof(Elf64_Shdr),
    offsetof(Elf64_Shdr, sh_name), offsetof(Elf64_Shdr, sh_type),  offsetof(Elf64_Shdr, sh_offset),
    offsetof(Elf64_Shdr, sh_size), 8};

struct TSectionHeader {
    quint32 Name = 0;
    quint32 Type = 0;
    quint64 Offset = 0;
    quint64 Size = 0;
};

class TElfImage {
public:
    // Nothing unless the image starts with a complete ELF header.
    static std::optional<TElfImage> Open(QByteArrayView image)
    {
        if (image.size() < EI_NIDENT || !image.startsWith(QByteArrayView(ELFMAG, SELFMAG)))
            return std::nullopt;
        const char elfClass = image[EI_CLASS];
        const char encoding = image[EI_DATA];
        if ((elfClass != ELFCLASS32 && elfClass != ELFCLASS64) || (encoding != ELFDATA2LSB && encoding != ELFDATA2MSB))
            return std::nullopt;
        const TElfLayout& layout = elfClass == ELFCLASS64 ? Elf64Layout : Elf32Layout;
        if (quint64(image.size()) < layout.FileHeaderSize)
            return std::nullopt;
        return TElfImage(image, layout, encoding == ELFDATA2MSB);
    }

    std::optional<QByteArray> Section(QByteArrayView name) const
    {
        const quint64 count = Read(layout_.SectionCount, 2);
        const quint64 nameTableIndex = Read(layout_.NameTableIndex, 2);
        // An index beyond the table also covers the extended numbering of
        // files with more than 65279 sections, which ours never are.
        if (count == 0 || nameTableIndex >= count)
            return std::nullopt;
        const auto nameTableHeader = SectionHeader(nameTableIndex);
        if (!nameTableHeader)
            return std::nullopt;
        const auto names = Contents(*nameTableHeader);
        if (!names)
            return std::nullopt;
        for (quint64 index = 0; index < count; ++index) {
            const auto header = SectionHeader(index);
            if (!header)
                return std::nullopt;
            if (NameAt(*names, header->Name) != name)
                continue;
            const auto contents = Contents(*header);
            return contents ? std::optional(contents->toByteArray()) : std::nullopt;
        }
        return std::nullopt;
    }

private:
    TElfImage(QByteArrayView image, const TElfLayout& layout, bool bigEndian)
        : image_(image), layout_(layout), bigEndian_(bigEndian)
    {
    }

    bool Holds(quint64 offset, quint64 size) const
    {
        const auto total = quint64(image_.size());
        return offset <= total && size <= total - offset;
    }

    // An unsigned field of `width` bytes; the caller has checked the range.
    quint64 Read(quint64 offset, int width) const
    {
        const char* at = image_.data() + offset;
        switch (width) {
        case 2: return bigEndian_ ? qFromBigEndian<quint16>(at) : qFromLittleEndian<quint16>(at);
        case 4: return bigEndian_ ? qFromBigEndian<quint32>(at) : qFromLittleEndian<quint32>(at);
        default: return bigEndian_ ? qFromBigEndian<quint64>(at) : qFromLittleEndian<quint64>(at);
        }
    }

    std::optional<TSectionHeader> SectionHeader(quint64 index) const
    {
        const quint64 tableOffset = Read(layout_.SectionTableOffset, layout_.AddressWidth);
        const quint64 entrySize = Read(layout_.SectionEntrySize, 2);
        if (entrySize < layout_.SectionHeaderSize)
            return std::nullopt;
        // index < 65536 and entrySize < 65536: the product cannot overflow.
        const quint64 entryOffset = index * entrySize;
        if (!Holds(tableOffset, entryOffset) || !Holds(tableOffset + entryOffset, layout_.SectionHeaderSize))
            return std::nullopt;
        const quint64 entry = tableOffset + entryOffset;
        return TSectionHeader{static_cast<quint32>(Read(entry + layout_.SectionName, 4)),
                              static_cast<quint32>(Read(entry + layout_.SectionType, 4)),
                              Read(entry + layout_.SectionOffset, layout_.AddressWidth),
                              Read(entry + layout_.SectionSize, layout_.AddressWidth)};
    }

    // The bytes a section occupies in the file.
    std::optional<QByteArrayView> Contents(const TSectionHeader& header) const
    {
        if (header.Type == SHT_NOBITS || !Holds(header.Offset, header.Size))
            return std::nullopt;
        return image_.sliced(qsizetype(header.Offset), qsizetype(header.Size));
    }

    // The zero-terminated name at `offset` of the name table; a name that
    // runs past the table matches nothing.
    static std::optional<QByteArrayView> NameAt(QByteArrayView names, quint64 offset)
    {
        if (offset >= quint64(names.size()))
            return std::nullopt;
        const QByteArrayView rest = names.sliced(qsizetype(offset));
        const qsizetype end = rest.indexOf('\0');
        if (end < 0)
            return std::nullopt;
        return rest.first(end);
    }

    QByteArrayView image_;
    TElfLayout layout_;
    bool bigEndian_;
};

}  // namespace

std::optional<QByteArray> FindSection(QByteArrayView image, QByteArrayView name)
{
    const auto elf = TElfImage::Open(image);
    return elf ? elf->Section(name) : std::nullopt;
}

std::optional<QByteArray> ReadSection(const QString& fileName, QByteArrayView name)
{
    QFile file(fileName);
    if (!file.open(QIODevice::ReadOnly) || file.size() == 0)
        return std::nullopt;
    // Mapping reads only the pages the headers and the section lie in; the
    // map ends with `file`.
    const uchar* mapped = file.map(0, file.size());
    if (!mapped)
        return std::nullopt;
    return FindSection(QByteArrayView(mapped, file.size()), name);
}

}  // namespace ExecutableSection
