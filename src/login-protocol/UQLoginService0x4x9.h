/*
 * Declares a request class whose two public overrides start the exchange and list its TLVs, while
 * the protected pair receives the outcome, a reply or a NetError. It adds no fields of its own.
 */
#pragma once
// Whether registration goes through a web page, and its address (4/9).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x4x9 : public UQLoginServiceBase {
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
