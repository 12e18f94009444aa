#pragma once
// Answers about the login with a WeChat code (5/1), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQVWXLoginProtocol {
public:
    virtual ~UQLoginQVWXLoginProtocol() = default;

    virtual void onQVWXLoginSuccess() {}
    virtual void onQVWXLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onQVWXLoginError(const NetError& /*error*/) {}
    virtual void onQVWXJumpBind(const QString& /*token*/, const QString& /*url*/) {}
};
