// The login service's codec against the protocol's fixed vectors (checked apart from this
// code), and its refusals: cipher sizes and damaged cipher texts, frames that reach past the
// end, and requests whose fields are missing, misplaced or do not fill their values.

#include "tests/store-server/LoginServiceClient.h"
#include "tools/store-server/LoginBytes.h"
#include "tools/store-server/LoginCipher.h"
#include "tools/store-server/LoginMessage.h"
#include "tools/store-server/LoginReply.h"
#include "tools/store-server/LoginRequest.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

using storeserver::LoginCipher;
using storeserver::LoginEndpoint;
using storeserver::LoginField;
using storeserver::LoginMessage;
using storeserver::LoginReply;
using storeserver::LoginRequest;

const QByteArray kKey = "0123456789abcdef";

// Gives nothing both when the bytes can't be framed and when the fields don't suit the endpoint.
// The problem text is dropped, so a failing expectation doesn't say which of the two steps refused
// the message.
std::optional<LoginRequest> parseRequest(const QByteArray& bytes,
                                         LoginEndpoint endpoint = LoginEndpoint::Login) {
    const auto message = LoginMessage::parse(bytes);
    QString problem;
    return message ? LoginRequest::parse(*message, endpoint, problem) : std::nullopt;
}

TEST(LoginServiceCodecTest, CipherMatchesTheVector) {
    // The third argument and the expected hex belong together: changing those three bytes calls
    // for a new vector. The other tests leave the argument out and check only sizes and round
    // trips.
    const QByteArray cipher = LoginCipher::encipher("ABCDEF", kKey, QByteArray::fromHex("a81122"));
    EXPECT_EQ(cipher.toHex(), QByteArray("9a802ffb52989fce2f4a477192dcd39b"));
    // This is the body layout that requestBody() produces, with the 16 key characters first and
    // the cipher text after them.
    EXPECT_EQ(QByteArray(kKey + cipher).toBase64(),
              QByteArray("MDEyMzQ1Njc4OWFiY2RlZpqAL/tSmJ/OL0pHcZLc05s="));
    EXPECT_EQ(LoginCipher::decipher(cipher, kKey), QByteArray("ABCDEF"));
}

TEST(LoginServiceCodecTest, HandBackMessageMatchesTheVector) {
    const QByteArray message =
        LoginServiceClient::message(5, 4, {loginfields::text(0x11, QStringLiteral("tok"))});
    // The leading 0026 is the length of the whole message, itself included: a 31-byte header plus
    // 7 bytes of field (type 0011, length 0003 and "tok") makes 38. The constant also holds the
    // default seq 01020304 and app id 0007, so changing kSeq or kAppID breaks this vector.
    EXPECT_EQ(message.toHex(), QByteArray("0026000000000000000000000000010203040000000000050004"
                                          "000701110000110003746f6b"));
    EXPECT_EQ(message.toBase64(),
              QByteArray("ACYAAAAAAAAAAAAAAAABAgMEAAAAAAAFAAQABwERAAARAAN0b2s="));
    const auto request = parseRequest(message);
    ASSERT_TRUE(request);
    EXPECT_EQ(request->token, QStringLiteral("tok"));
    EXPECT_EQ(request->header.seq, 0x01020304);
}

TEST(LoginServiceCodecTest, ReplyMatchesTheVector) {
    const QByteArray body = "eVnAABqJ0JcUX+NsFkzVKcOFfXZRJ2CvZYKIIOpnLh4ibDLYsB9MNpzT/FmD74pkEu1lt"
                            "WotxufGraNznb6TmGWIcKzxGwLP";
    // A reply is cipher text alone, so it is deciphered without first cutting off a key.
    const auto plain = LoginCipher::decipher(QByteArray::fromBase64(body), kKey);
    ASSERT_TRUE(plain);
    const auto message = LoginMessage::parse(*plain);
    ASSERT_TRUE(message);
    EXPECT_EQ(message->header.seq, 0x01020304);
    EXPECT_EQ(message->header.status, 6);

    // The same reply built by the service gives the same message.
    LoginReply reply(6);
    reply.addError(6, {}, QStringLiteral("bad"));
    reply.addCaptcha(QStringLiteral("k1"), QByteArray::fromHex("89504e"));
    LoginAnswer answer;
    // The parsed vector is put into a LoginAnswer by hand, which tests its readers on known bytes
    // without a server.
    answer.reply = message;
    EXPECT_EQ(answer.errorCode(), 6);
    EXPECT_EQ(answer.errorMessage(), QStringLiteral("bad"));
    EXPECT_EQ(answer.captchaKey(), QStringLiteral("k1"));
    EXPECT_EQ(answer.captchaPicture(), QByteArray::fromHex("89504e"));
    // The header of the parsed reply stands in for a request's, so that seq and the other header
    // values agree. The comparison is on the plain bytes, which leaves enciphering out of it.
    EXPECT_EQ(reply.encode(message->header), *plain);
}

