/*
 * Decodes an external account's token set and copies it to the response record. The six items are
 * read into locals, checked once and only then stored, so a refused value changes no member.
 */
#include "src/login-protocol/UQLoginTLV0x1d.h"

#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLVReader.h"

qint32 UQLoginTLV0x1d::decodeFromBuffer(const UQLoginByteBuffer& buffer, quint64 atLoc) {
    UQLoginTLVReader reader(buffer, atLoc);
    qint16 length = 0; // read and not used: the layout says where each item ends
    const qint32 frame = beginDecoding(buffer, atLoc, reader, length);
    if (frame != kDone) {
        return frame;
    }
    // The reads must stay in this order, which is the order of the items in the value.
    const QByteArray accessToken = reader.countedBytes();
    const qint32 expireTime = reader.int32();
    const QByteArray refreshToken = reader.countedBytes();
    const QByteArray openID = reader.countedBytes();
    const QByteArray scope = reader.countedBytes();
    const auto kind = static_cast<qint8>(reader.byte());
    if (!reader.ok()) {
        return kRefused;
    }
    accessToken_.setBytes(accessToken);
    expireTime_ = expireTime;
    refreshToken_.setBytes(refreshToken);
    openID_.setBytes(openID);
    scope_.setBytes(scope);
    ntype_ = kind;
    return kDone;
}

void UQLoginTLV0x1d::fillResponseInfo(UQLoginResponseInfo& record) const {
    record.setAccessToken(accessToken());
    record.setExpireTime(expireTime_);
    record.setRefreshToken(refreshToken());
    record.setOpenID(openID());
    record.setScope(scope());
    // Field 0x21 sets this same record item from its own kind byte.
    record.setUnionType(ntype_);
}

quint64 UQLoginTLV0x1d::getTLVLength() const {
    // Four 2-byte counts, the int32 and the kind byte make 8 + 4 + 1 = 13.
    return 13 + accessToken_.size() + refreshToken_.size() + openID_.size() + scope_.size();
}
