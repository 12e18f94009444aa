#pragma once
// Answers about the login by a token a web page hands back (5/4), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginBackToAppProtocol {
public:
    virtual ~UQLoginBackToAppProtocol() = default;

    virtual void onBackToAppSuccess() {}
    virtual void onBackToAppFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onBackToAppError(const NetError& /*error*/) {}
};
