/*
 * Checks the login byte buffer from three sides: what pushes append, what pops read at a given
 * position, and what a replace overwrites. Expected bytes are spelled as hex text, so byte order
 * is compared literally and not through the buffer's own pops. A pop that does not fit gives an
 * empty optional, and a replace that does not fit gives false. The tests build their own buffers
 * and share no state, so their order does not matter.
 */
#include "tests/login-protocol/LoginProtocolTestSupport.h"

#include "src/login-protocol/UQLoginByteBuffer.h"

#include <gtest/gtest.h>

#include <limits>

namespace bytebuffertest {

using loginprotocol::hex;

TEST(UQLoginByteBuffer, PushesAreBigEndian) {
    const struct {
        const char* name;
        // A lambda without captures converts to a plain function pointer, so a row can carry its
        // push.
        void (*push)(UQLoginByteBuffer&);
        const char* bytes;
    } cases[] = {
        {"int16 0x111", [](UQLoginByteBuffer& b) { b.pushInt16(0x111); }, "0111"},
        {"int16 -2", [](UQLoginByteBuffer& b) { b.pushInt16(-2); }, "fffe"},
        {"int32 1", [](UQLoginByteBuffer& b) { b.pushInt32(1); }, "00000001"},
        {"int64 2^39", [](UQLoginByteBuffer& b) { b.pushInt64(qint64(1) << 39); },
         "0000008000000000"},
        {"byte 0xff", [](UQLoginByteBuffer& b) { b.pushByte(0xFF); }, "ff"},
        // Lengths of texts are UTF-8 bytes: one Chinese character and one letter are 4.
        {"string", [](UQLoginByteBuffer& b) { b.pushString(QStringLiteral("中a")); }, "e4b8ad61"},
        {"null string", [](UQLoginByteBuffer& b) { b.pushString(QString()); }, ""},
        {"null data", [](UQLoginByteBuffer& b) { b.pushData(QByteArray()); }, ""},
    };
    for (const auto& c : cases) {
        // A fresh buffer for each row, as pushes append to what is already there.
        UQLoginByteBuffer buffer;
        c.push(buffer);
        EXPECT_EQ(buffer.getBuffer(), hex(c.bytes)) << c.name;
    }
}

TEST(UQLoginByteBuffer, PoppedIntegersComeBackForEveryWidthAndValue) {
    // 0x123456789ABCDEF0 has the low half 9abcdef0, which is negative as an int32. Widening that
    // half with its sign before joining would turn the high half 12345678 into ffffffff.
    const qint64 wide[] = {0,
                           1,
                           -1,
                           qint64(1) << 39,
                           0x123456789ABCDEF0LL,
                           std::numeric_limits<qint64>::min(),
                           std::numeric_limits<qint64>::max()};
    for (const qint64 value : wide) {
        UQLoginByteBuffer buffer;
        buffer.pushInt64(value);
        EXPECT_EQ(buffer.popInt64(0), value);
    }
    // Eight bytes whose fifth byte is 0x80 or more read back as exactly what they spell.
    EXPECT_EQ(UQLoginByteBuffer(hex("123456789abcdef0")).popInt64(0), 0x123456789ABCDEF0LL);
    const qint32 words[] = {0, 1, -1, std::numeric_limits<qint32>::min(),
                            std::numeric_limits<qint32>::max()};
    for (const qint32 value : words) {
        UQLoginByteBuffer buffer;
        buffer.pushInt32(value);
        EXPECT_EQ(buffer.popInt32AtLoc(0), value);
    }
    // The top bit is the sign: 0x8000 is -32768, not 32768.
    EXPECT_EQ(UQLoginByteBuffer(hex("8000")).popInt16AtLoc(0), -32768);
    EXPECT_EQ(UQLoginByteBuffer(hex("fffe")).popInt16AtLoc(0), -2);
    // A single byte comes back unsigned, 255 and not -1.
    EXPECT_EQ(UQLoginByteBuffer(hex("00 ff")).popByteAtLoc(1), 0xFF);
}

TEST(UQLoginByteBuffer, PopsOfTextsAndData) {
    // The bytes ff and fe cannot occur in UTF-8, so a text read that touches position 3 or 4 must
    // fail.
    const UQLoginByteBuffer buffer(hex("61 62 63 ff fe"));
    EXPECT_EQ(buffer.popStringAtLoc(0, 3), QStringLiteral("abc"));
    // A count of 0 gives an empty text, not nothing; so does the very end.
    ASSERT_TRUE(buffer.popStringAtLoc(1, 0));
    EXPECT_TRUE(buffer.popStringAtLoc(1, 0)->isEmpty());
    EXPECT_FALSE(buffer.popStringAtLoc(1, 0)->isNull());
    EXPECT_EQ(buffer.popStringAtLoc(5), QStringLiteral(""));
    // Bytes that are not UTF-8 give no text, but are data all the same.
    EXPECT_FALSE(buffer.popStringAtLoc(2, 2));
    // Without a count the read runs to the end and so takes in ff and fe.
    EXPECT_FALSE(buffer.popStringAtLoc(0));
    EXPECT_EQ(buffer.popDataAtLoc(3), hex("fffe"));
    EXPECT_EQ(buffer.popDataAtLoc(1, 2), hex("6263"));
}

TEST(UQLoginByteBuffer, NoPopOrReplaceLeavesTheBytes) {
    UQLoginByteBuffer buffer(hex("00 01 02 03 04"));
    // With this value a check on the plain sum would pass: 1 plus huge wraps to 0.
    const quint64 huge = std::numeric_limits<quint64>::max();
    EXPECT_FALSE(buffer.popByteAtLoc(5));
    EXPECT_FALSE(buffer.popInt16AtLoc(4));
    EXPECT_FALSE(buffer.popInt32AtLoc(2));
    EXPECT_FALSE(buffer.popInt64(0));
    EXPECT_FALSE(buffer.popInt16AtLoc(huge));
    EXPECT_FALSE(buffer.popDataAtLoc(3, 3));
    EXPECT_FALSE(buffer.popDataAtLoc(1, huge)); // position plus count wraps around
    // A count of 0 does not excuse a position past the end: 5 is the end and allowed, 6 is not.
    EXPECT_FALSE(buffer.popStringAtLoc(6, 0));
    EXPECT_FALSE(buffer.popDataAtLoc(6));
    EXPECT_FALSE(buffer.replaceWithInt16(1, 4));
    EXPECT_FALSE(buffer.replaceWithInt32(1, 2));
    // Here huge - 1 plus the 4 bytes of the word wraps to 2, which looks as if it lay inside the
    // buffer.
    EXPECT_FALSE(buffer.replaceWithInt32(1, huge - 1));
    EXPECT_EQ(buffer.getBuffer(), hex("00 01 02 03 04"));
}

TEST(UQLoginByteBuffer, ReplaceOverwritesInPlace) {
    UQLoginByteBuffer buffer(QByteArray(40, '\x07'));
    ASSERT_TRUE(buffer.replaceWithInt16(0x0102, 0));
    EXPECT_EQ(buffer.getLength(), 40u);
    EXPECT_EQ(buffer.getBuffer().left(3), hex("01 02 07"));
    // 36 + 4 is 40, the last position where an int32 still fits.
    ASSERT_TRUE(buffer.replaceWithInt32(-1, 36));
    EXPECT_EQ(buffer.getBuffer().right(5), hex("07 ff ff ff ff"));
}

TEST(UQLoginByteBuffer, InitWithDataCopies) {
    // QByteArray shares its bytes between copies until one is written, so the replace must not
    // reach the caller's array.
    const QByteArray caller = hex("0a0b");
    UQLoginByteBuffer buffer(caller);
    buffer.replaceWithInt16(0, 0);
    buffer.pushByte(1);
    EXPECT_EQ(caller, hex("0a0b"));
    EXPECT_EQ(buffer.getBuffer(), hex("000001"));
}

} // namespace bytebuffertest
