// The session-key exchange and an enciphered function, done the way the app does them: the
// public key arrives as Base64 of a complemented SubjectPublicKeyInfo, the envelope key goes
// out in PKCS#1 blocks of its UTF-8 bytes and a zero byte, bodies and results are DES/ECB
// with PKCS#7 padding under the first 8 bytes of a key, as Base64.

#include "tests/store-server/GatewaySession.h"

#include "platform/core/Json.h"

namespace storeservertest {
namespace {

class SecureFunctionTest : public StoreServerTest {
protected:
    static QString negotiate(const QString& uuid) {
        const QString key = negotiateSessionKey(uuid);
        EXPECT_EQ(key.size(), 16);
        return key;
    }

    static Answer claimGift(const QString& uuid, const QString& body, const QByteArray& cookie) {
        return postFunction(QStringLiteral("receiveGiftPacks"),
                            deviceFields(uuid) + Fields{{QStringLiteral("body"), body}}, cookie);
    }

    static QString giftBody(const QString& uuid) {
        return QStringLiteral("{\"giftPacksId\":\"welcome\",\"uuid\":\"%1\",\"unionId\":"
                              "\"iphone_union_id\",\"subunionId\":\"iphone\"}")
            .arg(uuid);
    }
};

TEST_F(SecureFunctionTest, TestCipherMatchesTheAppsKnownValue) {
    EXPECT_EQ(encipher(QStringLiteral("{\"a\":1}"), QStringLiteral("12345678abc")),
              QStringLiteral("voMb9bxrG2Y="));
}

TEST_F(SecureFunctionTest, NegotiatedKeyCarriesAnEncipheredClaimBothWays) {
    const QString uuid = QStringLiteral("secure-device");
    const QString key = negotiate(uuid);
    ASSERT_EQ(key.size(), 16);
    const QByteArray cookie = signIn(QStringLiteral("reader"));

    const Answer first = claimGift(uuid, encipher(giftBody(uuid), key), cookie);
    EXPECT_EQ(first.code(), QStringLiteral("0")) << first.body.toStdString();
    EXPECT_FALSE(first.json.contains(QStringLiteral("giftPacksId"))); // only inside the cipher
    const QVariantMap result = decipheredResult(first, key);
    EXPECT_EQ(result.value(QStringLiteral("code")).toString(), QStringLiteral("0"));
    EXPECT_EQ(result.value(QStringLiteral("giftPacksId")).toString(), QStringLiteral("welcome"));

    // A second claim by the same user is refused, still enciphered.
    const Answer second = claimGift(uuid, encipher(giftBody(uuid), key), cookie);
    EXPECT_EQ(second.code(), QStringLiteral("23"));
    EXPECT_EQ(decipheredResult(second, key).value(QStringLiteral("code")).toString(),
              QStringLiteral("23"));

    // No signed-in user: log in first.
    EXPECT_EQ(claimGift(uuid, encipher(giftBody(uuid), key), {}).code(), QStringLiteral("3"));

    // The log keeps the body deciphered and hides the key exchange's secrets.
    const QVariantList log =
        get("/__test/requests").json.value(QStringLiteral("requests")).toList();
    QStringList logged;
    for (const QVariant& entry : log) {
        logged << QString::fromUtf8(platform::Json::serialize(entry).value);
    }
    EXPECT_FALSE(logged.join(u' ').contains(key));
}

TEST_F(SecureFunctionTest, WithoutKeyOrUnderAnotherKeyTheAnswerIsEight) {
    const QString uuid = QStringLiteral("keyed-device");
    const QString key = negotiate(uuid);
    ASSERT_FALSE(key.isEmpty());
    const QByteArray cookie = signIn(QStringLiteral("eight"));
    const struct {
        const char* name;
        QString uuid;
        QString body;
    } cases[] = {
        {"device without a key", QStringLiteral("unkeyed-device"), encipher(giftBody(uuid), key)},
        {"another key", uuid, encipher(giftBody(uuid), QStringLiteral("otherkey"))},
        {"not Base64", uuid, QStringLiteral("{not base64}")},
        {"plain body", uuid, giftBody(uuid)},
        {"no body", uuid, QString()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = claimGift(c.uuid, c.body, cookie);
        EXPECT_EQ(answer.code(), QStringLiteral("8"));
        EXPECT_FALSE(answer.json.contains(QStringLiteral("encryptResult")));
    }
}

TEST_F(SecureFunctionTest, RenegotiationReplacesTheDevicesKey) {
    const QString uuid = QStringLiteral("renewing-device");
    const QString first = negotiate(uuid);
    const QString second = negotiate(uuid);
    ASSERT_FALSE(first.isEmpty());
    ASSERT_FALSE(second.isEmpty());
    EXPECT_NE(first, second);
    const QByteArray cookie = signIn(QStringLiteral("renewer"));
    EXPECT_EQ(claimGift(uuid, encipher(giftBody(uuid), first), cookie).code(), QStringLiteral("8"));
    EXPECT_EQ(claimGift(uuid, encipher(giftBody(uuid), second), cookie).code(),
              QStringLiteral("0"));
}

TEST_F(SecureFunctionTest, EnvelopeKeyThatDoesNotDecipherIsRefused) {
    const Fields device = deviceFields(QStringLiteral("bad-envelope"));
    const Answer garbage =
        getFunction(QStringLiteral("sessionKey"),
                    device + Fields{{QStringLiteral("body"),
                                     QStringLiteral("{\"envelopeKey\":\"AAAA|BBBB\"}")}});
    EXPECT_EQ(garbage.code(), QStringLiteral("10"));
    EXPECT_FALSE(garbage.json.contains(QStringLiteral("sessionKey")));
}

} // namespace
} // namespace storeservertest
