// The order lists ("foLianOneMonthOrderList", "foLianBeforeOneMonthOrderList"), an order's
// books ("foLianOrderDetailList"), binding a visitor's orders at the first login, the
// customer-service chat page and the order hooks: each requester sees only its own orders,
// split by age and paged newest first; bad input answers "1" and changes nothing.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QFile>
#include <QtCore/QRegularExpression>

#include <httplib.h>

namespace orderapitest {

namespace {

using storeservertest::Answer;
using storeservertest::deviceFields;
using storeservertest::encodeForm;
using storeservertest::Fields;

// These ids are passed as the functionId of function(). As plain char arrays they fit its const
// char* parameter and the case table near the end, which streams them into failure messages.
constexpr char kOneMonth[] = "foLianOneMonthOrderList";
constexpr char kBeforeOneMonth[] = "foLianBeforeOneMonthOrderList";
constexpr char kDetail[] = "foLianOrderDetailList";

// A case builds a Requester with user() or visitor(), creates books and orders through the
// server's hooks, then reads them back through the gateway with the same Requester. The server
// outlives a single case, so isolation rests on the names from caseName(): an order placed for a
// reused pin or device would turn up in another case's lists.
class OrderApiTest : public storeservertest::StoreServerTest {
protected:
    // A name of this case's own, so the suite's one server keeps the cases apart.
    static QString caseName(const char* suffix = "") {
        // The test name is cut to 40 characters before the suffix goes on, so suffixes still tell
        // requesters apart under a long name: BadPagesSizesAndIdsAnswerOneAndChangeNothing becomes
        // "ordBadPagesSizesAndIdsAnswerOneAndChangeNot". Two tests of this suite that share their
        // first 40 characters would share names too. It needs a running test, since
        // current_test_info() is null outside one.
        return QStringLiteral("ord") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .left(40) +
               QString::fromLatin1(suffix);
    }

    // A signed-in user (cookie and pin) or a visitor's device.
    struct Requester {
        // Emptiness is what place() branches on: an empty pin files the order under the device,
        // otherwise under the user name.
        QString pin; // empty for a visitor
        QString device;
        // Empty for a visitor; function() passes it on as it is, so the same call serves both
        // kinds of requester.
        QByteArray cookie;
    };
    // Each call signs in again, so keep the returned Requester instead of calling user() twice for
    // the same person.
    static Requester user(const char* suffix = "") {
        const QString pin = caseName(suffix);
        return {pin, pin + QStringLiteral("-device"), signIn(pin)};
    }
    // The device name is built just as in user(), so a visitor and a user with the same suffix
    // share a device.
    static Requester visitor(const char* suffix = "") {
        return {QString(), caseName(suffix) + QStringLiteral("-device"), {}};
    }

