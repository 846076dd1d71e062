#pragma once

#include <QByteArray>
#include <QByteArrayView>
#include <QString>
#include <QStringView>
#include <QtGlobal>

#include <optional>
#include <utility>
#include <vector>

class TFileVerInfo;

// The binary version resource of a Windows executable (VS_VERSIONINFO), as a
// resource compiler makes it from the resource script of TFileVerInfo. Our
// executables are ELF files, so the build stores these bytes in a section of
// their own, VersionResource::SectionName, where GetFileInfo finds them.
namespace VersionResource {

inline constexpr char SectionName[] = ".parvolenkista.versioninfo";

inline constexpr quint32 FixedInfoSignature = 0xFEEF04BD;
inline constexpr quint32 FixedInfoStrucVersion = 0x0001'0000;
inline constexpr quint32 FileOsWindows32 = 0x4;
inline constexpr quint32 FileTypeApp = 0x1;
inline constexpr quint16 LanguageUsEnglish = 0x0409;
inline constexpr quint16 CodePageWindowsLatin1 = 0x04E4;

}  // namespace VersionResource

// VS_FIXEDFILEINFO: thirteen 32-bit words.
struct TFixedFileInfo {
    static constexpr int Size = 13 * 4;

    quint32 Signature = VersionResource::FixedInfoSignature;
    quint32 StrucVersion = VersionResource::FixedInfoStrucVersion;
    quint32 FileVersionMS = 0;
    quint32 FileVersionLS = 0;
    quint32 ProductVersionMS = 0;
    quint32 ProductVersionLS = 0;
    quint32 FileFlagsMask = 0;
    quint32 FileFlags = 0;
    quint32 FileOS = VersionResource::FileOsWindows32;
    quint32 FileType = VersionResource::FileTypeApp;
    quint32 FileSubtype = 0;
    quint32 FileDateMS = 0;
    quint32 FileDateLS = 0;

    QByteArray ToBytes() const;
    // Nothing unless the bytes are exactly one structure with its signature.
    static std::optional<TFixedFileInfo> FromBytes(QByteArrayView bytes);
    bool operator==(const TFixedFileInfo&) const = default;
};

// A language and code page pair, the key of a string table.
struct TTranslation {
    quint16 Language = 0;
    quint16 CodePage = 0;

    QString Key() const;  // "040904E4"
    bool operator==(const TTranslation&) const = default;
};

namespace VersionResource {

// The one string table of our resources, as the resource script names it.
inline constexpr TTranslation ProgramTranslation{LanguageUsEnglish, CodePageWindowsLatin1};

}  // namespace VersionResource

// One block of the resource: a header of three 16-bit words (wLength,
// wValueLength, wType), a zero-terminated UTF-16LE key, the value and the
// child blocks, each part aligned on 32 bits. A text block's value length
// counts 16-bit characters (the terminating zero included), a binary one's
// counts bytes. wLength covers the block and its children but not the
// padding after its end.
struct TVersionBlock {
    QString Key;
    bool IsText = false;
    QByteArray Value;  // as stored: a text value is UTF-16LE with its zero
    std::vector<TVersionBlock> Children;

    static TVersionBlock Text(QString key, const QString& value);
    static TVersionBlock Binary(QString key, QByteArray value);
    static TVersionBlock Parent(QString key, std::vector<TVersionBlock> children);

    // A text value without its terminating zero.
    QString TextValue() const;
    bool operator==(const TVersionBlock&) const = default;
};

// A parsed version resource answering the queries of VerQueryValue.
class TVersionResource {
public:
    explicit TVersionResource(TVersionBlock root) : root_(std::move(root)) {}

    // The resource of a version record, as the resource script describes it.
    static TVersionResource FromFileVerInfo(const TFileVerInfo& info);
    // Nothing when any block's lengths or key do not fit in the bytes.
    static std::optional<TVersionResource> Parse(QByteArrayView bytes);
    // Throws Exception when a block outgrows its 16-bit length.
    QByteArray ToBytes() const;

    const TVersionBlock& Root() const { return root_; }

    // A sub-block path: "\" is the root, "\StringFileInfo\040904E4\Comments"
    // a string; keys compare without regard to case.
    const TVersionBlock* Find(QStringView subBlock) const;

    std::optional<TFixedFileInfo> FixedFileInfo() const;           // "\"
    std::optional<TTranslation> FirstTranslation() const;          // "\VarFileInfo\Translation"
    std::optional<QString> String(const TTranslation& translation, // "\StringFileInfo\<key>\<name>"
                                  const QString& name) const;

private:
    TVersionBlock root_;
};
