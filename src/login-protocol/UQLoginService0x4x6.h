#pragma once
// The password of the new phone account, which creates it and logs it in (4/6).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x4x6 : public UQLoginServiceBase {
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
