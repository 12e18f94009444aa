#pragma once
// Reads QR codes and barcodes out of pictures through ZXing-cpp, and draws codes (for share
// cards and for tests).

#include <QtCore/QFlags>
#include <QtCore/QSize>
#include <QtCore/QString>
#include <QtGui/QImage>
#include <QtGui/QPolygon>

#include <optional>
#include <vector>

namespace platform {

enum class CodeFormat : unsigned {
    QRCode = 1u << 0,
    DataMatrix = 1u << 1,
    Aztec = 1u << 2,
    PDF417 = 1u << 3,
    EAN13 = 1u << 4,
    EAN8 = 1u << 5,
    UPCA = 1u << 6,
    UPCE = 1u << 7,
    Code128 = 1u << 8,
    Code39 = 1u << 9,
    Code93 = 1u << 10,
    Codabar = 1u << 11,
    ITF = 1u << 12,
};
Q_DECLARE_FLAGS(CodeFormats, CodeFormat)
Q_DECLARE_OPERATORS_FOR_FLAGS(CodeFormats)

// One code found in a picture.
struct CodeReadResult {
    QString text;
    CodeFormat format = CodeFormat::QRCode;
    // The code's corners in the picture's pixels, clockwise from the top left.
    QPolygon position;
};

class CodeReader {
public:
    static constexpr CodeFormats kAllFormats = CodeFormats(0x1fffu);
    static constexpr CodeFormats kProductCodes =
        CodeFormats(unsigned(CodeFormat::EAN13) | unsigned(CodeFormat::EAN8) |
                    unsigned(CodeFormat::UPCA) | unsigned(CodeFormat::UPCE));

    // The first code of one of `formats` found in `image`; nothing for a null picture or one
    // without a readable code.
    static std::optional<CodeReadResult> decode(const QImage& image,
                                                CodeFormats formats = kAllFormats);
    // Every readable matrix code of `formats` in `image` (QR, Data Matrix, ...) in ZXing's
    // order, then the first linear code found (EAN-13, Code 128, ...).
    static std::vector<CodeReadResult> decodeAll(const QImage& image,
                                                 CodeFormats formats = kAllFormats);
    // The text of the first QR code in `image`, nothing when the picture holds none (the web
    // view's long-press menu offers it as a link).
    static std::optional<QString> qrCodeMessage(const QImage& image);

    // `text` drawn as a black-on-white code of `format`, at least `size` pixels (a code that
    // needs more modules than pixels comes out larger), with `margin` quiet modules around it.
    // A null picture when the format cannot hold the text (letters in an EAN-13, a wrong check
    // digit, an empty text).
    static QImage encode(const QString& text, CodeFormat format, QSize size, int margin = 4);

    // "QRCode", "EAN13", ... as ZXing names them.
    static QString formatName(CodeFormat format);
};

} // namespace platform
