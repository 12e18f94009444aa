#pragma once
// Answers about the SMS password of a phone registration (4/1), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginGetMessagePasswordProtocol {
public:
    virtual ~UQLoginGetMessagePasswordProtocol() = default;

    virtual void onGetMessagePasswordSuccessWithExpireTime(qint32 /*expireTime*/) {}
    virtual void onGetMessagePasswordLimitTime(qint32 /*limitTime*/,
                                               const QString& /*errorMessage*/) {}
    virtual void onGetMessagePasswordFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onGetMessagePasswordError(const NetError& /*error*/) {}
};
