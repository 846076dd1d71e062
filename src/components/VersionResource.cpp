/*
 * Serializes and parses the nested block tree of a Windows version resource. SerializeBlock writes
 * a zero header, appends the key, value and children with 32-bit padding, then fills in the
 * lengths once the size is known. ParseBlock walks the same layout, checking every length against
 * the enclosing block and limiting the depth. TVersionResource wraps the root block:
 * FromFileVerInfo builds the tree of fixed info, one string table and a translation. ToBytes and
 * Parse convert between tree and bytes, and Find walks backslash paths for the query helpers.
 */
#include "VersionResource.h"

#include "FileVersion.h"
#include "platform/text/Exception.h"

#include <QStringList>
#include <QtEndian>

#include <algorithm>
#include <array>

namespace {

// Three 16-bit words, 6 bytes.
constexpr qsizetype HeaderSize = 3 * 2;  // wLength, wValueLength, wType
// wLength is 16 bits wide, so no block can exceed 65535 bytes.
constexpr qsizetype MaxBlockLength = 0xFFFF;
constexpr quint16 BinaryType = 0;
constexpr quint16 TextType = 1;
// The resource nests four levels deep (root, StringFileInfo, string table,
// string); the limit keeps a crafted resource from nesting thousands of
// levels on the stack.
constexpr int MaxDepth = 8;

// Member pointers in stored order, shared by ToBytes and FromBytes so both use one order; the
// assert checks 13 × 4 = 52 bytes.
constexpr std::array<quint32 TFixedFileInfo::*, 13> FixedInfoWords = {
    &TFixedFileInfo::Signature,        &TFixedFileInfo::StrucVersion,  &TFixedFileInfo::FileVersionMS,
    &TFixedFileInfo::FileVersionLS,    &TFixedFileInfo::ProductVersionMS, &TFixedFileInfo::ProductVersionLS,
    &TFixedFileInfo::FileFlagsMask,    &TFixedFileInfo::FileFlags,     &TFixedFileInfo::FileOS,
    &TFixedFileInfo::FileType,         &TFixedFileInfo::FileSubtype,   &TFixedFileInfo::FileDateMS,
    &TFixedFileInfo::FileDateLS};
static_assert(FixedInfoWords.size() * 4 == TFixedFileInfo::Size);

// Rounds up to a multiple of four: 5 gives 8, 8 stays 8.
qsizetype Aligned(qsizetype offset) { return (offset + 3) & ~qsizetype{3}; }

// Appends zero to three zero bytes.
void PadTo32Bits(QByteArray& bytes) { bytes.append(Aligned(bytes.size()) - bytes.size(), '\0'); }

template <typename T>
void AppendLittleEndian(QByteArray& bytes, T value)
{
    std::array<char, sizeof(T)> buffer{};
    qToLittleEndian(value, buffer.data());
    bytes.append(buffer.data(), buffer.size());
}

template <typename T>
T ReadLittleEndian(QByteArrayView bytes, qsizetype offset)
{
    // No bounds check here; callers make sure offset plus sizeof(T) lies within the bytes.
    return qFromLittleEndian<T>(bytes.data() + offset);
}

// Zero-terminated UTF-16LE.
QByteArray Utf16Z(QStringView text)
{
    // Each QChar becomes one 16-bit unit, surrogates included, then a zero unit: "Hi" takes 6
    // bytes.
    QByteArray bytes;
    bytes.reserve((text.size() + 1) * 2);
    for (const QChar ch : text)
        AppendLittleEndian<quint16>(bytes, ch.unicode());
    AppendLittleEndian<quint16>(bytes, 0);
    return bytes;
}

QString FromUtf16Le(QByteArrayView bytes, qsizetype chars)
{
    // Reads `chars` units from the start of `bytes`; the caller guarantees 2 × chars bytes are
    // there.
    QString text(chars, Qt::Uninitialized);
    for (qsizetype i = 0; i < chars; ++i)
        text[i] = QChar(ReadLittleEndian<quint16>(bytes, 2 * i));
    return text;
}

QByteArray SerializeBlock(const TVersionBlock& block)
{
    // Placeholder header, overwritten once the block's size is known.
    QByteArray bytes(HeaderSize, '\0');
    bytes += Utf16Z(block.Key);
    // Padding after the key only when something follows, so a bare key block ends at its
    // terminator and wLength holds no trailing padding.
    if (!block.Value.isEmpty() || !block.Children.empty())
        PadTo32Bits(bytes);
    bytes += block.Value;
    // The block starts at offset 0 of its buffer and parents pad before appending it, so alignment
    // here is alignment in the final bytes.
    for (const TVersionBlock& child : block.Children) {
        PadTo32Bits(bytes);
        bytes += SerializeBlock(child);
    }
    // Checked after the children, so the length includes them; an oversized child throws first.
    if (bytes.size() > MaxBlockLength)
        throw Exception(QStringLiteral("Sürüm bilgisi çok uzun: \"%1\" bloğu %2 baytı aşıyor.")
                            .arg(block.Key)
                            .arg(MaxBlockLength));
    // A text value counts 16-bit units with the terminator: "1.0" stored as 8 bytes gives 4.
    const qsizetype valueLength = block.IsText ? block.Value.size() / 2 : block.Value.size();
    qToLittleEndian<quint16>(static_cast<quint16>(bytes.size()), bytes.data());
    qToLittleEndian<quint16>(static_cast<quint16>(valueLength), bytes.data() + 2);
    qToLittleEndian<quint16>(block.IsText ? TextType : BinaryType, bytes.data() + 4);
    return bytes;
}

// Reads the block at `start`, which must end by `limit`; every length is
// checked against the bytes before it is used.
std::optional<TVersionBlock> ParseBlock(QByteArrayView bytes, qsizetype start, qsizetype limit, int depth)
{
    // The depth limit and the room for a header are checked before any read.
    if (depth > MaxDepth || limit - start < HeaderSize)
        return std::nullopt;
    const auto length = ReadLittleEndian<quint16>(bytes, start);
    const auto valueLength = ReadLittleEndian<quint16>(bytes, start + 2);
    const auto type = ReadLittleEndian<quint16>(bytes, start + 4);
    // The length must cover the header and end by `limit`; only the two known types are accepted.
    if (length < HeaderSize || length > limit - start || (type != BinaryType && type != TextType))
        return std::nullopt;
    const qsizetype end = start + length;

    TVersionBlock block;
    block.IsText = type == TextType;
    qsizetype keyEnd = start + HeaderSize;
    // Scans the key one unit at a time, never past the block's end.
    while (keyEnd + 2 <= end && ReadLittleEndian<quint16>(bytes, keyEnd) != 0)
        keyEnd += 2;
    // A key without a terminator inside the block is refused.
    if (keyEnd + 2 > end)
        return std::nullopt;
    const qsizetype keyStart = start + HeaderSize;
    block.Key = FromUtf16Le(bytes.sliced(keyStart), (keyEnd - keyStart) / 2);

    qsizetype position = keyEnd + 2;
    // wValueLength 4 in a text block means 8 bytes.
    const qsizetype valueBytes = block.IsText ? qsizetype{valueLength} * 2 : valueLength;
    if (valueBytes > 0) {
        position = Aligned(position);
        if (valueBytes > end - position)
            return std::nullopt;
        block.Value = bytes.sliced(position, valueBytes).toByteArray();
        position += valueBytes;
    }
    // Children fill the rest of the block up to `end`, each bounded by it. Aligning may step past
    // `end`, which ends the loop.
    for (position = Aligned(position); position < end; position = Aligned(position)) {
        auto child = ParseBlock(bytes, position, end, depth + 1);
        if (!child)
            return std::nullopt;
        // The child's wLength was already checked to be at least 6 and to fit, so the loop always
        // advances and stays inside the block.
        position += ReadLittleEndian<quint16>(bytes, position);
        block.Children.push_back(std::move(*child));
    }
    return block;
}

}  // namespace