    // A gateway call of the requester with `body` as the JSON "body".
    static Answer function(const char* functionId, const Requester& who, const QVariantMap& body) {
        Fields fields = deviceFields(who.device);
        // The map is sent as one JSON text in a single form field beside the device fields, so
        // numbers and strings in `body` keep their JSON types up to the server.
        fields.append(
            {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return postFunction(QString::fromLatin1(functionId), fields, who.cookie);
    }
    // Pages count from 1. Both values are integers here, so a case that needs a missing, textual
    // or fractional one calls function() directly.
    static Answer list(const char* functionId, const Requester& who, qint64 page = 1,
                       qint64 size = 20) {
        return function(
            functionId, who,
            {{QStringLiteral("currentPage"), page}, {QStringLiteral("pageSize"), size}});
    }
    // Keeps the answer's order, which lets callers compare sequence as well as content. An answer
    // without a resultList gives an empty list, the same as an empty page.
    static QStringList ids(const Answer& answer) {
        QStringList found;
        for (const QVariant& order : answer.json.value(QStringLiteral("resultList")).toList()) {
            found.append(order.toMap().value(QStringLiteral("orderId")).toString());
        }
        return found;
    }

    // An order of those books placed through the hook; answers its id.
    static QString place(const Requester& who, const QList<qint64>& books, Fields extra = {}) {
        QStringList parts;
        for (const qint64 id : books) {
            parts.append(QString::number(id));
        }
        extra.append({who.pin.isEmpty() ? QStringLiteral("device_id") : QStringLiteral("user_name"),
                      who.pin.isEmpty() ? who.device : who.pin});
        extra.append({QStringLiteral("book_ids"), parts.join(u',')});
        const auto reply = server().hook("POST", QStringLiteral("/orders/place"), extra);
        // EXPECT and not ASSERT, because a fatal assertion can't be used in a function that
        // returns a value. After a failure the case runs on with whatever id the reply held,
        // possibly an empty one.
        EXPECT_TRUE(reply.ok()) << reply.body.toStdString();
        return reply.json.value(QStringLiteral("order_id")).toString();
    }
    // Reports the outcome instead of expecting success, so that one case can assert it and another
    // can check that an unknown order is refused.
    static bool age(const QString& orderId, int days) {
        return server()
            .hook("POST", QStringLiteral("/orders/age"),
                  {{QStringLiteral("order_id"), orderId},
                   {QStringLiteral("days"), QString::number(days)}})
            .ok();
    }
    // Takes two steps: the book is added first, and its new id is then needed to set the price.
    // The price stays text, so "12.5" reaches the hook exactly as written.
    static qint64 book(const char* title, const char* price) {
        const qint64 id =
            server().addCatalogueBook(QString::fromUtf8(title), QStringLiteral("某作者"));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(server()
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("price"), QString::fromLatin1(price)}})
                        .ok());
        return id;
    }
};

TEST_F(OrderApiTest, ListsSplitByAgeNewestFirstPagedAndOnlyTheRequestersOwn) {
    const qint64 first = book("订单书一", "12.5");
    const qint64 second = book("订单书二", "3");
    const Requester buyer = user();
    // The two old orders are placed in the opposite sequence to their ages: `old` comes first but
    // is 40 days old, `older` comes second at 45. Expecting {old, older} therefore proves sorting
    // by date, as sorting by latest placement would give the reverse.
    const QString old = place(buyer, {first});
    ASSERT_TRUE(age(old, 40));
    const QString older = place(buyer, {second});
    ASSERT_TRUE(age(older, 45));
    // Here the order is dated back while being placed, without a later call to age().
    const QString recent =
        place(buyer, {first, second}, {{QStringLiteral("days_ago"), QStringLiteral("2")}});
    const QString today = place(buyer, {second}, {{QStringLiteral("paid"), QStringLiteral("0")}});
    // Somebody else's orders never show.
    place(user("other"), {first});

    const Answer month = list(kOneMonth, buyer);
    ASSERT_EQ(month.code(), QStringLiteral("0")) << month.body.toStdString();
    EXPECT_EQ(ids(month), (QStringList{today, recent}));
    EXPECT_EQ(ids(list(kBeforeOneMonth, buyer)), (QStringList{old, older}));
    // Pages of one.
    EXPECT_EQ(ids(list(kOneMonth, buyer, 2, 1)), (QStringList{recent}));
    // Two orders at one per page fill pages 1 and 2, so page 3 lies past the end and lists
    // nothing.
    EXPECT_TRUE(ids(list(kOneMonth, buyer, 3, 1)).isEmpty());

    const QVariantList entries = month.json.value(QStringLiteral("resultList")).toList();
    // The positions follow the sequence checked above: `today`, placed with paid=0, comes first
    // and `recent` second.
    const QVariantMap unpaid = entries.at(0).toMap();
    const QVariantMap paid = entries.at(1).toMap();
    // Eleven digits can exceed 32 bits, which is why the detail calls convert ids with
    // toLongLong().
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{11}$")).match(recent).hasMatch());
    EXPECT_EQ(unpaid.value(QStringLiteral("orderStatus")).toInt(), 1);
    EXPECT_EQ(paid.value(QStringLiteral("orderStatus")).toInt(), 16);
    // The price is the sum over the order's books: 12.5 + 3 = 15.5.
    EXPECT_DOUBLE_EQ(paid.value(QStringLiteral("price")).toDouble(), 15.5);
    EXPECT_EQ(paid.value(QStringLiteral("orderMode")).toInt(), 0);
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\d \\d\\d:\\d\\d:\\d\\d$"))
                    .match(paid.value(QStringLiteral("orderTime")).toString())
                    .hasMatch());
    // The order holds two books but shows one cover, that of the book named first when it was
    // placed. Only the end of the address is compared, so the server's host and port don't matter.
    EXPECT_TRUE(paid.value(QStringLiteral("imgUrl"))
                    .toString()
                    .endsWith(QStringLiteral("/catalogue/cover?id=%1").arg(first)));
}

