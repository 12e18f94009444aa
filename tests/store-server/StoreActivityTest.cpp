// The store's activities: the send-a-book and one-click buy campaign pages (through the jump
// page for a signed-in reader, so the page knows the reader), the send-a-book activity check
// and its switch, and the parameters they refuse.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QUrlQuery>

namespace storeactivitytest {

using namespace storeservertest;

namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

class StoreActivityTest : public StoreServerTest {
protected:
    static Answer bridge(const char* function, const QString& urlKey,
                         const QByteArray& cookie = {}) {
        return getFunctionBody(key(function), {{key("urlKey"), urlKey}}, cookie);
    }
    static QString origin() { return server().httpUrl().toString(QUrl::StripTrailingSlash); }
    // Follows the jump page of a campaign address: the cookie it sets and the page it leads to.
    static Answer openSignedIn(const QString& url) {
        const Answer jump = get(url.mid(origin().size()).toUtf8());
        EXPECT_EQ(jump.status, 302) << jump.body.toStdString();
        const QByteArray cookie = cookieNamed(jump, "_applogin_");
        EXPECT_FALSE(cookie.isEmpty());
        return get(QString::fromUtf8(jump.location).mid(origin().size()).toUtf8(), cookie);
    }
};

TEST_F(StoreActivityTest, CampaignPagesForVisitorsAndReaders) {
    struct Case {
        const char* function;
        const char* urlKey;
        const char* title;
        const char* page;
    };
    const Case cases[] = {
        {"sentBookLogin", "sendbook", "赠书活动", "/activity/page?type=sendbook"},
        {"loginBridge", "oneClickBuy", "一键购", "/activity/page?type=oneClickBuy"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.function);
        const Answer visitor = bridge(c.function, key(c.urlKey));
        ASSERT_EQ(visitor.code(), key("0")) << visitor.body.toStdString();
        EXPECT_EQ(visitor.json.value(key("title")).toString(), QString::fromUtf8(c.title));
        EXPECT_EQ(visitor.json.value(key("url")).toString(), origin() + key(c.page));
        EXPECT_FALSE(visitor.json.contains(key("tokenKey")));
        const Answer page = get(c.page);
        EXPECT_EQ(page.status, 200);
        EXPECT_TRUE(page.body.contains(QString::fromUtf8("未登录").toUtf8()));

        const Answer reader = bridge(c.function, key(c.urlKey), signIn(key("campaignreader")));
        ASSERT_EQ(reader.code(), key("0"));
        const QString url = reader.json.value(key("url")).toString();
        EXPECT_TRUE(url.startsWith(origin() + u"/login/jump?tokenKey=")) << url.toStdString();
        const Answer signedIn = openSignedIn(url);
        EXPECT_EQ(signedIn.status, 200);
        EXPECT_TRUE(signedIn.body.contains("campaignreader")) << signedIn.body.toStdString();
        // The token is used up.
        EXPECT_EQ(get(url.mid(origin().size()).toUtf8()).status, 400);
    }
    // The one-click buy page comes with the bridge's token, which is the one in its address.
    const Answer reader = bridge("loginBridge", key("oneClickBuy"), signIn(key("campaignreader")));
    const QString token = reader.json.value(key("tokenKey")).toString();
    EXPECT_FALSE(token.isEmpty());
    EXPECT_EQ(
        QUrlQuery(QUrl(reader.json.value(key("url")).toString())).queryItemValue(key("tokenKey")),
        token);
    // Other pages of the bridge answer the token alone, as before.
    const Answer other = bridge("loginBridge", key("ebook-m"), signIn(key("campaignreader")));
    EXPECT_FALSE(other.json.value(key("tokenKey")).toString().isEmpty());
    EXPECT_FALSE(other.json.contains(key("url")));
}

TEST_F(StoreActivityTest, TheSendBookCheckFollowsItsSwitch) {
    EXPECT_EQ(getFunctionBody(key("isExistComment"), {}).code(), key("0"));
    ASSERT_TRUE(server().setSwitch(key("send_book"), 0));
    EXPECT_EQ(getFunctionBody(key("isExistComment"), {}).code(), key("2"));
    ASSERT_TRUE(server().setSwitch(key("send_book"), 1));
    EXPECT_EQ(getFunctionBody(key("isExistComment"), {}).code(), key("0"));
}

TEST_F(StoreActivityTest, BadKeysAreRefused) {
    for (const QVariantMap& body :
         {QVariantMap{}, QVariantMap{{key("urlKey"), key("send book")}},
          QVariantMap{{key("urlKey"), QString(33, u'a')}}, QVariantMap{{key("urlKey"), 5}}}) {
        EXPECT_EQ(getFunctionBody(key("sentBookLogin"), body).code(), key("1"));
        EXPECT_EQ(getFunctionBody(key("loginBridge"), body).code(), key("1"));
    }
}

} // namespace

} // namespace storeactivitytest
