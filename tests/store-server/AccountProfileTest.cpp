// Profiles, cards and wallet of the account: "userInfoUpdate" and "headPhotoUpdate", the
// community's "/users/public" and the avatar pictures, "myReadCard", "syncCard" and
// "chargeAndCard", "/pay/rules" and "/orders/bind_thumb_orders".

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QBuffer>
#include <QtCore/QDate>
#include <QtCore/QUrl>
#include <QtGui/QImage>

namespace storeservertest {
namespace {

// Sends account requests to the store server the way the app does and checks the answer codes and
// the data that can be read back. Gateway functions go through gateway(), which posts JSON inside
// a form, while community pages are read with get() or getCommunity(). signIn() supplies the
// cookie that ties a request to an account, and an empty cookie stands for a visitor. Wallets,
// guest orders and cards are first planted through server().hook(), since the tested requests only
// read or move them. Steps inside a test build on each other, so their order matters.
class AccountProfileTest : public StoreServerTest {
protected:
    // A user of its own per test (and suffix).
    static QString userName(const char* suffix = "") {
        // UserInfoUpdateRules gives "pUserInfoUpdateRules". The test name is cut at 40 characters,
        // so two tests that agree in their first 40 would share a user and its saved state.
        // current_test_info() is null while no test runs, so call this only from within a test.
        return QStringLiteral("p") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .left(40) +
               QString::fromLatin1(suffix);
    }

    // Encodes the UTF-8 bytes, so 张 becomes %E5%BC%A0, a blank %20 and a plus sign %2B. The result
    // is pure ASCII, which is why fromLatin1 loses nothing.
    static QString escaped(const QString& text) {
        return QString::fromLatin1(QUrl::toPercentEncoding(text));
    }

    static Answer gateway(const char* function, const QVariantMap& body, const QByteArray& cookie,
                          const char* service = "") {
        // An empty service posts to "/client.action", and "card" posts to "/card/client.action".
        // The first character is read directly, so service must not be null.
        const QByteArray prefix = *service ? "/" + QByteArray(service) : QByteArray();
        // The arguments travel as one JSON text in the form field "body", next to the device
        // fields. The function name goes into the address unescaped, so it has to be a plain
        // identifier.
        return post(prefix + "/client.action?functionId=" + function,
                    encodeForm(deviceFields() +
                               Fields{{QStringLiteral("body"),
                                       QString::fromUtf8(platform::Json::serialize(body).value)}}),
                    cookie);
    }

    static Answer updateInfo(const QString& nickName, const QString& sex, const QString& summary,
                             const QByteArray& cookie) {
        // Nick name and summary are percent-encoded inside the JSON, a layer separate from the
        // form around it. The sex is sent as given, as a string, which lets a test pass values
        // outside 0 and 1.
        return gateway("userInfoUpdate",
                       {{QStringLiteral("usex"), sex},
                        {QStringLiteral("nickname"), escaped(nickName)},
                        {QStringLiteral("uremark"), escaped(summary)}},
                       cookie);
    }

    static QVariantMap publicUser(const Fields& query, const QByteArray& cookie = {}) {
        // The query comes first and a fixed device_id is added, so callers pass only the keys that
        // select the user.
        const Answer answer =
            getCommunity(QStringLiteral("/users/public"),
                         query + Fields{{QStringLiteral("device_id"), QStringLiteral("device-1")}} +
                             deviceFields(),
                         cookie);
        // Google Test allows ASSERT only in functions returning void, so a failure is recorded
        // here and the test goes on. Requests that are meant to fail call getCommunity() directly
        // instead.
        EXPECT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
        return answer.json.value(QStringLiteral("user")).toMap();
    }

    static QByteArray jpeg(int size = 32) {
        // Different sizes give different files, which a test uses to replace one avatar by
        // another. The buffer writes straight into bytes and must be open before the image is
        // saved.
        QImage image(size, size, QImage::Format_RGB32);
        image.fill(Qt::darkCyan);
        QByteArray bytes;
        QBuffer buffer(&bytes);
        buffer.open(QIODevice::WriteOnly);
        image.save(&buffer, "JPEG", 80);
        return bytes;
    }