// The guest and the account share one device, so who owns an order has to be told by the pin and
// not by the device alone.
TEST_F(OrderApiTest, AVisitorsOrdersAreTheDevicesAndTheFirstLoginBindsThemWithTheirBooks) {
    const qint64 bought = book("游客书", "2");
    const Requester guest = visitor();
    const QString paid = place(guest, {bought});
    const QString waiting = place(guest, {bought}, {{QStringLiteral("paid"), QStringLiteral("0")}});
    EXPECT_EQ(ids(list(kOneMonth, guest)), (QStringList{waiting, paid}));
    EXPECT_TRUE(ids(list(kOneMonth, visitor("elsewhere"))).isEmpty());

    // The account that logs in on the device binds them: listed as its own, the paid order's
    // book bought and in today's orders, and the device's list empty.
    const Requester account{caseName("acc"), guest.device, signIn(caseName("acc"))};
    // Logging in on the device isn't enough: until the bind call below, the account's list stays
    // empty although its device has two orders.
    EXPECT_TRUE(ids(list(kOneMonth, account)).isEmpty());
    // The identity goes into both the query and the form; the form also carries device_id, naming
    // the device whose orders are to move.
    const Fields identity =
        Fields{{QStringLiteral("qv_user_name"), account.pin}} + deviceFields(account.device);
    const Answer bound =
        post("/community/orders/bind_thumb_orders?" + encodeForm(identity),
             encodeForm(Fields{{QStringLiteral("device_id"), account.device}} + identity),
             account.cookie);
    ASSERT_EQ(bound.code(), QStringLiteral("0")) << bound.body.toStdString();
    // Both the paid and the unpaid order move, hence 2.
    EXPECT_EQ(bound.json.value(QStringLiteral("bound")).toInt(), 2);
    EXPECT_EQ(ids(list(kOneMonth, account)), (QStringList{waiting, paid}));
    EXPECT_TRUE(ids(list(kOneMonth, guest)).isEmpty());
    const Answer todays = function("todayBuyedEbookOrderList", account, {});
    const QVariantList books = todays.json.value(QStringLiteral("resultList")).toList();
    // Both bound orders contain the same book, yet it must be listed once.
    ASSERT_EQ(books.size(), 1) << todays.body.toStdString();
    EXPECT_EQ(books.front().toMap().value(QStringLiteral("bookId")).toLongLong(), bought);

    // Binding again moves nothing more.
    const Answer again =
        post("/community/orders/bind_thumb_orders?" + encodeForm(identity),
             encodeForm(Fields{{QStringLiteral("device_id"), account.device}} + identity),
             account.cookie);
    EXPECT_EQ(again.json.value(QStringLiteral("bound")).toInt(), 0);
    // A repeated bind must not add the book a second time either.
    EXPECT_EQ(function("todayBuyedEbookOrderList", account, {})
                  .json.value(QStringLiteral("resultList"))
                  .toList()
                  .size(),
              1);
}

