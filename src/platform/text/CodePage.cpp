/*
 * Converts text to and from Windows-1254 or Windows-1252 bytes through two tables for bytes
 * 0x80-0xFF, each built from the system's iconv on its first use; below 0x80, bytes and units pass
 * through as ASCII. DecodeTextFile picks one reading for a whole file: UTF-8 after a byte-order
 * mark or when the bytes decode as UTF-8 without error, the Turkish code page otherwise.
 */
#include "CodePage.h"

#include "Exception.h"

#include <QHash>
#include <QStringDecoder>

#include <array>
#include <iconv.h>
#include <memory>

namespace CodePage {
namespace {

// Upper half of the code page, read once from iconv; the lower half is ASCII.
struct UpperHalf {
    std::array<char16_t, 128> toUnicode{};
    // Reverse of toUnicode; if two bytes give the same unit, insert keeps the later, higher byte.
    QHash<char16_t, char> fromUnicode;
};

struct IconvCloser {
    void operator()(void* cd) const { iconv_close(static_cast<iconv_t>(cd)); }
};

UpperHalf ReadUpperHalf(const char* name)
{
    const iconv_t raw = iconv_open("UTF-16LE", name);
    if (raw == reinterpret_cast<iconv_t>(-1))
        throw Exception(QStringLiteral("%1 kod sayfası bu sistemde bulunamadı.").arg(QLatin1StringView(name)));
    const std::unique_ptr<void, IconvCloser> cd(raw);

    UpperHalf half;
    for (int byte = 0x80; byte <= 0xFF; ++byte) {
        char in = static_cast<char>(byte);
        unsigned char out[4] = {};
        char* inPtr = &in;
        char* outPtr = reinterpret_cast<char*>(out);
        size_t inLeft = 1;
        size_t outLeft = sizeof out;
        // Resets the converter's state before each byte, so a byte that failed does not disturb
        // the next.
        iconv(raw, nullptr, nullptr, nullptr, nullptr);
        // Mapped only when iconv succeeds and writes exactly one UTF-16 unit, 2 of the 4 output
        // bytes.
        const bool mapped = iconv(raw, &inPtr, &inLeft, &outPtr, &outLeft) != static_cast<size_t>(-1)
                            && outLeft == sizeof out - 2;
        // Undefined bytes keep their value as code point, as Windows does.
        const char16_t unit = mapped ? static_cast<char16_t>(out[0] | (out[1] << 8))
                                     : static_cast<char16_t>(byte);
        half.toUnicode[byte - 0x80] = unit;
        half.fromUnicode.insert(unit, static_cast<char>(byte));
    }
    return half;
}

const UpperHalf& Table(TAnsiCodePage codePage)
{
    if (codePage == TAnsiCodePage::Windows1252) {
        // Function-local statics, built on the first call for their code page; if iconv_open
        // throws, the table stays unbuilt and the next call tries again. Any other code page gets
        // the Turkish table.
        static const UpperHalf western = ReadUpperHalf("CP1252");
        return western;
    }
    static const UpperHalf turkish = ReadUpperHalf("CP1254");
    return turkish;
}

}  // namespace

QByteArray ToAnsi(QStringView text, bool* exact) { return ToAnsi(text, TAnsiCodePage::Windows1254, exact); }

QByteArray ToAnsi(QStringView text, TAnsiCodePage codePage, bool* exact)
{
    const UpperHalf& table = Table(codePage);
    QByteArray bytes;
    bytes.reserve(text.size());
    bool allMapped = true;
    // One byte per UTF-16 unit: a character outside the Basic Multilingual Plane is two surrogate
    // units, neither in the table, so it becomes two '?'.
    for (const QChar ch : text) {
        const char16_t unit = ch.unicode();
        if (unit < 0x80) {
            bytes.append(static_cast<char>(unit));
            continue;
        }
        const auto it = table.fromUnicode.constFind(unit);
        if (it != table.fromUnicode.constEnd()) {
            bytes.append(*it);
        } else {
            bytes.append('?');
            allMapped = false;
        }
    }
    if (exact)
        *exact = allMapped;
    return bytes;
}

QString FromAnsi(QByteArrayView bytes) { return FromAnsi(bytes, TAnsiCodePage::Windows1254); }

QString FromAnsi(QByteArrayView bytes, TAnsiCodePage codePage)
{
    const UpperHalf& table = Table(codePage);
    QString text;
    text.reserve(bytes.size());
    for (const char c : bytes) {
        const auto byte = static_cast<unsigned char>(c);
        text.append(byte < 0x80 ? QChar(byte) : QChar(table.toUnicode[byte - 0x80]));
    }
    return text;
}

QString DecodeTextFile(QByteArrayView bytes)
{
    static constexpr char bom[] = "\xEF\xBB\xBF";
    if (bytes.startsWith(QByteArrayView(bom, 3)))
        return QString::fromUtf8(bytes.sliced(3));

    // Pure ASCII reads the same either way, so UTF-8 is only tried when some byte is 0x80 or
    // above; any decoding error falls back to Windows-1254.
    const bool hasHighBytes = std::any_of(bytes.begin(), bytes.end(),
                                          [](char c) { return static_cast<unsigned char>(c) >= 0x80; });
    if (hasHighBytes) {
        QStringDecoder utf8(QStringDecoder::Utf8, QStringDecoder::Flag::Stateless);
        const QString text = utf8.decode(bytes);
        if (!utf8.hasError())
            return text;
    }
    return FromAnsi(bytes);
}

}  // namespace CodePage
