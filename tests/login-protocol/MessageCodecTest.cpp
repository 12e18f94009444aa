/*
 * Checks the two directions of the login message format. The encoder takes a copy of the request
 * state, then needs the header first, the fields next and the finishing call last, which fills in
 * the length and command words. The decoder reads a 31-byte header and then typed fields up to the
 * end of the bytes, giving one record or nothing. Fields are written in hex as type word, length
 * word and content.
 */
#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginTLVDecoder.h"
#include "src/login-protocol/UQLoginTLVEncoder.h"
#include "src/login-protocol/UQLoginTLVHeader.h"
#include "src/login-protocol/UQLoginTLVInfo.h"

#include <gtest/gtest.h>

namespace messagecodectest {

using loginprotocol::hex;

namespace {

// A reply header: seq 01020304, status 6, the length word saying 10 whatever follows.
const char* const kHeader = "000a 0000000000000000 00000000 01020304 00000000 0000 0000 0007 "
                            "0111 06";

// The fixed 31-byte header goes in front of the given fields, so a test spells out just the part
// it is about.
std::optional<UQLoginResponseInfo> decode(const char* fields) {
    return UQLoginTLVDecoder(hex(kHeader) + hex(fields)).getResponseInfo();
}

} // namespace

TEST(UQLoginTLVEncoder, TicketRefreshMessage) {
    UQLoginTLVInfo info;
    info.setSeq(0x01020304);
    info.setAppID(7);
    info.setHeaderVersion(0x111);
    info.setPin(QStringLiteral("p"));
    info.setTgtA2(hex("a2a2"));
    UQLoginTLVEncoder encoder(info);
    encoder.pushHeader();
    EXPECT_EQ(encoder.getLength(), UQLoginTLVHeader::kHeaderLength);
    // The fields land in the order of these calls, and 0 means that the push did not fail.
    for (const qint16 type : {0x10, 0x8, 0xa}) {
        EXPECT_EQ(encoder.pushTLV(type), 0);
    }
    // A type without a class adds nothing.
    EXPECT_EQ(encoder.pushTLV(0x5), 0);
    // Header 31; pin 2 + 2 + 1 = 5; field 0x8 with 4 + 26 = 30; field 0xa with 4 + 2 = 6. Together
    // 72.
    const quint64 length = 31 + 5 + 30 + 6;
    EXPECT_EQ(encoder.getLength(), length);
    ASSERT_TRUE(encoder.finishWithCommand(3, 2));
    const UQLoginByteBuffer& bytes = encoder.buffer();
    EXPECT_EQ(bytes.popInt16AtLoc(0), static_cast<qint16>(length));
    // The command words sit at 22, after 2 + 8 + 4 + 4 + 4 header bytes.
    EXPECT_EQ(bytes.getBuffer().mid(22, 4), hex("0003 0002"));
    EXPECT_EQ(bytes.getBuffer().mid(26, 5), hex("0007 0111 00"));
    EXPECT_EQ(bytes.getBuffer().mid(31, 5), hex("0010 0001 70"));
    EXPECT_EQ(bytes.getBuffer().right(6), hex("000a 0002 a2a2"));
    // The encoder works on its own copy of the request state.
    info.setPin(QStringLiteral("other"));
    EXPECT_EQ(encoder.tlvInfo().pin(), QStringLiteral("p"));
}

TEST(UQLoginTLVEncoder, RefusesMessagesItsLengthWordCannotSay) {
    UQLoginTLVInfo info;
    // 0x7000 is 28672 and fits a signed 16-bit length; 0x8000 is 32768, one more than the largest,
    // 32767.
    info.setPhoneNumber(QString(0x7000, QLatin1Char('1')));
    info.setMessagePwd(QString(0x8000, QLatin1Char('2')));
    {
        UQLoginTLVEncoder encoder(info);
        encoder.pushHeader();
        EXPECT_EQ(encoder.pushTLV(0x1a), UQLoginTLVProtocol::kRefused);
        EXPECT_TRUE(encoder.hasFailed());
        // The refused field left nothing behind: the 31 header bytes are all there is.
        EXPECT_EQ(encoder.getLength(), 31u);
        // A refusal sticks, so a message lacking a field cannot be finished by mistake.
        EXPECT_FALSE(encoder.finishWithCommand(4, 2));
    }
    {
        // Each field fits, the whole does not.
        UQLoginTLVEncoder encoder(info);
        encoder.pushHeader();
        EXPECT_EQ(encoder.pushTLV(0x19), 0);
        // Two fields of 28672 characters pass 57344 bytes. An unsigned word could still say that,
        // so the signed limit is the one that counts.
        EXPECT_EQ(encoder.pushTLV(0x19), 0);
        EXPECT_FALSE(encoder.finishWithCommand(4, 2));
    }
    {
        UQLoginTLVEncoder encoder(info);
        EXPECT_FALSE(encoder.finishWithCommand(4, 2)); // no header
    }
}

TEST(UQLoginTLVDecoder, HeaderOnlyAndLengthWordIgnored) {
    const auto record = decode("");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->status(), 6);
    EXPECT_EQ(record->seq(), 0x01020304);
    // Fields that did not come read as empty or 0; the record itself is still given.
    EXPECT_TRUE(record->errorMessage().isEmpty());
    EXPECT_TRUE(record->tgtA2().isEmpty());
    EXPECT_EQ(record->refreshInterval(), 0);
    EXPECT_EQ(record->unionType(), 0);

