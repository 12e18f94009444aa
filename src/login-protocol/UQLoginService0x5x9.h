#pragma once
// The plain QQ login (5/9): the plain WeChat login's answers for QQ.

#include "src/login-protocol/UQLoginService0x5x8.h"

#include <QtCore/QString>

class UQLoginService0x5x9 : public UQLoginService0x5x8 {
public:
    using UQLoginService0x5x8::UQLoginService0x5x8;

    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

protected:
    // The answers go to the QQ login's delegate.
    void notifySuccess(const std::shared_ptr<UQLoginClientService>& client, const QString& userInfo,
                       qint32 type) const override;
    void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                      const QString& message) const override;
    void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                     const NetError& error) const override;
};
