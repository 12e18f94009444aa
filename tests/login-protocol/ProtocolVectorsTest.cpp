// The protocol's vectors, each checked independently of this code: whatever the other side
// (the store server's own codec) reads and writes must give exactly these bytes.

#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginBase64.h"
#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginRequestCryptor.h"
#include "src/login-protocol/UQLoginTLV0x4.h"
#include "src/login-protocol/UQLoginTLV0x8.h"
#include "src/login-protocol/UQLoginTLVDecoder.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

#include <gtest/gtest.h>

namespace protocolvectorstest {

using loginprotocol::hex;
using loginprotocol::pinnedRandom;

namespace {

const QString kKey = QStringLiteral("0123456789abcdef");

// The request state as the client starts it, with the vectors' sequence number and app id.
UQLoginTLVInfo vectorState() {
    UQLoginTLVInfo info;
    info.setSeq(0x01020304);
    info.setAppID(7);
    info.setHeaderVersion(0x111);
    return info;
}

} // namespace

TEST(LoginProtocolVectors, JumpToken) {
    // pin, app id and token as the jump token lays them out: counted pin, app id, counted token.
    UQLoginByteBuffer buffer;
    buffer.pushInt16(3);
    buffer.pushString(QStringLiteral("abc"));
    buffer.pushInt16(7);
    buffer.pushInt16(2);
    buffer.pushData(hex("01 02"));
    EXPECT_EQ(buffer.getBuffer(), hex("00 03 61 62 63 00 07 00 02 01 02"));
    EXPECT_EQ(UQLoginBase64::base64StringFromData(buffer.getBuffer()),
              QStringLiteral("AANhYmMABwACAQI"));
}

TEST(LoginProtocolVectors, EncipheredRequestBody) {
    // Head byte A8 (its low bits give padLen 0 for six bytes) and salt 11 22.
    const auto cipher =
        UQLoginRequestCryptor::encipher("ABCDEF", kKey, pinnedRandom(hex("a81122")));
    ASSERT_TRUE(cipher);
    EXPECT_EQ(cipher->toHex(), QByteArray("9a802ffb52989fce2f4a477192dcd39b"));
    const auto body =
        UQLoginRequestCryptor::encryptMsg("ABCDEF", kKey, pinnedRandom(hex("a81122")));
    ASSERT_TRUE(body);
    EXPECT_EQ(*body, QStringLiteral("MDEyMzQ1Njc4OWFiY2RlZpqAL/tSmJ/OL0pHcZLc05s="));
    // The reply side reads the cipher text back under the same key.
    EXPECT_EQ(UQLoginRequestCryptor::decipher(*cipher, kKey), QByteArray("ABCDEF"));
}

TEST(LoginProtocolVectors, HandBackMessageAndReportBody) {
    UQLoginTLVInfo info = vectorState();
    info.setToken(QStringLiteral("tok"));
    UQLoginTLVEncoder encoder(info);
    encoder.pushHeader();
    EXPECT_EQ(encoder.pushTLV(0x11), 0);
    ASSERT_TRUE(encoder.finishWithCommand(5, 4));
    EXPECT_EQ(encoder.getData(), hex("0026 000000000000000000000000 01020304 00000000 0005 0004 "
                                     "0007 0111 00 0011 0003 746f6b"));
    EXPECT_EQ(UQLoginBase64::base64StringFromData(encoder.getData(), UQLoginBase64::kStandardFlags),
              QStringLiteral("ACYAAAAAAAAAAAAAAAABAgMEAAAAAAAFAAQABwERAAARAAN0b2s="));
}

TEST(LoginProtocolVectors, EncipheredCaptchaReply) {
    const auto message = UQLoginRequestCryptor::decryptMsg(
        QStringLiteral("eVnAABqJ0JcUX+NsFkzVKcOFfXZRJ2CvZYKIIOpnLh4ibDLYsB9MNpzT/FmD74pkEu1ltW"
                       "otxufGraNznb6TmGWIcKzxGwLP"),
        kKey);
    ASSERT_TRUE(message);
    const auto record = UQLoginTLVDecoder(*message).getResponseInfo();
    ASSERT_TRUE(record);
    EXPECT_EQ(record->seq(), 0x01020304);
    EXPECT_EQ(record->status(), 6);
    EXPECT_EQ(record->errorCode(), 6);
    EXPECT_EQ(record->errorMessage(), QStringLiteral("bad"));
    EXPECT_EQ(record->encryptKey(), QStringLiteral("k1"));
    EXPECT_EQ(record->picData(), hex("89 50 4e"));
}

TEST(LoginProtocolVectors, DeviceIdentityAndEmptyClientDescription) {
    UQLoginTLVInfo info = vectorState();
    info.setGuidVersion(2);
    info.setTerminalType(2);
    info.setOsVer(9 * (1 << 8) + 3 * (1 << 16) + 5 * (1 << 24)); // "9.3.5" packed
    info.setGuid(QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    UQLoginTLV0x4 identity;
    identity.fillTLVWithTLVInfo(info);
    UQLoginByteBuffer buffer;
    ASSERT_EQ(identity.encodeWithBuffer(buffer), 0);
    EXPECT_EQ(buffer.popInt16AtLoc(0), 0x4);
    EXPECT_EQ(buffer.popInt16AtLoc(2), 52);
    EXPECT_EQ(buffer.getLength(), 4u + 52u);
    EXPECT_EQ(buffer.popStringAtLoc(4, 20), QStringLiteral("00020002050309000020"));
    EXPECT_EQ(buffer.popStringAtLoc(24), info.guid());

    UQLoginTLV0x8 description;
    description.fillTLVWithTLVInfo(UQLoginTLVInfo());
    UQLoginByteBuffer empty;
    ASSERT_EQ(description.encodeWithBuffer(empty), 0);
    EXPECT_EQ(empty.getLength(), 30u);
    EXPECT_EQ(empty.popInt16AtLoc(2), 26);
}

TEST(LoginProtocolVectors, Base64OfFbFf) {
    EXPECT_EQ(UQLoginBase64::base64StringFromData(hex("fb ff"), 11), QStringLiteral("-_8"));
    EXPECT_EQ(UQLoginBase64::base64StringFromData(hex("fb ff"), 2), QStringLiteral("+/8="));
}

} // namespace protocolvectorstest
