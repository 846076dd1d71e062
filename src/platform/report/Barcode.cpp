#include "Barcode.h"

#include <qrencode.h>

#include <algorithm>
#include <array>
#include <cerrno>
#include <map>
#include <memory>

namespace {

// Bar and space widths of the Code 128 symbols: values 0-102, the starts
// A, B, C (103-105) and the stop (106, seven elements).
constexpr std::array<const char*, 107> Code128Patterns{
    "212222", "222122", "222221", "121223", "121322", "131222", "122213", "122312", "132212", "221213", "221312",
    "231212", "112232", "122132", "122231", "113222", "123122", "123221", "223211", "221132", "221231", "213212",
    "223112", "312131", "311222", "321122", "321221", "312212", "322112", "322211", "212123", "212321", "232121",
    "111323", "131123", "131321", "112313", "132113", "132311", "211313", "231113", "231311", "112133", "112331",
    "132131", "113123", "113321", "133121", "313121", "211331", "231131", "213113", "213311", "213131", "311123",
    "311321", "331121", "312113", "312311", "332111", "314111", "221411", "431111", "111224", "111422", "121124",
    "121421", "141122", "141221", "112214", "112412", "122114", "122411", "142112", "142211", "241211", "221114",
    "413111", "241112", "134111", "111242", "121142", "121241", "114212", "124112", "124211", "411212", "421112",
    "421211", "212141", "214121", "412121", "111143", "111341", "131141", "114113", "114311", "411113", "411311",
    "113141", "114131", "311141", "411131", "211412", "211214", "211232", "2331112"};

enum TCodeSet { csA, csB, csC };
constexpr int StartA = 103;
constexpr int CodeA = 101;
constexpr int CodeB = 100;
constexpr int CodeC = 99;
constexpr int Stop = 106;

// The symbol values of `text`: code set C for runs of four digits or more,
// A for control characters, B for the rest.
std::vector<int> Code128Values(const QString& text)
{
    const auto digitsFrom = [&](qsizetype at) {
        qsizetype end = at;
        while (end < text.size() && text[end] >= u'0' && text[end] <= u'9')
            ++end;
        return end - at;
    };
    const auto setFor = [](QChar c) { return c.unicode() < 32 ? csA : csB; };
    const auto valueIn = [](TCodeSet set, QChar c) {
        const int code = c.unicode();
        return set == csA && code < 32 ? code + 64 : code - 32;
    };
    for (const QChar c : text)
        if (c.unicode() > 126)
            throw EBarcodeError(QStringLiteral("Code 128 \"%1\" karakterini taşıyamaz").arg(c));
    std::vector<int> values;
    TCodeSet set = text.isEmpty() ? csB : digitsFrom(0) >= 4 ? csC : setFor(text[0]);
    values.push_back(StartA + set);
    for (qsizetype at = 0; at < text.size();) {
        const qsizetype digits = digitsFrom(at);
        if (set == csC) {
            if (digits >= 2) {
                values.push_back(text.mid(at, 2).toInt());
                at += 2;
                continue;
            }
            set = setFor(text[at]);
            values.push_back(set == csA ? CodeA : CodeB);
        }
        // An odd run of digits gives its first digit in this set, the pairs in C.
        if (digits >= 4 && digits % 2 == 0) {
            set = csC;
            values.push_back(CodeC);
            continue;
        }
        // Lower-case letters and some signs are only in B, control characters only in A.
        const bool fits = set == csA ? text[at].unicode() < 96 : text[at].unicode() >= 32;
        if (!fits) {
            set = set == csA ? csB : csA;
            values.push_back(set == csA ? CodeA : CodeB);
        }
        values.push_back(valueIn(set, text[at]));
        ++at;
    }
    int checksum = values.front();
    for (std::size_t i = 1; i < values.size(); ++i)
        checksum += int(i) * values[i];
    values.push_back(checksum % 103);
    values.push_back(Stop);
    return values;
}

TfrxBarcodeSymbol Code128(const QString& text)
{
    TfrxBarcodeSymbol symbol;
    int x = TfrxBarcode::Code128QuietZone;
    for (const int value : Code128Values(text)) {
        bool bar = true;
        for (const char* width = Code128Patterns[std::size_t(value)]; *width; ++width, bar = !bar) {
            const int modules = *width - '0';
            if (bar)
                symbol.Dark.emplace_back(x, 0, modules, 1);
            x += modules;
        }
    }
    symbol.Modules = QSize(x + TfrxBarcode::Code128QuietZone, 1);
    return symbol;
}

struct TQRcodeDeleter {
    void operator()(QRcode* code) const { QRcode_free(code); }
};

struct TQRinputDeleter {
    void operator()(QRinput* input) const { QRinput_free(input); }
};

// Readers guess the character set of bytes (zbar takes Turkish UTF-8 for
// Shift JIS): a text beyond ASCII says it is UTF-8 (ECI 26) first.
constexpr unsigned Utf8Eci = 26;

std::unique_ptr<QRcode, TQRcodeDeleter> QREncoded(const QString& text)
{
    const QByteArray bytes = text.toUtf8();
    const std::unique_ptr<QRinput, TQRinputDeleter> input(QRinput_new2(0, QR_ECLEVEL_M));
    const bool ascii = std::all_of(bytes.begin(), bytes.end(), [](char c) { return static_cast<unsigned char>(c) < 0x80; });
    errno = 0;
    std::unique_ptr<QRcode, TQRcodeDeleter> code;
    if (input && (ascii || QRinput_appendECIheader(input.get(), Utf8Eci) == 0)
        && QRinput_append(input.get(), QR_MODE_8, int(bytes.size()), reinterpret_cast<const unsigned char*>(bytes.constData())) == 0)
        code.reset(QRcode_encodeInput(input.get()));
    if (!code)
        throw EBarcodeError(errno == ERANGE
                                ? QStringLiteral("metin bir QR koduna sığmıyor (%1 bayt)").arg(bytes.size())
                                : QStringLiteral("QR kodu yapılamadı"));
    return code;
}

TfrxBarcodeSymbol QR(const QString& text)
{
    const auto code = QREncoded(text);
    constexpr int quiet = TfrxBarcode::QRQuietZone;
    TfrxBarcodeSymbol symbol{QSize(code->width + 2 * quiet, code->width + 2 * quiet), {}};
    // Bit 0 of each module is dark; a row's dark runs become one area each,
    // and a run just under one as wide grows that area instead: fewer areas
    // make smaller and faster PDF pages (a page takes a fill for each).
    std::map<std::pair<int, int>, std::size_t> above;  // runs (start, end) of the row above: their areas
    for (int y = 0; y < code->width; ++y) {
        const unsigned char* row = code->data + std::size_t(y) * std::size_t(code->width);
        std::map<std::pair<int, int>, std::size_t> here;
        for (int x = 0; x < code->width;) {
            if (!(row[x] & 1)) {
                ++x;
                continue;
            }
            const int start = x;
            while (x < code->width && (row[x] & 1))
                ++x;
            const auto run = std::pair{start, x};
            if (const auto area = above.find(run); area != above.end()) {
                symbol.Dark[area->second].setHeight(symbol.Dark[area->second].height() + 1);
                here[run] = area->second;
            } else {
                here[run] = symbol.Dark.size();
                symbol.Dark.emplace_back(start + quiet, y + quiet, x - start, 1);
            }
        }
        above = std::move(here);
    }
    return symbol;
}

}  // namespace

