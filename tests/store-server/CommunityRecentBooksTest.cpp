// What the community's readers read now: the latest readings newest first with the reader's
// user object and the book, the count that limits them, the seeded readers, and the hooks
// that record and forget readings.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

namespace communityrecentbookstest {

using namespace storeservertest;

namespace {

const QString kPath = QStringLiteral("/books/recent_books");

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

class CommunityRecentBooksTest : public StoreServerTest {
protected:
    // Records a reading through the test hook, not through a route of the app. The nickname is
    // sent only when one is given, so a later record for the same user can leave it out.
    static testsupport::StoreServer::HookReply record(const QString& user, qint64 bookId,
                                                      const QString& nickName = {}) {
        Fields fields{{QStringLiteral("user_name"), user},
                      {QStringLiteral("book_id"), QString::number(bookId)}};
        if (!nickName.isEmpty()) {
            fields.append({QStringLiteral("nick_name"), nickName});
        }
        return server().hook("POST", QStringLiteral("/recent-books"), fields);
    }
    // The readings as a list, or nothing when the reply is not an array.
    // A visitor's community fields.
    static Fields visitorFields() {
        return Fields{{QStringLiteral("device_id"), QStringLiteral("device-1")}} + deviceFields();
    }
    // Tells a refusal from an empty list: a status other than 200 or a body that is no array gives
    // nullopt, while "[]" gives a list with no entries. Callers must check the optional before
    // they use it.
    static std::optional<QVariantList> readings(const QString& count) {
        Fields fields = visitorFields();
        // Null and empty differ here. QString() leaves the parameter out, while an empty but
        // non-null string would still be sent as a count.
        if (!count.isNull()) {
            fields.append({QStringLiteral("count"), count});
        }
        const Answer answer = getCommunity(kPath, fields);
        const auto parsed = platform::Json::parseArray(answer.body);
        if (answer.status != 200 || !parsed.ok()) {
            return std::nullopt;
        }
        return parsed.value;
    }
    // A reading without a user object gives an empty string, because each missing key falls
    // through as an empty value.
    static QString pinOf(const QVariant& reading) {
        return reading.toMap()
            .value(QStringLiteral("user"))
            .toMap()
            .value(QStringLiteral("qv_user_name"))
            .toString();
    }
};

// Records two readings in a known order and expects them back reversed, so recent-b, recorded
// last, is at index 0.
TEST_F(CommunityRecentBooksTest, TheLatestReadingComesFirstWithItsReaderAndBook) {
    ASSERT_TRUE(record(QStringLiteral("recent-a"), 1, text("读者甲")).ok());
    const auto second = record(QStringLiteral("recent-b"), 2);
    ASSERT_TRUE(second.ok()) << second.body.toStdString();
    // A count of 2 keeps the list to the two readings just recorded, so older ones cannot disturb
    // the positions checked below.
    const auto list = readings(QStringLiteral("2"));
    ASSERT_TRUE(list);
    ASSERT_EQ(list->size(), 2);
    EXPECT_EQ(pinOf(list->at(0)), QStringLiteral("recent-b"));
    EXPECT_EQ(pinOf(list->at(1)), QStringLiteral("recent-a"));

    const QVariantMap user = list->at(1).toMap().value(QStringLiteral("user")).toMap();
    EXPECT_EQ(user.value(QStringLiteral("name")).toString(), text("读者甲"));
    EXPECT_GT(user.value(QStringLiteral("id")).toLongLong(), 0);
    const QVariantMap book = list->at(0).toMap().value(QStringLiteral("book")).toMap();
    EXPECT_EQ(book.value(QStringLiteral("bookId")).toLongLong(), 2);
    EXPECT_FALSE(book.value(QStringLiteral("title")).toString().isEmpty());
    EXPECT_FALSE(book.value(QStringLiteral("author")).toString().isEmpty());
    // Only the end of the address is compared, which leaves the server's host and port out of the
    // check.
    EXPECT_TRUE(book.value(QStringLiteral("imgUrl"))
                    .toString()
                    .endsWith(QStringLiteral("/catalogue/cover?id=2")));
    EXPECT_EQ(book.value(QStringLiteral("formatMeaning")).toString(), QStringLiteral("epub"));

    // Reading the first book again moves it to the front, once.
    ASSERT_TRUE(record(QStringLiteral("recent-a"), 1).ok());
    // The order flips from b, a to a, b although no new reader was added.
    const auto again = readings(QStringLiteral("2"));
    ASSERT_TRUE(again);
    EXPECT_EQ(pinOf(again->at(0)), QStringLiteral("recent-a"));
    EXPECT_EQ(pinOf(again->at(1)), QStringLiteral("recent-b"));
}

// Asks for 100 readings and checks only that the three names are among them, so neither their
// order nor further readings matter.
TEST_F(CommunityRecentBooksTest, AFreshServerHasThreeReadersOfTheSeededBooks) {
    const auto list = readings(QStringLiteral("100"));
    ASSERT_TRUE(list);
    QStringList pins;
    for (const QVariant& reading : *list) {
        pins << pinOf(reading);
    }
    for (const char* seeded : {"reader_lin", "reader_qing", "reader_zhou"}) {
        EXPECT_TRUE(pins.contains(QString::fromLatin1(seeded))) << seeded;
    }
}

TEST_F(CommunityRecentBooksTest, TheCountLimitsTheListAndABadOneIsRefused) {
    const auto one = readings(QStringLiteral("1"));
    ASSERT_TRUE(one);
    EXPECT_EQ(one->size(), 1);
    // Without a count the server has to pick a limit itself. Only an array is expected, not a
    // certain length.
    EXPECT_TRUE(readings(QString())) << "without a count";
    // 0 and 101 lie just outside the range; 1 and 100 are accepted by the calls above. The third
    // value is no number at all.
    for (const char* bad : {"0", "101", "x"}) {
        // Sent directly because readings() would turn the refusal into nullopt and lose the code.
        const Answer answer = getCommunity(
            kPath, visitorFields() << qMakePair(QStringLiteral("count"), QString::fromLatin1(bad)));
        EXPECT_EQ(answer.code(), QStringLiteral("1")) << bad;
    }
    EXPECT_EQ(record(QStringLiteral("recent-c"), 99999).json.value(QStringLiteral("code")),
              QStringLiteral("1"))
        << "a book outside the catalogue";
}

// After the hook has removed the readings, the route must still answer with an array. An error
// would give nullopt and stop at the first assertion on the list.
TEST_F(CommunityRecentBooksTest, ForgettingEveryReadingLeavesAnEmptyArray) {
    ASSERT_TRUE(server().hook("DELETE", QStringLiteral("/recent-books")).ok());
    const auto list = readings(QStringLiteral("21"));
    ASSERT_TRUE(list);
    EXPECT_TRUE(list->isEmpty());
}

} // namespace

} // namespace communityrecentbookstest
