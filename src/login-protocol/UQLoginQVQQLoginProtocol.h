#pragma once
// Answers about the login with a QQ account (5/7), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginQVQQLoginProtocol {
public:
    virtual ~UQLoginQVQQLoginProtocol() = default;

    virtual void onQVQQLoginSuccess() {}
    virtual void onQVQQLoginFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onQVQQLoginError(const NetError& /*error*/) {}
    virtual void onQVQQJumpBind(const QString& /*token*/, const QString& /*url*/) {}
};
