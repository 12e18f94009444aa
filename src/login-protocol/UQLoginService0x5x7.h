#pragma once
// The login with a QQ account (5/7): the WeChat login's answers for QQ.

#include "src/login-protocol/UQLoginService0x5x1.h"

#include <QtCore/QString>

class UQLoginService0x5x7 : public UQLoginService0x5x1 {
public:
    using UQLoginService0x5x1::UQLoginService0x5x1;

    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

protected:
    // The answers go to the QQ login's delegate.
    void notifySuccess(const std::shared_ptr<UQLoginClientService>& client) const override;
    void notifyJumpBind(const std::shared_ptr<UQLoginClientService>& client, const QString& token,
                        const QString& url) const override;
    void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                      const QString& message) const override;
    void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                     const NetError& error) const override;
};
