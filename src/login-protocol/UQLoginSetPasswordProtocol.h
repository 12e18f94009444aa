#pragma once
// Answers about the password of a new phone account, which logs it in (4/6), on the main thread (a
// busy rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginSetPasswordProtocol {
public:
    virtual ~UQLoginSetPasswordProtocol() = default;

    virtual void onSetPasswordSuccess() {}
    virtual void onSetPasswordFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onSetPasswordError(const NetError& /*error*/) {}
};
