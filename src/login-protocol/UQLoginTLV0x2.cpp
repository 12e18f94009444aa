/*
 * Sends two counted texts, the account first and then the password.
 */
#include "src/login-protocol/UQLoginTLV0x2.h"

#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x2::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    setAccount(info.account());
    setPassword(info.password());
}

qint32 UQLoginTLV0x2::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    pushCounted(buffer, account_);
    pushCounted(buffer, password_);
    return kDone;
}

quint64 UQLoginTLV0x2::getTLVLength() const {
    // A 5-byte account and an 8-byte password give 2 + 5 + 2 + 8 = 17.
    return 4 + account_.size() + password_.size();
}
