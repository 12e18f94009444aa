/*
 * Checks the typed fields of login messages byte by byte, in both directions. Request fields are
 * filled from a UQLoginTLVInfo, encoded and compared with hex frames; reply fields are decoded
 * from hex frames and then copied into a UQLoginResponseInfo. A frame is a 16-bit type, a 16-bit
 * length and the value, big-endian, and texts in a value of several parts carry their own 16-bit
 * count. A field must be filled before it is encoded, and decoded before it fills a record.
 * Lengths that do not fit and frames cut short must be refused.
 */
#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginByteBuffer.h"
#include "src/login-protocol/UQLoginResponseInfo.h"
#include "src/login-protocol/UQLoginTLV0x12.h"
#include "src/login-protocol/UQLoginTLV0x13.h"
#include "src/login-protocol/UQLoginTLV0x1a.h"
#include "src/login-protocol/UQLoginTLV0x8.h"
#include "src/login-protocol/UQLoginTLVBase.h"
#include "src/login-protocol/UQLoginTLVFactory.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

#include <gtest/gtest.h>

#include <set>

namespace typedfieldtest {

using loginprotocol::hex;

namespace {

// The field of `type` encoded from `info`: its whole frame.
QByteArray encoded(qint16 type, const UQLoginTLVInfo& info) {
    // Filling comes first because the field takes its value and length from the state; encoding
    // then writes them out. The pointer is not checked, so the type must be one the factory knows.
    const auto field = UQLoginTLVFactory::tlvWithType(type);
    field->fillTLVWithTLVInfo(info);
    UQLoginByteBuffer buffer;
    EXPECT_EQ(field->encodeWithBuffer(buffer), UQLoginTLVProtocol::kDone);
    // The 4 bytes on top are the type and length words: "p" in field 0x10 has length 1 and gives a
    // buffer of 5.
    EXPECT_EQ(buffer.getLength(), 4 + field->getTLVLength());
    return buffer.getBuffer();
}

} // namespace

TEST(UQLoginTLVFactory, MakesExactlyTheCatalogue) {
    // The types are in decimal here and in hex elsewhere: 26 is 0x1a. A type added to or dropped
    // from the factory needs the same change in this set.
    const std::set<int> catalogue = {2,  3,  4,  8,  10, 14, 15, 16, 17, 18, 19, 20, 21, 22,
                                     23, 24, 25, 26, 27, 28, 29, 30, 32, 33, 34, 36, 38, 50};
    // The range runs past both ends of the set, from -1 to 64, so types outside it and gaps such
    // as 5 and 31 must give a null pointer.
    for (int type = -1; type <= 0x40; ++type) {
        const auto field = UQLoginTLVFactory::tlvWithType(static_cast<qint16>(type));
        EXPECT_EQ(field != nullptr, catalogue.count(type) == 1) << type;
        if (field) {
            EXPECT_EQ(field->type(), type);
        }
    }
    EXPECT_EQ(UQLoginTLVFactory::tlvWithType(26)->getTLVTypeString(), QStringLiteral("0x1a"));
    EXPECT_EQ(UQLoginTLVFactory::tlvWithType(2)->getTLVTypeString(), QStringLiteral("0x2"));
    EXPECT_EQ(UQLoginTLVFactory::tlvWithType(50)->getTLVTypeString(), QStringLiteral("0x32"));
}

TEST(UQLoginTLVFields, RequestFieldsFromTheRequestState) {
    UQLoginTLVInfo info;
    info.setAccount(QStringLiteral("ab"));
    // One character but three bytes in UTF-8, which shows that counts are in bytes: the 0x2 frame
    // has length 2 + 2 + 2 + 3 = 9.
    info.setPassword(QStringLiteral("中"));
    info.setTgtA2(hex("0102"));
    info.setPin(QStringLiteral("p"));
    info.setToken(QStringLiteral("tok"));
    info.setElapsedTime(1000);
    info.setReplyCode(255);
    info.setReportType(3);
    info.setAppToH5Url(QStringLiteral("u"));
    info.setPhoneNumber(QStringLiteral("139"));
    info.setMessagePwd(QStringLiteral("1234"));
    info.setWxCode(QStringLiteral("wx"));
    info.setQqAccessToken(QStringLiteral("at"));
    info.setQqOpenID(QStringLiteral("o"));
    info.setQrCodeKey(QStringLiteral("qr"));
    // One request state serves all the cases, and each field picks its own values from it. A value
    // of one part has no count of its own, as in 0x10, while 0x20 counts both texts: 2 + 2 + 2 + 1
    // = 7.
    const struct {
        qint16 type;
        const char* frame;
    } cases[] = {
        {0x2, "0002 0009 0002 6162 0003 e4b8ad"},
        {0xa, "000a 0002 0102"},
        {0x10, "0010 0001 70"},
        {0x11, "0011 0003 746f6b"},
        // The elapsed milliseconds first, the reply code last.
        {0x13, "0013 0005 000003e8 ff"},
        {0x14, "0014 0001 03"},
        {0x17, "0017 0001 75"},
        {0x18, "0018 0002 6162"},
        {0x19, "0019 0003 313339"},
        {0x1a, "001a 0004 31323334"},
        {0x1c, "001c 0002 7778"},
        {0x20, "0020 0007 0002 6174 0001 6f"},
        {0x24, "0024 0002 7172"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(encoded(c.type, info), hex(c.frame)) << c.type;
    }
}

TEST(UQLoginTLVFields, CaptchaAnswerOrRefresh) {
    // The value is the captcha key and then the answer, each after a count word. An empty answer
    // keeps its count, 2 + 2 + 2 = 6, while a refresh puts one byte there, 2 + 2 + 2 + 1 = 7.
    const struct {
        const char* key;
        const char* answer;
        bool refresh;
        const char* frame;
    } cases[] = {
        {"k1", "ab", false, "0012 0008 0002 6b31 0002 6162"},
        {"k1", "", false, "0012 0006 0002 6b31 0000"},
        // A refresh ends with 00 01 30 whatever answer the state holds.
        {"k1", "ab", true, "0012 0007 0002 6b31 0001 30"},
        {"", "", true, "0012 0005 0000 0001 30"},
    };
    for (const auto& c : cases) {
        UQLoginTLVInfo info;
        info.setEncryptKey(QString::fromUtf8(c.key));
        info.setAuthCode(QString::fromUtf8(c.answer));
        info.setRefreshAuthCode(c.refresh);
        EXPECT_EQ(encoded(UQLoginTLV0x12::kType, info), hex(c.frame)) << c.key << c.refresh;
    }
}

TEST(UQLoginTLVFields, ClientDescriptionLayout) {
    UQLoginTLVInfo info;
    info.setDbBufVer(1);
    info.setAppID(7);
    info.setClientType(QStringLiteral("apple"));
    info.setSdkVersion(QStringLiteral("1.3.3"));
    info.setGetSig(-1);
    UQLoginTLV0x8 field;
    field.fillTLVWithTLVInfo(info);
    // Nine empty texts give 26; "apple" and "1.3.3" add 10.
    EXPECT_EQ(field.getTLVLength(), 36u);
    // The fixed part is two words and a 32-bit value, 8 bytes, and nine count words add 18, which
    // makes the 26. Seven empty texts, each a bare 0000, stand between the client type and the
    // ffffffff that is -1.
    EXPECT_EQ(encoded(UQLoginTLV0x8::kType, info),
              hex("0008 0024 0001 0007 0005 6170706c65 0000 0000 0000 0000 0000 0000 0000 "
                  "ffffffff 0005 312e332e33"));
}

TEST(UQLoginTLVFields, ValueTooLongForItsLengthWordIsRefused) {
    UQLoginTLVInfo info;
    // 0x7FFF is the largest value of a signed 16-bit word and "x" takes one byte, so this text
    // just fits. One more character would make the length word read as negative.
    info.setMessagePwd(QString(0x7FFF, QLatin1Char('x')));
    UQLoginTLV0x1a fits;
    fits.fillTLVWithTLVInfo(info);
    UQLoginByteBuffer buffer;
    EXPECT_EQ(fits.encodeWithBuffer(buffer), UQLoginTLVProtocol::kDone);
    EXPECT_EQ(buffer.popInt16AtLoc(2), 0x7FFF);

    info.setMessagePwd(QString(0x8000, QLatin1Char('x')));
    UQLoginTLV0x1a tooLong;
    tooLong.fillTLVWithTLVInfo(info);
    UQLoginByteBuffer untouched;
    // A refusal leaves the buffer empty, without even the type word, so no half-written field
    // remains in it.
    EXPECT_EQ(tooLong.encodeWithBuffer(untouched), UQLoginTLVProtocol::kRefused);
    EXPECT_EQ(untouched.getLength(), 0u);
}

// Reply fields: each decoded alone at position 2 of a buffer (so positions count), with the
// extent the decoder steps over and the record values it gives.
TEST(UQLoginTLVFields, ReplyFieldExtentsAndRecordValues) {
    // The extent is the length of the value without the 4 bytes in front of it. The lambdas
    // capture nothing, which lets them convert to plain function pointers.
    const struct {
        const char* frame;
        quint64 extent;
        void (*check)(const UQLoginResponseInfo&);
    } cases[] = {
        // Error: 5-byte internal and 10-byte user texts give extent 23; the user text is kept.
        {"0003 0017 0001 0006 0005 696e746572 000a 757365722d7465787473", 23,
         [](const UQLoginResponseInfo& r) {
             // Version and code take 2 bytes each, and the texts bring their counts: 2 + 2 + (2 +
             // 5) + (2 + 10) = 23.
             EXPECT_EQ(r.errorVersion(), 1);
             EXPECT_EQ(r.errorCode(), 6);
             EXPECT_EQ(r.errorMessage(), QStringLiteral("user-texts"));
         }},
        {"000a 0003 010203", 3,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.tgtA2(), hex("010203")); }},
        {"000e 0008 0000003c 00000e10", 8,
         [](const UQLoginResponseInfo& r) {
             EXPECT_EQ(r.refreshInterval(), 60);
             EXPECT_EQ(r.expiredInterval(), 3600);
         }},
        {"000f 0009 0002 6b31 0003 89504e", 9,
         [](const UQLoginResponseInfo& r) {
             EXPECT_EQ(r.encryptKey(), QStringLiteral("k1"));
             EXPECT_EQ(r.picData(), hex("89504e"));
         }},
        {"0010 0003 70696e", 3,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.pin(), QStringLiteral("pin")); }},
        {"0011 0002 00ff", 2,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.token(), hex("00ff")); }},
        {"0015 0004 00000005", 4,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.limitTime(), 5); }},
        {"0017 0002 752f", 2,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.appToH5Url(), QStringLiteral("u/")); }},
        {"001b 0004 0000003c", 4,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.messagePwdExpireTime(), 60); }},
        // Token set: 13 and its four inner counts; ntype 0x80 is -128.
        {"001d 0018 0002 6174 00000007 0002 7274 0003 6f6964 0002 7363 80", 22,
         [](const UQLoginResponseInfo& r) {
             // The expected extent is built from the contents, 13 + 2 + 2 + 3 + 2 = 22, and not
             // from the length word of the frame, which reads 0x18, or 24.
             EXPECT_EQ(r.accessToken(), QStringLiteral("at"));
             EXPECT_EQ(r.expireTime(), 7);
             EXPECT_EQ(r.refreshToken(), QStringLiteral("rt"));
             EXPECT_EQ(r.openID(), QStringLiteral("oid"));
             EXPECT_EQ(r.scope(), QStringLiteral("sc"));
             EXPECT_EQ(r.unionType(), -128);
         }},
        {"001d 000d 0000 00000000 0000 0000 0000 ff", 13,
         [](const UQLoginResponseInfo& r) {
             // With the four texts empty there remain their count words, the 32-bit time and the
             // ntype byte: 8 + 4 + 1 = 13.
             EXPECT_TRUE(r.accessToken().isEmpty());
             EXPECT_EQ(r.unionType(), -1);
         }},
        {"001e 0001 77", 1,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.welcomeUrl(), QStringLiteral("w")); }},
        // User information: 3 plus its count; ntype 0xFF is -1, 0x80 is -128.
        {"0021 0007 0004 696e666f ff", 7,
         [](const UQLoginResponseInfo& r) {
             EXPECT_EQ(r.userInfo(), QStringLiteral("info"));
             EXPECT_EQ(r.unionType(), -1);
         }},
        {"0021 0003 0000 80", 3,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.unionType(), -128); }},
        // QR usage: the size is dropped.
        {"0022 0005 02 00000009", 5, [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.type(), 2); }},
        {"0026 0001 74", 1,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.tips(), QStringLiteral("t")); }},
        {"0032 0001 62", 1,
         [](const UQLoginResponseInfo& r) { EXPECT_EQ(r.buttionTips(), QStringLiteral("b")); }},
        // A text that is not UTF-8 is no text, but its bytes are stepped over whole.
        {"0010 0002 fffe", 2, [](const UQLoginResponseInfo& r) { EXPECT_TRUE(r.pin().isNull()); }},
        {"0003 000a 0000 0000 0000 0002 fffe", 10,
         [](const UQLoginResponseInfo& r) { EXPECT_TRUE(r.errorMessage().isNull()); }},
    };
    for (const auto& c : cases) {
        // The two filler bytes move the field to position 2. A decoder that counted from the start
        // of the buffer would take eeee for the type.
        const UQLoginByteBuffer buffer(hex("eeee") + hex(c.frame));
        const auto type = buffer.popInt16AtLoc(2);
        ASSERT_TRUE(type) << c.frame;
        const auto field = UQLoginTLVFactory::tlvWithType(*type);
        ASSERT_EQ(field->decodeFromBuffer(buffer, 2), UQLoginTLVProtocol::kDone) << c.frame;
        EXPECT_EQ(field->getTLVLength(), c.extent) << c.frame;
        EXPECT_EQ(field->type(), *type);
        UQLoginResponseInfo record;
        field->fillResponseInfo(record);
        c.check(record);
    }
}

