#pragma once
// Answers about the check of an SMS code (4/5), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginVerifyMessageCodeProtocol {
public:
    virtual ~UQLoginVerifyMessageCodeProtocol() = default;

    virtual void onVerifyMessageCodeSuccess() {}
    virtual void onVerifyMessageCodeFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onVerifyMessageCodeError(const NetError& /*error*/) {}
};