    // Base64 with a CR LF after every 64 characters except at the end, as the app sends it.
    static QString wrappedBase64(const QByteArray& bytes) {
        const QByteArray base64 = bytes.toBase64();
        QByteArray wrapped;
        // The break goes before each piece but the first, so a text of exactly 64 characters gets
        // none at its end. For example, 100 bytes give 136 Base64 characters, cut into 64, 64 and
        // 8 with two breaks, 140 characters in all.
        for (qsizetype i = 0; i < base64.size(); i += 64) {
            if (i > 0) {
                wrapped += "\r\n";
            }
            wrapped += base64.mid(i, 64);
        }
        return QString::fromLatin1(wrapped);
    }
};

// All cases act on the same user in the listed order. "same again" needs the first save to show
// that a user's own nick name does not count as taken, and "sex once set" needs the earlier 0.
TEST_F(AccountProfileTest, UserInfoUpdateRules) {
    const QByteArray cookie = signIn(userName());
    const QString taken = QStringLiteral("ERROR_USER_NICK_ONLY");
    // The refused names isolate one rule each. "ab cd" and "读者，你好" have five characters, so only
    // the blank and the comma can be at fault. 张三 is refused although it would reach four if an
    // ideograph counted double, so an ideograph counts as one character.
    const QString rule = QStringLiteral("昵称由4-20个字符组成，可由中英文、数字、\"_\"、\"-\"组成");
    const struct {
        const char* name;
        QString nickName;
        const char* sex;
        QString summary;
        // The code tells two kinds of refusal apart: "-1" for a value that breaks a profile rule,
        // "1" for a request that is malformed. Changing the sex from 0 to 1 is therefore "-1",
        // while 2 is no accepted sex at all and gives "1".
        const char* code;
        QString message; // empty: not checked
    } cases[] = {
        {"first save",
         QStringLiteral("新的昵称ab"),
         "0",
         QStringLiteral("一句话 介绍+自己"),
         "0",
         {}},
        {"same again", QStringLiteral("新的昵称ab"), "0", QStringLiteral("换一句"), "0", {}},
        {"taken by another", QStringLiteral("普通读者"), "0", QStringLiteral("x"), "-1", taken},
        {"taken in other case", QStringLiteral("zozuru读者"), "0", QStringLiteral("x"), "-1",
         taken},
        {"two ideographs", QStringLiteral("张三"), "0", QStringLiteral("x"), "-1", rule},
        {"21 characters", QString(21, u'a'), "0", QStringLiteral("x"), "-1", rule},
        {"a blank", QStringLiteral("ab cd"), "0", QStringLiteral("x"), "-1", rule},
        {"a full-width comma", QStringLiteral("读者，你好"), "0", QStringLiteral("x"), "-1", rule},
        {"20 characters", QString(20, u'b'), "0", QStringLiteral("y"), "0", {}},
        {"summary of 51", QStringLiteral("名字_-9"), "0", QString(51, u'字'), "-1", {}},
        {"summary of 50", QStringLiteral("名字_-9"), "0", QString(50, u'字'), "0", {}},
        {"empty summary", QStringLiteral("名字_-9"), "0", QString(), "0", {}},
        {"sex once set", QStringLiteral("名字_-9"), "1", QStringLiteral("x"), "-1",
         QStringLiteral("性别设置后不可修改")},
        {"sex 2", QStringLiteral("名字_-9"), "2", QStringLiteral("x"), "1", {}},
    };
    // Do not sort or split the cases: they share one profile, and the checks after the loop depend
    // on which case was accepted last.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const Answer answer = updateInfo(c.nickName, QString::fromLatin1(c.sex), c.summary, cookie);
        EXPECT_EQ(answer.code(), QString::fromLatin1(c.code)) << answer.body.toStdString();
        if (!c.message.isEmpty()) {
            EXPECT_EQ(answer.json.value(QStringLiteral("message")).toString(), c.message);
        }
    }
    // The last accepted case is "empty summary". The two refused ones after it carried the summary
    // "x" and another sex, so finding an empty summary and sex 0 also shows that a refused update
    // changes nothing.
    const QVariantMap user = publicUser({{QStringLiteral("name"), userName()}});
    EXPECT_EQ(user.value(QStringLiteral("name")).toString(), QStringLiteral("名字_-9"));
    EXPECT_EQ(user.value(QStringLiteral("sex")).toInt(), 0);
    EXPECT_EQ(user.value(QStringLiteral("summary")).toString(), QString());

