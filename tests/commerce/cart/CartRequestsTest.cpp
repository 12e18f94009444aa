// The cart's two requests against the store server: the server cart ("shoppingCart") and the
// prices with suits and totals ("cart" on the order service), what each sends, how each reads
// its reply (the server's own, and replies given whole through the fault queue), and failures.

#include "src/commerce/cart/CartListDao.h"
#include "src/commerce/cart/PromotionCartEntity.h"
#include "src/commerce/cart/SuitCartEntity.h"
#include "src/data/BookModel.h"
#include "src/net/QVHttpRequest.h"
#include "src/net/QVRequestSetupModel.h"

#include "tests/commerce/cart/CartTestSupport.h"

#include <QtCore/QJsonDocument>

namespace carttest {
namespace {

// Gathers what a DAO reports, successes and failures apart, each in the order of arrival. The
// tests wait on count(), which grows on either outcome, so a request that fails unexpectedly ends
// the wait at once and shows in the next assertion on finished or failed instead of running into a
// timeout.
struct Replies : DAODelegate {
    std::vector<std::optional<QVariantMap>> finished;
    std::vector<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished.push_back(userInfo);
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        failed.push_back(userInfo);
    }
    std::size_t count() const { return finished.size() + failed.size(); }
};

QString json(const QVariantMap& reply) {
    return QString::fromUtf8(QJsonDocument::fromVariant(reply).toJson(QJsonDocument::Compact));
}

QVariantMap product(qint64 id, double price, const QString& img = QStringLiteral("/c.png")) {
    return {{QStringLiteral("shopId"), id},
            {QStringLiteral("shopName"), QStringLiteral("book %1").arg(id)},
            {QStringLiteral("shopPrice"), price},
            {QStringLiteral("imgUrl"), img}};
}

// A suit without a promotion name leaves out "promotionalEntity" altogether, which the DAO reports
// as a null promotionEntity(). The amounts 20 and 5 are fixed, whatever the name says.
QVariantMap suit(const QVariantList& products, const QString& promotion = {}) {
    QVariantMap entry{{QStringLiteral("productEntityList"), products}};
    if (!promotion.isEmpty()) {
        entry.insert(QStringLiteral("promotionalEntity"),
                     QVariantMap{{QStringLiteral("name"), promotion},
                                 {QStringLiteral("needPrice"), 20},
                                 {QStringLiteral("rePrice"), 5}});
    }
    return entry;
}

// The amounts fit together (300000.14 - 0.07 = 300000.07) and are large on purpose of the check on
// cents: near 300000 a float moves in steps of 0.03125, so 300000.14 would come back as
// 300000.125.
QVariantMap cartReply(const QVariantList& suits, const QVariantList& singles,
                      const QVariant& imageDomain = QStringLiteral("http://img")) {
    return {
        {QStringLiteral("code"), QStringLiteral("0")},
        {QStringLiteral("cartResult"), QVariantMap{{QStringLiteral("imageDomain"), imageDomain},
                                                   {QStringLiteral("suitEntityList"), suits},
                                                   {QStringLiteral("signalProductList"), singles},
                                                   {QStringLiteral("totalCostcontent2"), 300000.07},
                                                   {QStringLiteral("originalPrice"), 300000.14},
                                                   {QStringLiteral("cashback"), 0.07}}}};
}

// CartListDao takes a shared list and holds on to it, hence the shared pointer instead of a plain
// list.
std::shared_ptr<const CartItems> itemsOf(const QList<qint64>& ids) {
    auto items = std::make_shared<CartItems>();
    for (const qint64 id : ids) {
        items->append(std::make_shared<CartItem>(id));
    }
    return items;
}

QList<qint64> bookIds(const SuitCartEntity& suit) {
    QList<qint64> ids;
    for (const auto& book : suit.books()) {
        ids.append(book->bookID());
    }
    return ids;
}

class CartRequests : public CartServerTest {
protected:
    // Has the server answer the next request for this function with the given reply, whole. Call
    // it before fetchData(), or the server's own reply may come first.
    void replyNext(const char* function, const QVariantMap& reply) {
        queueFault(function, "body", QStringLiteral("body"), json(reply));
    }
};

TEST_F(CartRequests, TheServerCartReplyBecomesItemsInOrder) {
    // An empty text gives no items, not one item with id 0, while a part that is no number stays
    // in the list as id 0: "9,x" becomes 9 and 0.
    const struct {
        QVariant bookList; // invalid: no "bookList" in the reply
        QList<qint64> expected;
    } cases[] = {
        {QString(), {}},
        {QStringLiteral("7,5"), {7, 5}},
        {QVariant(), {}},
        {QStringLiteral("9,x"), {9, 0}},
    };
    for (const auto& row : cases) {
        QVariantMap result;
        // A QVariant holding an empty QString is still valid, so the first case sends the key with
        // an empty text and only QVariant() leaves the key out.
        if (row.bookList.isValid()) {
            result.insert(QStringLiteral("bookList"), row.bookList);
        }
        replyNext(ShoppingCartDao::kFunctionId, {{QStringLiteral("code"), QStringLiteral("0")},
                                                 {QStringLiteral("result"), result}});
        ShoppingCartDao dao;
        Replies replies;
        dao.setDelegate(&replies);
        dao.setType(QString::fromLatin1(ShoppingCartDao::kTypeFetch));
        dao.reloadData();
        dao.fetchData();
        ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
        // Fatal, because front() on the next line needs an entry; value() then throws if the DAO
        // finished without any user info.
        ASSERT_EQ(replies.finished.size(), 1u);
        const QVariantMap info = replies.finished.front().value();
        const CartItems items = cartitems::unwrap(info.value(QStringLiteral("cartitems")));
        EXPECT_EQ(idsOf(items), row.expected) << row.bookList.toString().toStdString();
        // The reply names ids only, so the selection can't come from the server: fetched items
        // start out selected.
        for (const auto& item : items) {
            EXPECT_EQ(item->bookState(), CartItem::kSelected);
        }
        EXPECT_EQ(info.value(QStringLiteral("type")).toString(), QStringLiteral("1"));
        // A fetch names no books.
        const QVariantMap sent = dao.request()->requestModel()->params().toMap();
        EXPECT_EQ(sent.value(QStringLiteral("bookList")).toString(), QString());
        EXPECT_EQ(sent.value(QStringLiteral("type")).toString(), QStringLiteral("1"));
    }
}

TEST_F(CartRequests, ANewRequestDropsTheRunningOne) {
    logInReader();
    // The login's merge uses the same function id. It has to be over before the hold is queued, or
    // one of its requests would take the hold meant for this DAO.
    ASSERT_TRUE(
        waitFor([] { return uploadsDone() && !BookCartManager::sharedInstance().syncFlag(); }));
    queueFault(ShoppingCartDao::kFunctionId, "hold");
    ShoppingCartDao dao;
    Replies replies;
    dao.setDelegate(&replies);
    dao.setType(QString::fromLatin1(ShoppingCartDao::kTypeAdd));
    dao.setCartItems({std::make_shared<CartItem>(5)});
    dao.reloadData();
    dao.fetchData();
    // Gives the first request time to go out, so that the second replaces a running request and
    // not one that was never sent.
    settle();
    dao.setType(QString::fromLatin1(ShoppingCartDao::kTypeAdd));
    dao.setCartItems({std::make_shared<CartItem>(6), std::make_shared<CartItem>(7)});
    dao.reloadData();
    dao.fetchData();
    // Whichever of the two the server held is let go.
    ASSERT_TRUE(waitFor([&] {
        // Asked again on each poll, since the held request may reach the server only after the
        // first tries.
        server_.releaseHeld();
        return replies.count() == 1;
    }));
    // Waits on after the first report: a late answer to the dropped request would show up here as
    // a second entry.
    settle(1000);
    ASSERT_EQ(replies.finished.size(), 1u) << "only the new request is reported";
    EXPECT_EQ(dao.request()->requestModel()->params().toMap().value(QStringLiteral("bookList")),
              QStringLiteral("6,7"));
    const CartItems reported =
        cartitems::unwrap(replies.finished.front()->value(QStringLiteral("cartitems")));
    // Only 6 and 7 are required. The server may have taken the dropped addition before it was
    // cancelled, and then 5 is in its cart too.
    EXPECT_TRUE(idsOf(reported).contains(6) && idsOf(reported).contains(7));
}

TEST_F(CartRequests, PricesAreAskedForTheItemsAndReadAsDoubles) {
    auto items = std::make_shared<CartItems>(*itemsOf({6, 7, 5}));
    CartListDao dao(items);
    Replies replies;
    dao.setDelegate(&replies);
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(waitFor([&] { return replies.count() == 1; }));
    ASSERT_EQ(replies.finished.size(), 1u);
    // Each item goes out as a map of texts, in the order of the list, so 6 comes first although
    // its section is shown last.
    const QVariantList skus =
        dao.request()->requestModel()->params().toMap().value(QStringLiteral("TheSkus")).toList();
    ASSERT_EQ(skus.size(), 3);
    EXPECT_EQ(skus.front().toMap(), (QVariantMap{{QStringLiteral("Id"), QStringLiteral("6")},
                                                 {QStringLiteral("num"), QStringLiteral("1")}}));
    // Books 5, 6 and 7 cost 13.49, 9.49 and 17.99. The suit of 7 and 5 comes to 31.48, which
    // passes its threshold of 20 and takes 5 off: 40.97 - 5 = 35.97.
    ASSERT_EQ(dao.suits().size(), 2);
    EXPECT_EQ(dao.suits().at(0)->promotionEntity()->name(), text("满20Kora币减5Kora币"));
    EXPECT_EQ(bookIds(*dao.suits().at(0)), (QList<qint64>{7, 5}));
    EXPECT_EQ(dao.suits().at(1)->promotionEntity(), nullptr);
    EXPECT_EQ(bookIds(*dao.suits().at(1)), (QList<qint64>{6}));
    EXPECT_EQ(dao.suits().at(1)->books().front()->title(), text("红楼梦"));
    EXPECT_DOUBLE_EQ(dao.originPrice(), 40.97);
    EXPECT_DOUBLE_EQ(dao.returnPrice(), 5);
    EXPECT_DOUBLE_EQ(dao.totalCost(), 35.97);
    // The list is kept, not copied: a later fetch sends what it holds then.
    items->removeFirst();
    // Without 6 the reply has the suit alone. No reloadData() came before, so its one section is
    // added to the two already there.
    dao.fetchData();
    ASSERT_TRUE(waitFor([&] { return replies.count() == 2; }));
    EXPECT_EQ(dao.request()
                  ->requestModel()
                  ->params()
                  .toMap()
                  .value(QStringLiteral("TheSkus"))
                  .toList()
                  .size(),
              2);
    EXPECT_EQ(dao.suits().size(), 3) << "without a reload the reply adds its sections";
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(waitFor([&] { return replies.count() == 3; }));
    EXPECT_EQ(dao.suits().size(), 1) << "after a reload the reply replaces them";
}

TEST_F(CartRequests, RepliesBecomeSectionsSuitsFirst) {
    const struct {
        const char* what;
        QVariantMap reply;
        // The expected ids per section: the suits in reply order, then all singles together in one
        // last section. A suit without products still makes a section, but an empty list of
        // singles makes none.
        QList<QList<qint64>> sections;
        // An empty name stands for a section with no promotion. Where a promotion's name says "元",
        // the DAO gives "Kora币"; a name without it, such as "B", stays as it is.
        QList<QString> names;
        QString firstCover;
    } cases[] = {
        {"two suits and three singles",
         cartReply({suit({product(1, 1), product(2, 2)}, text("满20元减5元")),
                    suit({product(3, 3)}, QStringLiteral("B"))},
                   {product(4, 4), product(5, 5), product(6, 6)}),
         {{1, 2}, {3}, {4, 5, 6}},
         {text("满20Kora币减5Kora币"), QStringLiteral("B"), QString()},
         QStringLiteral("http://img/c.png")},
        {"no singles, a suit without products",
         cartReply({suit({}, QStringLiteral("A")), suit({product(1, 1)})}, {}, QString()),
         {{}, {1}},
         {QStringLiteral("A"), QString()},
         QString()},
        {"an empty image domain",
         cartReply({}, {product(4, 4, QStringLiteral("/q.png"))}, QString()),
         {{4}},
         {QString()},
         QStringLiteral("/q.png")},
    };
    for (const auto& row : cases) {
        replyNext(CartListDao::kFunctionId, row.reply);
        // The id asked for has no bearing on the queued reply, but the list must not be empty: the
        // DAO would fail without sending a request and the reply would stay in the queue.
        CartListDao dao(itemsOf({1}));
        Replies replies;
        dao.setDelegate(&replies);
        dao.reloadData();
        dao.fetchData();
        ASSERT_TRUE(waitFor([&] { return replies.count() == 1; })) << row.what;
        // Fatal, as the loop below reads row.sections and row.names at the same index.
        ASSERT_EQ(dao.suits().size(), row.sections.size()) << row.what;
        for (qsizetype i = 0; i < dao.suits().size(); ++i) {
            EXPECT_EQ(bookIds(*dao.suits().at(i)), row.sections.at(i)) << row.what;
            const auto& promotion = dao.suits().at(i)->promotionEntity();
            EXPECT_EQ(promotion ? promotion->name() : QString(), row.names.at(i)) << row.what;
        }
        const auto& lastBooks = dao.suits().back()->books();
        // An empty firstCover means the case makes no claim about covers.
        if (!row.firstCover.isEmpty()) {
            EXPECT_EQ(dao.suits().front()->books().isEmpty()
                          ? lastBooks.front()->coverURL()
                          : dao.suits().front()->books().front()->coverURL(),
                      row.firstCover)
                << row.what;
        }
        // Amounts keep their cents: no float in between.
        EXPECT_DOUBLE_EQ(dao.originPrice(), 300000.14) << row.what;
        EXPECT_DOUBLE_EQ(dao.returnPrice(), 0.07) << row.what;
    }
}

TEST_F(CartRequests, AnEmptyListFailsAtOnceAndAFailureKeepsTheLastSections) {
    CartListDao empty(itemsOf({}));
    Replies replies;
    empty.setDelegate(&replies);
    // No wait follows: the delegate is called from inside fetchData(), so the failure is already
    // recorded on return.
    empty.fetchData();
    ASSERT_EQ(replies.failed.size(), 1u) << "at once, without a request";
    EXPECT_TRUE(replies.failed.front().isEmpty());

    CartListDao dao(itemsOf({5}));
    Replies more;
    dao.setDelegate(&more);
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(waitFor([&] { return more.count() == 1; }));
    // Queued only after the first reply has arrived, so that it strikes the second request.
    queueFault(CartListDao::kFunctionId, "code", QStringLiteral("code"), QStringLiteral("5"));
    dao.reloadData();
    dao.fetchData();
    ASSERT_TRUE(waitFor([&] { return more.count() == 2; }));
    ASSERT_EQ(more.failed.size(), 1u);
    EXPECT_EQ(more.failed.front().value(QStringLiteral("code")).toLongLong(), 5);
    // reloadData() does not clear the sections itself; they are replaced when a good reply comes.
    // After a failure the screen can therefore still show the last ones.
    EXPECT_EQ(dao.suits().size(), 1);
    // Book 5 alone costs 13.49, below the threshold of 20, so nothing is taken off.
    EXPECT_DOUBLE_EQ(dao.totalCost(), 13.49);
}

} // namespace
} // namespace carttest
