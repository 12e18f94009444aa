#pragma once
// The online report of the app's state.

#include "src/login-protocol/UQLoginServiceBase.h"

class UQLoginService0x0x2 : public UQLoginServiceBase {
public:
    using UQLoginServiceBase::UQLoginServiceBase;

    void serviceWithService(const std::shared_ptr<UQLoginClientService>& service) override;
    void encodeTLVS(UQLoginTLVEncoder& encoder) const override;
};
