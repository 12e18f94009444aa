#pragma once
// Answers about the account-and-password login with a captcha (2/6), on the main thread (a busy
// rejection on the calling thread). Every callback is optional.

#include "src/net/NetError.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginVerificationProtocol {
public:
    virtual ~UQLoginVerificationProtocol() = default;

    virtual void onVerificationSuccess() {}
    virtual void onVerificationFailed(qint32 /*status*/, const QString& /*errorMessage*/) {}
    virtual void onVerificationError(const NetError& /*error*/) {}
    virtual void showVerificationPicData(const QByteArray& /*picData*/,
                                         const QString& /*encryptKey*/, qint32 /*errorCode*/) {}
    virtual void verificaitonRequestAuthCodeTooFast(const QString& /*errorMessage*/) {}
    virtual void verificationLimitTime(qint32 /*limitTime*/, const QString& /*errorMessage*/) {}
    virtual void verificationRiskWithBindedPhone(const QString& /*bindedPhone*/,
                                                 const QString& /*jumpUrl*/,
                                                 const QString& /*errorMessage*/,
                                                 quint64 /*errorNumber*/) {}
    virtual void verificationAccountLockedFindbackPwd(const QString& /*url*/,
                                                      const QString& /*errorMessage*/) {}
};
