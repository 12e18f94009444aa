// Confirming orders ("/pay/confirm") and paying them from the wallet ("/pay/purchase.json"):
// catalogue prices whatever the client sends, each requester's own orders only, one debit per
// order in exact hundredths, free orders granted at once, and bad input refused unchanged.

#include "tests/store-server/StoreServerFixture.h"

#include <QtCore/QRegularExpression>
#include <QtCore/QStringList>

namespace payapitest {

namespace {

using storeservertest::Answer;
using storeservertest::deviceFields;
using storeservertest::encodeForm;
using storeservertest::Fields;

// Each case prices its books through a server hook, builds its requesters, confirms book ids to
// get an order id, then pays that id and reads the balance back. Setup goes through server().hook,
// while the behaviour under test goes through post and get as a client would send it. The helpers
// are static and keep no state of their own, so what carries over from one call to the next lives
// in the server and in the Requester.
class PayApiTest : public storeservertest::StoreServerTest {
protected:
    // A name of this test's own, so the suite's one server keeps the cases apart.
    static QString caseName(const char* suffix = "") {
        // The test name is cut to 40 characters before the suffix goes on, so "owner" and "other"
        // stay distinct however long the name is. Two tests whose names share their first 40
        // characters would share users and devices. current_test_info() is null outside a running
        // test, so this can't be called from suite-wide setup.
        return QStringLiteral("pay") +
               QString::fromLatin1(::testing::UnitTest::GetInstance()->current_test_info()->name())
                   .left(40) +
               QString::fromLatin1(suffix);
    }

    // Someone who asks: a signed-in user (cookie and pin) or a visitor's device.
    struct Requester {
        QString pin; // empty for a visitor
        QString device;
        QByteArray cookie;
    };
    // Signs in at once, so the cookie already belongs to the pin. The device id derives from the
    // pin, which gives users with different suffixes different devices.
    static Requester user(const char* suffix = "") {
        const QString pin = caseName(suffix);
        return {pin, pin + QStringLiteral("-device"), signIn(pin)};
    }
    // With the same suffix this yields the same device id as user(), because both append "-device"
    // to the same case name. Only the empty pin and cookie then tell the two apart.
    static Requester visitor(const char* suffix = "") {
        return {QString(), caseName(suffix) + QStringLiteral("-device"), {}};
    }

    // A community POST as the app sends it: the user field (or the device id) and the device
    // parameters in the query and again in the form, with the call's own fields.
    static Answer call(const char* path, const Requester& who, const Fields& fields) {
        // An empty pin is the switch between the two kinds of requester: it selects device_id over
        // qv_user_name here, and balance() and setBalance() choose in the same way. The three must
        // agree, or a test would fund one account and pay from another.
        const Fields identity =
            (who.pin.isEmpty() ? Fields{{QStringLiteral("device_id"), who.device}}
                               : Fields{{QStringLiteral("qv_user_name"), who.pin}}) +
            deviceFields(who.device);
        // The call's own fields go in the form alone, ahead of the identity; the query carries
        // only the identity.
        return post(QByteArray("/community") + path + '?' + encodeForm(identity),
                    encodeForm(fields + identity), who.cookie);
    }
    // The ids are passed as raw text, so a test can send malformed lists as well as those ids()
    // builds.
    static Answer confirm(const Requester& who, const QString& ids, const Fields& extra = {}) {
        return call("/pay/confirm", who, Fields{{QStringLiteral("book_ids"), ids}} + extra);
    }
    // businessType is fixed at "0" here; the cases that need another value go through call()
    // directly.
    static Answer purchase(const Requester& who, const QString& orderId) {
        return call("/pay/purchase.json", who,
                    {{QStringLiteral("order_id"), orderId},
                     {QStringLiteral("businessType"), QStringLiteral("0")}});
    }