    // Bad bodies and no session.
    const struct {
        const char* name;
        // Sent through gateway() as it stands, because updateInfo() would escape the percent signs
        // and turn "%zz" into valid text. "%zz" is no escape at all, while %ff, %fe and %fd are
        // proper escapes for bytes that UTF-8 never uses.
        QVariantMap body;
        QByteArray cookie;
        // "3" means that a session is missing. The nick name in that row would pass the rules, so
        // the empty cookie is what decides.
        const char* code;
    } bad[] = {
        {"no nick name", {{QStringLiteral("usex"), QStringLiteral("0")}}, cookie, "1"},
        {"bad escape",
         {{QStringLiteral("usex"), QStringLiteral("0")},
          {QStringLiteral("nickname"), QStringLiteral("%zz")}},
         cookie,
         "1"},
        {"escape that is no UTF-8",
         {{QStringLiteral("usex"), QStringLiteral("0")},
          {QStringLiteral("nickname"), QStringLiteral("%ff%fe%fdabcd")}},
         cookie,
         "1"},
        {"no session",
         {{QStringLiteral("usex"), QStringLiteral("0")},
          {QStringLiteral("nickname"), QStringLiteral("abcdef")}},
         {},
         "3"},
    };
    for (const auto& c : bad) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gateway("userInfoUpdate", c.body, c.cookie).code(), QString::fromLatin1(c.code));
    }
}

