#pragma once
// Answers about the token that opens a web page logged in (2/9), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginJumpTokenProtocol {
public:
    virtual ~UQLoginJumpTokenProtocol() = default;

    virtual void onJumpTokenSuccess(const QString& /*jumpToken*/, const QString& /*url*/) {}
    virtual void onJumpTokenFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onJumpTokenError(const NetError& /*error*/) {}
};