// ---------------------------------------------------------------------------

QByteArray TFixedFileInfo::ToBytes() const
{
    // Thirteen little-endian words in table order, 52 bytes.
    QByteArray bytes;
    for (const auto word : FixedInfoWords)
        AppendLittleEndian<quint32>(bytes, this->*word);
    return bytes;
}

std::optional<TFixedFileInfo> TFixedFileInfo::FromBytes(QByteArrayView bytes)
{
    if (bytes.size() != Size)
        return std::nullopt;
    TFixedFileInfo info;
    for (qsizetype i = 0; i < qsizetype(FixedInfoWords.size()); ++i)
        info.*FixedInfoWords[i] = ReadLittleEndian<quint32>(bytes, 4 * i);
    // A wrong signature rejects bytes of the right size that are not this structure.
    if (info.Signature != VersionResource::FixedInfoSignature)
        return std::nullopt;
    return info;
}

QString TTranslation::Key() const
{
    // Four uppercase hex digits each, language first: 0x1F and 0x4E4 give "001F04E4".
    return QStringLiteral("%1%2")
        .arg(Language, 4, 16, QChar(u'0'))
        .arg(CodePage, 4, 16, QChar(u'0'))
        .toUpper();
}

TVersionBlock TVersionBlock::Text(QString key, const QString& value)
{
    // The value keeps its zero, so an empty text still takes 2 bytes and wValueLength 1.
    return {std::move(key), true, Utf16Z(value), {}};
}

