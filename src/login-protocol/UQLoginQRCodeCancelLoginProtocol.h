#pragma once
// Answers about the cancelling of a QR-code login (7/6), on the main thread (a busy rejection on
// the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQRCodeCancelLoginProtocol {
public:
    virtual ~UQLoginQRCodeCancelLoginProtocol() = default;

    virtual void onQRCodeCancelLoginSuccess() {}
    virtual void onQRCodeCancelLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                           const QString& /*tips*/, quint8 /*type*/) {}
    virtual void onQRCodeCancelLoginError(const NetError& /*error*/) {}
};
