#pragma once
// Answers about the registration by SMS password (4/2), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginRegisterPhoneProtocol {
public:
    virtual ~UQLoginRegisterPhoneProtocol() = default;

    virtual void onRegisterPhoneSuccess() {}
    virtual void onRegisterPhoneFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onRegisterPhoneError(const NetError& /*error*/) {}
};
