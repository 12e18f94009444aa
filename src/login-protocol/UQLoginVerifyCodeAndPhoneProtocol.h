#pragma once
// Answers about the check of a phone number with its captcha answer (4/3), on the main thread (a
// busy rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginVerifyCodeAndPhoneProtocol {
public:
    virtual ~UQLoginVerifyCodeAndPhoneProtocol() = default;

    virtual void onVerifyCodeAndPhoneSuccess() {}
    virtual void onVerifyCodeAndPhoneFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                            const QString& /*encryptedKey*/,
                                            const QByteArray& /*picData*/, qint32 /*expireTime*/,
                                            qint32 /*limitTime*/) {}
    virtual void onVerifyCodeAndPhoneError(const NetError& /*error*/) {}
};
