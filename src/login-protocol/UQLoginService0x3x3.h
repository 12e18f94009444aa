#pragma once
// The logout (3/3): the request state forgets the ticket once the server was told,
// whatever it answered.

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x3x3 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    void forgetTicket() const;

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