// Uploads a picture, fetches it back from the address in the public profile, replaces it and then
// tries pictures that must be refused, from a wrong format up to a body beyond the size limit.
TEST_F(AccountProfileTest, AvatarIsAJpegOfUpToTwoMegabytes) {
    const QByteArray cookie = signIn(userName());
    const QByteArray picture = jpeg();
    const Answer saved =
        gateway("headPhotoUpdate", {{QStringLiteral("imgStr"), wrappedBase64(picture)}}, cookie);
    ASSERT_EQ(saved.code(), QStringLiteral("0")) << saved.body.toStdString();
    // The address is read from the public profile, as another reader would get it.
    const QUrl avatar(publicUser({{QStringLiteral("name"), userName()}})
                          .value(QStringLiteral("avatar"))
                          .toString());
    // An empty address is not a valid QUrl, so a profile without an avatar ends the test here
    // rather than in a confusing request.
    ASSERT_TRUE(avatar.isValid());
    // Only path and query are used, because get() takes an address on the test server. No cookie
    // is passed: an avatar can be fetched without a session.
    const Answer served = get(avatar.path().toUtf8() + '?' + avatar.query().toUtf8());
    EXPECT_EQ(served.status, 200);
    EXPECT_EQ(served.contentType, QByteArray("image/jpeg"));
    // The bytes must be identical, so the server may not re-encode the picture.
    EXPECT_EQ(served.body, picture);
    // A new avatar gets a new address.
    ASSERT_EQ(
        gateway("headPhotoUpdate", {{QStringLiteral("imgStr"), wrappedBase64(jpeg(40))}}, cookie)
            .code(),
        QStringLiteral("0"));
    EXPECT_NE(publicUser({{QStringLiteral("name"), userName()}}).value(QStringLiteral("avatar")),
              avatar.toString());

    // A complete, readable image, so its refusal comes from the format and not from damaged data.
    QImage png(8, 8, QImage::Format_RGB32);
    png.fill(Qt::red);
    QByteArray pngBytes;
    QBuffer buffer(&pngBytes);
    buffer.open(QIODevice::WriteOnly);
    png.save(&buffer, "PNG");
    // Begins as a real JPEG and exceeds 2 MiB by the size of that picture. As Base64 it is about
    // 2.9 million characters, still below the 4 MiB allowed for the body, so it reaches the check
    // of the picture size and gets "-1".
    const QByteArray tooLarge = picture + QByteArray(2 * 1024 * 1024, '\0');
    const struct {
        const char* name;
        // "JPEG start only" has the right first bytes and then garbage, so the start alone must
        // not be enough. In that literal the escape \xe0 ends because g is no hex digit; a letter
        // from a to f there would be read as part of it.
        QString text;
        QByteArray cookie;
        // Text that cannot be decoded is a malformed request, "1". Text that decodes to an
        // unacceptable picture is "-1".
        const char* code;
    } cases[] = {
        {"PNG", wrappedBase64(pngBytes), cookie, "-1"},
        {"JPEG start only", wrappedBase64(QByteArray("\xff\xd8\xff\xe0garbage")), cookie, "-1"},
        {"over 2 MB", wrappedBase64(tooLarge), cookie, "-1"},
        {"not Base64", QStringLiteral("@@@@"), cookie, "1"},
        {"no session", wrappedBase64(picture), {}, "3"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(gateway("headPhotoUpdate", {{QStringLiteral("imgStr"), c.text}}, c.cookie).code(),
                  QString::fromLatin1(c.code));
    }
    EXPECT_EQ(get("/account/avatar?user=999999").status, 404);

    // Avatars may come in bodies of up to 4 MiB; other functions keep the usual 256 KiB.
    const QString huge = wrappedBase64(picture + QByteArray(3 * 1024 * 1024 + 1, '\0'));
    // 3 MiB become exactly 4 MiB in Base64, so the one extra byte exceeds the body limit even
    // before the picture and line breaks are counted. The code is then "1", not the "-1" of a
    // picture that is merely too large.
    EXPECT_EQ(gateway("headPhotoUpdate", {{QStringLiteral("imgStr"), huge}}, cookie).code(),
              QStringLiteral("1"));
    // 300 KiB of summary exceed the 256 KiB for a body. The "1" shows that the body limit acted,
    // since a summary that is only too long gets "-1", as with 51 characters in the profile test.
    EXPECT_EQ(updateInfo(QStringLiteral("长长的昵称"), QStringLiteral("0"),
                         QString(300 * 1024, u'x'), cookie)
                  .code(),
              QStringLiteral("1"));
}

// Uses the accounts "phoneuser" and "plainuser", whose profiles must already be in the store, and
// only reads them.
TEST_F(AccountProfileTest, PublicUserByIdNameOrNickName) {
    // "name" means two things here: in the query it is the login name, in the answer the nick
    // name. The login name comes back as "qv_user_name".
    const QVariantMap byName = publicUser({{QStringLiteral("name"), QStringLiteral("phoneuser")}});
    EXPECT_EQ(byName.value(QStringLiteral("qv_user_name")).toString(), QStringLiteral("phoneuser"));
    EXPECT_EQ(byName.value(QStringLiteral("name")).toString(), QStringLiteral("手机读者"));
    EXPECT_EQ(byName.value(QStringLiteral("sex")).toInt(), 1);
    EXPECT_EQ(byName.value(QStringLiteral("summary")).toString(),
              QStringLiteral("绑定了手机的读者"));
    // The relation needs a signed-in caller, so for a visitor the key is absent altogether, not
    // null.
    EXPECT_FALSE(byName.contains(QStringLiteral("relation_with_current_user")));
    // Taken from the answer, so the test does not depend on how the store numbers its users.
    const QString id = byName.value(QStringLiteral("id")).toString();
    // Whole maps are compared, so every way of looking a user up must return the same fields and
    // values.
    EXPECT_EQ(publicUser({{QStringLiteral("user_id"), id}}), byName);
    EXPECT_EQ(publicUser({{QStringLiteral("nick_name"), QStringLiteral("手机读者")}}), byName);
    // Two keys are accepted together when they name the same user. The failing cases below pair
    // this id with another user's name and expect "1".
    EXPECT_EQ(publicUser({{QStringLiteral("user_id"), id},
                          {QStringLiteral("name"), QStringLiteral("phoneuser")}}),
              byName);
    // A profile without a chosen sex says null.
    const QVariantMap plain = publicUser({{QStringLiteral("name"), QStringLiteral("plainuser")}});
    // Null has to be told apart from 0, which is a sex a user can choose and then no longer
    // change.
    EXPECT_TRUE(platform::Json::isNull(plain.value(QStringLiteral("sex"))));
    // Signed in, the relation comes along.
    const QByteArray cookie = signIn(QStringLiteral("plainuser"));
    // "name" is the user looked up and "qv_user_name" the caller, who has to match the cookie's
    // account for this check.
    const Answer related =
        getCommunity(QStringLiteral("/users/public"),
                     Fields{{QStringLiteral("name"), QStringLiteral("phoneuser")},
                            {QStringLiteral("qv_user_name"), QStringLiteral("plainuser")}} +
                         deviceFields(),
                     cookie);
    EXPECT_TRUE(related.json.value(QStringLiteral("user"))
                    .toMap()
                    .contains(QStringLiteral("relation_with_current_user")));

    const struct {
        const char* name;
        Fields query;
        const char* code;
    } cases[] = {
        {"no key", {}, "1"},
        {"unknown name", {{QStringLiteral("name"), QStringLiteral("nobody-here")}}, "1"},
        {"unknown id", {{QStringLiteral("user_id"), QStringLiteral("987654")}}, "1"},
        {"id and another name",
         {{QStringLiteral("user_id"), id}, {QStringLiteral("name"), QStringLiteral("plainuser")}},
         "1"},
        {"id not a number", {{QStringLiteral("user_id"), QStringLiteral("x")}}, "1"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // The device id is sent in every case, so "no key" means that no user is named, not that
        // the query is empty.
        const Answer answer = getCommunity(
            QStringLiteral("/users/public"),
            c.query + Fields{{QStringLiteral("device_id"), QStringLiteral("d")}} + deviceFields());
        EXPECT_EQ(answer.code(), QString::fromLatin1(c.code));
    }
}

// The account holds 30 and the guest device 4.5. The amounts differ so that each answer reveals
// whose wallet was read.
TEST_F(AccountProfileTest, PayRulesAnswerTheCallersBalance) {
    const QString name = userName();
    const QByteArray cookie = signIn(name);
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/account/balance"),
                          {{QStringLiteral("user_name"), name}, {QStringLiteral("balance"), "30"}})
                    .ok());
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/account/balance"),
                          {{QStringLiteral("device_id"), QStringLiteral("guest-device")},
                           {QStringLiteral("balance"), "4.5"}})
                    .ok());
    // As the app asks: the user field and the device parameters both twice.
    const auto rules = [&](const QString& identity, const QString& value, const QByteArray& with) {
        // Both copies carry the same values, which the server accepts; only differing values for
        // one key are refused, as the last check shows.
        const Fields once =
            Fields{{identity, value}} + deviceFields(QStringLiteral("guest-device"));
        return get(
            "/community/pay/rules?" + encodeForm(once) + '&' +
                encodeForm(Fields{{QStringLiteral("rule_type"), QStringLiteral("2")}} + once),
            with);
    };
    const Answer own = rules(QStringLiteral("qv_user_name"), name, cookie);
    ASSERT_EQ(own.code(), QStringLiteral("0")) << own.body.toStdString();
    EXPECT_EQ(own.json.value(QStringLiteral("balance")).toDouble(), 30.0);
    const QVariantList list = own.json.value(QStringLiteral("rules")).toList();
    // Must stop the test on a mismatch, because list.front() on an empty list is undefined.
    ASSERT_EQ(list.size(), 3);
    for (const char* field :
         {"id", "app_store_product_id", "cost_amount", "got_amount", "description"}) {
        EXPECT_TRUE(list.front().toMap().contains(QString::fromLatin1(field))) << field;
    }
    // No cookie is needed for a device's wallet. 4.5 and 30 are exact in binary, so comparing
    // doubles with EXPECT_EQ works.
    EXPECT_EQ(rules(QStringLiteral("device_id"), QStringLiteral("guest-device"), {})
                  .json.value(QStringLiteral("balance"))
                  .toDouble(),
              4.5);
    // A device without a wallet has a balance of 0 and is not an error. The request still carries
    // device fields made for "guest-device", so the wallet follows the device_id key.
    EXPECT_EQ(rules(QStringLiteral("device_id"), QStringLiteral("new-device"), {})
                  .json.value(QStringLiteral("balance"))
                  .toDouble(),
              0.0);
    // A user name without a session, with the device id: the device's wallet, never the user's.
    const Answer stale =
        get("/community/pay/rules?" +
            encodeForm(Fields{{QStringLiteral("qv_user_name"), name},
                              {QStringLiteral("device_id"), QStringLiteral("guest-device")}} +
                       deviceFields()));
    EXPECT_EQ(stale.code(), QStringLiteral("0"));
    // 30 here would mean that a bare user name opens that user's wallet.
    EXPECT_EQ(stale.json.value(QStringLiteral("balance")).toDouble(), 4.5);
    // Without the device id it needs the session.
    EXPECT_EQ(get("/community/pay/rules?" +
                  encodeForm(Fields{{QStringLiteral("qv_user_name"), name}} + deviceFields()))
                  .code(),
              QStringLiteral("3"));
    // A key given twice with two values is refused.
    EXPECT_EQ(
        get("/community/pay/rules?" +
                encodeForm(Fields{{QStringLiteral("qv_user_name"), name},
                                  {QStringLiteral("qv_user_name"), QStringLiteral("plainuser")}} +
                           deviceFields()),
            cookie)
            .code(),
        QStringLiteral("1"));
}

