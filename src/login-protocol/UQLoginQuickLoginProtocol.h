#pragma once
// Answers about the quick login with the stored account (2/6), on the main thread (a busy rejection
// on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQuickLoginProtocol {
public:
    virtual ~UQLoginQuickLoginProtocol() = default;

    virtual void onQuickLoginSuccess() {}
    virtual void onQuickLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onQuickLoginError(const NetError& /*error*/) {}
};
