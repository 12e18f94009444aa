// The sendable-orders request and the store server's gift road: which gift orders can still be
// sent, a fetch that replaces the one before, a refused reply; the gift payment, the gift page
// (HTTPS, the buyer's own order only), its claim link (a token, never the order id) and the
// one claim it grants, and a gift order confirmed for a book the buyer owns.

#include "src/commerce/gifts/SendableOrdersDao.h"
#include "src/net/RXRequest.h"

#include "platform/core/Json.h"
#include "platform/net/HttpClient.h"

#include "tests/commerce/sendbook/SendBookTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace sendbookservertest {

namespace {

using namespace sendbooktest;

const QString kBuyer = QStringLiteral("giftbuyer");
const QString kFriend = QStringLiteral("giftfriend");

struct Page {
    int status = 0;
    QString body;
};

// A page of the store server, as the app's HTTP client (with its cookies) fetches it.
Page fetch(const QUrl& address, const QByteArray& form = {}) {
    platform::HttpRequest request(address, form.isEmpty() ? platform::HttpMethod::Get
                                                          : platform::HttpMethod::Post);
    if (!form.isEmpty()) {
        request.setRawBody(form, "application/x-www-form-urlencoded");
    }
    const auto reply = platform::HttpClient::shared().sendAndWait(std::move(request));
    return {reply.statusCode, QString::fromUtf8(reply.body)};
}

// The text between `start` and the next `end` of a page.
QString between(const QString& page, const QString& start, const QString& end) {
    const qsizetype at = page.indexOf(start);
    return at < 0 ? QString() : page.mid(at + start.size()).section(end, 0, 0);
}

class SendBookServer : public SendBookServerTest {
protected:
    QUrl giftPage(qint64 orderId, bool https = true) const {
        QUrl url = https ? server_.store.httpsUrl() : server_.store.httpUrl();
        url.setPath(QStringLiteral("/buySendBook/buySendBook_toPage.action"));
        url.setQuery(QStringLiteral("client=iphone&send_order_id=%1").arg(orderId));
        return url;
    }
    // Fetches the list for the book and waits for the outcome the block is handed.
    std::optional<QVariantList> sendable(SendableOrdersDao& dao, qint64 bookId) {
        bool done = false;
        std::optional<QVariantList> outcome;
        dao.setCompleteBlock([&](const std::optional<QVariantList>& list) {
            done = true;
            outcome = list;
        });
        dao.fetchOrderListWithBookID(bookId);
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 15000));
        return outcome;
    }
    // Pays the order from the wallet as a gift; the reply.
    QVariantMap payAsGift(qint64 orderId) {
        auto request =
            RXRequest::initWithMethod(RXRequest::POST, QStringLiteral("/pay/purchase.json"));
        request->setParameters({{QStringLiteral("order_id"), QString::number(orderId)},
                                {QStringLiteral("businessType"), 2}});
        QVariantMap reply;
        bool done = false;
        request->setCompletionBlock([&](const QString& body) {
            reply = platform::Json::parse(body.toUtf8()).value.toMap();
            done = true;
        });
        request->setDetailedfailsBlock([&](const QVariantMap& failed) {
            reply = failed;
            done = true;
        });
        request->setFailBlock([&](const QString&, qint64) { done = true; });
        request->start();
        EXPECT_TRUE(testsupport::waitUntil([&] { return done; }, 15000));
        return reply;
    }
};

} // namespace

TEST_F(SendBookServer, OnlyTheBuyersPaidGiftsOfTheBookThatCanStillBeSentAreListed) {
    const qint64 book = server_.book(QStringLiteral("送人的书"), QStringLiteral("5"));
    const qint64 other = server_.book(QStringLiteral("别的书"), QStringLiteral("5"));
    const qint64 unsent = placeOrder(kBuyer, book, true);
    const qint64 again = placeOrder(kBuyer, book, true);
    setGiftState(again, 3);
    const qint64 waiting = placeOrder(kBuyer, book, true);
    setGiftState(waiting, 1);
    const qint64 claimed = placeOrder(kBuyer, book, true);
    setGiftState(claimed, 2, kFriend);
    placeOrder(kBuyer, book, true, false); // not paid
    placeOrder(kBuyer, book, false);       // no gift
    placeOrder(kBuyer, other, true);       // another book
    placeOrder(kFriend, book, true);       // another buyer
    logIn(kBuyer);
    SendableOrdersDao dao;
    paymenttest::Reports reports;
    dao.setDelegate(&reports);
    const auto list = sendable(dao, book);
    ASSERT_TRUE(list.has_value());
    QList<qint64> ids;
    for (const QVariant& entry : *list) {
        ids.append(SendableOrdersDao::orderIdOf(entry));
    }
    std::sort(ids.begin(), ids.end());
    EXPECT_EQ(ids, (QList<qint64>{unsent, again}));
    EXPECT_TRUE(dao.finishedLoadData());
    ASSERT_EQ(reports.reports.size(), 1u);
    EXPECT_TRUE(reports.reports[0].success);
    // The block is one-shot: a later fetch without one reports to the delegate only.
    EXPECT_FALSE(dao.completeBlock());
    const auto empty = sendable(dao, other);
    ASSERT_TRUE(empty.has_value());
    EXPECT_EQ(empty->size(), 1);
}