TEST(LoginServiceCodecTest, DeviceAndClientFieldsReadAsLaidOut) {
    const LoginField device = loginfields::device();
    EXPECT_EQ(device.value.size(), 52);
    // The digits split into 0002, 0002, 05030900 and 0020: the two 16-bit numbers, the OS version
    // and the GUID's length of 32.
    EXPECT_TRUE(device.value.startsWith("00020002050309000020"));

    // The smallest client value: every text is just a zero count. That makes 2 + 2 + 8 * 2 + 4 + 2
    // = 26 bytes, and the 4 added below are the type and length that frame a field.
    storeserver::LoginBytesWriter empty;
    empty.int16(2);
    empty.int16(LoginServiceClient::kAppID);
    for (int i = 0; i < 8; ++i) {
        empty.int16(0);
    }
    empty.int32(3);
    empty.int16(0);
    EXPECT_EQ(empty.data().size() + 4, 30);

    const auto request =
        parseRequest(LoginServiceClient::message(4, 8, {device, {0x8, empty.data()}}));
    ASSERT_TRUE(request);
    EXPECT_EQ(request->guid, QStringLiteral("0123456789ABCDEF0123456789ABCDEF"));
    // The same number as 0x05030900, written out byte by byte to pin down the byte order: 5 is the
    // highest byte, then 3, then 9, and the lowest is 0.
    EXPECT_EQ(request->osVersion, 9 * 256 + 3 * 65536 + 5 * 16777216);
    EXPECT_EQ(request->client.getSig, 3);
}

TEST(LoginServiceCodecTest, CipherSizesAndRefusals) {
    const struct {
        int message;
        int cipher;
    } sizes[] = {{0, 16}, {6, 16}, {7, 24}, {100, 112}};
    // Each size here is the message plus 10 bytes, rounded up to a multiple of 8. Six bytes make
    // exactly 16, while seven make 17 and so need 24; these two cases sit on either side of the
    // boundary.
    for (const auto& size : sizes) {
        const auto cipher = LoginCipher::encipher(QByteArray(size.message, 'x'), kKey);
        ASSERT_TRUE(cipher);
        EXPECT_EQ(cipher->size(), size.cipher) << size.message;
        EXPECT_EQ(LoginCipher::decipher(*cipher, kKey), QByteArray(size.message, 'x'));
    }
    const QByteArray good = *LoginCipher::encipher(QByteArray(30, 'y'), kKey);
    // The 30-byte message enciphers to 40 bytes. A cut to 15 is below the smallest size of 16, and
    // a cut to 20 is long enough but not a multiple of 8.
    EXPECT_FALSE(LoginCipher::decipher(good.first(15), kKey));
    EXPECT_FALSE(LoginCipher::decipher(good.first(20), kKey));
    // Flips the lowest bit of one byte at a time in the last 8, bytes 32 to 39, starting from an
    // unchanged copy on each turn.
    for (qsizetype i = good.size() - 8; i < good.size(); ++i) {
        QByteArray changed = good;
        changed[i] = char(changed[i] ^ 0x01);
        EXPECT_FALSE(LoginCipher::decipher(changed, kKey)) << i;
    }
    EXPECT_FALSE(LoginCipher::decipher(good, "0123456789abcdeX"));
    EXPECT_TRUE(LoginCipher::isKey(kKey));
    // Sixteen characters with one that is neither letter nor digit, then a key that is one
    // character short.
    EXPECT_FALSE(LoginCipher::isKey("0123456789abcde+"));
    EXPECT_FALSE(LoginCipher::isKey("0123456789abcde"));
}

TEST(LoginServiceCodecTest, FramesNeverReachPastTheEnd) {
    const QByteArray header = LoginServiceClient::message(3, 2, {});
    EXPECT_TRUE(LoginMessage::parse(header));
    // A message without fields is just the 31-byte header, so this one lacks its last byte.
    EXPECT_FALSE(LoginMessage::parse(header.first(30)));
    EXPECT_FALSE(LoginMessage::parse(QByteArray(header + QByteArray::fromHex("0010000a6162"))));
    EXPECT_FALSE(LoginMessage::parse(QByteArray(header + QByteArray::fromHex("0010ffff"))));
    EXPECT_FALSE(LoginMessage::parse(QByteArray(header + QByteArray::fromHex("00"))));
}