// Plants two orders on this device and one on another, then binds them. The refused attempts come
// first, so the count of 2 afterwards also shows that they bound nothing from this device.
TEST_F(AccountProfileTest, GuestOrdersOfTheDeviceBindToTheAccount) {
    const QString device = QStringLiteral("orders-device");
    for (const char* order : {"o-1", "o-2"}) {
        ASSERT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/guest-order"),
                              {{QStringLiteral("device_id"), device},
                               {QStringLiteral("order_id"), QString::fromLatin1(order)}})
                        .ok());
    }
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/account/guest-order"),
                          {{QStringLiteral("device_id"), QStringLiteral("elsewhere")},
                           {QStringLiteral("order_id"), QStringLiteral("o-3")}})
                    .ok());
    const QString name = userName();
    const QByteArray cookie = signIn(name);
    // The device appears twice: the address always carries the fields of "orders-device", while
    // the form names the device whose orders are wanted.
    const auto bind = [&](const QString& deviceId, const QByteArray& with) {
        return post(
            "/community/orders/bind_thumb_orders?" +
                encodeForm(Fields{{QStringLiteral("qv_user_name"), name}} + deviceFields(device)),
            encodeForm({{QStringLiteral("device_id"), deviceId}}), with);
    };
    // The session is valid, but the form names another device than the request's own fields, and
    // that is refused.
    EXPECT_EQ(bind(QStringLiteral("elsewhere"), cookie).code(), QStringLiteral("1"));
    EXPECT_EQ(bind(device, {}).code(), QStringLiteral("3"));
    const Answer bound = bind(device, cookie);
    EXPECT_EQ(bound.code(), QStringLiteral("0"));
    EXPECT_EQ(bound.json.value(QStringLiteral("bound")).toInt(), 2);
    // Binding again is no error. The orders already belong to the account, so none are left to
    // count.
    EXPECT_EQ(bind(device, cookie).json.value(QStringLiteral("bound")).toInt(), 0);
    // Reads the account's orders through the test hook. The order from "elsewhere" must be
    // missing, and the list has to keep the sequence o-1, o-2.
    EXPECT_EQ(server()
                  .hook("GET", QStringLiteral("/account/guest-orders"),
                        {{QStringLiteral("user_name"), name}})
                  .json.value(QStringLiteral("orders"))
                  .toStringList(),
              QStringList({QStringLiteral("o-1"), QStringLiteral("o-2")}));
}

