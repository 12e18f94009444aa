#pragma once
// The SMS password that registers a phone at once (4/1).

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x4x1 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;

    // Too many SMS passwords asked for: the answer carries the time to wait.
    static constexpr qint32 kLimitStatus = 23;

protected:
    void onReply(const std::shared_ptr<UQLoginClientService>& client,
                 const UQLoginResponseInfo& reply) override;
    void onFailure(const std::shared_ptr<UQLoginClientService>& client,
                   const NetError& error) override;
};
