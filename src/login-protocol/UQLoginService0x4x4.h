/*
 * Declares the SMS code request, which adds nothing of its own to UQLoginServiceBase beyond the
 * overrides: two that start and fill the request and two that receive its outcome.
 */
#pragma once
// The SMS code sent to the phone being registered (4/4).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x4x4 : public UQLoginServiceBase {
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
