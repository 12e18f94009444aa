#pragma once
// Whether the phone registration needs a captcha (4/8).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x4x8 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    // A captcha is needed: the answer carries its key and picture.
    static constexpr qint32 kCaptchaStatus = 3;

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
