#pragma once
// Answers about the login by a token a verification page hands back (2/12), on the main thread (a
// busy rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginH5BackToAppProtocol {
public:
    virtual ~UQLoginH5BackToAppProtocol() = default;

    virtual void onH5BackToAppSuccess() {}
    virtual void onH5BackToAppFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onH5BackToAppError(const NetError& /*error*/) {}
};
