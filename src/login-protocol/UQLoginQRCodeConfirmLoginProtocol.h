#pragma once
// Answers about the confirmation of a QR-code login (7/4), on the main thread (a busy rejection on
// the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQRCodeConfirmLoginProtocol {
public:
    virtual ~UQLoginQRCodeConfirmLoginProtocol() = default;

    virtual void onQRCodeConfirmLoginSuccess() {}
    virtual void onQRCodeConfirmLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                            const QString& /*tips*/, quint8 /*type*/) {}
    virtual void onQRCodeConfirmLoginError(const NetError& /*error*/) {}
};
