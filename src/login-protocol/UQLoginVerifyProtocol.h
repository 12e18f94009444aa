#pragma once
// Answers about the plain account-and-password login (2/6), on the main thread (a busy rejection on
// the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginVerifyProtocol {
public:
    virtual ~UQLoginVerifyProtocol() = default;

    virtual void onVerifySuccess() {}
    virtual void onVerifyFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onVerifyError(const NetError& /*error*/) {}
    virtual void showVerifyPicData(const QByteArray& /*picData*/, const QString& /*encryptKey*/,
                                   qint32 /*errorCode*/) {}
    virtual void verifyLimitTime(qint32 /*limitTime*/, const QString& /*errorMessage*/) {}
    virtual void verifyRequestAuthCodeTooFast(const QString& /*errorMessage*/) {}
};