    // A catalogue book of that price (a decimal text).
    static qint64 book(const char* title, const QString& price) {
        // Adding the book and pricing it are two steps: the hook needs the id that the first one
        // returns. The checks are EXPECT and not ASSERT because a fatal assertion can't be used in
        // a function that returns a value.
        const qint64 id =
            server().addCatalogueBook(QString::fromUtf8(title), QStringLiteral("某作者"));
        EXPECT_GT(id, 0);
        EXPECT_TRUE(server()
                        .hook("POST", QStringLiteral("/catalogue/price"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("price"), price}})
                        .ok());
        return id;
    }
    // Joins with bare commas and keeps the given order, e.g. {5, 3} becomes "5,3". A space next to
    // an id would make the list invalid, as the " 7" and "7 " cases show.
    static QString ids(std::initializer_list<qint64> list) {
        QStringList parts;
        for (const qint64 id : list) {
            parts.append(QString::number(id));
        }
        return parts.join(u',');
    }

    // The amount stays text, so a value such as 300000.14 reaches the server without passing
    // through a double here. A failed ASSERT leaves only this helper, and the calling test runs
    // on.
    static void setBalance(const Requester& who, const QString& balance) {
        ASSERT_TRUE(server()
                        .hook("POST", QStringLiteral("/account/balance"),
                              {{who.pin.isEmpty() ? QStringLiteral("device_id")
                                                  : QStringLiteral("user_name"),
                                who.pin.isEmpty() ? who.device : who.pin},
                               {QStringLiteral("balance"), balance}})
                        .ok());
    }
    // The balance "/pay/rules" answers the requester.
    static double balance(const Requester& who) {
        // A GET has no form, so the identity travels in the query alone. Each call asks the server
        // afresh, so it can be compared before and after a payment.
        const Fields identity =
            (who.pin.isEmpty() ? Fields{{QStringLiteral("device_id"), who.device}}
                               : Fields{{QStringLiteral("qv_user_name"), who.pin}}) +
            deviceFields(who.device);
        return get("/community/pay/rules?" + encodeForm(identity), who.cookie)
            .json.value(QStringLiteral("balance"))
            .toDouble();
    }

