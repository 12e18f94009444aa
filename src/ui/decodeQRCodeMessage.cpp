/*
 * Runs the platform's code reader on a picture and returns the text only for a QR code; a null
 * picture or another format gives nullopt.
 */
#include "ui/decodeQRCodeMessage.h"

#include "platform/components/CodeReader.h"

std::optional<QString> decodeQRCodeMessage::qeb_QRCodeMessage(const platform::Image& image) {
    if (image.isNull()) {
        return std::nullopt;
    }
    const auto found = platform::CodeReader::decode(image.qimage());
    if (!found || found->format != platform::CodeFormat::QRCode) {
        return std::nullopt;
    }
    return found->text;
}
