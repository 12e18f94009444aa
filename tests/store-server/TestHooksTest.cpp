// The test hooks: queued faults per function or path, held replies, switches, the request log
// and uploaded books.

#include "tests/store-server/StoreServerFixture.h"
#include "tests/support/TestEnvironment.h"

#include <QtCore/QDir>
#include <QtCore/QFile>

#include <future>

namespace storeservertest {
namespace {

// The tests share one server, so a fault left in the queue would hit a later test that calls the
// same target. Each test here therefore makes enough calls to use up what it queued.
class TestHooksTest : public StoreServerTest {
protected:
    // Answers the hook's own "code": the tests expect "0" for an accepted fault and "1" for a
    // refused one. The fault itself shows only in a later call to its target.
    static QString queueFault(const Fields& fields) {
        return server()
            .hook("POST", QStringLiteral("/faults"), fields)
            .json.value(QStringLiteral("code"))
            .toString();
    }
};

// Three faults wait for the same function at once, and the three calls below must meet them in the
// order they were queued: code 52, then status 503, then a body that is not JSON.
TEST_F(TestHooksTest, FaultsApplyOnceEachToTheirTarget) {
    ASSERT_EQ(queueFault({{"function", "switchInfos"}, {"kind", "code"}, {"code", "52"}}),
              QStringLiteral("0"));
    ASSERT_EQ(queueFault({{"function", "switchInfos"}, {"kind", "status"}, {"status", "503"}}),
              QStringLiteral("0"));
    ASSERT_EQ(queueFault({{"function", "switchInfos"}, {"kind", "nonjson"}}), QStringLiteral("0"));
    // Another function is untouched by them.
    EXPECT_EQ(postFunction(QStringLiteral("checkKolkol"), deviceFields()).code(),
              QStringLiteral("0"));

    const Answer coded = postFunction(QStringLiteral("switchInfos"), deviceFields());
    EXPECT_EQ(coded.code(), QStringLiteral("52"));
    const Answer status = postFunction(QStringLiteral("switchInfos"), deviceFields());
    EXPECT_EQ(status.status, 503);
    // A status fault changes the HTTP status but still carries a JSON body, unlike the "nonjson"
    // fault below, which keeps status 200.
    EXPECT_TRUE(status.isJson);
    const Answer notJson = postFunction(QStringLiteral("switchInfos"), deviceFields());
    EXPECT_EQ(notJson.status, 200);
    EXPECT_FALSE(notJson.isJson);
    EXPECT_FALSE(notJson.body.isEmpty());
    // The client does not follow redirects by default, so the test sees the 302 itself and nothing
    // connects to the address in "location".
    ASSERT_EQ(queueFault({{"function", "switchInfos"},
                          {"kind", "status"},
                          {"status", "302"},
                          {"location", "http://127.0.0.1:1/elsewhere"}}),
              QStringLiteral("0"));
    const Answer redirect = postFunction(QStringLiteral("switchInfos"), deviceFields());
    EXPECT_EQ(redirect.status, 302);
    EXPECT_EQ(redirect.location, QByteArray("http://127.0.0.1:1/elsewhere"));
    // The queue is empty again, so this call reaches the normal handler.
    EXPECT_EQ(postFunction(QStringLiteral("switchInfos"), deviceFields()).code(),
              QStringLiteral("0"));
}

TEST_F(TestHooksTest, ChosenRepliesReplaceTheHandlersOnce) {
    // The fault names the path without the "/community" prefix that getCommunity puts in front of
    // it.
    const QString path = QStringLiteral("/follows/follow_number");
    ASSERT_EQ(queueFault({{"path", path}, {"kind", "code"}, {"code", "5"}, {"message", "已下架"}}),
              QStringLiteral("0"));
    ASSERT_EQ(queueFault({{"path", path}, {"kind", "body"}, {"body", "{\"code\":3}"}}),
              QStringLiteral("0"));
    ASSERT_EQ(queueFault({{"path", path}, {"kind", "body"}, {"body", "{}"}}), QStringLiteral("0"));
    const Fields visitor = deviceFields() + Fields{{"device_id", "d"}};

    const Answer coded = getCommunity(path, visitor);
    EXPECT_EQ(coded.code(), QStringLiteral("5"));
    EXPECT_EQ(coded.json.value(QStringLiteral("message")).toString(), QStringLiteral("已下架"));
    const Answer numeric = getCommunity(path, visitor);
    // The type is checked because code() converts to a string and would give "3" for the number 3
    // and for the text "3" alike.
    EXPECT_EQ(numeric.json.value(QStringLiteral("code")).typeId(), QMetaType::LongLong);
    EXPECT_EQ(numeric.json.value(QStringLiteral("code")).toInt(), 3);
    const Answer empty = getCommunity(path, visitor);
    // A non-JSON reply would leave the map empty too; isJson shows that "{}" was really parsed.
    EXPECT_TRUE(empty.isJson);
    EXPECT_TRUE(empty.json.isEmpty());
    EXPECT_EQ(getCommunity(path, visitor).json.value(QStringLiteral("following_count")).toInt(), 0);
}

TEST_F(TestHooksTest, DroppedConnectionGetsNoReply) {
    // One entry with "times" 2 covers two calls: the first two get status 0, and the third is
    // answered normally.
    ASSERT_EQ(queueFault({{"path", "/follows/follow_number"}, {"kind", "drop"}, {"times", "2"}}),
              QStringLiteral("0"));
    const Fields visitor = deviceFields() + Fields{{"device_id", "d"}};
    EXPECT_EQ(getCommunity(QStringLiteral("/follows/follow_number"), visitor).status, 0);
    EXPECT_EQ(getCommunity(QStringLiteral("/follows/follow_number"), visitor).status, 0);
    EXPECT_EQ(getCommunity(QStringLiteral("/follows/follow_number"), visitor).code(),
              QStringLiteral("0"));
}

TEST_F(TestHooksTest, HeldReplyWaitsForRelease) {
    ASSERT_EQ(queueFault({{"function", "now"}, {"kind", "hold"}}), QStringLiteral("0"));
    // The request blocks until its reply comes, so it needs its own thread while this one watches
    // and releases it.
    auto held = std::async(std::launch::async,
                           [] { return postFunction(QStringLiteral("now"), deviceFields()); });
    // Releasing before the request has reached the server would find nothing to release, so the
    // test first polls until one reply is reported as held.
    ASSERT_TRUE(testsupport::waitUntil(
        [] { return get("/__test/held").json.value(QStringLiteral("held")).toInt() == 1; }));
    // A zero wait only asks for the state: the call must still be unfinished just before the
    // release.
    EXPECT_EQ(held.wait_for(std::chrono::milliseconds(0)), std::future_status::timeout);
    EXPECT_EQ(server().releaseHeld(), 1);
    // Holding delays the reply without replacing it, so the usual code "0" arrives after the
    // release.
    EXPECT_EQ(held.get().code(), QStringLiteral("0"));
}

TEST_F(TestHooksTest, BadFaultRequestsAreRefused) {
    // Each row breaks one rule for a fault request, so a refusal points to that rule; the encoded
    // fields are printed when a row fails.
    const std::vector<Fields> cases{
        {{"kind", "code"}, {"code", "5"}},                           // no target
        {{"function", "now"}, {"path", "/x"}, {"kind", "drop"}},     // two targets
        {{"function", "now"}, {"kind", "explode"}},                  // unknown kind
        {{"function", "now"}, {"kind", "status"}, {"status", "99"}}, // no such status
        {{"function", "now"}, {"kind", "code"}},                     // code missing
        {{"function", "now"}, {"kind", "drop"}, {"times", "1000"}},  // too many
    };
    for (const Fields& fields : cases) {
        EXPECT_EQ(queueFault(fields), QStringLiteral("1")) << encodeForm(fields).toStdString();
    }
    // Five of the six rows name this function. Had a refused fault been queued all the same, this
    // call could meet it: a drop, for example, would give an empty code instead of "0".
    EXPECT_EQ(postFunction(QStringLiteral("now"), deviceFields()).code(), QStringLiteral("0"));
}

TEST_F(TestHooksTest, SwitchesFlip) {
    ASSERT_TRUE(server().setSwitch(QStringLiteral("joint_login"), 0));
    EXPECT_EQ(postFunction(QStringLiteral("switchInfos"), deviceFields())
                  .json.value(QStringLiteral("switchStatus"))
                  .toInt(),
              0);
    // A switch holds a number rather than just on or off, and the reply must carry the 2
    // unchanged. Nothing here puts the switches back, so a test that depends on one should set it
    // first.
    ASSERT_TRUE(server().setSwitch(QStringLiteral("customer_service"), 2));
    EXPECT_EQ(postFunction(QStringLiteral("checkKolkol"), deviceFields())
                  .json.value(QStringLiteral("show"))
                  .toInt(),
              2);
    EXPECT_FALSE(server().setSwitch(QStringLiteral("no_such_switch"), 1));
}

TEST_F(TestHooksTest, RequestLogRecordsWhatWasAnsweredAndHidesSecrets) {
    postFunction(QStringLiteral("sessionKey"),
                 deviceFields() + Fields{{"body", "{\"envelopeKey\":\"c2VjcmV0\"}"}});
    // Signing in goes through a test hook and must not show up in the log, which is why two
    // entries are expected below, not three.
    const QByteArray cookie = signIn(QStringLiteral("logged"));
    getCommunity(QStringLiteral("/follows/follow_number"),
                 deviceFields() + Fields{{"qv_user_name", "logged"}, {"password", "hunter2"}},
                 cookie);
    // The raw reply is kept beside the parsed entries so that the secrets can be searched for in
    // the whole text, whatever field they might turn up in.
    const Answer log = get("/__test/requests");
    ASSERT_EQ(log.code(), QStringLiteral("0"));
    const QVariantList entries = server().requestLog();
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap gateway = entries[0].toMap();
    EXPECT_EQ(gateway.value(QStringLiteral("functionId")).toString(), QStringLiteral("sessionKey"));
    // The log keeps the code that was answered, so a call that ended in an error is recorded as
    // well.
    EXPECT_EQ(gateway.value(QStringLiteral("code")).toString(), QStringLiteral("10"));
    const QVariantMap community = entries[1].toMap();
    EXPECT_EQ(community.value(QStringLiteral("path")).toString(),
              QStringLiteral("/follows/follow_number"));
    EXPECT_EQ(community.value(QStringLiteral("user")).toString(), QStringLiteral("logged"));
    // The fixture sets no user agent, so the HTTP library's default one is sent.
    EXPECT_TRUE(community.value(QStringLiteral("userAgent")).toString().startsWith(u"cpp-httplib"));
    EXPECT_FALSE(log.body.contains("c2VjcmV0"));
    EXPECT_FALSE(log.body.contains("hunter2"));
    // Only the part after '=' is secret: for "id=abc", indexOf gives 2 and mid(3) leaves "abc".
    // The cookie's name may appear in the log.
    EXPECT_FALSE(log.body.contains(cookie.mid(cookie.indexOf('=') + 1)));

    ASSERT_TRUE(server().clearRequestLog());
    EXPECT_TRUE(server().requestLog().isEmpty());
}

TEST_F(TestHooksTest, UploadedEpubJoinsTheCatalogue) {
    // A book already in the server's data folder serves as a valid upload, which makes the
    // expected title known in advance.
    QFile seeded(QDir(server().dataFolder()).filePath(QStringLiteral("epubs/1.epub")));
    ASSERT_TRUE(seeded.open(QIODevice::ReadOnly));
    const QByteArray epub = seeded.readAll();
    const Answer added = post("/__test/books", epub, {}, "application/epub+zip");
    EXPECT_EQ(added.code(), QStringLiteral("0")) << added.body.toStdString();
    EXPECT_EQ(added.json.value(QStringLiteral("title")).toString(), QStringLiteral("论语"));
    const qint64 id = added.json.value(QStringLiteral("bookId")).toLongLong();
    EXPECT_GT(id, 4);
    // Both files are named after the new id: book 7 would be epubs/7.epub with the cover
    // covers/7.png.
    EXPECT_TRUE(QFile::exists(
        QDir(server().dataFolder()).filePath(QStringLiteral("epubs/%1.epub").arg(id))));
    EXPECT_TRUE(QFile::exists(
        QDir(server().dataFolder()).filePath(QStringLiteral("covers/%1.png").arg(id))));

    EXPECT_GT(server().addBook(epub), id); // the same file again is another book
    // addBook reports a refusal as id 0, while the hook called directly answers code "1".
    EXPECT_EQ(server().addBook("not an epub"), 0);
    EXPECT_EQ(post("/__test/books", "not a zip", {}, "application/epub+zip").code(),
              QStringLiteral("1"));
    // These bytes start with the ZIP signature but hold no archive, so checking the first four
    // bytes alone would accept them. The length is 4 + 7 = 11. The escape \x04 ends at 'g' because
    // that is no hex digit; text starting with a to f would be read into it.
    EXPECT_EQ(post("/__test/books", QByteArray("PK\x03\x04garbage", 11), {}, "application/epub+zip")
                  .code(),
              QStringLiteral("1"));
}

} // namespace
} // namespace storeservertest
