// Feedback sent enciphered: its five fields kept as they came (the missing-book form's type 6
// among the settings' form's 0 to 5), the reply enciphered too, and every field out of its
// bounds refused with nothing kept.

#include "tests/store-server/GatewaySession.h"

#include "platform/core/Json.h"

namespace storeservertest {
// Apart from the helpers of the tests built beside these.
namespace feedbackapi {
namespace {

// Reads the literal as UTF-8. The memo and the Chinese replies need this, since key() below would
// turn each byte of a Chinese character into a character of its own.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Enough for field names and plain digits, which are ASCII. Text outside Latin-1 has to go through
// text().
QString key(const char* name) {
    return QString::fromLatin1(name);
}

// Gives each test an empty feedback store and one shared session key for kDevice, so the counts in
// the tests take in only what the test itself sent.
class FeedbackApiTest : public StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        ASSERT_TRUE(server().clearFeedback());
        // The key outlives the test object, so a later test in the same process reuses it. A
        // failed negotiation leaves it empty, and the next SetUp tries again.
        if (sessionKey().isEmpty()) {
            sessionKey() = negotiateSessionKey(kDevice);
        }
        // An empty key would still encipher, under eight zero bytes, and the tests would then fail
        // further on with less to go by. The length check stops them here.
        ASSERT_EQ(sessionKey().size(), 16);
    }
    // Returned by reference because SetUp writes the negotiated key through it.
    static QString& sessionKey() {
        static QString key;
        return key;
    }
    // Serializes the body to JSON and has it enciphered under the shared key. Without a cookie the
    // message comes from a reader who is not signed in.
    static Answer send(const QVariantMap& body, const QByteArray& cookie = {}) {
        return postSecureFunction(key("feedback"), kDevice, sessionKey(),
                                  QString::fromUtf8(platform::Json::serialize(body).value), cookie);
    }
    // A message the server accepts as it stands. The other tests start from it and change single
    // fields, so a refusal points at the changed field.
    static QVariantMap lackBook() {
        return {{key("partner"), key("0")},
                {key("qtype"), key("6")},
                {key("memo"), text("缺书:三体 \n刘慈欣 \n重庆出版社")},
                {key("mobile"), key("13800138000")},
                {key("qq"), QString()}};
    }

