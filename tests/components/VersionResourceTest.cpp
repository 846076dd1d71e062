/*
 * Tests the version resource. It is built from a TFileVerInfo record and written as little-endian
 * blocks, then parsed back. Its section is found in ELF images of both classes and byte orders,
 * and GetFileInfo reads that section from a file into a record. ProgramInfo is the reference
 * record and ProgramResource gives its bytes. ElfImage builds synthetic images around them. The
 * last group runs thousands of mutated inputs from fixed seeds, so every run repeats. These check
 * that parsing either refuses the input or gives values that write back and parse the same, and
 * that GetFileInfo changes no value when no resource can be read.
 */
#include "ElfImage.h"
#include "VersionTestSupport.h"

#include "TestSupport.h"
#include "components/ExecutableSection.h"
#include "components/FileVersion.h"
#include "components/VersionResource.h"
#include "platform/text/Exception.h"

#include <QCoreApplication>
#include <QtEndian>

#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <random>
#include <vector>

namespace {

const QByteArray SectionName = VersionResource::SectionName;

// Has no bounds check, so offset+2 must not exceed the size.
quint16 WordAt(const QByteArray& bytes, qsizetype offset)
{
    return qFromLittleEndian<quint16>(bytes.constData() + offset);
}

void SetWordAt(QByteArray& bytes, qsizetype offset, quint16 value)
{
    qToLittleEndian(value, bytes.data() + offset);
}

// Where a block with the given key starts in the bytes.
qsizetype BlockOffset(const QByteArray& bytes, const QString& key)
{
    // Builds the key's UTF-16LE bytes by hand: the low byte of each code unit, then its high byte.
    QByteArray utf16Le;
    for (const QChar ch : key)
        utf16Le.append(static_cast<char>(ch.unicode() & 0xFF)).append(static_cast<char>(ch.unicode() >> 8));
    const qsizetype keyAt = bytes.indexOf(utf16Le);
    // A block header is three words (length, value length, type), so a block starts 6 bytes before
    // its key. The first match wins, and an absent key gives -1.
    return keyAt < 0 ? -1 : keyAt - 6;
}

TFileVerInfo& ProgramInfo()
{
    static TFileVerInfo info;
    // Fills the static record once, on the first call. Every later caller shares it, so a test
    // that changed it would change what the others compare against.
    static const bool filled = [] {
        FillProgramInfo(info);
        info.SetComments("Meslek lisesi mezunları");
        info.SetLegalTradeMarks("Parvolenka®");
        return true;
    }();
    Q_UNUSED(filled);
    return info;
}

QByteArray ProgramResource() { return TVersionResource::FromFileVerInfo(ProgramInfo()).ToBytes(); }

// ---------------------------------------------------------------------------
// The resource

TEST(TVersionResourceTest, RoundTripGivesEveryValue)
{
    // The parsed tree must equal the built one, and writing the parsed tree must give exactly the
    // same bytes.
    const TVersionResource built = TVersionResource::FromFileVerInfo(ProgramInfo());
    const QByteArray bytes = built.ToBytes();
    const auto parsed = TVersionResource::Parse(bytes);
    ASSERT_TRUE(parsed);
    EXPECT_EQ(parsed->Root(), built.Root());
    EXPECT_EQ(parsed->ToBytes(), bytes);

    const auto fixed = parsed->FixedFileInfo();
    ASSERT_TRUE(fixed);
    EXPECT_EQ(fixed->FileVersionMS, 0x0001'0001u);
    EXPECT_EQ(fixed->FileVersionLS, 0x0001'228Du);
    EXPECT_EQ(fixed->ProductVersionMS, 0x0001'0001u);
    EXPECT_EQ(fixed->ProductVersionLS, 0x0000'0000u);
    EXPECT_EQ(fixed->StrucVersion, 0x0001'0000u);
    EXPECT_EQ(fixed->FileOS, 0x4u);
    EXPECT_EQ(fixed->FileType, 0x1u);

    const auto translation = parsed->FirstTranslation();
    ASSERT_TRUE(translation);
    EXPECT_EQ(*translation, (TTranslation{0x0409, 0x04E4}));

    const auto strings = ProgramInfo().VersionStrings();
    // The table's children must follow the order of VersionStrings, one child per string.
    ASSERT_EQ(strings.size(), 11u);
    for (const auto& [key, value] : strings) {
        SCOPED_TRACE(key.toStdString());
        EXPECT_EQ(parsed->String(*translation, key), value);
    }
    // The table key is the first translation's two words in hex, run together: 0409 and 04E4 give
    // 040904E4.
    const auto* table = parsed->Find(u"\\StringFileInfo\\040904E4");
    ASSERT_NE(table, nullptr);
    ASSERT_EQ(table->Children.size(), strings.size());
    for (size_t i = 0; i < strings.size(); ++i)
        EXPECT_EQ(table->Children[i].Key, strings[i].first);
}

TEST(TVersionResourceTest, QueriesFollowSubBlockPaths)
{
    const auto parsed = TVersionResource::Parse(ProgramResource());
    ASSERT_TRUE(parsed);
    struct Case {
        QString path;
        QString key;  // empty: not found
    };
    // The cases show how Find matches paths. A single backslash names the root, matching ignores
    // case, and a trailing backslash names the block before it. A path starts below the root, so
    // Translation alone is not found without VarFileInfo. An absent table or key gives null.
    const std::vector<Case> cases = {
        {"\\", "VS_VERSION_INFO"},
        {"\\VarFileInfo\\Translation", "Translation"},
        {"\\stringfileinfo\\040904e4\\companyname", "CompanyName"},
        {"\\StringFileInfo\\040904E4\\", "040904E4"},
        {"\\StringFileInfo\\041F04E6\\CompanyName", ""},
        {"\\StringFileInfo\\040904E4\\PrivateBuild", ""},
        {"\\Translation", ""},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.path.toStdString());
        const TVersionBlock* block = parsed->Find(c.path);
        if (c.key.isEmpty())
            EXPECT_EQ(block, nullptr);
        else
            EXPECT_TRUE(block && block->Key == c.key);
    }
}

TEST(TVersionResourceTest, LayoutIsThatOfAResourceCompiler)
{
    const QByteArray bytes = ProgramResource();
    // Root: its length, the fixed information's 52 bytes, binary; the key
    // and its padding end at 40, where the signature starts.
    EXPECT_EQ(WordAt(bytes, 0), bytes.size());
    // The root's value is the 52-byte fixed information, and type 0 marks it as binary. The key is
    // 15 characters plus a zero: 32 bytes from offset 6 to 38, padded to 40.
    EXPECT_EQ(WordAt(bytes, 2), 52);
    EXPECT_EQ(WordAt(bytes, 4), 0);
    EXPECT_EQ(bytes.mid(6, 32), QByteArray("V\0S\0_\0V\0E\0R\0S\0I\0O\0N\0_\0I\0N\0F\0O\0\0\0", 32));
    EXPECT_EQ(bytes.mid(40, 4), QByteArray("\xBD\x04\xEF\xFE", 4));

    struct Case {
        QString key;
        quint16 length;
        quint16 valueLength;
        quint16 type;
    };
    // A key is 11 characters plus a zero, which is 24 bytes. With the header and padding that
    // makes 32. Text value lengths count UTF-16 units, including the zero. The company name's 29
    // characters plus its zero give 30 units, or 60 bytes, so the block is 32+60=92. Binary value
    // lengths count bytes: Translation is 32+4=36. VarFileInfo wraps that child, so it is 32+36=68
    // with an empty value.
    const std::vector<Case> cases = {
        // Header 6 + key 24 + padding 2 + 30 characters of 2 bytes.
        {"CompanyName", 92, 30, 1},
        // Header 6 + key 24 + padding 2 + 4 bytes.
        {"Translation", 36, 4, 0},
        // Header 6 + key 24 + padding 2 + the translation.
        {"VarFileInfo", 68, 0, 1},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key.toStdString());
        const qsizetype at = BlockOffset(bytes, c.key);
        ASSERT_GE(at, 0);
        // Every block starts on a 4-byte boundary.
        EXPECT_EQ(at % 4, 0);
        EXPECT_EQ(WordAt(bytes, at), c.length);
        EXPECT_EQ(WordAt(bytes, at + 2), c.valueLength);
        EXPECT_EQ(WordAt(bytes, at + 4), c.type);
    }
    // The string information follows the fixed one; the variable
    // information follows it on the next 32-bit boundary and ends the root.
    EXPECT_EQ(BlockOffset(bytes, "StringFileInfo"), 40 + 52);
    const qsizetype varFileInfo = BlockOffset(bytes, "VarFileInfo");
    // VarFileInfo starts where StringFileInfo ends, rounded up to a multiple of 4.
    EXPECT_EQ((92 + WordAt(bytes, 92) + 3) / 4 * 4, varFileInfo);
    // Nothing follows VarFileInfo: its end is the end of the root.
    EXPECT_EQ(varFileInfo + 68, bytes.size());
    // The last value is the translation, as two little-endian words.
    EXPECT_EQ(bytes.right(4), QByteArray("\x09\x04\xE4\x04", 4));
}

TEST(TVersionResourceTest, MalformedBytesParseToNothing)
{
    const QByteArray valid = ProgramResource();
    const qsizetype company = BlockOffset(valid, "CompanyName");
    const qsizetype fileInfo = BlockOffset(valid, "StringFileInfo");
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // Each case damages one detail of a valid resource. "key without its zero" cuts the root after
    // 14 key bytes, before the zero. "unknown type" sets a type other than the 0 and 1 seen above.
    // "parent ends inside a child" shortens StringFileInfo by 8, so its last child overruns it.
    const std::vector<Case> cases = {
        {"empty", [](QByteArray& b) { b.clear(); }},
        {"shorter than a header", [](QByteArray& b) { b.truncate(5); }},
        {"one byte short", [](QByteArray& b) { b.chop(1); }},
        {"root longer than the bytes", [](QByteArray& b) { SetWordAt(b, 0, quint16(b.size() + 2)); }},
        {"root shorter than its header", [](QByteArray& b) { SetWordAt(b, 0, 4); }},
        {"key without its zero", [](QByteArray& b) { SetWordAt(b, 0, 20); }},
        {"unknown type", [](QByteArray& b) { SetWordAt(b, 4, 2); }},
        {"value past its block", [=](QByteArray& b) { SetWordAt(b, company + 2, 0x7FFF); }},
        {"child longer than its parent", [=](QByteArray& b) { SetWordAt(b, company, 0xFFF0); }},
        {"child of length zero", [=](QByteArray& b) { SetWordAt(b, company, 0); }},
        {"parent ends inside a child", [=](QByteArray& b) { SetWordAt(b, fileInfo, WordAt(b, fileInfo) - 8); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray bytes = valid;
        c.damage(bytes);
        EXPECT_FALSE(TVersionResource::Parse(bytes));
    }
    // Bytes after the root are not the resource's.
    EXPECT_TRUE(TVersionResource::Parse(valid + QByteArray(7, '\xCC')));
}

TEST(TVersionResourceTest, FixedInformationNeedsItsSizeAndSignature)
{
    // Even a default record writes the signature, since the first case expects it to be found.
    const QByteArray fixed = TFixedFileInfo{}.ToBytes();
    ASSERT_EQ(fixed.size(), TFixedFileInfo::Size);
    struct Case {
        const char* name;
        QByteArray value;
        bool present;
    };
    QByteArray badSignature = fixed;
    badSignature[0] = '\0';
    // The fixed information is found only in a value of exactly Size bytes that starts with the
    // signature. Zeroing the first byte breaks the signature.
    const std::vector<Case> cases = {
        {"a fixed information", fixed, true},
        {"no value", {}, false},
        {"one byte short", fixed.chopped(1), false},
        {"one byte more", fixed + '\0', false},
        {"another signature", badSignature, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TVersionResource resource(TVersionBlock::Binary("VS_VERSION_INFO", c.value));
        EXPECT_EQ(resource.FixedFileInfo().has_value(), c.present);
    }
}

TEST(TVersionResourceTest, TextValuesDropTheirTerminatingZero)
{
    // A text value is stored with a terminating UTF-16 zero, so empty text takes 2 bytes.
    // TextValue drops the zero, and a binary block without a value reads as empty text.
    EXPECT_EQ(TVersionBlock::Text("k", "Geliştirici").TextValue(), "Geliştirici");
    EXPECT_EQ(TVersionBlock::Text("k", "").Value, QByteArray(2, '\0'));
    EXPECT_EQ(TVersionBlock::Text("k", "").TextValue(), "");
    EXPECT_EQ(TVersionBlock::Binary("k", {}).TextValue(), "");
}

TEST(TVersionResourceTest, ResourceBeyondSixteenBitLengthsIsRefused)
{
    TFileVerInfo info;
    // 33000 characters take 66000 bytes as UTF-16, more than a 16-bit length word can hold.
    // ToBytes throws instead of writing them.
    info.SetComments(QString(33'000, u'x'));
    const TVersionResource resource = TVersionResource::FromFileVerInfo(info);
    EXPECT_THROW(resource.ToBytes(), Exception);
}

// ---------------------------------------------------------------------------
// The executable section

const std::vector<ElfImage::TFormat> AllFormats = {{false, false}, {false, true}, {true, false}, {true, true}};

std::vector<ElfImage::TSection> ProgramSections(const QByteArray& resource)
{
    // Three sections: 37 bytes of code, the resource under SectionName, and a NoBits section,
    // which has no bytes in the file. FindSection must therefore give nothing for .bss.
    return {{".text", ElfImage::ProgBits, QByteArray(37, '\x90')},
            {SectionName, ElfImage::ProgBits, resource},
            {".bss", ElfImage::NoBits, QByteArray(64, '\0')}};
}

TEST(ExecutableSectionTest, FindsSectionsInEveryClassAndByteOrder)
{
    const QByteArray resource = ProgramResource();
    for (const ElfImage::TFormat& format : AllFormats) {
        SCOPED_TRACE(::testing::Message() << (format.Is64 ? "ELF64" : "ELF32") << (format.BigEndian ? " BE" : " LE"));
        const QByteArray image = ElfImage::Build(format, ProgramSections(resource)).Image;
        // The reader looks sections up by name: a name that is absent from the image gives
        // nothing.
        EXPECT_EQ(ExecutableSection::FindSection(image, SectionName), resource);
        EXPECT_EQ(ExecutableSection::FindSection(image, ".text"), QByteArray(37, '\x90'));
        EXPECT_EQ(ExecutableSection::FindSection(image, ".bss"), std::nullopt);
        EXPECT_EQ(ExecutableSection::FindSection(image, ".parvolenkista"), std::nullopt);
        EXPECT_EQ(ExecutableSection::FindSection(image, ".data"), std::nullopt);
    }
}

TEST(ExecutableSectionTest, MalformedImagesHaveNoSection)
{
    // Every offset comes from the 64-bit layout, and every width of 8 belongs to that layout's
    // fields.
    const ElfImage::TFormat format{true, false};
    const ElfImage::TBuilt built = ElfImage::Build(format, ProgramSections(ProgramResource()));
    const ElfImage::TLayout& layout = ElfImage::LayoutOf(format);
    // The entry at index 2 of the section table, which the damages below treat as the resource's
    // entry.
    const qsizetype resourceEntry = built.SectionTableOffset + 2 * layout.EntrySize;
    const auto put = [](qsizetype offset, quint64 value, int width) {
        return [=](QByteArray& b) { ElfImage::Put(b, offset, value, width, false); };
    };
    struct Case {
        const char* name;
        std::function<void(QByteArray&)> damage;
    };
    // The cases break the ELF header first: its magic, its class byte 4 and its byte-order byte 5.
    // Then they break the section table and the resource's entry. The overflowing cases choose
    // values near 2^64, so an unchecked offset plus size would wrap. Cutting the last byte works
    // because the section table lies at the end of the image.
    const std::vector<Case> cases = {
        {"not an ELF file", [](QByteArray& b) { b[0] = 'M'; }},
        {"unknown class", [](QByteArray& b) { b[4] = 3; }},
        {"unknown byte order", [](QByteArray& b) { b[5] = 0; }},
        {"header cut short", [](QByteArray& b) { b.truncate(40); }},
        {"no sections", put(layout.ShNum, 0, 2)},
        {"name table index past the table", put(layout.ShStrNdx, 5, 2)},
        {"entries smaller than a section header", put(layout.ShEntSize, 32, 2)},
        {"table past the end", put(layout.ShOff, quint64(built.Image.size()) - 64, 8)},
        {"table offset overflowing", put(layout.ShOff, ~quint64{0} - 16, 8)},
        {"section past the end", put(resourceEntry + layout.ShOffset, quint64(built.Image.size()), 8)},
        {"section size overflowing", put(resourceEntry + layout.ShSize, ~quint64{0}, 8)},
        {"name past the name table", put(resourceEntry + layout.ShName, 4096, 4)},
        {"section without bytes", put(resourceEntry + layout.ShType, ElfImage::NoBits, 4)},
        {"section table cut", [](QByteArray& b) { b.truncate(b.size() - 1); }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        QByteArray image = built.Image;
        c.damage(image);
        EXPECT_EQ(ExecutableSection::FindSection(image, SectionName), std::nullopt);
    }
}

TEST(ExecutableSectionTest, ReadsSectionsOfFiles)
{
    const TestFolder folder;
    folder.Write("empty", {});
    // Built with the default format, as a quick file-level check of ReadSection.
    folder.Write("program", ElfImage::Build({}, ProgramSections("resource")).Image);

    EXPECT_EQ(ExecutableSection::ReadSection(folder.Path("program"), SectionName), QByteArray("resource"));
    // A missing file, an empty file and a directory all give nothing.
    EXPECT_EQ(ExecutableSection::ReadSection(folder.Path("missing"), SectionName), std::nullopt);
    EXPECT_EQ(ExecutableSection::ReadSection(folder.Path("empty"), SectionName), std::nullopt);
    EXPECT_EQ(ExecutableSection::ReadSection(folder.Path("."), SectionName), std::nullopt);

    // This test program is an ELF file as the linker made it.
    const QString self = QCoreApplication::applicationFilePath();
    // Reads the running test binary itself. Its code section must be larger than 1000 bytes, and
    // it has no version section.
    const auto text = ExecutableSection::ReadSection(self, ".text");
    ASSERT_TRUE(text);
    EXPECT_GT(text->size(), 1000);
    EXPECT_EQ(ExecutableSection::ReadSection(self, SectionName), std::nullopt);
}

// ---------------------------------------------------------------------------
// GetFileInfo

// A record whose every value differs from the program's.
void FillOldValues(TFileVerInfo& info)
{
    // Every value set here differs from the program's, so each value that GetFileInfo replaces
    // shows in the comparison.
    info.SetFileVersion("9.9.9.9");
    info.SetProductVersion("8.8.8.8");
    for (const auto& set : {&TFileVerInfo::SetCompanyName, &TFileVerInfo::SetFileDescription,
                            &TFileVerInfo::SetInternalName, &TFileVerInfo::SetLegalCopyright,
                            &TFileVerInfo::SetLegalTradeMarks, &TFileVerInfo::SetOriginalFileName,
                            &TFileVerInfo::SetProductName, &TFileVerInfo::SetComments})
        (info.*set)("old");
    info.SetPublishDate(At(2010, 1, 1, 10));
}

TEST(GetFileInfoTest, ReadsTheResourceOfAnExecutable)
{
    const TestFolder folder;
    folder.Write("program", ElfImage::Build({true, true}, ProgramSections(ProgramResource())).Image);
    TFileVerInfo info;
    FillOldValues(info);
    // The build number is set to come from the date before the read. Even so, the result must
    // match the program's record, numbers included.
    info.VersionNo().SetBuildNoFromDate(true);
    info.GetFileInfo(folder.Path("program"));
    EXPECT_EQ(ValuesOf(info), ValuesOf(ProgramInfo()));
    EXPECT_EQ(info.PublishDate(), At(2024, 3, 20, 11));
}

TEST(GetFileInfoTest, WhatIsMissingKeepsItsValue)
{
    TFileVerInfo withoutComments;
    FillProgramInfo(withoutComments);
    const TVersionResource full = TVersionResource::FromFileVerInfo(withoutComments);
    // Writes a copy of the full resource's tree, changed by `change`.
    const auto variant = [&](const std::function<void(TVersionBlock&)>& change) {
        TVersionBlock root = full.Root();
        change(root);
        return TVersionResource(root).ToBytes();
    };
    const auto program = [](const QByteArray& resource) {
        return ElfImage::Build({}, ProgramSections(resource)).Image;
    };
    struct Case {
        const char* name;
        std::optional<QByteArray> file;
        bool numbers;
        bool strings;
    };
    // `numbers` tells whether the versions from the fixed information are taken. `strings` tells
    // whether the string table's values, including the publish date, are taken. Clearing the
    // root's value drops only the fixed information. Removing the last child drops VarFileInfo, so
    // there is no translation. Pointing the translation at another pair finds no table.
    const std::vector<Case> cases = {
        {"everything", program(full.ToBytes()), true, true},
        {"missing file", std::nullopt, false, false},
        {"not an executable", QByteArray("#!/bin/sh\nexit 0\n"), false, false},
        {"no version section", ElfImage::Build({}, {{".text", ElfImage::ProgBits, "code"}}).Image, false, false},
        {"empty version section", program({}), false, false},
        {"malformed resource", program(full.ToBytes().chopped(2)), false, false},
        {"no fixed information", program(variant([](TVersionBlock& r) { r.Value.clear(); })), false, true},
        {"no translation", program(variant([](TVersionBlock& r) { r.Children.pop_back(); })), true, false},
        {"translation without its table",
         program(variant([](TVersionBlock& r) { r.Children.back().Children[0].Value = "\x19\x04\xE3\x04"; })), true,
         false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const TestFolder folder;
        if (c.file)
            folder.Write("program", *c.file);
        TFileVerInfo info;
        FillOldValues(info);
        info.GetFileInfo(folder.Path("program"));
        EXPECT_EQ(info.FileVersion(), c.numbers ? "1.1.1.8845" : "9.9.9.9");
        EXPECT_EQ(info.ProductVersion(), c.numbers ? "1.1.0.0" : "8.8.8.8");
        EXPECT_EQ(info.CompanyName(), c.strings ? "Parvolenkista Geliştiricileri" : "old");
        EXPECT_EQ(info.PublishDate(), c.strings ? At(2024, 3, 20, 11) : At(2010, 1, 1, 10));
        // Comments keeps its old value in every case, because the resource is built from a record
        // without comments.
        EXPECT_EQ(info.Comments(), "old");  // not in the resource
    }
}

// ---------------------------------------------------------------------------
// Damaged input: the parsers must neither crash nor read out of bounds
// (run this program under AddressSanitizer as well), and give either values
// or nothing.

class Mutator {
public:
    enum class Kind { Random, Truncate, FlipBits, CorruptField };
    static constexpr std::array AllKinds = {Kind::Random, Kind::Truncate, Kind::FlipBits, Kind::CorruptField};

    explicit Mutator(std::uint32_t seed) : random_(seed) {}

    // Gives a uniform number from 0 to bound-1, so bound must be at least 1.
    int Below(int bound) { return std::uniform_int_distribution<int>(0, bound - 1)(random_); }

    // CorruptField writes a random 2, 4 or 8-byte value at a random offset
    // aligned to its width, where length and offset fields lie.
    QByteArray Mutate(const QByteArray& base, Kind kind)
    {
        QByteArray bytes = base;
        switch (kind) {
        case Kind::Random:
            // Gives a new length from 0 to twice the base size, with every byte random.
            bytes.resize(Below(int(base.size()) * 2 + 1));
            for (char& byte : bytes)
                byte = static_cast<char>(Below(256));
            break;
        case Kind::Truncate:
            // The result is always shorter than the base: its length runs from 0 to size-1.
            bytes.truncate(Below(int(base.size())));
            break;
        case Kind::FlipBits:
            // Flips 1 to 8 single bits. The same bit may come up twice and undo itself.
            for (int flips = 1 + Below(8); flips > 0; --flips)
                bytes[Below(int(bytes.size()))] ^= static_cast<char>(1 << Below(8));
            break;
        case Kind::CorruptField: {
            // 2<<0, 2<<1 and 2<<2 give widths 2, 4 and 8. The offset is a multiple of the width,
            // and the field ends inside the bytes. For example, 10 bytes with width 4 give
            // Below(2), so the offset is 0 or 4.
            const int width = 2 << Below(3);
            const qsizetype offset = Below(int(bytes.size()) / width) * width;
            for (int i = 0; i < width; ++i)
                bytes[offset + i] = static_cast<char>(Below(256));
            break;
        }
        }
        return bytes;
    }

private:
    // Seeded in the constructor, so the same seed always gives the same inputs.
    std::mt19937 random_;
};

TEST(DamagedInputTest, ResourceParserGivesValuesOrNothing)
{
    const QByteArray valid = ProgramResource();
    Mutator mutator(20240320);
    int parsed = 0;
    int refused = 0;
    for (int round = 0; round < 8000; ++round) {
        // The rounds cycle through the four kinds in turn.
        const auto kind = Mutator::AllKinds[round % Mutator::AllKinds.size()];
        const QByteArray bytes = mutator.Mutate(valid, kind);
        const auto resource = TVersionResource::Parse(bytes);
        if (!resource) {
            ++refused;
            continue;
        }
        ++parsed;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // The root's length word equals the full size, so any truncation leaves the root longer
        // than the bytes.
        ASSERT_NE(kind, Mutator::Kind::Truncate);  // the root's length no longer fits
        // What was read writes back to the bytes the root claimed (less any
        // padding counted at its end) and reads back the same.
        const QByteArray rewritten = resource->ToBytes();
        // Padding of up to 3 bytes may be counted at the end of the root without being written
        // back. So the rewritten size lies between the claimed length minus 3 and the claimed
        // length.
        ASSERT_LE(rewritten.size(), WordAt(bytes, 0));
        ASSERT_GT(rewritten.size(), WordAt(bytes, 0) - 4);
        const auto reread = TVersionResource::Parse(rewritten);
        ASSERT_TRUE(reread);
        ASSERT_EQ(reread->Root(), resource->Root());
        // Runs the lookups on a tree from damaged bytes, so a sanitizer can catch any bad read.
        // The results are not used.
        if (const auto translation = resource->FirstTranslation())
            resource->String(*translation, "CompanyName");
        resource->FixedFileInfo();
    }
    // Stores the counts in the test report.
    RecordProperty("parsed", parsed);
    RecordProperty("refused", refused);
    // Both counts must exceed 100, so the mutations reach both outcomes.
    EXPECT_GT(parsed, 100);
    EXPECT_GT(refused, 100);
}

TEST(DamagedInputTest, SectionReaderGivesBytesOfTheImageOrNothing)
{
    const QByteArray resource = ProgramResource();
    Mutator mutator(20240321);
    int found = 0;
    int missing = 0;
    for (int round = 0; round < 8000; ++round) {
        const auto& format = AllFormats[round % AllFormats.size()];
        // The format changes every round and the kind every four rounds. Each kind therefore meets
        // each format.
        const auto kind = Mutator::AllKinds[round / AllFormats.size() % Mutator::AllKinds.size()];
        const ElfImage::TBuilt built = ElfImage::Build(format, ProgramSections(resource));
        // Mutate the headers more often than the section bytes.
        const QByteArray headers = built.Image.left(ElfImage::LayoutOf(format).HeaderSize);
        // All truncations and the even rounds mutate the whole image. The other rounds mutate only
        // the ELF header and keep the rest unchanged.
        const QByteArray image = kind == Mutator::Kind::Truncate || round % 2 == 0
                                     ? mutator.Mutate(built.Image, kind)
                                     : mutator.Mutate(headers, kind) + built.Image.mid(headers.size());
        const auto section = ExecutableSection::FindSection(image, SectionName);
        if (!section) {
            ++missing;
            continue;
        }
        ++found;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Any truncation removes at least the last byte of the section table, which lies at the
        // end.
        ASSERT_NE(kind, Mutator::Kind::Truncate);  // the section table lies at the end
        ASSERT_LE(section->size(), image.size());
        // A found section must be a run of the image's own bytes.
        ASSERT_GE(image.indexOf(*section), 0);
    }
    RecordProperty("found", found);
    RecordProperty("missing", missing);
    EXPECT_GT(found, 100);
    EXPECT_GT(missing, 100);
}

TEST(DamagedInputTest, GetFileInfoChangesNothingWithoutAResource)
{
    const TestFolder folder;
    const QString path = folder.Path("program");
    const QByteArray valid = ElfImage::Build({}, ProgramSections(ProgramResource())).Image;
    TFileVerInfo old;
    FillOldValues(old);
    Mutator mutator(20240322);
    int read = 0;
    int unread = 0;
    for (int round = 0; round < 600; ++round) {
        const QByteArray image = mutator.Mutate(valid, Mutator::AllKinds[round % Mutator::AllKinds.size()]);
        folder.Write("program", image);
        TFileVerInfo info;
        // Each round starts from the old values, copied in by Assign.
        info.Assign(old);
        info.GetFileInfo(path);

        const auto section = ExecutableSection::FindSection(image, SectionName);
        // When the mutated image still yields a non-empty, parsable resource, GetFileInfo may
        // change values, so those rounds are only counted.
        if (section && !section->isEmpty() && TVersionResource::Parse(*section)) {
            ++read;
            continue;
        }
        ++unread;
        SCOPED_TRACE(::testing::Message() << "round " << round);
        // Otherwise every value and the publish date must stay as they were.
        ASSERT_EQ(ValuesOf(info), ValuesOf(old));
        ASSERT_EQ(info.PublishDate(), old.PublishDate());
    }
    RecordProperty("read", read);
    RecordProperty("unread", unread);
    EXPECT_GT(read, 10);
    EXPECT_GT(unread, 10);
}

}  // namespace