namespace TfrxBarcode {

TfrxBarcodeSymbol Encode(TfrxBarType type, const QString& text)
{
    return type == TfrxBarType::btQR ? QR(text) : Code128(text);
}

std::vector<QRectF> Layout(const TfrxBarcodeSymbol& symbol, TfrxBarType type, const QRectF& rect)
{
    std::vector<QRectF> areas;
    if (symbol.Modules.isEmpty())
        return areas;
    areas.reserve(symbol.Dark.size());
    if (type == TfrxBarType::btQR) {
        const double side = std::min(rect.width(), rect.height());
        const double module = side / symbol.Modules.width();
        const QPointF origin(rect.center().x() - side / 2, rect.center().y() - side / 2);
        for (const QRect& dark : symbol.Dark)
            areas.emplace_back(origin.x() + dark.x() * module, origin.y() + dark.y() * module, dark.width() * module,
                               dark.height() * module);
        return areas;
    }
    const double module = rect.width() / symbol.Modules.width();
    for (const QRect& dark : symbol.Dark)
        areas.emplace_back(rect.left() + dark.x() * module, rect.top(), dark.width() * module, rect.height());
    return areas;
}

int QRVersion(const QString& text)
{
    return QREncoded(text)->version;
}

}  // namespace TfrxBarcode
