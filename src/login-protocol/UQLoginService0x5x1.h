#pragma once
// The login with a WeChat authorization code (5/1). Risk and captcha answers go to
// the account-login delegate.

#include "src/login-protocol/UQLoginServiceBase.h"

#include <QtCore/QString>

class UQLoginService0x5x1 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    static constexpr qint32 kCaptchaStatus = 100;

protected:
    // Where the answers go: the WeChat login's delegate here.
    virtual void notifySuccess(const std::shared_ptr<UQLoginClientService>& client) const;
    virtual void notifyJumpBind(const std::shared_ptr<UQLoginClientService>& client,
                                const QString& token, const QString& url) const;
    virtual void notifyFailed(const std::shared_ptr<UQLoginClientService>& client, qint32 status,
                              const QString& message) const;
    virtual void notifyError(const std::shared_ptr<UQLoginClientService>& client,
                             const NetError& error) const;

    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
