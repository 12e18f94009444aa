#pragma once
// Answers about a scanned QR-code login (7/3), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQRCodeKeyProtocol {
public:
    virtual ~UQLoginQRCodeKeyProtocol() = default;

    virtual void onQRCodeKeyScannedSuccess(const QString& /*tips*/, const QString& /*buttionTips*/,
                                           quint8 /*type*/) {}
    virtual void onQRCodeKeyFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                   const QString& /*qrCodeScannedTips*/, quint8 /*type*/) {}
    virtual void onQRCodeKeyError(const NetError& /*error*/) {}
};
