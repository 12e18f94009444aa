// The store server's wallet history and expense records, called through the app's community
// client: only the requester's own movements (top-ups credited to its wallet and orders it
// paid that cost something), newest first and paged; only its own paid expense as a record;
// a transaction recorded once; malformed requests refused.

#include "tests/commerce/history/HistoryTestSupport.h"

#include "src/net/ZODOdevCommunityClient.h"

namespace historytest {
namespace {

// Asks the store server for wallet histories and expense records as the app would, and checks what
// each requester may see. Tests first set up movements through the server's hooks, for the
// requester and for others, then send requests that run as the logged-in reader or, without a
// login, as this device. get() turns the client's two callbacks into one Answer by waiting for
// either, and history() unwraps the list from a reply that must succeed. Refusals are therefore
// read through get(), whose error stays null on success.
struct Answer {
    bool done = false;
    QVariant reply;
    NetError error;
};

class WalletHistoryServer : public HistoryTest {
protected:
    Answer get(const QString& path, const QVariantMap& parameters = {}) {
        // Shared with both handlers, so one that runs after the wait has given up still writes to
        // live memory.
        auto answer = std::make_shared<Answer>();
        ZODOdevCommunityClient::defaultClient().GET(
            path, parameters,
            [answer](const QVariant& reply) {
                answer->reply = reply;
                answer->done = true;
            },
            [answer](const NetError& error, const QVariant& reply) {
                answer->error = error;
                answer->reply = reply;
                answer->done = true;
            });
        // A timeout marks the test failed but does not stop it: the Answer returned then has a
        // null error and no reply, so a caller's error check alone would take it for a success.
        EXPECT_TRUE(until([&] { return answer->done; }));
        return *answer;
    }
    QVariantList history(const QVariantMap& parameters = {}) {
        const Answer answer = get(QStringLiteral("/pay/history"), parameters);
        EXPECT_TRUE(answer.error.isNull()) << answer.error.localizedDescription.toStdString();
        // A reply without the list gives an empty one, so an empty result proves something only
        // together with the error check above.
        return answer.reply.toMap().value(QStringLiteral("history")).toList();
    }
};

TEST_F(WalletHistoryServer, OwnMovementsNewestFirstAndPaged) {
    logIn(reader_);
    const qint64 priced = book("春望", QStringLiteral("3.50"));
    const qint64 free = book("赠书", QStringLiteral("0"));
    // Dated at a fixed time in the past, while orders are paid at the present, so the purchase has
    // to come first.
    topUp(reader_, QStringLiteral("own-1"), QStringLiteral("30"), QStringLiteral("2"),
          1'600'000'000);
    const qint64 paid = order(reader_, {priced, free});
    // From here on nothing may be listed: an unpaid order, a paid one that cost nothing, another
    // reader's order and top-up, and a top-up of the device's wallet, which is not the reader's.
    order(reader_, {priced}, false);
    order(reader_, {free});
    order(QStringLiteral("someone_else"), {priced});
    topUp(QStringLiteral("someone_else"), QStringLiteral("other-1"), QStringLiteral("6"),
          QStringLiteral("0"), 1'600'000'100);
    topUp(QString(), QStringLiteral("device-1"), QStringLiteral("6"), QStringLiteral("0"),
          1'600'000'200);

    const QVariantList entries = history();
    ASSERT_EQ(entries.size(), 2);
    const QVariantMap purchase = entries.at(0).toMap();
    EXPECT_EQ(purchase.value(QStringLiteral("order_id")).toLongLong(), paid);
    EXPECT_DOUBLE_EQ(purchase.value(QStringLiteral("recharged_amount")).toDouble(), 3.5);
    EXPECT_EQ(purchase.value(QStringLiteral("desc")).toString(), text("购买春望,赠书"));
    EXPECT_EQ(purchase.value(QStringLiteral("order_status")).toString(), text("已完成"));
    const QVariantMap topUpEntry = entries.at(1).toMap();
    // The key must be absent and not merely null, since AccountInfo takes an entry with a null
    // order_id for a purchase.
    EXPECT_FALSE(topUpEntry.contains(QStringLiteral("order_id")));
    EXPECT_DOUBLE_EQ(topUpEntry.value(QStringLiteral("amount")).toDouble(), 30);
    EXPECT_DOUBLE_EQ(topUpEntry.value(QStringLiteral("returned_amount")).toDouble(), 2);
    EXPECT_EQ(topUpEntry.value(QStringLiteral("created_at_timestamp")).toLongLong(), 1'600'000'000);

    // With one entry a page, page 2 holds the second newest movement, the top-up.
    const QVariantList second =
        history({{QStringLiteral("page"), 2}, {QStringLiteral("count"), 1}});
    ASSERT_EQ(second.size(), 1);
    EXPECT_EQ(second.first().toMap(), topUpEntry);
    // A page past the end is an empty list, not an error.
    EXPECT_TRUE(history({{QStringLiteral("page"), 2}}).isEmpty());
}

// Logged out the device's own wallet and orders are listed.
TEST_F(WalletHistoryServer, VisitorsDeviceMovements) {
    topUp(reader_, QStringLiteral("r-1"), QStringLiteral("30"), QStringLiteral("2"), 1'600'000'000);
    topUp(QString(), QStringLiteral("d-1"), QStringLiteral("6"), QStringLiteral("1"),
          1'600'000'000);
    const qint64 paid = order(QString(), {book("春望", QStringLiteral("2"))});
    const QVariantList entries = history();
    ASSERT_EQ(entries.size(), 2);
    EXPECT_EQ(entries.at(0).toMap().value(QStringLiteral("order_id")).toLongLong(), paid);
    // Both top-ups carry the same time, so the bonus tells them apart: 1 for the device, 2 for the
    // reader.
    EXPECT_DOUBLE_EQ(entries.at(1).toMap().value(QStringLiteral("returned_amount")).toDouble(), 1);
}

TEST_F(WalletHistoryServer, RecordOfOwnPaidExpenseOnly) {
    logIn(reader_);
    const qint64 first = book("春望", QStringLiteral("3.50"));
    const qint64 second = book("登高", QStringLiteral("1"));
    // The books are ordered in the reverse of their creation, so finding the second one first
    // shows that the record keeps the order's own sequence. The total is 1 + 3.50 = 4.5.
    const qint64 paid = order(reader_, {second, first});
    const qint64 unpaid = order(reader_, {first}, false);
    const qint64 foreign = order(QStringLiteral("someone_else"), {first});

    const Answer own = get(QStringLiteral("/orders/%1").arg(paid));
    ASSERT_TRUE(own.error.isNull());
    const QVariantList list = own.reply.toList();
    ASSERT_EQ(list.size(), 1);
    const QVariantMap record = list.first().toMap();
    EXPECT_DOUBLE_EQ(record.value(QStringLiteral("total")).toDouble(), 4.5);
    EXPECT_GT(record.value(QStringLiteral("created_at")).toLongLong(), 0);
    const QVariantList items = record.value(QStringLiteral("order_items")).toList();
    ASSERT_EQ(items.size(), 2);
    const QVariantMap book0 = items.at(0).toMap().value(QStringLiteral("book")).toMap();
    EXPECT_EQ(book0.value(QStringLiteral("bookId")).toLongLong(), second);
    EXPECT_EQ(book0.value(QStringLiteral("title")).toString(), text("登高"));
    EXPECT_DOUBLE_EQ(book0.value(QStringLiteral("price")).toDouble(), 1);

    struct Case {
        QString path;
        qint64 code;
    };
    // Code 2 answers a well-formed id that is no paid expense of the requester, be it foreign,
    // unpaid or unknown; 99999999999 is beyond 32 bits and still counts as well-formed. Code 1
    // answers an id that is not a plain positive number.
    const Case refused[] = {
        {QStringLiteral("/orders/%1").arg(foreign), 2},
        {QStringLiteral("/orders/%1").arg(unpaid), 2},
        {QStringLiteral("/orders/99999999999"), 2},
        {QStringLiteral("/orders/12ab"), 1},
        {QStringLiteral("/orders/-5"), 1},
    };
    for (const Case& c : refused) {
        SCOPED_TRACE(c.path.toStdString());
        const Answer answer = get(c.path);
        EXPECT_TRUE(answer.error.isQVEAPIError());
        EXPECT_EQ(answer.error.code, c.code);
    }
}

// A transaction is recorded once, whichever wallet asks; bad pages are refused.
TEST_F(WalletHistoryServer, RefusedInput) {
    topUp(reader_, QStringLiteral("once"), QStringLiteral("6"), QStringLiteral("0"), 1);
    // Calls the hook directly because topUp() expects success. The wallet differs from the first
    // one, so only the repeated transaction id can clash.
    const auto again = server_.hook("POST", QStringLiteral("/wallet/recharge"),
                                    {owner(QString()),
                                     {QStringLiteral("transaction_id"), QStringLiteral("once")},
                                     {QStringLiteral("amount"), QStringLiteral("6")},
                                     {QStringLiteral("returned"), QStringLiteral("0")}});
    EXPECT_FALSE(again.ok());
    // Nobody is logged in, so this is the device's history: the refused top-up left no entry, and
    // the reader's is not shown.
    EXPECT_TRUE(history().isEmpty());
    // Pages count from 1, a count of 101 is too large, and a page must be a number.
    for (const QVariantMap& parameters :
         {QVariantMap{{QStringLiteral("page"), 0}}, QVariantMap{{QStringLiteral("count"), 101}},
          QVariantMap{{QStringLiteral("page"), QStringLiteral("x")}}}) {
        const Answer answer = get(QStringLiteral("/pay/history"), parameters);
        EXPECT_EQ(answer.error.code, 1);
    }
}

} // namespace
} // namespace historytest
