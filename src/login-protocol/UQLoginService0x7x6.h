#pragma once
// Cancelling a QR-code login (7/6): the scanned-code answers for the cancel delegate.

#include "src/login-protocol/UQLoginService0x7x3.h"

#include <QtCore/QString>

class UQLoginService0x7x6 : public UQLoginService0x7x3 {
public:
    using UQLoginService0x7x3::UQLoginService0x7x3;

protected:
    // The answers go to the cancel delegate.
    void notifySuccess(const std::shared_ptr<UQLoginClientService>& client,
                       const UQLoginResponseInfo& reply) const override;
    void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                      const QString& message, const QString& tips, quint8 type) const override;
    void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                     const NetError& error) const override;
};
