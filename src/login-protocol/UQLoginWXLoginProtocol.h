#pragma once
// Answers about the plain WeChat login (5/8), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginWXLoginProtocol {
public:
    virtual ~UQLoginWXLoginProtocol() = default;

    virtual void onWXLoginSuccess(const QString& /*userInfo*/, qint32 /*type*/) {}
    virtual void onWXLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onWXLoginError(const NetError& /*error*/) {}
};
