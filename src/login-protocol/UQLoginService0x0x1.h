#pragma once
// The login report: what the last exchange of a command answered and how long it took.

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x0x1 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;
};