TEST_F(OrderApiTest, TheDetailListsTheOwnOrdersBooksAndAnybodyElsesIsNotFound) {
    const qint64 first = book("详情书一", "1.25");
    const qint64 second = book("详情书二", "0");
    const Requester buyer = user();
    // The books go in with `second` ahead of `first`, the reverse of how they were created, so the
    // checks on positions 0 and 1 show that the lines keep the order's own sequence.
    const QString orderId = place(buyer, {second, first});
    const QVariantMap body{{QStringLiteral("orderId"), orderId.toLongLong()},
                           {QStringLiteral("pageSize"), 1}};

    const Answer own = function(kDetail, buyer, body);
    ASSERT_EQ(own.code(), QStringLiteral("0")) << own.body.toStdString();
    const QVariantList lines = own.json.value(QStringLiteral("resultList")).toList();
    // Both books come back although the request says pageSize 1, so that value doesn't cut the
    // list here. The ASSERT also guards the at(1) below.
    ASSERT_EQ(lines.size(), 2);
    const QVariantMap line = lines.at(1).toMap();
    EXPECT_EQ(lines.at(0).toMap().value(QStringLiteral("bookId")).toLongLong(), second);
    EXPECT_EQ(line.value(QStringLiteral("bookId")).toLongLong(), first);
    EXPECT_EQ(line.value(QStringLiteral("name")).toString(), QStringLiteral("详情书一"));
    EXPECT_EQ(line.value(QStringLiteral("author")).toString(), QStringLiteral("某作者"));
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("price")).toDouble(), 1.25);
    EXPECT_EQ(line.value(QStringLiteral("orderId")).toString(), orderId);
    EXPECT_EQ(line.value(QStringLiteral("orderStatus")).toInt(), 16);
    // The claimer's name belongs to a claimed gift; an ordinary order leaves the key out
    // altogether instead of sending it empty.
    EXPECT_FALSE(line.contains(QStringLiteral("acceptNickName")));

    // A signed-in stranger and a visitor get the same answer, "2" with no list. That differs from
    // the "1" given for a malformed id, as this id is well formed and exists.
    for (const Requester& stranger : {user("stranger"), visitor("stranger")}) {
        const Answer foreign = function(kDetail, stranger, body);
        EXPECT_EQ(foreign.code(), QStringLiteral("2")) << foreign.body.toStdString();
        EXPECT_FALSE(foreign.json.contains(QStringLiteral("resultList")));
    }
}

TEST_F(OrderApiTest, AGiftOrderCarriesItsStateAndClaimer) {
    const qint64 gift = book("礼物书", "6");
    const Requester giver = user();
    const QString orderId =
        place(giver, {gift}, {{QStringLiteral("order_mode"), QStringLiteral("6")}});
    // A null claimer leaves the field out of the request. The raw reply is returned so that
    // callers can check either a refusal's code or success.
    const auto state = [&](const char* sent, const char* claimer) {
        Fields fields{{QStringLiteral("order_id"), orderId},
                      {QStringLiteral("sent_status"), QString::fromLatin1(sent)}};
        if (claimer) {
            fields.append({QStringLiteral("claimer"), QString::fromLatin1(claimer)});
        }
        return server().hook("POST", QStringLiteral("/orders/gift-state"), fields);
    };
    // A claimer goes only with the claimed state; only gift orders move.
    EXPECT_EQ(state("2", nullptr).json.value(QStringLiteral("code")).toString(), u"1");
    EXPECT_EQ(state("1", "someone").json.value(QStringLiteral("code")).toString(), u"1");
    // The two refused calls above must leave the order unsent for this step to start from; state
    // "1" is sent, and "2" below is claimed.
    ASSERT_TRUE(state("1", nullptr).ok());
    QVariantMap entry =
        list(kOneMonth, giver).json.value(QStringLiteral("resultList")).toList().front().toMap();
    EXPECT_EQ(entry.value(QStringLiteral("orderMode")).toInt(), 6);
    EXPECT_EQ(entry.value(QStringLiteral("sentStatus")).toInt(), 1);
    // The giver does not hold the book sent away.
    EXPECT_TRUE(function("todayBuyedEbookOrderList", giver, {})
                    .json.value(QStringLiteral("resultList"))
                    .toList()
                    .isEmpty());

    // The same state was refused earlier without a claimer; with one it goes through.
    ASSERT_TRUE(state("2", "ordclaimer").ok());
    const Answer detail = function(
        kDetail, giver,
        {{QStringLiteral("orderId"), orderId.toLongLong()}, {QStringLiteral("pageSize"), 1}});
    const QVariantMap line =
        detail.json.value(QStringLiteral("resultList")).toList().front().toMap();
    EXPECT_EQ(line.value(QStringLiteral("sentStatus")).toInt(), 2);
    EXPECT_EQ(line.value(QStringLiteral("acceptNickName")).toString(),
              QStringLiteral("ordclaimer"));
    // The claim time has a "T" between date and time, unlike orderTime in the lists, which has a
    // space.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^\\d{4}-\\d\\d-\\d\\dT\\d\\d:\\d\\d:\\d\\d$"))
                    .match(line.value(QStringLiteral("acceptTime")).toString())
                    .hasMatch())
        << line.value(QStringLiteral("acceptTime")).toString().toStdString();
}

