// What the shelf asks the gateway outside any screen: the caller's books ordered today and the
// message that came with a book given to them, and the parameters each refuses.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <optional>

namespace shelfsyncapitest {

using namespace storeservertest;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class ShelfSyncApiTest : public StoreServerTest {
protected:
    // Returns the id the catalogue gave the new book. If the hook fails, the expectation is
    // recorded and the id normally reads as 0, since execution goes on.
    static qint64 addCatalogueBook(const QString& title) {
        const auto reply = server().hook(
            "POST", QStringLiteral("/catalogue/books"),
            {{QStringLiteral("title"), title}, {QStringLiteral("author"), text("同步作者")}});
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("bookId")).toLongLong();
    }
    // An empty map leaves the "body" field out entirely instead of sending an empty object. An
    // empty cookie makes the call as a visitor, which the input test relies on.
    static Answer call(const char* function, const QVariantMap& body, const QByteArray& cookie) {
        Fields fields = deviceFields();
        if (!body.isEmpty()) {
            fields.append(
                {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        }
        return postFunction(QString::fromLatin1(function), fields, cookie);
    }
    static Answer receiveInfo(qint64 bookId, const QByteArray& cookie) {
        return call("getReceiveInfo", {{QStringLiteral("ebookId"), bookId}}, cookie);
    }
};

TEST_F(ShelfSyncApiTest, TodaysOrdersAreTheCallersOfTodayOldestFirst) {
    const QString reader = QStringLiteral("orders-reader");
    const QByteArray cookie = signIn(reader);
    const qint64 bought = addCatalogueBook(text("今日购书"));
    const qint64 given = addCatalogueBook(text("今日赠书"));
    const qint64 older = addCatalogueBook(text("前日购书"));
    // The values after the reader and the book id are, in order, name, author, giver and how many
    // days ago. A catalogue book can leave name and author empty, and the answer then shows its
    // catalogue title.
    ASSERT_GT(server().addOrder({reader, bought}), 0);
    // This product is not a catalogue book, so it brings its own name and author. It is listed
    // like the others but without a catalogue cover.
    ASSERT_GT(server().addOrder({reader, 30104683, text("畅读卡"), text("书城")}), 0);
    ASSERT_GT(server().addOrder({reader, given, {}, {}, text("老友")}), 0);
    // This order is three days old and the next one belongs to another reader. Both are for the
    // same book, so if either the day or the user were ignored, that book would turn up in the
    // list.
    ASSERT_GT(server().addOrder({reader, older, {}, {}, {}, 3}), 0);
    ASSERT_GT(server().addOrder({QStringLiteral("someone-else"), older}), 0);

    const Answer answer = call("todayBuyedEbookOrderList", {}, cookie);
    ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    const QVariantList records = answer.json.value(QStringLiteral("resultList")).toList();
    // This has to be fatal, because the loop below indexes the three expected entries by the
    // position of each record.
    ASSERT_EQ(records.size(), 3);
    struct Expected {
        qint64 bookId;
        QString name;
        bool hasCover;
        QVariant sender; // null: not a gift
    };
    // These stand in the order in which the orders were added, which is the oldest-first order the
    // answer must keep.
    const Expected expected[] = {
        {bought, text("今日购书"), true, platform::Json::null()},
        {30104683, text("畅读卡"), false, platform::Json::null()},
        {given, text("今日赠书"), true, text("老友")},
    };
    for (int at = 0; at < records.size(); ++at) {
        SCOPED_TRACE(at);
        const QVariantMap record = records[at].toMap();
        EXPECT_EQ(record.value(QStringLiteral("bookId")).toLongLong(), expected[at].bookId);
        EXPECT_EQ(record.value(QStringLiteral("name")).toString(), expected[at].name);
        EXPECT_GT(record.value(QStringLiteral("orderId")).toLongLong(), 0);
        EXPECT_EQ(record.value(QStringLiteral("format")).toLongLong(), 2);
        EXPECT_EQ(record.value(QStringLiteral("imgUrl")).toString().contains(u"/catalogue/cover"),
                  expected[at].hasCover);
        const QVariant sender = record.value(QStringLiteral("sentNickName"));
        // Nullness is compared first, so an ordinary order that carried an empty sender text
        // instead of null would fail. The text itself is compared only for the gift.
        EXPECT_EQ(sender.isNull(), expected[at].sender.isNull());
        if (!expected[at].sender.isNull()) {
            EXPECT_EQ(sender.toString(), expected[at].sender.toString());
        }
    }

    // An ordered catalogue book is the reader's from then on, a given one as a gift.
    const Answer owned = call("buyedEbookAndGiveBookSearch",
                              {{QStringLiteral("key"), text("购书")},
                               {QStringLiteral("pageSize"), 10},
                               {QStringLiteral("currentPage"), 1}},
                              cookie);
    // The key matches the titles 今日购书 and 前日购书, hence 2. The order from three days ago counts here
    // although today's list leaves it out, because owning a book does not end with the day.
    EXPECT_EQ(owned.json.value(QStringLiteral("totalCount")).toLongLong(), 2);
    const Answer gifts = call("buyedEbookAndGiveBookSearch",
                              {{QStringLiteral("key"), text("赠书")},
                               {QStringLiteral("pageSize"), 10},
                               {QStringLiteral("currentPage"), 1}},
                              cookie);
    // Only the given book's title contains this key. The size is asserted before front(), which
    // must not be called on an empty list.
    ASSERT_EQ(gifts.json.value(QStringLiteral("resultList")).toList().size(), 1);
    EXPECT_EQ(gifts.json.value(QStringLiteral("resultList"))
                  .toList()
                  .front()
                  .toMap()
                  .value(QStringLiteral("sentNickName"))
                  .toString(),
              text("老友"));
}

TEST_F(ShelfSyncApiTest, GiftInfoHasTheFieldsTheGiverLeft) {
    const QString reader = QStringLiteral("gift-reader");
    const QByteArray cookie = signIn(reader);
    // The optionals tell two situations apart: nullopt means the field is missing from the answer,
    // while an empty string means it is present and empty.
    struct Case {
        const char* name;
        std::optional<QString> message;
        std::optional<QString> sender;
    };
    // QString() is an engaged optional that holds an empty text, so the third case expects sendMsg
    // to be present and sendNickName to be missing.
    const Case cases[] = {
        {"both", text("读书快乐"), text("老友")},
        {"neither", std::nullopt, std::nullopt},
        {"empty message, no sender", QString(), std::nullopt},
        {"empty sender", text("赠你"), QString()},
    };
    qint64 bookId = 500;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case gets its own book, 501 to 504, so a message stored for one case cannot show up
        // in the next.
        ++bookId;
        ASSERT_TRUE(server().setGiftMessage(reader, bookId, c.message, c.sender));
        const Answer answer = receiveInfo(bookId, cookie);
        ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
        // Presence needs its own check, since a missing field and an empty one both read as an
        // empty string in the comparison that follows.
        EXPECT_EQ(answer.json.contains(QStringLiteral("sendMsg")), c.message.has_value());
        EXPECT_EQ(answer.json.value(QStringLiteral("sendMsg")).toString(), c.message.value_or(""));
        EXPECT_EQ(answer.json.contains(QStringLiteral("sendNickName")), c.sender.has_value());
        EXPECT_EQ(answer.json.value(QStringLiteral("sendNickName")).toString(),
                  c.sender.value_or(""));
    }

    // A gift recorded without a message names its giver; a book not given is refused.
    const qint64 given = addCatalogueBook(text("无言之赠"));
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/bought/gift"),
                          {{QStringLiteral("user_name"), reader},
                           {QStringLiteral("book_id"), QString::number(given)},
                           {QStringLiteral("sent_nick_name"), text("远方")}})
                    .ok());
    // This gift was recorded through the bought-books hook and not through setGiftMessage, yet the
    // same function reports it, with the giver's name and no sendMsg field.
    const Answer plainGift = receiveInfo(given, cookie);
    EXPECT_EQ(plainGift.code(), QStringLiteral("0"));
    EXPECT_FALSE(plainGift.json.contains(QStringLiteral("sendMsg")));
    EXPECT_EQ(plainGift.json.value(QStringLiteral("sendNickName")).toString(), text("远方"));
    // No gift was recorded for this id, so a signed-in reader gets code 2, distinct from 3 for no
    // user and 1 for bad input.
    EXPECT_EQ(receiveInfo(given + 1000, cookie).code(), QStringLiteral("2"));
}

