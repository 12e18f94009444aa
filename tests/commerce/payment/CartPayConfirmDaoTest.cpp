// The order confirmation against the store server: ids joined in order, nothing sent for an
// empty list, the free list sent once (again after a failure), the last paid list's reply
// only, and the reply handed on whole with readers that keep amounts as doubles.

#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/data/BookModel.h"
#include "src/net/RXRequest.h"

#include "tests/commerce/payment/PaymentTestSupport.h"

namespace cartpayconfirmdaotest {

namespace {

using paymenttest::joined;
using paymenttest::PaymentServer;
using paymenttest::Reports;

const QString kConfirm = QStringLiteral("/pay/confirm");

// The DAOs are locals of the test bodies, so they are destroyed before these members. The delegate
// and the server therefore outlive every object that uses them.
class CartPayConfirmDaoTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(server_.isRunning()); }

    // Collects the book_ids field of each confirm request in the server's log. Comparing the whole
    // list checks the number of requests, their order and their contents at once.
    QStringList sentLists() const {
        QStringList lists;
        for (const QVariantMap& fields : server_.sent(kConfirm)) {
            lists << fields.value(QStringLiteral("book_ids")).toString();
        }
        return lists;
    }

    PaymentServer server_;
    Reports reports_;
};

TEST_F(CartPayConfirmDaoTest, IdsAreSentJoinedInTheirOrderAndTheReplyIsReadAsDoubles) {
    // The ids are neither ascending nor descending, so any sorting on the way would show.
    EXPECT_EQ(CartPayConfirmDao::joinedBookIDs({30, 7, 1200}), QStringLiteral("30,7,1200"));
    const qint64 first = server_.book(QStringLiteral("一"), QStringLiteral("300000.07"));
    const qint64 second = server_.book(QStringLiteral("二"), QStringLiteral("0.07"));
    CartPayConfirmDao dao;
    dao.setDelegate(&reports_);
    // The books go in the reverse of the order they were created in. The sent list and the first
    // book of the reply must both keep that order.
    dao.requestPayConfirmWithBookIDs({second, first});
    ASSERT_TRUE(reports_.waitFor(1));
    ASSERT_TRUE(reports_.reports[0].success);
    EXPECT_EQ(sentLists(), QStringList{joined({second, first})});
    const QVariantMap& reply = reports_.reports[0].userInfo;
    EXPECT_EQ(CartPayConfirmDao::orderID(reply).size(), 11);
    // A float would keep 300000.14 as 300000.125.
    EXPECT_EQ(QString::asprintf("%.2f", CartPayConfirmDao::totalPrice(reply)),
              QStringLiteral("300000.14"));
    // Confirming a paid list only creates the order. It does not count as bought yet, which is why
    // boughtBooks is empty below while orderedBooks has both books.
    EXPECT_FALSE(CartPayConfirmDao::isTradeSuccess(reply));
    const auto books = CartPayConfirmDao::orderedBooks(reply);
    ASSERT_EQ(books.size(), 2);
    EXPECT_EQ(books[0]->bookID(), second);
    EXPECT_EQ(books[0]->title(), QStringLiteral("二"));
    // A single book's price is held as a float, so it is compared as one. Only the order's total
    // needs the precision of a double.
    EXPECT_FLOAT_EQ(books[0]->qvPrice(), 0.07f);
    EXPECT_EQ(books[0]->orderID(), CartPayConfirmDao::orderID(reply));
    EXPECT_TRUE(CartPayConfirmDao::boughtBooks(reply).isEmpty());
}

TEST_F(CartPayConfirmDaoTest, AnEmptyListSendsNothingInEitherVariant) {
    CartPayConfirmDao dao;
    dao.setDelegate(&reports_);
    dao.requestPayConfirmWithBookIDs({});
    dao.requestPayConfirmWithFreeBookIDs({});
    testsupport::processEvents();
    EXPECT_FALSE(dao.request()->isRunning());
    EXPECT_FALSE(dao.requestFreeBooks()->isRunning());
    // A call that is sent afterwards is the first the server sees.
    const qint64 book = server_.book(QStringLiteral("三"), QStringLiteral("1"));
    // This makes the negative check firm: had either empty call been sent, the server's log would
    // hold an extra entry besides this one.
    dao.requestPayConfirmWithBookIDs({book});
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_EQ(reports_.reports.size(), 1u);
    EXPECT_EQ(sentLists(), QStringList{QString::number(book)});
}

