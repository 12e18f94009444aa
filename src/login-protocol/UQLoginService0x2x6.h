#pragma once
// The account-and-password login with a captcha (2/6), the one that knows the risk,
// lock and captcha answers of the server.

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x2x6 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    // Risk answers: the account must be checked on the verification page.
    static constexpr qint32 kFirstRiskStatus = 128;
    static constexpr qint32 kLastRiskStatus = 143;

    // Hands a captcha picture that came with the reply to the account-login delegate.
    static void showPicture(const std::shared_ptr<UQLoginClientService>& client,
                            const UQLoginResponseInfo& reply);

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