    static QVariantMap order(const Answer& answer) {
        return answer.json.value(QStringLiteral("order")).toMap();
    }
    // Keeps the order of the answered list, so comparing with a QList checks both which books came
    // back and their sequence.
    static QList<qint64> bookIds(const QVariant& infos) {
        QList<qint64> found;
        for (const QVariant& info : infos.toList()) {
            found.append(info.toMap().value(QStringLiteral("book_id")).toLongLong());
        }
        return found;
    }
};

TEST_F(PayApiTest, AConfirmationOrdersCatalogueBooksAtCataloguePricesWhateverTheClientSends) {
    // The two prices add up to 12.5 + 0.07 = 12.57, a total that shows both books were counted and
    // the unknown id added nothing.
    const qint64 first = book("第一本", QStringLiteral("12.5"));
    const qint64 second = book("第二本", QStringLiteral("0.07"));
    const Requester buyer = user();
    // Price, total and state fields from the client change nothing.
    const Answer answer = confirm(buyer, ids({second, 987654321, first}),
                                  {{QStringLiteral("total_price"), QStringLiteral("0")},
                                   {QStringLiteral("book_price"), QStringLiteral("0")},
                                   {QStringLiteral("price"), QStringLiteral("0")},
                                   {QStringLiteral("trade_status"), QStringLiteral("success")}});
    ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    const QVariantMap placed = order(answer);
    const QString orderId = placed.value(QStringLiteral("id")).toString();
    // Exactly eleven digits, the same shape that the payment cases further down vary to get a
    // refusal.
    EXPECT_TRUE(QRegularExpression(QStringLiteral("^[0-9]{11}$")).match(orderId).hasMatch())
        << orderId.toStdString();
    EXPECT_DOUBLE_EQ(placed.value(QStringLiteral("total_price")).toDouble(), 12.57);
    EXPECT_NE(placed.value(QStringLiteral("trade_status")).toString(), QStringLiteral("success"));
    // In the asked order, the id that is no catalogue book left out.
    EXPECT_EQ(bookIds(placed.value(QStringLiteral("book_infos"))), (QList<qint64>{second, first}));
    // The front line is the second book, since it was asked for first. Its price must be the
    // catalogue's 0.07 although the request carried a book_price of 0.
    const QVariantMap line = placed.value(QStringLiteral("book_infos")).toList().front().toMap();
    EXPECT_EQ(line.value(QStringLiteral("book_name")).toString(), QStringLiteral("第二本"));
    EXPECT_DOUBLE_EQ(line.value(QStringLiteral("book_price")).toDouble(), 0.07);
    EXPECT_EQ(line.value(QStringLiteral("order_id")).toString(), orderId);
    EXPECT_TRUE(placed.value(QStringLiteral("bought_books")).toList().isEmpty());
}

TEST_F(PayApiTest, AFreeOrderIsGrantedAtOnceAndItsBooksComeBackAsBought) {
    // A price of 0 makes the order's total 0, which is what lets it succeed without a payment. The
    // priced book is there to show that a later order still charges for what isn't owned.
    const qint64 free = book("免费书", QStringLiteral("0"));
    const qint64 priced = book("付费书", QStringLiteral("3"));
    // Both requesters have the same device id, as neither helper gets a suffix. The user goes
    // first, so the visitor's round also shows that a signed-in user's purchase doesn't pass to
    // the device: the visitor must get an order of their own, and the detail must name that one.
    for (const Requester& who : {user(), visitor()}) {
        const Answer answer = confirm(who, ids({free}));
        ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
        EXPECT_EQ(order(answer).value(QStringLiteral("trade_status")).toString(),
                  QStringLiteral("success"));
        // Paying it again is refused as paid, with nothing taken.
        const Answer again = purchase(who, order(answer).value(QStringLiteral("id")).toString());
        EXPECT_EQ(again.code(), QStringLiteral("42"));
        // The owned book is answered apart; only the other one is ordered.
        const Answer next = confirm(who, ids({free, priced}));
        ASSERT_EQ(next.code(), QStringLiteral("0"));
        EXPECT_EQ(bookIds(order(next).value(QStringLiteral("bought_books"))), QList<qint64>{free});
        EXPECT_EQ(bookIds(order(next).value(QStringLiteral("book_infos"))), QList<qint64>{priced});
        EXPECT_DOUBLE_EQ(order(next).value(QStringLiteral("total_price")).toDouble(), 3.0);
        // The book's detail says it is bought, with the order that granted it, to the
        // requester alone (a visitor: on that device).
        const auto detail = [&](const QString& device, const QByteArray& cookie) {
            // The function call takes its arguments as JSON text in the body field, with the book
            // id as a string. The device and cookie are parameters so that the same question can
            // be put as the requester and as a stranger.
            Fields fields = deviceFields(device);
            fields.append({QStringLiteral("body"), QStringLiteral(R"({"bookId":"%1"})").arg(free)});
            return postFunction(QStringLiteral("newBookDetail"), fields, cookie)
                .json.value(QStringLiteral("detail"))
                .toMap();
        };
        const QVariantMap own = detail(who.device, who.cookie);
        EXPECT_TRUE(own.value(QStringLiteral("isAlreadyBuy")).toBool());
        EXPECT_EQ(own.value(QStringLiteral("orderId")).toString(),
                  order(answer).value(QStringLiteral("id")).toString());
        EXPECT_FALSE(detail(QStringLiteral("another-device"), {})
                         .value(QStringLiteral("isAlreadyBuy"))
                         .toBool());
    }
}

TEST_F(PayApiTest, BadInputIsRefusedAndCreatesNoOrder) {
    // The price must be above 0: the first order then stays unpaid, the book isn't owned, and the
    // same book can be ordered again at the end.
    const qint64 known = book("有效书", QStringLiteral("1"));
    const Requester buyer = user();
    const QString before =
        order(confirm(buyer, ids({known}))).value(QStringLiteral("id")).toString();
    // The lists cover empty and non-numeric text, an empty element, signs, spaces, zero,
    // fractions, exponents and an overlong number. The last two are well formed but name no
    // catalogue book: an unknown id is dropped when others remain, yet a list with nothing left is
    // refused.
    const struct {
        const char* ids;
    } cases[] = {{""},          {"abc"},
                 {"1,,2"},      {"-5"},
                 {" 7"},        {"7 "},
                 {"0"},         {"1.5"},
                 {"1e3"},       {"9999999999999"},
                 {"987654321"}, {"987654321,987654322"}};
    for (const auto& c : cases) {
        const Answer answer = confirm(buyer, QString::fromLatin1(c.ids));
        EXPECT_EQ(answer.code(), QStringLiteral("1")) << c.ids;
    }
    // Here book_ids is absent altogether, which must answer the same as an empty value.
    EXPECT_EQ(call("/pay/confirm", buyer, {}).code(), QStringLiteral("1"));
    // No order was made in between: the next one takes the following number.
    const QString after =
        order(confirm(buyer, ids({known}))).value(QStringLiteral("id")).toString();
    // Order numbers run consecutively, so a single order created by one of the refused calls would
    // make the difference 2 or more. Should both confirmations fail, both ids read as 0 and the
    // check still fails. Eleven digits don't fit in 32 bits, hence toLongLong.
    EXPECT_EQ(after.toLongLong(), before.toLongLong() + 1);
    // The first four rows break only the order id and keep businessType at "0"; the last two use
    // an id of the right shape and break only businessType. Each refusal therefore has a single
    // cause.
    const struct {
        const char* orderId;
        const char* business;
    } payments[] = {{"", "0"},
                    {"123", "0"},
                    {"abcdefghijk", "0"},
                    {"0000000000001", "0"},
                    {"20160000001", "1"},
                    {"20160000001", "x"}};
    for (const auto& p : payments) {
        const Answer answer =
            call("/pay/purchase.json", buyer,
                 {{QStringLiteral("order_id"), QString::fromLatin1(p.orderId)},
                  {QStringLiteral("businessType"), QString::fromLatin1(p.business)}});
        EXPECT_EQ(answer.code(), QStringLiteral("1")) << p.orderId << " " << p.business;
    }
}

TEST_F(PayApiTest, APaymentDebitsTheStoredTotalOnceAndARepeatAnswers42) {
    // The prices sum to 3.5 + 6.5 = 10.0, the total fixed at confirmation.
    const qint64 first = book("甲", QStringLiteral("3.5"));
    const qint64 second = book("乙", QStringLiteral("6.5"));
    const Requester buyer = user();
    const QString orderId =
        order(confirm(buyer, ids({first, second}))).value(QStringLiteral("id")).toString();
    ASSERT_FALSE(orderId.isEmpty());
    // The price changes after the confirmation: the stored total is what is paid.
    book("丙", QStringLiteral("1"));
    // Recomputing at payment time would now give 99 + 6.5 = 105.5, so the 10.0 expected below can
    // come only from the stored order.
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/catalogue/price"),
                          {{QStringLiteral("book_id"), QString::number(first)},
                           {QStringLiteral("price"), QStringLiteral("99")}})
                    .ok());
    // Enough for the first book alone but not for the order. The refusal must take nothing and
    // report both the balance and the total; the order stays payable, as the next payment uses the
    // same id.
    setBalance(buyer, QStringLiteral("3.5"));
    const Answer low = purchase(buyer, orderId);
    EXPECT_EQ(low.code(), QStringLiteral("41"));
    EXPECT_DOUBLE_EQ(low.json.value(QStringLiteral("balance")).toDouble(), 3.5);
    EXPECT_DOUBLE_EQ(low.json.value(QStringLiteral("total")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(balance(buyer), 3.5);

    // At this size neighbouring 32-bit floats are 0.03125 apart, so a balance held as float would
    // become 300000.125 and end at 299990.125.
    setBalance(buyer, QStringLiteral("300000.14"));
    const Answer paid = purchase(buyer, orderId);
    ASSERT_EQ(paid.code(), QStringLiteral("0")) << paid.body.toStdString();
    EXPECT_DOUBLE_EQ(paid.json.value(QStringLiteral("total")).toDouble(), 10.0);
    EXPECT_DOUBLE_EQ(balance(buyer), 300000.14 - 10.0);
    // EXPECT_DOUBLE_EQ tolerates a few units in the last place; this exact comparison demands the
    // very double that 299990.14 denotes, which is what converting exact hundredths gives.
    EXPECT_EQ(balance(buyer), 299990.14);
    // A repeat still answers the stored total, and the balance after it must equal the one before.
    const Answer repeated = purchase(buyer, orderId);
    EXPECT_EQ(repeated.code(), QStringLiteral("42"));
    EXPECT_DOUBLE_EQ(repeated.json.value(QStringLiteral("total")).toDouble(), 10.0);
    EXPECT_EQ(balance(buyer), 299990.14);
    // The books are the buyer's now.
    EXPECT_EQ(
        bookIds(order(confirm(buyer, ids({first, second}))).value(QStringLiteral("bought_books"))),
        (QList<qint64>{first, second}));
}

TEST_F(PayApiTest, HundredthsStayExactAboveFloatPrecision) {
    // The smallest digits are at stake: 300000.14 - 0.07 must give 300000.07, while the nearest
    // 32-bit float is 300000.0625.
    const qint64 cheap = book("七分", QStringLiteral("0.07"));
    const Requester buyer = user();
    setBalance(buyer, QStringLiteral("300000.14"));
    const QString orderId =
        order(confirm(buyer, ids({cheap}))).value(QStringLiteral("id")).toString();
    ASSERT_EQ(purchase(buyer, orderId).code(), QStringLiteral("0"));
    EXPECT_EQ(balance(buyer), 300000.07);
    // Accepted amounts have an optional minus, digits, and at most two decimals with digits on
    // both sides of the point. So "-0.07" passes, while "1.", ".5", the three-decimal "1.234" and
    // the exponent form "1e2" don't.
    const struct {
        const char* text;
        bool ok;
    } amounts[] = {{"12", true}, {"0.5", true}, {"-0.07", true}, {"1.234", false}, {"1e2", false},
                   {"", false},  {" 1", false}, {"abc", false},  {"1.", false},    {".5", false}};
    for (const auto& a : amounts) {
        EXPECT_EQ(server()
                      .hook("POST", QStringLiteral("/account/balance"),
                            {{QStringLiteral("user_name"), buyer.pin},
                             {QStringLiteral("balance"), QString::fromLatin1(a.text)}})
                      .ok(),
                  a.ok)
            << a.text;
    }
}

TEST_F(PayApiTest, AnotherRequestersOrderIsNotFoundAndStaysUnpaid) {
    const qint64 priced = book("别人的书", QStringLiteral("2"));
    // The suffixes give the four requesters separate names and devices; without them the two users
    // would be one account, and so would the two visitors.
    const Requester owner = user("owner");
    const Requester other = user("other");
    const Requester guest = visitor("guest");
    const Requester otherGuest = visitor("elsewhere");
    for (const Requester& who : {owner, other, guest, otherGuest}) {
        setBalance(who, QStringLiteral("50"));
    }
    // Confirming a priced order debits nothing, which is why the owner and the guest still have 50
    // when they appear as strangers below.
    const QString userOrder =
        order(confirm(owner, ids({priced}))).value(QStringLiteral("id")).toString();
    const QString guestOrder =
        order(confirm(guest, ids({priced}))).value(QStringLiteral("id")).toString();
    // The rows cover user against user, visitor against user, user against visitor and visitor
    // against visitor. The pointers refer to locals of this test, which outlive the array.
    const struct {
        const Requester* who;
        const QString* orderId;
    } strangers[] = {{&other, &userOrder},
                     {&guest, &userOrder},
                     {&owner, &guestOrder},
                     {&otherGuest, &guestOrder}};
    for (const auto& s : strangers) {
        const Answer answer = purchase(*s.who, *s.orderId);
        // Each stranger's 50 would cover the price of 2, so lack of money can't be the reason. The
        // answer is 40, as distinct from 41 for too little balance and 42 for an order already
        // paid.
        EXPECT_EQ(answer.code(), QStringLiteral("40")) << s.orderId->toStdString();
        EXPECT_DOUBLE_EQ(balance(*s.who), 50.0);
    }
    // The owners still pay their own.
    EXPECT_EQ(purchase(owner, userOrder).code(), QStringLiteral("0"));
    // Both payments succeed only if the strangers' attempts left the orders unpaid; each then
    // takes 2 from 50.
    EXPECT_EQ(purchase(guest, guestOrder).code(), QStringLiteral("0"));
    EXPECT_DOUBLE_EQ(balance(owner), 48.0);
    EXPECT_DOUBLE_EQ(balance(guest), 48.0);
}

} // namespace

} // namespace payapitest