TEST_F(SendBookServer, AFetchReplacesTheOneBeforeAndARefusedReplyLeavesTheListUnloaded) {
    const qint64 first = server_.book(QStringLiteral("甲"), QStringLiteral("2"));
    const qint64 second = server_.book(QStringLiteral("乙"), QStringLiteral("2"));
    const qint64 order = placeOrder(kBuyer, second, true);
    logIn(kBuyer);
    SendableOrdersDao dao;
    int calls = 0;
    std::optional<QVariantList> outcome;
    dao.setCompleteBlock([&](const std::optional<QVariantList>& list) {
        ++calls;
        outcome = list;
    });
    dao.fetchOrderListWithBookID(first);
    dao.fetchOrderListWithBookID(second);
    ASSERT_TRUE(testsupport::waitUntil([&] { return calls > 0; }, 15000));
    testsupport::processEvents();
    EXPECT_EQ(calls, 1) << "the first fetch was cancelled without a word";
    ASSERT_TRUE(outcome.has_value());
    ASSERT_EQ(outcome->size(), 1);
    EXPECT_EQ(SendableOrdersDao::orderIdOf(outcome->first()), order);

    const struct {
        const char* kind;
        const char* field;
        const char* value;
    } refusals[] = {{"code", "code", "1"}, {"drop", "", ""}};
    for (const auto& refusal : refusals) {
        SCOPED_TRACE(refusal.kind);
        testsupport::StoreServer::Fields fault{
            {QStringLiteral("function"), QString::fromLatin1(SendableOrdersDao::kFunctionId)},
            {QStringLiteral("kind"), QString::fromLatin1(refusal.kind)},
            {QStringLiteral("times"), QStringLiteral("3")}};
        if (*refusal.field) {
            fault.append({QString::fromLatin1(refusal.field), QString::fromLatin1(refusal.value)});
        }
        ASSERT_TRUE(server_.store.queueFault(fault));
        bool done = false;
        dao.setCompleteBlock([&](const std::optional<QVariantList>& list) {
            done = true;
            outcome = list;
        });
        dao.fetchOrderListWithBookID(second);
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 30000));
        EXPECT_FALSE(outcome.has_value());
        EXPECT_FALSE(dao.finishedLoadData());
    }
    // A visitor is asked to log in and gets no list.
    logOut();
    EXPECT_FALSE(sendable(dao, second).has_value());
}

TEST_F(SendBookServer, TheGiftPageIsTheBuyersOwnOverHttpsAndItsLinkCarriesAClaimToken) {
    const qint64 book = server_.book(QStringLiteral("好书"), QStringLiteral("8"));
    const qint64 order = placeOrder(kBuyer, book, true);
    const qint64 ordinary = placeOrder(kBuyer, book, false);

    logIn(kFriend);
    EXPECT_EQ(fetch(giftPage(order)).status, 404) << "another user's gift page is refused";
    logIn(kBuyer);
    EXPECT_EQ(fetch(giftPage(order, false)).status, 403) << "plain HTTP is refused";
    EXPECT_EQ(fetch(giftPage(ordinary)).status, 404) << "an order that is no gift has none";
    const Page page = fetch(giftPage(order));
    ASSERT_EQ(page.status, 200);
    EXPECT_TRUE(page.body.contains(QStringLiteral("PageUtil")));
    QStringList words;
    QString shareUrl;
    for (const char* id : {"wxsession", "wxtimeline", "weibo", "sms"}) {
        const QString href = between(page.body, QStringLiteral("id=\"%1\"").arg(QLatin1String(id)),
                                     QStringLiteral(">"));
        const QUrl link(between(href, QStringLiteral("href=\""), QStringLiteral("\""))
                            .replace(QStringLiteral("&amp;"), QStringLiteral("&")));
        ASSERT_EQ(link.scheme(), QStringLiteral("zurozad.oruzoza")) << href.toStdString();
        words << link.path().section(u'/', -1);
        const QVariantMap data =
            platform::Json::parse(
                QUrl::fromPercentEncoding(link.query(QUrl::FullyEncoded).mid(5).toUtf8()).toUtf8())
                .value.toMap();
        EXPECT_EQ(data.value(QStringLiteral("bookName")).toString(), QStringLiteral("好书"));
        EXPECT_EQ(data.value(QStringLiteral("ebookId")).toLongLong(), book);
        shareUrl = data.value(QStringLiteral("shareUrl")).toString();
    }
    EXPECT_EQ(words,
              (QStringList{QStringLiteral("sendToWXSession"), QStringLiteral("sendToWXTimeline"),
                           QStringLiteral("sendToWeibo"), QStringLiteral("sendToSms")}));
    ASSERT_FALSE(shareUrl.isEmpty());
    EXPECT_FALSE(shareUrl.contains(QString::number(order))) << "the link names no order id";
    EXPECT_EQ(QUrl(shareUrl).path(), QStringLiteral("/buySendBook/claim.action"));

    // The claim: a login first; the buyer cannot take it; a friend takes it once.
    const QString token = QUrl(shareUrl).query().section(u'=', 1);
    const QByteArray claim = "token=" + token.toLatin1() + "&claim=1";
    // The claim page's form posts to the page without the query.
    QUrl claimPage(shareUrl);
    claimPage.setQuery(QString());
    logOut();
    EXPECT_EQ(fetch(claimPage, claim).status, 401);
    logIn(kBuyer);
    EXPECT_TRUE(fetch(claimPage, claim).body.contains(text("这是你送出的礼包")));
    logIn(kFriend);
    const Page opened = fetch(QUrl(shareUrl));
    EXPECT_TRUE(opened.body.contains(QStringLiteral("id=\"claim\"")));
    EXPECT_TRUE(fetch(claimPage, claim).body.contains(text("领取成功")));
    EXPECT_TRUE(fetch(claimPage, claim).body.contains(text("你已领取这本书")));
    logIn(QStringLiteral("giftlate"));
    EXPECT_TRUE(fetch(claimPage, claim).body.contains(text("礼包已被领取")));
    QUrl forged(shareUrl);
    forged.setQuery(QStringLiteral("token=") + QString(32, u'0'));
    EXPECT_EQ(fetch(forged).status, 404);
    // The buyer's page shows the claimed state; the list no longer offers the order.
    logIn(kBuyer);
    EXPECT_EQ(between(fetch(giftPage(order)).body, QStringLiteral("<p id=\"state\">"),
                      QStringLiteral("<")),
              QStringLiteral("2"));
    SendableOrdersDao dao;
    const auto list = sendable(dao, book);
    ASSERT_TRUE(list.has_value());
    EXPECT_TRUE(list->isEmpty());
}

