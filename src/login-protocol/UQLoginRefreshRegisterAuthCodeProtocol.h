#pragma once
// Answers about a new captcha picture for the phone registration (2/7), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginRefreshRegisterAuthCodeProtocol {
public:
    virtual ~UQLoginRefreshRegisterAuthCodeProtocol() = default;

    virtual void onRefreshAuthCodeSuccessWithEncryptKey(const QString& /*encryptKey*/,
                                                        const QByteArray& /*picData*/) {}
    virtual void onRefreshAuthCodeFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onRefreshAuthCodeError(const NetError& /*error*/) {}
    virtual void refreshRequestAuthCodeTooFast(const QString& /*errorMessage*/) {}
};