// Five calls should give three requests: {a,b} fails with code 9, its repeat is swallowed, {a,b}
// goes again and succeeds, a further {a,b} is swallowed, and {b} is sent. The final list
// comparison checks all of this together.
TEST_F(CartPayConfirmDaoTest, AFreeListIsSentOnceAndAgainAfterAFailure) {
    const qint64 a = server_.book(QStringLiteral("免费甲"), QStringLiteral("0"));
    const qint64 b = server_.book(QStringLiteral("免费乙"), QStringLiteral("0"));
    CartPayConfirmDao dao;
    dao.setDelegate(&reports_);
    // Twice in a row: one request.
    ASSERT_TRUE(server_.server.queueFault({{QStringLiteral("path"), kConfirm},
                                           {QStringLiteral("kind"), QStringLiteral("code")},
                                           {QStringLiteral("code"), QStringLiteral("9")},
                                           {QStringLiteral("message"), QStringLiteral("忙")}}));
    dao.requestPayConfirmWithFreeBookIDs({a, b});
    // Called before the test has waited for any answer, so the list must be remembered when it is
    // sent and not only once it is confirmed.
    dao.requestPayConfirmWithFreeBookIDs({a, b});
    ASSERT_TRUE(reports_.waitFor(1));
    EXPECT_FALSE(reports_.reports[0].success);
    EXPECT_EQ(reports_.reports[0].userInfo.value(QStringLiteral("code")).toLongLong(), 9);
    EXPECT_EQ(reports_.reports[0].userInfo.value(QStringLiteral("message")).toString(),
              QStringLiteral("忙"));
    // After the failure the same list goes again, and succeeds.
    dao.requestPayConfirmWithFreeBookIDs({a, b});
    // reports_ is not cleared between steps, so waitFor takes the running total, and the second
    // answer is at index 1.
    ASSERT_TRUE(reports_.waitFor(2));
    EXPECT_TRUE(reports_.reports[1].success);
    EXPECT_TRUE(CartPayConfirmDao::isTradeSuccess(reports_.reports[1].userInfo));
    // Confirmed: not again; another list is.
    dao.requestPayConfirmWithFreeBookIDs({a, b});
    // Book b was already part of the confirmed list, yet this call is sent. What blocks a repeat
    // is the same list, not a book seen before.
    dao.requestPayConfirmWithFreeBookIDs({b});
    ASSERT_TRUE(reports_.waitFor(3));
    testsupport::processEvents();
    EXPECT_EQ(sentLists(), (QStringList{joined({a, b}), joined({a, b}), joined({b})}));
    EXPECT_EQ(reports_.reports.size(), 3u);
}

TEST_F(CartPayConfirmDaoTest, RepliesReachTheDelegateAsTheyCame) {
    const qint64 book = server_.book(QStringLiteral("四"), QStringLiteral("2"));
    // A body without a code counts as success. The code and message columns are compared only in
    // the failure rows, so their values in the first row have no effect.
    const struct {
        const char* body;
        bool success;
        qint64 code;
        const char* message;
    } cases[] = {
        {"{}", true, 0, ""},            // no "order": handed on unchanged
        {"{\"code\":5}", false, 5, ""}, // a failure without text: ""
        {"{\"code\":7,\"message\":\"sold out\"}", false, 7, "sold out"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.body);
        // A fresh recorder and DAO for each row keep waitFor(1) and index 0 tied to this row's
        // answer.
        Reports reports;
        CartPayConfirmDao dao;
        dao.setDelegate(&reports);
        ASSERT_TRUE(server_.answer(kConfirm, QString::fromLatin1(c.body)));
        dao.requestPayConfirmWithBookIDs({book});
        ASSERT_TRUE(reports.waitFor(1));
        EXPECT_EQ(reports.reports[0].success, c.success);
        if (c.success) {
            EXPECT_TRUE(reports.reports[0].userInfo.isEmpty());
            // The readers must also cope with a reply that has no order in it and give an empty
            // list.
            EXPECT_TRUE(CartPayConfirmDao::orderedBooks(reports.reports[0].userInfo).isEmpty());
        } else {
            EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("code")).toLongLong(),
                      c.code);
            EXPECT_EQ(reports.reports[0].userInfo.value(QStringLiteral("message")).toString(),
                      QString::fromUtf8(c.message));
        }
    }
}

TEST_F(CartPayConfirmDaoTest, ASecondPaidConfirmationDropsTheFirstExchange) {
    const qint64 first = server_.book(QStringLiteral("五"), QStringLiteral("1"));
    const qint64 second = server_.book(QStringLiteral("六"), QStringLiteral("2"));
    CartPayConfirmDao dao;
    dao.setDelegate(&reports_);
    ASSERT_TRUE(server_.hold(kConfirm));
    dao.requestPayConfirmWithBookIDs({first});
    // Waits until the first request is at the server. Without this the second call could replace
    // one that had never left, and no late reply would be tested.
    ASSERT_TRUE(server_.heldArrived());
    dao.requestPayConfirmWithBookIDs({second});
    // This report arrives while the first request is still held, so it can only belong to the
    // second list.
    ASSERT_TRUE(reports_.waitFor(1));
    server_.release();
    testsupport::processEvents();
    // Both requests must be in the log before the count is checked. By then the first has been let
    // go, and its late reply must not have added a second report.
    EXPECT_TRUE(testsupport::waitUntil([&] { return server_.sent(kConfirm).size() == 2; }, 15000));
    testsupport::processEvents();
    ASSERT_EQ(reports_.reports.size(), 1u);
    const auto books = CartPayConfirmDao::orderedBooks(reports_.reports[0].userInfo);
    ASSERT_EQ(books.size(), 1);
    EXPECT_EQ(books[0]->bookID(), second);
}

TEST_F(CartPayConfirmDaoTest, AReplyAfterTheObjectWentReachesNobody) {
    const qint64 book = server_.book(QStringLiteral("七"), QStringLiteral("1"));
    ASSERT_TRUE(server_.hold(kConfirm));
    {
        // The block destroys the DAO while its request is held at the server. reports_ lives on,
        // so a reply that still got through would be recorded.
        CartPayConfirmDao dao;
        dao.setDelegate(&reports_);
        dao.requestPayConfirmWithBookIDs({book});
        ASSERT_TRUE(server_.heldArrived());
    }
    server_.release();
    // The held request is answered (and logged) on release; its reply finds no one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.sent(kConfirm).size() == 1; }, 15000));
    // The condition is never true, so this simply keeps events running for the full 300, giving a
    // stray reply time to show up. The result is ignored on purpose.
    testsupport::waitUntil([] { return false; }, 300);
    EXPECT_TRUE(reports_.reports.empty());
}

} // namespace

} // namespace cartpayconfirmdaotest