TEST_F(ShelfSyncApiTest, CallsNeedAUserAndValidInput) {
    const QByteArray cookie = signIn(QStringLiteral("sync-input-reader"));
    EXPECT_EQ(call("todayBuyedEbookOrderList", {}, {}).code(), QStringLiteral("3"));
    // Book id 1 is well formed, so the 3 comes from the missing cookie. With a cookie, an id of 0
    // or a text that is no number gives 1.
    EXPECT_EQ(receiveInfo(1, {}).code(), QStringLiteral("3"));
    EXPECT_EQ(receiveInfo(0, cookie).code(), QStringLiteral("1"));
    EXPECT_EQ(
        call("getReceiveInfo", {{QStringLiteral("ebookId"), QStringLiteral("x")}}, cookie).code(),
        QStringLiteral("1"));

    // An order of a product the catalogue lacks needs its name and author; days stay in range.
    EXPECT_EQ(server().addOrder({QStringLiteral("r"), 987654321}), 0);
    // A name without an author is not enough; both are needed for a product outside the catalogue.
    // A refused order returns 0.
    EXPECT_EQ(server().addOrder({QStringLiteral("r"), 987654321, text("卡"), {}}), 0);
    EXPECT_EQ(server().addOrder({QStringLiteral("r"), 987654321, text("卡"), text("店"), {}, -1}),
              0);
    // These are the values refused just above, without the -1 for the days. The order now gets a
    // positive number, so the negative day was the reason for that refusal.
    EXPECT_GT(server().addOrder({QStringLiteral("r"), 987654321, text("卡"), text("店")}), 0);
    // A gift message has to belong to somebody, so an empty user name is refused even when the
    // book id is valid.
    EXPECT_FALSE(server().setGiftMessage(QString(), 1, std::nullopt, std::nullopt));
}

} // namespace

} // namespace shelfsyncapitest
