#pragma once
// Answers about the plain QQ login (5/9), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQQLoginProtocol {
public:
    virtual ~UQLoginQQLoginProtocol() = default;

    virtual void onQQLoginSuccess(const QString& /*userInfo*/, qint32 /*type*/) {}
    virtual void onQQLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onQQLoginError(const NetError& /*error*/) {}
};