TEST(UQLoginTLVFields, ReplyFieldsNeverReadPastTheEnd) {
    // Each frame starts with a whole type word, because the loop uses it unchecked to pick the
    // field. Even the frame that stops after its type must give kRefused.
    const char* truncated[] = {
        "0010",                                        // no length word
        "0010 0004 706970",                            // value one byte short
        "0010 8000",                                   // a negative length word
        "000e 0008 0000003c",                          // second interval missing
        "0003 000c 0001 0006 0005 6162",               // inner count past the end
        "000f 0004 0002 6b31 ff00 00",                 // negative picture count
        "001d 000d 0002 6174 00000007 0000 0000 0000", // ntype missing
        "0021 0003 0000",                              // ntype missing
        "0022 0005 01 000000",                         // size one byte short
    };
    for (const char* frame : truncated) {
        const UQLoginByteBuffer buffer(hex(frame));
        const auto field = UQLoginTLVFactory::tlvWithType(*buffer.popInt16AtLoc(0));
        EXPECT_EQ(field->decodeFromBuffer(buffer, 0), UQLoginTLVProtocol::kRefused) << frame;
    }
    // At or past the end nothing is read.
    const UQLoginByteBuffer buffer(hex("0010 0001 70"));
    // The buffer has 5 bytes, so position 5 is just past the last one. The result is kAtEnd and
    // not kRefused: no field left differs from a broken field.
    EXPECT_EQ(UQLoginTLVFactory::tlvWithType(0x10)->decodeFromBuffer(buffer, 5),
              UQLoginTLVProtocol::kAtEnd);
    EXPECT_EQ(UQLoginTLVFactory::tlvWithType(0x3)->decodeFromBuffer(buffer, 99),
              UQLoginTLVProtocol::kAtEnd);
}

} // namespace typedfieldtest
