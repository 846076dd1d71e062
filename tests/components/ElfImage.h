#pragma once

#include <QByteArray>

#include <vector>

// Builds small ELF files for the section reader, with the field offsets
// written out from the ELF format itself: the file header, the sections'
// bytes, the section name table and last the section header table.
namespace ElfImage {

inline constexpr quint32 ProgBits = 1;  // SHT_PROGBITS
inline constexpr quint32 StrTab = 3;    // SHT_STRTAB
inline constexpr quint32 NoBits = 8;    // SHT_NOBITS

struct TSection {
    QByteArray Name;
    quint32 Type = ProgBits;
    QByteArray Contents;  // for NoBits only its size counts
};

struct TFormat {
    bool Is64 = true;
    bool BigEndian = false;
};

// Offsets of the header fields the reader uses, by class.
struct TLayout {
    int HeaderSize, ShOff, ShEntSize, ShNum, ShStrNdx;
    int EntrySize, ShName, ShType, ShOffset, ShSize, Word;
};
inline constexpr TLayout Elf32{52, 0x20, 0x2E, 0x30, 0x32, 40, 0x00, 0x04, 0x10, 0x14, 4};
inline constexpr TLayout Elf64{64, 0x28, 0x3A, 0x3C, 0x3E, 64, 0x00, 0x04, 0x18, 0x20, 8};

inline const TLayout& LayoutOf(TFormat format) { return format.Is64 ? Elf64 : Elf32; }

inline void Put(QByteArray& image, qsizetype offset, quint64 value, int width, bool bigEndian)
{
    for (int i = 0; i < width; ++i) {
        const int shift = 8 * (bigEndian ? width - 1 - i : i);
        image[offset + i] = static_cast<char>(value >> shift);
    }
}

struct TBuilt {
    QByteArray Image;
    qsizetype SectionTableOffset = 0;
};

inline TBuilt Build(TFormat format, const std::vector<TSection>& sections)
{
    const TLayout& layout = LayoutOf(format);
    QByteArray image(layout.HeaderSize, '\0');
    image[0] = '\x7f';
    image[1] = 'E';
    image[2] = 'L';
    image[3] = 'F';
    image[4] = format.Is64 ? 2 : 1;
    image[5] = format.BigEndian ? 2 : 1;
    image[6] = 1;  // EV_CURRENT

    std::vector<TSection> all{{}};  // index 0: the null section
    all.insert(all.end(), sections.begin(), sections.end());
    all.push_back({".shstrtab", StrTab, {}});
    QByteArray names(1, '\0');
    std::vector<quint64> nameOffsets;
    for (const TSection& section : all) {
        nameOffsets.push_back(section.Name.isEmpty() ? 0 : names.size());
        if (!section.Name.isEmpty())
            names += section.Name + '\0';
    }
    all.back().Contents = names;

    std::vector<quint64> offsets;
    for (const TSection& section : all) {
        offsets.push_back(image.size());
        if (section.Type != NoBits)
            image += section.Contents;
    }
    while (image.size() % 8 != 0)
        image += '\0';
    const qsizetype table = image.size();
    image += QByteArray(qsizetype(all.size()) * layout.EntrySize, '\0');

    const bool be = format.BigEndian;
    Put(image, layout.ShOff, quint64(table), layout.Word, be);
    Put(image, layout.ShEntSize, quint64(layout.EntrySize), 2, be);
    Put(image, layout.ShNum, all.size(), 2, be);
    Put(image, layout.ShStrNdx, all.size() - 1, 2, be);
    for (size_t i = 0; i < all.size(); ++i) {
        const qsizetype entry = table + qsizetype(i) * layout.EntrySize;
        Put(image, entry + layout.ShName, nameOffsets[i], 4, be);
        Put(image, entry + layout.ShType, all[i].Type, 4, be);
        Put(image, entry + layout.ShOffset, i == 0 ? 0 : offsets[i], layout.Word, be);
        Put(image, entry + layout.ShSize, quint64(all[i].Contents.size()), layout.Word, be);
    }
    return {image, table};
}

}  // namespace ElfImage
