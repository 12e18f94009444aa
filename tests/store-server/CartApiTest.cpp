// The cart's endpoints: a signed-in user's server cart ("shoppingCart") and the cart's prices
// on the order service ("cart"), with the seeded promotion suit, the seeded account's cart and
// the bad input each refuses without changing anything.

#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <cmath>

namespace cartapitest {

using namespace storeservertest;

namespace {

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Seed books: 西游记 13.49, 红楼梦 9.49, 三国演义 17.99; 5 and 7 form the promotion suit.
constexpr qint64 kXiYouJi = 5;
constexpr qint64 kHongLouMeng = 6;
constexpr qint64 kSanGuo = 7;

class CartApiTest : public StoreServerTest {
protected:
    // Wraps the map as JSON text in a single "body" form field behind the device fields. It takes
    // a raw map rather than typed arguments, so the bad-request test can send values that change()
    // could not express.
    static Answer shoppingCart(const QVariantMap& body, const QByteArray& cookie) {
        Fields fields = deviceFields();
        fields.append(
            {QStringLiteral("body"), QString::fromUtf8(platform::Json::serialize(body).value)});
        return postFunction(QStringLiteral("shoppingCart"), fields, cookie);
    }
    // Sends bookList for a read as well, where it is just an empty string. An empty cookie makes
    // the caller a visitor.
    static Answer change(const char* type, const QString& bookList, const QByteArray& cookie) {
        return shoppingCart({{QStringLiteral("type"), QString::fromLatin1(type)},
                             {QStringLiteral("bookList"), bookList}},
                            cookie);
    }
    // A reply without a "result" gives an empty string, the same as an empty cart, so check the
    // code first wherever an empty list is the expected outcome.
    static QString bookList(const Answer& answer) {
        return answer.json.value(QStringLiteral("result"))
            .toMap()
            .value(QStringLiteral("bookList"))
            .toString();
    }
    // "cart" on the order service, the skus as the app sends them.
    static Answer prices(const QVariant& skus) {
        // Unlike shoppingCart(), this sends no cookie and carries the fields in the query. The
        // skus arrive as a QVariant so that a test can also pass something that is no list.
        Fields fields = deviceFields();
        fields.append(
            {QStringLiteral("body"),
             QString::fromUtf8(
                 platform::Json::serialize(QVariantMap{{QStringLiteral("TheSkus"), skus}}).value)});
        return get("/order/client.action?functionId=cart&" + encodeForm(fields));
    }
    // Ids and counts are both sent as strings, one copy of each book, in the order given; the
    // price test relies on that order.
    static QVariantList skus(const QList<qint64>& ids) {
        QVariantList list;
        for (const qint64 id : ids) {
            list.append(QVariantMap{{QStringLiteral("Id"), QString::number(id)},
                                    {QStringLiteral("num"), QStringLiteral("1")}});
        }
        return list;
    }
    static QVariantMap result(const Answer& answer) {
        return answer.json.value(QStringLiteral("cartResult")).toMap();
    }
    // Keeps the reply's order, so comparing the lists checks the sequence as well as the members.
    // A missing or non-numeric shopId becomes 0 and fails the comparison.
    static QList<qint64> ids(const QVariantList& products) {
        QList<qint64> found;
        for (const QVariant& product : products) {
            found.append(product.toMap().value(QStringLiteral("shopId")).toLongLong());
        }
        return found;
    }
};

TEST_F(CartApiTest, AUsersCartIsReadAddedToAndRemovedFromInOrder) {
    const QByteArray cookie = signIn(QStringLiteral("cart-reader"));
    // The rows share one cart, so each expected value is the state left by all rows before it.
    // Type 1 reads, 2 adds at the end and 3 removes: "7,5" plus 6 gives "7,5,6", and taking out 5
    // leaves "7,6".
    const struct {
        const char* type;
        QString sent;
        QString expected;
    } steps[] = {
        {"1", QString(), QString()},
        {"2", QStringLiteral("7,5"), QStringLiteral("7,5")},
        // Already there, and a book the catalogue lacks: nothing new.
        {"2", QStringLiteral("5,999999"), QStringLiteral("7,5")},
        {"2", QStringLiteral("6"), QStringLiteral("7,5,6")},
        {"3", QStringLiteral("5,999999"), QStringLiteral("7,6")},
        {"1", QString(), QStringLiteral("7,6")},
    };
    for (const auto& step : steps) {
        const Answer answer = change(step.type, step.sent, cookie);
        // Stops at the first refusal, since every later row builds on the cart this one should
        // have left.
        ASSERT_EQ(answer.code(), QStringLiteral("0")) << step.type << answer.body.toStdString();
        EXPECT_EQ(bookList(answer), step.expected) << step.type << " " << step.sent.toStdString();
    }
    // Another user's cart is their own.
    EXPECT_EQ(bookList(change("1", {}, signIn(QStringLiteral("cart-other")))), QString());
}

TEST_F(CartApiTest, BadCartRequestsAnswerOneAndChangeNothing) {
    const QByteArray cookie = signIn(QStringLiteral("cart-bad"));
    // Starts from a cart holding just book 5, so a wrongly applied row would show: a half-done
    // "6,abc" would add 6, and "-5" read as 5 would empty the cart.
    ASSERT_EQ(bookList(change("2", QStringLiteral("5"), cookie)), QStringLiteral("5"));
    // Both columns are QVariant so that a row can hold no value at all, besides a wrong one.
    const struct {
        QVariant type;
        QVariant bookList;
    } bad[] = {
        {QStringLiteral("4"), QStringLiteral("6")},
        {QStringLiteral("x"), QStringLiteral("6")},
        {QVariant(), QStringLiteral("6")},
        {QStringLiteral("2"), QStringLiteral("6,abc")},
        {QStringLiteral("2"), QStringLiteral("6,,7")},
        {QStringLiteral("3"), QStringLiteral("-5")},
        {QStringLiteral("2"), QVariant()},
    };
    for (const auto& row : bad) {
        const QVariantMap body =
            withValue(withValue({}, "type", row.type), "bookList", row.bookList);
        EXPECT_EQ(shoppingCart(body, cookie).code(), QStringLiteral("1"))
            << row.type.toString().toStdString() << " " << row.bookList.toString().toStdString();
    }
    // One read after all the rows is enough, because anything a refused row had added or removed
    // would still be visible here.
    EXPECT_EQ(bookList(change("1", {}, cookie)), QStringLiteral("5"));
    // Having no session answers 3, apart from the 1 for bad input, so a caller can tell the two
    // refusals apart.
    EXPECT_EQ(change("1", {}, {}).code(), QStringLiteral("3")) << "a visitor has no server cart";
}

TEST_F(CartApiTest, TheSeededAccountHasThreeBooksInItsCartAndMoneyToPayForThem) {
    const QByteArray cookie = signIn(QStringLiteral("zozuru"));
    EXPECT_EQ(bookList(change("1", {}, cookie)), QStringLiteral("5,7,6"));
    const Fields fields =
        Fields{{QStringLiteral("qv_user_name"), QStringLiteral("zozuru")}} + deviceFields();
    const Answer rules = getCommunity(QStringLiteral("/pay/rules"), fields, cookie);
    ASSERT_EQ(rules.code(), QStringLiteral("0")) << rules.body.toStdString();
    // The three books in this cart are the ones priced at 35.97 in the grouping test below, so a
    // balance of 100 covers them.
    EXPECT_DOUBLE_EQ(rules.json.value(QStringLiteral("balance")).toDouble(), 100);
}

TEST_F(CartApiTest, PricesGroupThePromotionSuitBeforeTheSingleBooks) {
    // Asked as 6, 7, 999999, 5: the suit takes 7 and 5 in that order although 5 has the lower id,
    // 6 stays single, and the unknown id appears in neither list.
    const Answer answer = prices(skus({kHongLouMeng, kSanGuo, 999999, kXiYouJi}));
    ASSERT_EQ(answer.code(), QStringLiteral("0")) << answer.body.toStdString();
    const QVariantMap cart = result(answer);
    const QVariantList suits = cart.value(QStringLiteral("suitEntityList")).toList();
    // Has to be an ASSERT, because front() on an empty list is undefined.
    ASSERT_EQ(suits.size(), 1);
    const QVariantMap suit = suits.front().toMap();
    EXPECT_EQ(suit.value(QStringLiteral("promotionalEntity")).toMap().value(QStringLiteral("name")),
              text("满20元减5元"));
    EXPECT_EQ(ids(suit.value(QStringLiteral("productEntityList")).toList()),
              (QList<qint64>{kSanGuo, kXiYouJi}))
        << "in the asked order";
    const QVariantList singles = cart.value(QStringLiteral("signalProductList")).toList();
    EXPECT_EQ(ids(singles), (QList<qint64>{kHongLouMeng})) << "the unknown book is left out";
    const QVariantMap single = singles.front().toMap();
    EXPECT_EQ(single.value(QStringLiteral("shopName")), text("红楼梦"));
    EXPECT_DOUBLE_EQ(single.value(QStringLiteral("shopPrice")).toDouble(), 9.49);
    // The picture's address is split over two fields that are joined without a separator. The path
    // part begins with a slash, so the domain must not end in one.
    EXPECT_EQ(cart.value(QStringLiteral("imageDomain")).toString() +
                  single.value(QStringLiteral("imgUrl")).toString(),
              server().httpUrl().toString(QUrl::StripTrailingSlash) +
                  QStringLiteral("/catalogue/cover?id=6"));
    // 9.49 + 17.99 + 13.49 = 40.97; the suit's 31.48 reaches 20 and gets 5 back.
    const struct {
        const char* key;
        double value;
    } totals[] = {{"originalPrice", 40.97}, {"cashback", 5}, {"totalCostcontent2", 35.97}};
    // Compared with a tolerance because prices such as 9.49 have no exact binary form, and their
    // sum may differ from 40.97 in the last digits.
    for (const auto& total : totals) {
        EXPECT_NEAR(cart.value(QString::fromLatin1(total.key)).toDouble(), total.value, 1e-9)
            << total.key;
    }
}

TEST_F(CartApiTest, ASuitBelowItsThresholdGetsNoCashback) {
    const QVariantMap cart = result(prices(skus({kXiYouJi})));
    // One member is enough for the suit to be listed: book 5 stays in it without book 7 and does
    // not move to the single books. Only the cashback depends on the threshold, and 13.49 is below
    // 20.
    EXPECT_EQ(cart.value(QStringLiteral("suitEntityList")).toList().size(), 1);
    EXPECT_TRUE(cart.value(QStringLiteral("signalProductList")).toList().isEmpty());
    EXPECT_NEAR(cart.value(QStringLiteral("cashback")).toDouble(), 0, 1e-9);
    EXPECT_NEAR(cart.value(QStringLiteral("totalCostcontent2")).toDouble(), 13.49, 1e-9);
}

TEST_F(CartApiTest, MalformedSkusAnswerOne) {
    // Each row breaks one thing: no value, a string for the list, a string for an entry, an Id
    // that is no number, a missing Id, and a count of 0.
    const QVariant bad[] = {
        QVariant(),
        QStringLiteral("5"),
        QVariantList{QStringLiteral("5")},
        QVariantList{QVariantMap{{QStringLiteral("Id"), QStringLiteral("five")}}},
        QVariantList{QVariantMap{{QStringLiteral("num"), QStringLiteral("1")}}},
        QVariantList{QVariantMap{{QStringLiteral("Id"), QStringLiteral("5")},
                                 {QStringLiteral("num"), QStringLiteral("0")}}},
    };
    // The loop variable hides the skus() helper, so the values go to prices() exactly as written
    // in the table.
    for (const QVariant& skus : bad) {
        EXPECT_EQ(prices(skus).code(), QStringLiteral("1"))
            << platform::Json::serialize(skus).value.toStdString();
    }
}

} // namespace

} // namespace cartapitest
