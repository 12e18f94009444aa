#pragma once
// Answers about the renewal of the login ticket (3/2), on the main thread (a busy rejection on the
// calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QString>

class UQLoginRefreshTGTProtocol {
public:
    virtual ~UQLoginRefreshTGTProtocol() = default;

    virtual void onRefreshTGTSuccess() {}
    virtual void onRefreshTGTFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onRefreshTGTError(const NetError& /*error*/) {}
};
