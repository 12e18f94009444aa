#pragma once
// A new captcha picture for the phone registration (2/7): the login's captcha refresh
// answering another delegate.

#include "src/login-protocol/UQLoginService0x2x7.h"

#include <QtCore/QByteArray>
#include <QtCore/QString>

class UQLoginService0x2x8 : public UQLoginService0x2x7 {
public:
    using UQLoginService0x2x7::UQLoginService0x2x7;

protected:
    // The answers go to the registration's captcha delegate.
    void notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                       const QString& encryptKey, const QByteArray& picData) const override;
    void notifyTooFast(const std::shared_ptr<UQLoginClientService>& client,
                       const QString& message) const override;
    void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                      const QString& message) const override;
    void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                     const NetError& error) const override;
};
