// How a signed-in reader stands towards a book: the seeded wish marks and ratings, purchases
// with their order ids (gifts are no purchase), a rating from the reader's reading data, the
// marks a test sets, and what the request refuses.

#include "tests/store-server/StoreServerFixture.h"

namespace storeservertest {
// Apart from the helpers of the tests built beside these.
namespace bookstatusapi {
namespace {

QString key(const char* name) {
    return QString::fromLatin1(name);
}

class BookStatusApiTest : public StoreServerTest {
protected:
    static Answer status(qint64 bookId, const QString& userName, const QByteArray& cookie) {
        return post("/community/books/status",
                    encodeForm(deviceFields() + Fields{{key("qv_user_name"), userName},
                                                       {key("book_id"), QString::number(bookId)}}),
                    cookie);
    }
    static QVariantMap buyInfo(const Answer& answer) {
        return answer.json.value(key("buy_info")).toMap();
    }
};

TEST_F(BookStatusApiTest, SeededMarksAndPurchases) {
    struct Case {
        const char* user;
        qint64 bookId;
        bool wish;
        qint64 rating;
        const char* orderId; // nullptr: not bought
    };
    const Case cases[] = {
        {"zozuru", 5, true, 0, nullptr},
        {"zozuru", 6, true, 5, nullptr},
        {"zozuru", 1, false, 4, nullptr},
        {"zozuru", 2, false, 0, nullptr},
        // boughtreader bought the first three books (the order named by the book's id).
        {"boughtreader", 1, false, 5, "1"},
        {"boughtreader", 3, false, 0, "3"},
        // ... and was given the fourth: no purchase.
        {"boughtreader", 4, false, 0, nullptr},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.user) + " " + std::to_string(c.bookId));
        const Answer answer = status(c.bookId, key(c.user), signIn(key(c.user)));
        ASSERT_EQ(answer.code(), key("0")) << answer.body.toStdString();
        EXPECT_EQ(answer.json.value(key("wish_status")).toBool(), c.wish);
        EXPECT_EQ(answer.json.value(key("rating")).toLongLong(), c.rating);
        EXPECT_EQ(buyInfo(answer).value(key("is_already_buy")).toBool(), c.orderId != nullptr);
        EXPECT_EQ(buyInfo(answer).contains(key("order_id")), c.orderId != nullptr);
        if (c.orderId) {
            EXPECT_EQ(buyInfo(answer).value(key("order_id")).toString(), key(c.orderId));
        }
    }
}

TEST_F(BookStatusApiTest, OrdersMarksAndReadingDataOfAReader) {
    const QString reader = key("statusreader");
    const QByteArray cookie = signIn(reader);
    const qint64 book = 7;
    const Answer before = status(book, reader, cookie);
    EXPECT_FALSE(before.json.value(key("wish_status")).toBool());
    EXPECT_FALSE(buyInfo(before).value(key("is_already_buy")).toBool());
    // An order names its id; a later one replaces it; a gift does not.
    const qint64 order = server().addOrder({reader, book, {}, {}, {}, 3});
    ASSERT_GT(order, 0);
    EXPECT_EQ(buyInfo(status(book, reader, cookie)).value(key("order_id")).toString(),
              QString::number(order));
    const qint64 later = server().addOrder({reader, book, {}, {}, {}, 0});
    EXPECT_EQ(buyInfo(status(book, reader, cookie)).value(key("order_id")).toString(),
              QString::number(later));
    ASSERT_GT(server().addOrder({reader, 8, {}, {}, key("书友"), 0}), 0);
    EXPECT_FALSE(buyInfo(status(8, reader, cookie)).contains(key("order_id")));
    // Without a mark the rating of the reader's reading data counts, rounded.
    ASSERT_TRUE(server()
                    .hook("POST", key("/reading-data"),
                          {{key("user_name"), reader},
                           {key("book_id"), key("9")},
                           {key("rating"), key("3.6")}})
                    .ok());
    EXPECT_EQ(status(9, reader, cookie).json.value(key("rating")).toLongLong(), 4);
    ASSERT_TRUE(server().setBookMark(reader, 9, true, 2));
    const Answer marked = status(9, reader, cookie);
    EXPECT_TRUE(marked.json.value(key("wish_status")).toBool());
    EXPECT_EQ(marked.json.value(key("rating")).toLongLong(), 2);
    // Marks are the reader's own.
    const QString other = key("otherreader");
    EXPECT_FALSE(status(9, other, signIn(other)).json.value(key("wish_status")).toBool());
}

TEST_F(BookStatusApiTest, BadInputIsRefused) {
    const QByteArray cookie = signIn(key("zozuru"));
    struct Case {
        const char* name;
        Fields fields;
        QByteArray cookie;
        const char* code;
    };
    const Fields device = deviceFields();
    const Case cases[] = {
        {"visitor",
         device + Fields{{key("device_id"), key("d")}, {key("book_id"), key("5")}},
         {},
         "3"},
        {"no book", device + Fields{{key("qv_user_name"), key("zozuru")}}, cookie, "1"},
        {"book 0",
         device + Fields{{key("qv_user_name"), key("zozuru")}, {key("book_id"), key("0")}}, cookie,
         "1"},
        {"book a word",
         device + Fields{{key("qv_user_name"), key("zozuru")}, {key("book_id"), key("x")}}, cookie,
         "1"},
        {"another reader's name",
         device + Fields{{key("qv_user_name"), key("plainuser")}, {key("book_id"), key("5")}},
         cookie, "4"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(post("/community/books/status", encodeForm(c.fields), c.cookie).code(),
                  key(c.code));
    }
    const Fields hooks[] = {
        {{key("user_name"), key("a")},
         {key("book_id"), key("1")},
         {key("wish"), key("2")},
         {key("rating"), key("0")}},
        {{key("user_name"), key("a")},
         {key("book_id"), key("1")},
         {key("wish"), key("1")},
         {key("rating"), key("6")}},
        {{key("book_id"), key("1")}, {key("wish"), key("1")}, {key("rating"), key("1")}},
    };
    for (const Fields& fields : hooks) {
        EXPECT_FALSE(server().hook("POST", key("/books/status"), fields).ok());
    }
}

} // namespace
} // namespace bookstatusapi
} // namespace storeservertest
