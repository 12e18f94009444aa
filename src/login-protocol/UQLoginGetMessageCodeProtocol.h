#pragma once
// Answers about the SMS code sent to a phone (4/4), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginGetMessageCodeProtocol {
public:
    virtual ~UQLoginGetMessageCodeProtocol() = default;

    virtual void onGetMessageCodeSuccessWithExpireTime(qint32 /*expireTime*/) {}
    virtual void onGetMessageCodeFailed(qint32 /*status*/, const QString& /*errorMessage*/,
                                        qint32 /*expireTime*/, qint32 /*limitTime*/) {}
    virtual void onGetMessageCodeError(const NetError& /*error*/) {}
};
