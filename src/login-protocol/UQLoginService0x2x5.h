/*
 * Declares one account login request built on UQLoginServiceBase: serviceWithService starts it,
 * encodeTLVS chooses the fields it carries, and the outcome comes back through onReply for a
 * server answer or onFailure for a NetError.
 */
#pragma once
// The account-and-password login (2/6): a captcha answer goes out with the next login.

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x2x5 : public UQLoginServiceBase {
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
