#pragma once
// Reading the link of a QR code in a picture (the web view's long-press menu offers it).

#include "platform/views/Image.h"

#include <QtCore/QString>

#include <optional>

class decodeQRCodeMessage {
public:
    // The message of the first code found when it is a QR code; nothing otherwise.
    static std::optional<QString> qeb_QRCodeMessage(const platform::Image& image);
};
