/*
 * Sends a report to the report URL once the base class has taken the service, and fills the body
 * with five fixed fields, whatever the state, pushed in ascending tag order.
 */
#include "src/login-protocol/UQLoginService0x0x1.h"

#include "src/login-protocol/UQLoginClientService.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"

void UQLoginService0x0x1::serviceWithService(const std::shared_ptr<UQLoginClientService>& service) {
    UQLoginServiceBase::serviceWithService(service);
    // Reports have no closures: their replies are read and dropped.
    handleRequestWithUrl(loginReportURL(), nullptr, nullptr);
}

void UQLoginService0x0x1::encodeTLVS(UQLoginTLVEncoder& encoder) const {
    encoder.pushTLV(0x4);
    encoder.pushTLV(0x8);
    encoder.pushTLV(0x10);
    encoder.pushTLV(0x13);
    encoder.pushTLV(0x18);
}
