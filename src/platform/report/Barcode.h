#pragma once

#include "ReportObjects.h"

#include "platform/text/Exception.h"

#include <QRect>
#include <QRectF>
#include <QSize>
#include <QString>

#include <vector>

// A text a barcode cannot carry (too long, or characters its code lacks).
class EBarcodeError : public Exception {
public:
    using Exception::Exception;
};

// A barcode symbol in modules: its size with the quiet zone around it and
// its dark areas (QR: runs of dark modules along a row; Code 128: bars as
// tall as the symbol, whose height is one module).
struct TfrxBarcodeSymbol {
    QSize Modules;
    std::vector<QRect> Dark;
};

namespace TfrxBarcode {

// QR codes use error correction level M; their text is UTF-8 in byte mode.
// Version 40 (2,331 bytes at level M) is the most a QR code holds.
constexpr int QRQuietZone = 4;
// Code 128 takes printable ASCII (code set B), pairs of digits in runs of
// at least four (code set C) and the control characters (code set A).
constexpr int Code128QuietZone = 10;

// Throws EBarcodeError when the text does not fit the code.
TfrxBarcodeSymbol Encode(TfrxBarType type, const QString& text);

// The dark areas in millimetres, the symbol filling `rect`: QR modules are
// square and the symbol is centred, Code 128 bars take the whole height.
std::vector<QRectF> Layout(const TfrxBarcodeSymbol& symbol, TfrxBarType type, const QRectF& rect);

// The QR version (1-40) that holds `text` at level M.
int QRVersion(const QString& text);

}  // namespace TfrxBarcode
