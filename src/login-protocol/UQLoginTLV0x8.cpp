/*
 * Copies the client description from the request state and writes it as one flat value, with a
 * count in front of each text. The length is computed before anything is written, so getTLVLength
 * and encodeWithBuffer must cover the same items.
 */
#include "src/login-protocol/UQLoginTLV0x8.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

void UQLoginTLV0x8::fillTLVWithTLVInfo(const UQLoginTLVInfo& info) {
    dbBuffVersion_ = info.dbBufVer();
    appID_ = info.appID();
    setClientType(info.clientType());
    setClientOSVersion(info.clientOSVersion());
    setClientVersion(info.appClientVer());
    setScreen(info.screen());
    setAppName(info.appName());
    setNetworkType(info.networkType());
    setArea(info.area());
    setUuid(info.uuid());
    getSig_ = info.getSig();
    setSdkVersion(info.sdkVersion());
}

qint32 UQLoginTLV0x8::encodeWithBuffer(UQLoginByteBuffer& buffer) {
    if (beginEncoding(buffer) != kDone) {
        return kRefused;
    }
    buffer.pushInt16(dbBuffVersion_);
    buffer.pushInt16(appID_);
    pushCounted(buffer, clientType_);
    pushCounted(buffer, clientOSVersion_);
    pushCounted(buffer, clientVersion_);
    pushCounted(buffer, screen_);
    pushCounted(buffer, appName_);
    pushCounted(buffer, networkType_);
    pushCounted(buffer, area_);
    pushCounted(buffer, uuid_);
    // This int32 stands between two counted texts, so moving it would shift everything a receiver
    // reads after uuid.
    buffer.pushInt32(getSig_);
    pushCounted(buffer, sdkVersion_);
    return kDone;
}

quint64 UQLoginTLV0x8::getTLVLength() const {
    // With a 3-byte client type and the other texts empty, this gives 26 + 3 = 29.
    return kFixedLength + clientType_.size() + clientOSVersion_.size() + clientVersion_.size() +
           screen_.size() + appName_.size() + networkType_.size() + area_.size() + uuid_.size() +
           sdkVersion_.size();
}
