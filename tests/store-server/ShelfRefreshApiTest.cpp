// What the shelf refreshes after a login: which books have a newer file, and the splash
// entries per platform with their pictures served here; the parameters each refuses and what
// the hooks change.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QStringList>

namespace shelfrefreshapitest {

using namespace storeservertest;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ShelfRefreshApiTest : public StoreServerTest {
protected:
    // A splash reply set by a test stays on the server, and the last test here leaves platform 2
    // without entries. Deleting it first gives each test the default entries. If the deletion
    // fails, the fatal assertion keeps the test body from running.
    void SetUp() override { ASSERT_EQ(del("/__test/splash/reply").status, 200); }

    // The parameters travel as one JSON text in the "body" form field, next to the device fields.
    // No cookie is sent, so the functions called through here have to answer without a signed-in
    // user.
    static Answer call(const char* function, const QVariantMap& body) {
        Fields fields = deviceFields();
        fields.append(
            {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return postFunction(QString::fromLatin1(function), fields);
    }
    static Answer fileUpdates(const QString& ids) {
        return call("ebookFileUpdate",
                    {{QStringLiteral("ids"), ids}, {QStringLiteral("uuid"), QStringLiteral("d")}});
    }
    // The code is checked with EXPECT because a fatal ASSERT can't be used in a function that
    // returns a value. A failed or entryless answer therefore gives an empty list, and callers
    // check the size before they take the front entry.
    static QVariantList screenPics(const char* clientPlatform) {
        const Answer answer =
            call("startScreenV2", {{QStringLiteral("clientPlatform"), text(clientPlatform)}});
        EXPECT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
        return answer.json.value(QStringLiteral("screenPics")).toList();
    }
};

// The ids are asked in descending order and 5002 is left unmarked, so an answer that was sorted,
// or that held only the updated books, would not match.
TEST_F(ShelfRefreshApiTest, EveryAskedBookIsAnsweredInOrder) {
    ASSERT_TRUE(server().setBookFilesUpdated({5001, 5003}));
    Answer answer = fileUpdates(QStringLiteral("5003,5002,5001"));
    ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    QStringList results;
    for (const QVariant& result : answer.json.value(QStringLiteral("resultList")).toList()) {
        const QVariantMap entry = result.toMap();
        // The bool goes into the text as 1 or 0, so a marked book 5003 becomes "5003:1". Comparing
        // the whole list then checks ids, flags, order and count at once.
        results.append(QStringLiteral("%1:%2")
                           .arg(entry.value(QStringLiteral("ebookId")).toLongLong())
                           .arg(entry.value(QStringLiteral("needUpdate")).toBool()));
    }
    EXPECT_EQ(results, (QStringList{QStringLiteral("5003:1"), QStringLiteral("5002:0"),
                                    QStringLiteral("5001:1")}));

    // Passing false takes the mark off again, so the same book that was answered with 1 above must
    // now come back as not needing an update.
    ASSERT_TRUE(server().setBookFilesUpdated({5003}, false));
    answer = fileUpdates(QStringLiteral("5003"));
    EXPECT_FALSE(answer.json.value(QStringLiteral("resultList"))
                     .toList()
                     .front()
                     .toMap()
                     .value(QStringLiteral("needUpdate"))
                     .toBool());
}

TEST_F(ShelfRefreshApiTest, AtMostAHundredIdsAreTaken) {
    QStringList hundred;
    for (int id = 1; id <= 100; ++id) {
        hundred.append(QString::number(id));
    }
    // Exactly 100 ids is the largest request that is accepted; the first case below adds id 101 to
    // the same list and is refused.
    EXPECT_EQ(fileUpdates(hundred.join(u',')).code(), QStringLiteral("0"));
    struct Case {
        const char* name;
        QVariantMap body;
    };
    // Each body breaks one rule and keeps the rest valid, so a refusal can be traced to that rule.
    // One bad id, as in "1,x", refuses the whole request instead of being skipped.
    const Case cases[] = {
        {"a hundred and one",
         {{QStringLiteral("ids"), QString(hundred.join(u',') + QStringLiteral(",101"))},
          {QStringLiteral("uuid"), QStringLiteral("d")}}},
        {"no ids", {{QStringLiteral("uuid"), QStringLiteral("d")}}},
        {"not an id",
         {{QStringLiteral("ids"), QStringLiteral("1,x")},
          {QStringLiteral("uuid"), QStringLiteral("d")}}},
        {"zero",
         {{QStringLiteral("ids"), QStringLiteral("0")},
          {QStringLiteral("uuid"), QStringLiteral("d")}}},
        {"no device", {{QStringLiteral("ids"), QStringLiteral("1")}}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(call("ebookFileUpdate", c.body).code(), QStringLiteral("1"));
    }
}

TEST_F(ShelfRefreshApiTest, EachPlatformHasItsEntriesWithPicturesOnTheServer) {
    // Platform "2" has the entries that start at id 1 and platform "3" those that start at id 3,
    // two for each. Any mix-up between the platforms shows in the first id. Platform "4" is
    // refused with code 1.
    const QVariantList phone = screenPics("2");
    ASSERT_EQ(phone.size(), 2);
    const QVariantMap first = phone.front().toMap();
    EXPECT_EQ(first.value(QStringLiteral("id")).toLongLong(), 1);
    EXPECT_FALSE(first.value(QStringLiteral("adText")).toString().isEmpty());
    EXPECT_TRUE(first.contains(QStringLiteral("adTextLeftPercent")));
    EXPECT_TRUE(first.contains(QStringLiteral("adTextTopPercent")));
    const QString url = first.value(QStringLiteral("url")).toString();
    ASSERT_TRUE(url.endsWith(u"/splash/picture?id=1"));
    // The entry holds a full address, while get takes a path on the test server. Cutting at
    // "/splash" leaves "/splash/picture?id=1", which shows that the address handed out really
    // leads to a picture.
    const Answer picture = get(url.mid(url.indexOf(u"/splash")).toUtf8());
    EXPECT_EQ(picture.status, 200);
    EXPECT_EQ(picture.contentType, QByteArray("image/png"));
    // These are the opening bytes of the PNG signature, so the body is checked as well as the
    // declared content type.
    EXPECT_TRUE(picture.body.startsWith("\x89PNG"));
    EXPECT_EQ(get("/splash/picture?id=0").status, 404);

    const QVariantList tablet = screenPics("3");
    ASSERT_EQ(tablet.size(), 2);
    EXPECT_EQ(tablet.front().toMap().value(QStringLiteral("id")).toLongLong(), 3);
    EXPECT_EQ(
        call("startScreenV2", {{QStringLiteral("clientPlatform"), QStringLiteral("4")}}).code(),
        QStringLiteral("1"));
}

TEST_F(ShelfRefreshApiTest, TheSplashReplyCanBeReplacedOrLeftWithoutEntries) {
    // The replacement is handed on as given: the id comes back as the text "../x", although the
    // default entries have numeric ids.
    ASSERT_TRUE(server().setSplashReply(QStringLiteral("2"), QByteArray(R"([{"id":"../x"}])")));
    const QVariantList replaced = screenPics("2");
    ASSERT_EQ(replaced.size(), 1);
    EXPECT_EQ(replaced.front().toMap().value(QStringLiteral("id")).toString(),
              QStringLiteral("../x"));
    // The replacement applies to platform "2" alone; "3" keeps its two default entries.
    EXPECT_EQ(screenPics("3").size(), 2);

    // With nullopt the answer still succeeds but lacks the screenPics field altogether, which is
    // different from an empty list. That is why the answer is fetched directly here: screenPics()
    // would return an empty list in both situations.
    ASSERT_TRUE(server().setSplashReply(QStringLiteral("2"), std::nullopt));
    const Answer bare =
        call("startScreenV2", {{QStringLiteral("clientPlatform"), QStringLiteral("2")}});
    EXPECT_EQ(bare.code(), QStringLiteral("0"));
    EXPECT_FALSE(bare.json.contains(QStringLiteral("screenPics")));
    // A reply has to be a JSON array, so an object is refused when it is set.
    EXPECT_FALSE(server().setSplashReply(QStringLiteral("2"), QByteArray("{}")));

    // The generic faults reach these functions too.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("function"), QStringLiteral("startScreenV2")},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("5")}}));
    // The queued fault's code 5 replaces the 0 that the same call got above.
    EXPECT_EQ(
        call("startScreenV2", {{QStringLiteral("clientPlatform"), QStringLiteral("2")}}).code(),
        QStringLiteral("5"));
}

} // namespace

} // namespace shelfrefreshapitest
