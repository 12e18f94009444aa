#pragma once
// The login by a token that a web page hands back to the app (5/4).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x5x4 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
