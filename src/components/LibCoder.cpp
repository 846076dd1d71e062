#include "LibCoder.h"

#include <array>
#include <vector>

namespace LibCoder {
namespace {

// The rows are built once by a fixed recipe. Password files hold texts
// coded with them, so the recipe (the character sets, the generator and its
// seeds) must never change; a test pins coded samples.

// Characters an INI line cannot hold at the start or around a key or value.
constexpr std::array<unsigned char, 5> Unsafe = {' ', ';', '=', '[', ']'};
// Printable characters nobody types; the unsafe ones are swapped with these.
constexpr std::array<unsigned char, 5> Rare = {0x86, 0x87, 0x88, 0x89, 0x98};

bool Contains(const auto& set, unsigned char byte)
{
    return std::find(set.begin(), set.end(), byte) != set.end();
}

// Printable Windows-1254 characters that people type: ASCII, the defined
// characters of 0x80-0x9F and 0xA1-0xFF without the soft hyphen.
bool Typed(unsigned char byte)
{
    constexpr std::array<unsigned char, 7> undefined = {0x81, 0x8D, 0x8E, 0x8F, 0x90, 0x9D, 0x9E};
    if (byte >= 0x20 && byte <= 0x7E)
        return true;
    if (byte >= 0x80 && byte <= 0x9F)
        return !Contains(undefined, byte) && !Contains(Rare, byte);
    return byte >= 0xA1 && byte != 0xAD;
}

// A small generator of our own: std::shuffle differs between libraries.
class Generator {
public:
    explicit Generator(quint32 seed) : state_(seed) {}
    quint32 Next(quint32 bound)
    {
        state_ = state_ * 1'664'525u + 1'013'904'223u;
        return static_cast<quint32>((static_cast<quint64>(state_ >> 8) * bound) >> 24);
    }

private:
    quint32 state_;
};

QByteArray BuildRow(int row)
{
    QByteArray table(256, '\0');
    for (int b = 0; b < 256; ++b)
        table[b] = static_cast<char>(b);
    const auto swap = [&](unsigned char a, unsigned char b) {
        table[a] = static_cast<char>(b);
        table[b] = static_cast<char>(a);
    };

    for (std::size_t i = 0; i < Unsafe.size(); ++i)
        swap(Unsafe[i], Rare[(i + static_cast<std::size_t>(row)) % Rare.size()]);

    std::vector<unsigned char> safe;
    for (int b = 0; b < 256; ++b) {
        const auto byte = static_cast<unsigned char>(b);
        if (Typed(byte) && !Contains(Unsafe, byte))
            safe.push_back(byte);
    }
    Generator generator(0x5A17u * static_cast<quint32>(row) + 0x2024u);
    for (std::size_t i = safe.size() - 1; i > 0; --i)
        std::swap(safe[i], safe[generator.Next(static_cast<quint32>(i + 1))]);
    // An even count of safe characters pairs them all; an odd one would
    // leave the last in place.
    for (std::size_t i = 0; i + 1 < safe.size(); i += 2)
        swap(safe[i], safe[i + 1]);
    return table;
}

const std::array<QByteArray, CoderRows>& Table()
{
    static const std::array<QByteArray, CoderRows> rows = [] {
        std::array<QByteArray, CoderRows> built;
        for (int row = 1; row <= CoderRows; ++row)
            built[row - 1] = BuildRow(row);
        return built;
    }();
    return rows;
}

}  // namespace

const QByteArray& CoderRow(int row) { return Table().at(static_cast<std::size_t>(row - 1)); }

QByteArray CodeText(QByteArrayView text, int first, int last, int start)
{
    last = std::min(last, CoderRows);
    first = std::clamp(first, 1, CoderRows);
    start = std::max(start, first);
    QByteArray coded(text.size(), '\0');
    int row = start;
    for (qsizetype i = 0; i < text.size(); ++i) {
        if (row > last)
            row = first;
        coded[i] = CoderRow(row).at(static_cast<unsigned char>(text[i]));
        ++row;
    }
    return coded;
}

QString Base64Encode(QByteArrayView bytes)
{
    return QString::fromLatin1(bytes.toByteArray().toBase64());
}

}  // namespace LibCoder
