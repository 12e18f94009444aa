#include "platform/components/CodeReader.h"

// With this define ZXing 1.4 answers texts as UTF-8 std::string rather than std::wstring.
#define ZX_USE_UTF8 1
#include <ZXing/BarcodeFormat.h>
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>
#include <ZXing/ReadBarcode.h>

#include <array>
#include <utility>

namespace platform {

namespace {

// A picture in which no linear code was found is read again at 1/2 and 1/4 of its size, while
// what is read stays this wide.
constexpr int kMaxReadScale = 4;
constexpr int kMinScaledReadWidth = 300;

constexpr std::array<std::pair<CodeFormat, ZXing::BarcodeFormat>, 13> kFormats{{
    {CodeFormat::QRCode, ZXing::BarcodeFormat::QRCode},
    {CodeFormat::DataMatrix, ZXing::BarcodeFormat::DataMatrix},
    {CodeFormat::Aztec, ZXing::BarcodeFormat::Aztec},
    {CodeFormat::PDF417, ZXing::BarcodeFormat::PDF417},
    {CodeFormat::EAN13, ZXing::BarcodeFormat::EAN13},
    {CodeFormat::EAN8, ZXing::BarcodeFormat::EAN8},
    {CodeFormat::UPCA, ZXing::BarcodeFormat::UPCA},
    {CodeFormat::UPCE, ZXing::BarcodeFormat::UPCE},
    {CodeFormat::Code128, ZXing::BarcodeFormat::Code128},
    {CodeFormat::Code39, ZXing::BarcodeFormat::Code39},
    {CodeFormat::Code93, ZXing::BarcodeFormat::Code93},
    {CodeFormat::Codabar, ZXing::BarcodeFormat::Codabar},
    {CodeFormat::ITF, ZXing::BarcodeFormat::ITF},
}};

ZXing::BarcodeFormats toZxing(CodeFormats formats) {
    ZXing::BarcodeFormats result;
    for (const auto& [ours, theirs] : kFormats) {
        if (formats.testFlag(ours)) {
            result |= theirs;
        }
    }
    return result;
}

std::optional<CodeFormat> fromZxing(ZXing::BarcodeFormat format) {
    for (const auto& [ours, theirs] : kFormats) {
        if (theirs == format) {
            return ours;
        }
    }
    return std::nullopt;
}

std::optional<CodeReadResult> toResult(const ZXing::Result& found) {
    const std::optional<CodeFormat> format = fromZxing(found.format());
    if (!found.isValid() || !format) {
        return std::nullopt;
    }
    CodeReadResult result;
    result.text = QString::fromStdString(found.text());
    result.format = *format;
    for (const ZXing::PointI& corner : found.position()) {
        result.position << QPoint(corner.x, corner.y);
    }
    return result;
}

} // namespace

std::vector<CodeReadResult> CodeReader::decodeAll(const QImage& image, CodeFormats formats) {
    std::vector<CodeReadResult> results;
    const ZXing::BarcodeFormats wanted = toZxing(formats);
    if (image.isNull() || wanted.empty()) {
        return results;
    }
    // ZXing reads luminance; a grey copy also takes care of every QImage pixel layout.
    const QImage grey = image.convertToFormat(QImage::Format_Grayscale8);
    const ZXing::ImageView view(grey.constBits(), grey.width(), grey.height(),
                                ZXing::ImageFormat::Lum, int(grey.bytesPerLine()));
    const auto read = [&](const ZXing::BarcodeFormats& kinds, bool several,
                          const ZXing::ImageView& view, int scale) {
        if (kinds.empty()) {
            return;
        }
        ZXing::DecodeHints hints;
        hints.setFormats(kinds);
        hints.setTryHarder(true);
        hints.setTryRotate(true);
        ZXing::Results found;
        if (several) {
            found = ZXing::ReadBarcodes(view, hints);
        } else if (ZXing::Result one = ZXing::ReadBarcode(view, hints); one.isValid()) {
            found.push_back(std::move(one));
        }
        for (const ZXing::Result& each : found) {
            if (std::optional<CodeReadResult> result = toResult(each)) {
                for (QPoint& corner : result->position) {
                    corner *= scale;
                }
                results.push_back(std::move(*result));
            }
        }
    };
    try {
        // Matrix codes are all read in one pass. Linear codes are read one symbol at a time:
        // ZXing 1.4's pass for several linear symbols merges the rows of one symbol through a
        // check that aborts the process when a symbol spans many rows, as an ISBN on a whole
        // camera frame does. So a picture gives its first linear code only.
        read(wanted & ZXing::BarcodeFormat::MatrixCodes, true, view, 1);
        const std::size_t matrixFound = results.size();
        read(wanted & ZXing::BarcodeFormat::LinearCodes, false, view, 1);
        // The single-symbol pass misses some wide linear codes that it reads at a half or a
        // quarter of the size (an ISBN across a tablet's scan window): a large picture is read
        // once more at each of those while nothing is found.
        for (int scale = 2; scale <= kMaxReadScale && results.size() == matrixFound &&
                            grey.width() / scale >= kMinScaledReadWidth;
             scale *= 2) {
            const QImage smaller =
                grey.scaled(grey.size() / scale, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
            const ZXing::ImageView smallerView(smaller.constBits(), smaller.width(),
                                               smaller.height(), ZXing::ImageFormat::Lum,
                                               int(smaller.bytesPerLine()));
            read(wanted & ZXing::BarcodeFormat::LinearCodes, false, smallerView, scale);
        }
    } catch (...) {
        // A decoder failure on a strange picture means no code, not a crash.
        results.clear();
    }
    return results;
}

std::optional<CodeReadResult> CodeReader::decode(const QImage& image, CodeFormats formats) {
    std::vector<CodeReadResult> all = decodeAll(image, formats);
    if (all.empty()) {
        return std::nullopt;
    }
    return std::move(all.front());
}

std::optional<QString> CodeReader::qrCodeMessage(const QImage& image) {
    const std::optional<CodeReadResult> found = decode(image, CodeFormat::QRCode);
    if (!found) {
        return std::nullopt;
    }
    return found->text;
}

QImage CodeReader::encode(const QString& text, CodeFormat format, QSize size, int margin) {
    if (text.isEmpty()) {
        return {};
    }
    ZXing::BarcodeFormat theirs = ZXing::BarcodeFormat::None;
    for (const auto& [ours, zxing] : kFormats) {
        if (ours == format) {
            theirs = zxing;
        }
    }
    ZXing::BitMatrix matrix;
    try {
        ZXing::MultiFormatWriter writer(theirs);
        writer.setMargin(margin);
        if (format == CodeFormat::QRCode || format == CodeFormat::Aztec ||
            format == CodeFormat::PDF417 || format == CodeFormat::DataMatrix) {
            writer.setEncoding(ZXing::CharacterSet::UTF8);
        }
        matrix = writer.encode(text.toStdString(), size.width(), size.height());
    } catch (...) {
        // The writers throw for texts their format cannot hold.
        return {};
    }
    if (matrix.width() <= 0 || matrix.height() <= 0) {
        return {};
    }
    QImage image(matrix.width(), matrix.height(), QImage::Format_Grayscale8);
    for (int y = 0; y < matrix.height(); ++y) {
        uchar* line = image.scanLine(y);
        for (int x = 0; x < matrix.width(); ++x) {
            line[x] = matrix.get(x, y) ? 0 : 255;
        }
    }
    return image;
}

QString CodeReader::formatName(CodeFormat format) {
    for (const auto& [ours, theirs] : kFormats) {
        if (ours == format) {
            return QString::fromLatin1(ZXing::ToString(theirs));
        }
    }
    return {};
}

} // namespace platform
