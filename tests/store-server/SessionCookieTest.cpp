// A request belongs to a user only through a session cookie the server issued; names in the
// query or body must be that user's.

#include "tests/store-server/StoreServerFixture.h"

namespace storeservertest {
namespace {

class SessionCookieTest : public StoreServerTest {};

const QString kFollowNumber = QStringLiteral("/follows/follow_number");

// The visitor sends no cookie and no user name, so the device id alone makes the call acceptable.
// The answer is a success with user id 0 rather than a refusal.
TEST_F(SessionCookieTest, VisitorGetsZeroCounts) {
    const Answer answer = getCommunity(
        kFollowNumber, deviceFields() + Fields{{QStringLiteral("device_id"), QStringLiteral("d1")},
                                               {QStringLiteral("page"), QStringLiteral("1")}});
    EXPECT_EQ(answer.code(), QStringLiteral("0"));
    EXPECT_EQ(answer.json.value(QStringLiteral("current_user_id")).toInt(), 0);
    EXPECT_EQ(answer.json.value(QStringLiteral("following_count")).toInt(), 0);
    EXPECT_EQ(answer.json.value(QStringLiteral("follower_count")).toInt(), 0);
}

TEST_F(SessionCookieTest, NameWithQuotesComesBackIntact) {
    // The apostrophe, the double quotes and the Chinese characters have to survive signing in, the
    // query string and the JSON answer. The name must also still match the cookie's user, or the
    // code would be 3 or 4 instead of 0.
    const QString name = QStringLiteral("O'Brien \"Q\" 读者");
    const QByteArray cookie = signIn(name);
    ASSERT_FALSE(cookie.isEmpty());
    const Answer answer = getCommunity(
        kFollowNumber, deviceFields() + Fields{{QStringLiteral("qv_user_name"), name}}, cookie);
    EXPECT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    EXPECT_EQ(answer.json.value(QStringLiteral("user_name")).toString(), name);
    EXPECT_GT(answer.json.value(QStringLiteral("current_user_id")).toInt(), 0);
}

TEST_F(SessionCookieTest, NamesAreCheckedAgainstTheCookie) {
    const QByteArray alice = signIn(QStringLiteral("alice"));
    const QByteArray bob = signIn(QStringLiteral("bob"));
    // Each case sends these same fields, so the cookie alone decides the code: 0 when it belongs
    // to alice, 3 when it stands for no session, 4 when it stands for another user's.
    const Fields asAlice =
        deviceFields() + Fields{{QStringLiteral("qv_user_name"), QStringLiteral("alice")}};
    struct Case {
        const char* name;
        QByteArray cookie;
        const char* code;
    };
    // An unknown session value is answered like a missing cookie, with 3. In the last case the
    // session sits between two unrelated cookies and must still be found.
    const Case cases[] = {
        {"own cookie", alice, "0"},
        {"no cookie", {}, "3"},
        {"cookie of another user", bob, "4"},
        {"cookie the server never issued", "zozuru_session=0123456789abcdef", "3"},
        {"own cookie among others", "theme=dark; " + alice + "; lang=zh", "0"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(getCommunity(kFollowNumber, asAlice, c.cookie).code(),
                  QString::fromLatin1(c.code));
    }
}

TEST_F(SessionCookieTest, ListPinInAGatewayBodyIsCheckedToo) {
    const QByteArray carol = signIn(QStringLiteral("carol"));
    // The pin is pasted into the JSON text as it is, so pass only names that need no JSON
    // escaping.
    const auto call = [&](const QString& pin, const QByteArray& cookie) {
        return postFunction(QStringLiteral("switchInfos"),
                            deviceFields() +
                                Fields{{QStringLiteral("body"),
                                        QStringLiteral("{\"listPin\":\"%1\"}").arg(pin)}},
                            cookie)
            .code();
    };
    EXPECT_EQ(call(QStringLiteral("carol"), carol), QStringLiteral("0"));
    EXPECT_EQ(call(QStringLiteral("dave"), carol), QStringLiteral("4"));
    EXPECT_EQ(call(QStringLiteral("carol"), {}), QStringLiteral("3"));
}

TEST_F(SessionCookieTest, CommunityCallNeedsAUserNameOrADeviceId) {
    EXPECT_EQ(getCommunity(kFollowNumber, deviceFields()).code(), QStringLiteral("1"));
    // A device id of 200 characters is refused with the same code as having neither name nor id.
    EXPECT_EQ(getCommunity(kFollowNumber, deviceFields() + Fields{{QStringLiteral("device_id"),
                                                                   QString(200, u'd')}})
                  .code(),
              QStringLiteral("1"));
}

} // namespace
} // namespace storeservertest