    // The header says 10 bytes; the 60 that are there are read to the end.
    const char* fields = "000a 0003 010203 000e 0008 0000003c 00000e10 0010 0001 70 0026 0001 74";
    ASSERT_EQ(hex(kHeader).size() + hex(fields).size(), 60);
    UQLoginTLVDecoder decoder(hex(kHeader) + hex(fields));
    const auto full = decoder.getResponseInfo();
    ASSERT_TRUE(full);
    EXPECT_EQ(decoder.atLoc(), 60u);
    // A second call gives the record again, although the position already stands at the end.
    EXPECT_EQ(decoder.getResponseInfo()->tips(), QStringLiteral("t"));
    EXPECT_EQ(full->tgtA2(), hex("010203"));
    EXPECT_EQ(full->refreshInterval(), 60);
    EXPECT_EQ(full->expiredInterval(), 3600);
    EXPECT_EQ(full->pin(), QStringLiteral("p"));
    EXPECT_EQ(full->tips(), QStringLiteral("t"));
}

TEST(UQLoginTLVDecoder, LaterFieldsWinAndOuterLengthIsNotUsedForLayouts) {
    // Field 0x1d sets the union type to 5, then 0x21 sets it to ff, read as the signed byte -1.
    // The outer length 0063 says 99 where 8 bytes follow, and both intervals are read all the
    // same.
    const auto record = decode("0010 0001 61 0010 0001 62 "
                               "001d 000d 0000 00000000 0000 0000 0000 05 "
                               "0021 0003 0000 ff "
                               // A layout whose outer length word is wrong is read by its layout.
                               "000e 0063 00000001 00000002");
    ASSERT_TRUE(record);
    EXPECT_EQ(record->pin(), QStringLiteral("b"));
    EXPECT_EQ(record->unionType(), -1);
    EXPECT_EQ(record->refreshInterval(), 1);
    // The same two fields the other way round give 5, so position decides and not the type number.
    const auto reversed = decode("0021 0003 0000 ff 001d 000d 0000 00000000 0000 0000 0000 05");
    ASSERT_TRUE(reversed);
    EXPECT_EQ(reversed->unionType(), 5);
}

TEST(UQLoginTLVDecoder, RefusedReplies) {
    // One bad field refuses the whole reply, even after good ones. The short header lacks one byte
    // of 31, the truncated text promises 5 bytes and has 2, and the inner count ffff is -1.
    const struct {
        const char* name;
        QByteArray bytes;
    } cases[] = {
        {"empty", QByteArray()},
        {"short header", hex(kHeader).left(30)},
        {"request-only field 0x8 after a valid one",
         hex(kHeader) + hex("0010 0001 70 0008 001a") + QByteArray(26, '\0')},
        {"type 22", hex(kHeader) + hex("0016 0002 0007")},
        {"type 0", hex(kHeader) + hex("0000 0000")},
        {"unknown type", hex(kHeader) + hex("0005 0000")},
        {"truncated single text", hex(kHeader) + hex("0010 0005 7069")},
        {"truncated layout", hex(kHeader) + hex("000f 0009 0002 6b31 0003 89")},
        {"negative inner count", hex(kHeader) + hex("0021 0003 ffff 01")},
        {"lone type byte", hex(kHeader) + hex("00")},
        {"type without length", hex(kHeader) + hex("0010")},
    };
    for (const auto& c : cases) {
        EXPECT_FALSE(UQLoginTLVDecoder(c.bytes).getResponseInfo()) << c.name;
    }
}

} // namespace messagecodectest