TEST(LoginServiceCodecTest, RequestsAreRefusedUnlessExactlyLaidOut) {
    using namespace loginfields;
    const LoginField pin = text(0x10, QStringLiteral("zozuru"));
    const LoginField ticket = bytes(0xa, QByteArray(32, 'a'));
    // The value is 0001 "a" 0001 "b", six bytes. Without the last one, the second count still
    // promises a byte that isn't there. The field's frame is written from the shortened value, so
    // only the inner layout is wrong.
    LoginField shortAccount = account(QStringLiteral("a"), QStringLiteral("b"));
    shortAccount.value.chop(1);
    LoginField longAccount = account(QStringLiteral("a"), QStringLiteral("b"));
    // Both counts are satisfied after six bytes, which leaves the "c" over.
    longAccount.value.append('c');
    LoginField upperDevice = device();
    upperDevice.value[19] = 'A';
    // The count in the hex digits still says 32 while 31 characters of the GUID are left.
    LoginField wrongGuidCount = device();
    wrongGuidCount.value.chop(1);
    // The client field says 8 while message() puts kAppID, 7, into the header, and the two have to
    // agree.
    LoginField otherAppClient = client(8);
    const struct {
        const char* name;
        QByteArray message;
    } refused[] = {
        {"unknown command", LoginServiceClient::message(2, 8, {client(), captchaRefresh("k")})},
        {"missing field", LoginServiceClient::message(3, 2, {pin, client()})},
        {"misplaced field", LoginServiceClient::message(3, 2, {client(), pin, ticket})},
        {"extra field", LoginServiceClient::message(3, 2, {pin, client(), ticket, pin})},
        {"captcha where none may come",
         LoginServiceClient::message(3, 2, {pin, client(), ticket, captcha("k", "1")})},
        {"count past the value",
         LoginServiceClient::message(2, 6, {shortAccount, device(), client()})},
        {"value past the counts",
         LoginServiceClient::message(2, 6, {longAccount, device(), client()})},
        {"upper-case device numbers",
         LoginServiceClient::message(2, 6, {account("a", "b"), upperDevice, client()})},
        {"GUID count",
         LoginServiceClient::message(2, 6, {account("a", "b"), wrongGuidCount, client()})},
        {"app id differs",
         LoginServiceClient::message(2, 6, {account("a", "b"), device(), otherAppClient})},
        {"not UTF-8", LoginServiceClient::message(5, 4, {bytes(0x11, "\xff\xfe")})},
        {"refresh without its mark",
         LoginServiceClient::message(2, 7, {client(), captcha("k", "12")})},
    };
    // The entry's name is printed on failure, since all cases share this one expectation.
    for (const auto& test : refused) {
        EXPECT_FALSE(parseRequest(test.message)) << test.name;
    }
    QByteArray wrongLength = LoginServiceClient::message(3, 2, {pin, client(), ticket});
    // Shows that pin, client and ticket in this order are accepted for 3/2, so the 3/2 cases above
    // are refused for what they change.
    EXPECT_TRUE(parseRequest(wrongLength));
    // Raises the low byte of the length at the front, so the message claims one byte more than it
    // has: 156 instead of 155.
    wrongLength[1] = char(wrongLength[1] + 1);
    EXPECT_FALSE(parseRequest(wrongLength));
    // The report endpoint takes the reported command's numbers with the report's fields.
    const QByteArray report = LoginServiceClient::message(
        2, 6,
        {device(), client(), pin, bytes(0x13, QByteArray::fromHex("0000002a06")),
         text(0x18, QStringLiteral("zozuru"))});
    const auto reported = parseRequest(report, LoginEndpoint::LoginReport);
    ASSERT_TRUE(reported);
    // Field 0x13 holds a 32-bit time and then one byte of reply code: 0000002a is 42 and 06 is 6.
    EXPECT_EQ(reported->elapsedTime, 42);
    EXPECT_EQ(reported->replyCode, 6);
    // The endpoint decides which fields belong to a command, so the same 2/6 bytes that pass as a
    // login report are refused at the other two.
    EXPECT_FALSE(parseRequest(report, LoginEndpoint::Login));
    EXPECT_FALSE(parseRequest(report, LoginEndpoint::OnlineReport));
}

} // namespace
} // namespace storeservertest