    static inline const QString kDevice = QStringLiteral("feedback-device");
};

TEST_F(FeedbackApiTest, EveryTypeIsKeptWithItsFields) {
    const Answer answer = send(lackBook());
    ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
    EXPECT_EQ(decipheredResult(answer, sessionKey()).value(key("code")).toString(), key("0"));
    const QVariantList kept = server().feedback();
    // Asserted, not just expected, because front() below must not be called on an empty list.
    ASSERT_EQ(kept.size(), 1);
    const QVariantMap message = kept.front().toMap();
    EXPECT_EQ(message.value(key("partner")).toString(), key("0"));
    EXPECT_EQ(message.value(key("qtype")).toString(), key("6"));
    EXPECT_EQ(message.value(key("memo")).toString(), text("缺书:三体 \n刘慈欣 \n重庆出版社"));
    EXPECT_EQ(message.value(key("mobile")).toString(), key("13800138000"));
    EXPECT_EQ(message.value(key("qq")).toString(), QString());
    EXPECT_EQ(message.value(key("device")).toString(), kDevice);
    // No cookie went with this message, so it is kept with an empty user, while the device is
    // still recorded.
    EXPECT_EQ(message.value(key("user")).toString(), QString());

    // The settings' types, as text or as numbers, from a signed-in reader; contacts may be
    // left out (the wallet's failure reports carry none).
    const QByteArray cookie = signIn(key("feedbackreader"));
    for (int type = 0; type <= 5; ++type) {
        QVariantMap body{{key("partner"), key("0")},
                         {key("memo"), text("界面意见第%1条").arg(type)},
                         {key("qq"), key("123456")}};
        // Types 0, 2 and 4 go as JSON text and 1, 3 and 5 as JSON numbers. Both must be kept
        // alike, as the comparison with QString::number below shows.
        body.insert(key("qtype"), type % 2 == 0 ? QVariant(QString::number(type)) : QVariant(type));
        // The body never had a mobile, so without qq the type 5 message carries no contact at all.
        if (type == 5) {
            body.remove(key("qq"));
        }
        EXPECT_EQ(send(body, cookie).code(), key("0")) << type;
    }
    const QVariantList all = server().feedback();
    // The first message of type 6 plus the six of the loop.
    ASSERT_EQ(all.size(), 7);
    for (int type = 0; type <= 5; ++type) {
        // Messages are listed in order of arrival. Index 0 holds the type 6 message sent first, so
        // type 0 is at index 1 and type 5 at index 6.
        const QVariantMap message = all.at(type + 1).toMap();
        EXPECT_EQ(message.value(key("qtype")).toString(), QString::number(type));
        EXPECT_EQ(message.value(key("user")).toString(), key("feedbackreader"));
        EXPECT_EQ(message.value(key("qq")).toString(), type == 5 ? QString() : key("123456"));
    }
}

TEST_F(FeedbackApiTest, FieldsOutOfBoundsKeepNothing) {
    const auto with = [](const char* name, const QVariant& value) {
        return withValue(lackBook(), name, value);
    };
    struct Case {
        const char* name;
        QVariantMap body;
    };
    // Types 7 and -1 lie just outside 0 to 6. The memo, mobile and qq texts are one character
    // longer than the lengths accepted at the end of this test. A number is refused for qq
    // although qtype may be one.
    const Case cases[] = {
        {"type 7", with("qtype", key("7"))},
        {"type -1", with("qtype", -1)},
        {"type a word", with("qtype", key("other"))},
        {"no type", with("qtype", {})},
        {"no memo", with("memo", {})},
        {"empty memo", with("memo", QString())},
        {"memo of 1001", with("memo", QString(1001, u'字'))},
        {"no partner", with("partner", {})},
        {"partner of 17", with("partner", QString(17, u'0'))},
        {"mobile of 19", with("mobile", QString(19, u'1'))},
        {"qq of 16", with("qq", QString(16, u'1'))},
        {"qq a number", with("qq", 123456)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(send(c.body).code(), key("1"));
    }
    // Looked at once after the loop: a message kept by any one of the cases would still be there.
    EXPECT_TRUE(server().feedback().isEmpty());
    // The bounds themselves are taken.
    QVariantMap longest = lackBook();
    // The bound counts characters, not bytes: this character takes three bytes in UTF-8, so the
    // accepted memo is 3000 bytes long.
    longest.insert(key("memo"), QString(1000, u'字'));
    longest.insert(key("mobile"), QString(18, u'1'));
    longest.insert(key("qq"), QString(15, u'1'));
    EXPECT_EQ(send(longest).code(), key("0"));
    EXPECT_EQ(server().feedback().size(), 1);
}

TEST_F(FeedbackApiTest, AMessageThatIsNotEncipheredIsRefused) {
    const Answer plain = postFunction(
        key("feedback"),
        deviceFields(kDevice) +
            Fields{{key("body"), QString::fromUtf8(platform::Json::serialize(lackBook()).value)}});
    // The JSON is valid but readable. It gets "8", not the "1" of a field out of bounds, so a
    // client can tell a bad session from bad input.
    EXPECT_EQ(plain.code(), key("8"));
    // A device without a session key.
    const Answer unknown =
        postSecureFunction(key("feedback"), key("keyless-device"), sessionKey(),
                           QString::fromUtf8(platform::Json::serialize(lackBook()).value));
    // The body is enciphered properly, but under the key of kDevice. The server goes by the uuid
    // sent beside it, and no key was negotiated for that one.
    EXPECT_EQ(unknown.code(), key("8"));
    EXPECT_TRUE(server().feedback().isEmpty());
}

} // namespace
} // namespace feedbackapi
} // namespace storeservertest