TVersionBlock TVersionBlock::Binary(QString key, QByteArray value)
{
    return {std::move(key), false, std::move(value), {}};
}

TVersionBlock TVersionBlock::Parent(QString key, std::vector<TVersionBlock> children)
{
    // A parent is written as a text block with no value, that is, wType 1 and wValueLength 0.
    return {std::move(key), true, {}, std::move(children)};
}

QString TVersionBlock::TextValue() const
{
    // Drops the last unit as the terminator; an empty value gives an empty string, and an odd
    // trailing byte is ignored.
    const qsizetype chars = Value.size() / 2;
    return FromUtf16Le(Value, chars > 0 ? chars - 1 : 0);
}

// ---------------------------------------------------------------------------

TVersionResource TVersionResource::FromFileVerInfo(const TFileVerInfo& info)
{
    TFixedFileInfo fixed;
    const TVerInt64x4Rec fileVersion(info.VersionNo().VersionInt());
    const TVerInt64x4Rec productVersion(info.ProdVerNo().VersionInt());
    // The high and low halves of each version fill the MS and LS words.
    fixed.FileVersionMS = fileVersion.HiVerNo();
    fixed.FileVersionLS = fileVersion.LoVerNo();
    fixed.ProductVersionMS = productVersion.HiVerNo();
    fixed.ProductVersionLS = productVersion.LoVerNo();

    const TTranslation& translation = VersionResource::ProgramTranslation;
    std::vector<TVersionBlock> strings;
    for (const auto& [key, value] : info.VersionStrings())
        strings.push_back(TVersionBlock::Text(key, value));
    // Language then code page, two little-endian words that FirstTranslation reads back.
    QByteArray translationValue;
    AppendLittleEndian<quint16>(translationValue, translation.Language);
    AppendLittleEndian<quint16>(translationValue, translation.CodePage);

    // The root's value is the 52-byte fixed info; StringFileInfo holds the single table keyed by
    // the translation, and VarFileInfo holds Translation.
    TVersionBlock root = TVersionBlock::Binary(QStringLiteral("VS_VERSION_INFO"), fixed.ToBytes());
    root.Children.push_back(TVersionBlock::Parent(
        QStringLiteral("StringFileInfo"), {TVersionBlock::Parent(translation.Key(), std::move(strings))}));
    root.Children.push_back(TVersionBlock::Parent(
        QStringLiteral("VarFileInfo"),
        {TVersionBlock::Binary(QStringLiteral("Translation"), std::move(translationValue))}));
    return TVersionResource(std::move(root));
}

std::optional<TVersionResource> TVersionResource::Parse(QByteArrayView bytes)
{
    // Any bytes after the root's wLength are ignored.
    auto root = ParseBlock(bytes, 0, bytes.size(), 0);
    if (!root)
        return std::nullopt;
    return TVersionResource(std::move(*root));
}

QByteArray TVersionResource::ToBytes() const { return SerializeBlock(root_); }

const TVersionBlock* TVersionResource::Find(QStringView subBlock) const
{
    const TVersionBlock* block = &root_;
    // Empty parts are skipped, so "\" and "" give the root and doubled slashes are ignored; among
    // children with equal keys the first wins.
    for (const QStringView key : subBlock.split(u'\\', Qt::SkipEmptyParts)) {
        const auto& children = block->Children;
        const auto found = std::find_if(children.begin(), children.end(), [&](const TVersionBlock& child) {
            return key.compare(child.Key, Qt::CaseInsensitive) == 0;
        });
        if (found == children.end())
            return nullptr;
        block = &*found;
    }
    return block;
}

std::optional<TFixedFileInfo> TVersionResource::FixedFileInfo() const
{
    return TFixedFileInfo::FromBytes(root_.Value);
}

std::optional<TTranslation> TVersionResource::FirstTranslation() const
{
    const TVersionBlock* block = Find(u"\\VarFileInfo\\Translation");
    // A value shorter than 4 bytes gives nothing; only the first pair is read.
    if (!block || block->Value.size() < 4)
        return std::nullopt;
    return TTranslation{ReadLittleEndian<quint16>(block->Value, 0), ReadLittleEndian<quint16>(block->Value, 2)};
}

std::optional<QString> TVersionResource::String(const TTranslation& translation, const QString& name) const
{
    // The name is inserted as given, so a name holding a backslash descends one more level.
    const TVersionBlock* block = Find(QStringLiteral("\\StringFileInfo\\%1\\%2").arg(translation.Key(), name));
    if (!block)
        return std::nullopt;
    return block->TextValue();
}
