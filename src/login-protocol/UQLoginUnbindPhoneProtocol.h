#pragma once
// Answers about detaching a phone number from its old account (4/7), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginUnbindPhoneProtocol {
public:
    virtual ~UQLoginUnbindPhoneProtocol() = default;

    virtual void onUnbindPhoneSuccessWithExpireTime(qint32 /*expireTime*/) {}
    virtual void onUnbindPhoneFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                     qint32 /*expireTime*/, qint32 /*limitTime*/) {}
    virtual void onUnbindPhoneError(const NetError& /*error*/) {}
};