// Lists the account's own cards first, then moves a visitor's card in and lists again, so the
// counts go from 2 to 3.
TEST_F(AccountProfileTest, ReadCardsListAndGuestCardsSync) {
    const QString name = userName();
    const QByteArray cookie = signIn(name);
    // ownerKey decides whether the card belongs to an account ("user_name") or to a device
    // ("device_id"). A failed ASSERT inside the lambda leaves only the lambda, so the test itself
    // carries on.
    const auto addCard = [&](const char* cardNo, const QString& ownerKey, const QString& owner,
                             int days) {
        ASSERT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/read-card"),
                              {{QStringLiteral("card_no"), QString::fromLatin1(cardNo)},
                               {ownerKey, owner},
                               {QStringLiteral("amount_type"), QStringLiteral("4")},
                               {QStringLiteral("status"), QStringLiteral("2")},
                               {QStringLiteral("days"), QString::number(days)}})
                        .ok());
    };
    // The card that expires later is added first, so finding it last in the answer shows that the
    // list does not simply keep the order of adding.
    addCard("card-late", QStringLiteral("user_name"), name, 9);
    addCard("card-early", QStringLiteral("user_name"), name, 3);
    const Answer listed = gateway("myReadCard", {}, cookie, "card");
    ASSERT_EQ(listed.code(), QStringLiteral("0")) << listed.body.toStdString();
    // Days are counted from the server's own date, not the local clock, which could differ around
    // midnight or in another time zone.
    const QDate today = QDate::fromString(listed.json.value(QStringLiteral("sysDate")).toString(),
                                          QStringLiteral("yyyy-MM-dd"));
    ASSERT_TRUE(today.isValid());
    const QVariantList cards = listed.json.value(QStringLiteral("readCardList")).toList();
    // Protects cards.back(), which needs a list that is not empty.
    ASSERT_EQ(cards.size(), 2);
    const QVariantMap last = cards.back().toMap();
    EXPECT_EQ(last.value(QStringLiteral("cardNo")).toString(), QStringLiteral("card-late"));
    // The field holds a start and an end date joined by 至, and the last part is the end. With a
    // server date of 2024-05-01 and 9 days it has to be 2024-05-10.
    const QString end = last.value(QStringLiteral("expiryDate")).toString().split(u'至').last();
    EXPECT_EQ(today.daysTo(QDate::fromString(end, QStringLiteral("yyyy-MM-dd"))), 9);
    EXPECT_EQ(last.value(QStringLiteral("amountType")).toString(), QStringLiteral("4"));
    EXPECT_EQ(last.value(QStringLiteral("cardStatus")).toInt(), 2);
    // The end of service falls on that same date, written with a T and a time after it.
    EXPECT_TRUE(last.value(QStringLiteral("serveEndTime")).toString().startsWith(end + u'T'));

    // A card bought on the device as a visitor joins the account that syncs from it.
    addCard("card-guest", QStringLiteral("device_id"), QStringLiteral("device-1"), 20);
    // The request names no card or device in its body, so the device has to come from the device
    // fields that gateway() adds.
    const Answer synced = gateway("syncCard", {}, cookie, "card");
    EXPECT_EQ(synced.code(), QStringLiteral("0"));
    EXPECT_EQ(synced.json.value(QStringLiteral("syncCount")).toInt(), 1);
    // The card has left the device, so a second sync finds nothing and still answers normally.
    EXPECT_EQ(
        gateway("syncCard", {}, cookie, "card").json.value(QStringLiteral("syncCount")).toInt(), 0);
    EXPECT_EQ(gateway("myReadCard", {}, cookie, "card")
                  .json.value(QStringLiteral("readCardList"))
                  .toList()
                  .size(),
              3);

    // This account has bought no monthly service, so the answer is a success with an empty list.
    const Answer monthly = gateway(
        "chargeAndCard", {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 1}},
        cookie, "order");
    EXPECT_EQ(monthly.code(), QStringLiteral("0"));
    EXPECT_TRUE(monthly.json.value(QStringLiteral("serverAndCardDetailList")).toList().isEmpty());

    // The service belongs to the pair because "chargeAndCard" is posted under "order" and the
    // other two under "card".
    for (const auto& [function, service] :
         {std::pair{"myReadCard", "card"}, std::pair{"syncCard", "card"},
          std::pair{"chargeAndCard", "order"}}) {
        SCOPED_TRACE(function);
        EXPECT_EQ(gateway(function, {}, {}, service).code(), QStringLiteral("3"));
    }
}

// Checks that a cookie from the gateway login is also understood by the community pages and leads
// to the same user.
TEST_F(AccountProfileTest, FollowNumberNamesTheGatewayLoginsUser) {
    const QByteArray cookie = signIn(QStringLiteral("phoneuser"));
    const Answer counts = getCommunity(
        QStringLiteral("/follows/follow_number"),
        Fields{{QStringLiteral("qv_user_name"), QStringLiteral("phoneuser")}} + deviceFields(),
        cookie);
    EXPECT_EQ(counts.code(), QStringLiteral("0"));
    // The expected id is read from the public profile, so both community pages have to agree on it
    // and no number is fixed here.
    EXPECT_EQ(counts.json.value(QStringLiteral("current_user_id")),
              publicUser({{QStringLiteral("name"), QStringLiteral("phoneuser")}})
                  .value(QStringLiteral("id")));
}

} // namespace
} // namespace storeservertest
