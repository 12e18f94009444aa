#pragma once
// Answers about whether the phone registration needs a captcha (4/8), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginNeedAuthCodeProtocol {
public:
    virtual ~UQLoginNeedAuthCodeProtocol() = default;

    virtual void onNoNeedAuthCode() {}
    virtual void onNeedAuthCodeSuccessWithEncryptKey(const QString& /*encryptKey*/,
                                                     const QByteArray& /*picData*/) {}
    virtual void onNeedAuthCodeFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onNeedAuthCodeError(const NetError& /*error*/) {}
};