TEST_F(OrderApiTest, BadPagesSizesAndIdsAnswerOneAndChangeNothing) {
    const qint64 kept = book("坏输入书", "1");
    const Requester buyer = user();
    const QString orderId = place(buyer, {kept});
    // Each row breaks one thing: a page that is zero, text or missing, a size of 0, 101 or 2.5, or
    // an order id that is text, zero, missing or twelve digits long where real ids have eleven.
    const struct {
        const char* function;
        QVariantMap body;
    } cases[] = {
        {kOneMonth, {{QStringLiteral("currentPage"), 0}, {QStringLiteral("pageSize"), 20}}},
        {kOneMonth,
         {{QStringLiteral("currentPage"), QStringLiteral("x")}, {QStringLiteral("pageSize"), 20}}},
        {kOneMonth, {{QStringLiteral("pageSize"), 20}}},
        {kBeforeOneMonth, {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 0}}},
        {kBeforeOneMonth, {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 101}}},
        {kBeforeOneMonth, {{QStringLiteral("currentPage"), 1}, {QStringLiteral("pageSize"), 2.5}}},
        {kDetail,
         {{QStringLiteral("orderId"), QStringLiteral("abc")}, {QStringLiteral("pageSize"), 1}}},
        {kDetail, {{QStringLiteral("orderId"), 0}, {QStringLiteral("pageSize"), 1}}},
        {kDetail, {{QStringLiteral("orderId"), 123456789012LL}, {QStringLiteral("pageSize"), 1}}},
        {kDetail, {{QStringLiteral("pageSize"), 1}}},
    };
    // The rows go through function() because list() could not express them. The function name is
    // streamed to show which row failed, as the loop doesn't stop at a failure.
    for (const auto& row : cases) {
        const Answer answer = function(row.function, buyer, row.body);
        EXPECT_EQ(answer.code(), QStringLiteral("1"))
            << row.function << ' ' << answer.body.toStdString();
    }
    // The one valid order is still listed, alone, after all the refused requests.
    EXPECT_EQ(ids(list(kOneMonth, buyer)), (QStringList{orderId}));
    // Hooks refuse what they cannot do.
    EXPECT_FALSE(age(QStringLiteral("99999999998"), 3));
    EXPECT_FALSE(server()
                     .hook("POST", QStringLiteral("/orders/place"),
                           {{QStringLiteral("user_name"), buyer.pin},
                            {QStringLiteral("book_ids"), QStringLiteral("987654321")}})
                     .ok());
}

TEST_F(OrderApiTest, TheChatPageAnswersOnlyOverHttpsAndEscapesItsSubject) {
    // The fixture's get() makes the plain HTTP request, which must be refused with 403 even though
    // its parameters are complete.
    EXPECT_EQ(get("/chat/index.action?venderId=1&entry=reader_self_qv&orderId=1").status, 403);

    const QUrl https = server().httpsUrl();
    // A separate TLS client is needed for the HTTPS address. Certificate checks stay on and use
    // the server's own CA file, so the case also fails if the certificate doesn't match the host.
    httplib::SSLClient tls(https.host().toStdString(), https.port());
    tls.enable_server_certificate_verification(true);
    tls.set_ca_cert_path(QFile::encodeName(server().caCertificatePath()).constData());
    // The subject depends on the parameter: an order id, a book id, or neither, which gives the
    // general greeting. In the second row %3Cb%3E7 decodes to <b>7 and must appear on the page as
    // &lt;b&gt;7.
    const struct {
        const char* query;
        const char* shown;
    } cases[] = {
        {"&orderId=20160000042", "咨询订单：20160000042"},
        {"&pid=%3Cb%3E7", "咨询图书：&lt;b&gt;7"},
        {"", "请问有什么可以帮您？"},
    };
    for (const auto& row : cases) {
        const auto reply =
            tls.Get(std::string("/chat/index.action?venderId=1&entry=reader_self_qv") + row.query);
        // The result is false when the connection or handshake failed, and it must not be
        // dereferenced then.
        ASSERT_TRUE(reply);
        EXPECT_EQ(reply->status, 200);
        const QString page = QString::fromStdString(reply->body);
        EXPECT_TRUE(page.contains(QString::fromUtf8(row.shown))) << reply->body;
        // Finding the escaped text wouldn't rule out a second, raw copy elsewhere on the page, so
        // that is checked on its own.
        EXPECT_FALSE(page.contains(QStringLiteral("<b>7")));
    }
}

} // namespace

} // namespace orderapitest