TEST_F(SendBookServer, AGiftPaymentIsDecidedByTheServersLedger) {
    const qint64 book = server_.book(QStringLiteral("礼物"), QStringLiteral("12.5"));
    logIn(kBuyer);
    server_.setBalance(QStringLiteral("20"), kBuyer);
    // A gift of a book the buyer owns is ordered all the same.
    const qint64 owned = placeOrder(kBuyer, book, false);
    Q_UNUSED(owned);
    QVariantMap confirmed;
    {
        auto request = RXRequest::initWithMethod(RXRequest::POST, QStringLiteral("/pay/confirm"));
        request->setParameters({{QStringLiteral("book_ids"), QString::number(book)},
                                {QStringLiteral("businessType"), 2}});
        bool done = false;
        request->setCompletionBlock([&](const QString& body) {
            confirmed = platform::Json::parse(body.toUtf8()).value.toMap();
            done = true;
        });
        request->setFailBlock([&](const QString&, qint64) { done = true; });
        request->start();
        ASSERT_TRUE(testsupport::waitUntil([&] { return done; }, 15000));
    }
    const qint64 orderId =
        confirmed.value(QStringLiteral("order")).toMap().value(QStringLiteral("id")).toLongLong();
    ASSERT_GT(orderId, 0) << platform::Json::serialize(confirmed).value.toStdString();

    const QVariantMap paid = payAsGift(orderId);
    EXPECT_EQ(paid.value(QStringLiteral("qv_order_id")).toLongLong(), orderId);
    EXPECT_DOUBLE_EQ(paid.value(QStringLiteral("total")).toDouble(), 12.5);
    EXPECT_DOUBLE_EQ(paid.value(QStringLiteral("balance")).toDouble(), 7.5);
    // Paid once: the second answers 42 with the paid order and takes nothing more.
    const QVariantMap second = payAsGift(orderId);
    EXPECT_EQ(second.value(QStringLiteral("code")).toString(), QStringLiteral("42"));
    EXPECT_EQ(second.value(QStringLiteral("qv_order_id")).toLongLong(), orderId);
    // Another buyer's order is no order at all.
    logIn(kFriend);
    server_.setBalance(QStringLiteral("100"), kFriend);
    EXPECT_EQ(payAsGift(orderId).value(QStringLiteral("code")).toString(), QStringLiteral("40"));
    // A short balance answers 41 whatever the client believes.
    const qint64 dear = placeOrder(kFriend, book, false, false);
    server_.setBalance(QStringLiteral("3"), kFriend);
    const QVariantMap short41 = payAsGift(dear);
    EXPECT_EQ(short41.value(QStringLiteral("code")).toString(), QStringLiteral("41"));
    EXPECT_DOUBLE_EQ(short41.value(QStringLiteral("balance")).toDouble(), 3);
    // The paid gift is now listed for its buyer.
    logIn(kBuyer);
    SendableOrdersDao dao;
    const auto list = sendable(dao, book);
    ASSERT_TRUE(list.has_value());
    ASSERT_EQ(list->size(), 1);
    EXPECT_EQ(SendableOrdersDao::orderIdOf(list->first()), orderId);
}

} // namespace sendbookservertest
