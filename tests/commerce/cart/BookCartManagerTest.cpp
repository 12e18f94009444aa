// The local cart: its archive per login state and the reading rules of that file, additions
// and removals with their count and notification, the uploads of a logged-in user (one at a
// time, none lost), and the merge of the guest cart at the first login.

#include "tests/commerce/cart/CartTestSupport.h"

#include "platform/core/NotificationCenter.h"

namespace carttest {
namespace {

BookCartManager& cart() {
    return BookCartManager::sharedInstance();
}

// Counts the removal notifications while it lives.
struct RemovalNotices {
    RemovalNotices() {
        token = platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(BookCartManager::kBookCartManagerNotificationDeleteCart), nullptr,
            [this](const platform::Notification&) { ++count; });
    }
    int count = 0;
    std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
};

TEST(BookCartManagerArchive, ReadingStopsAtTheFirstDictionary) {
    CartItem::registerForArchiving();
    const struct {
        const char* what;
        QVariantList elements;
        QList<qint64> expected;
    } cases[] = {
        {"items", {item(5), item(7)}, {5, 7}},
        {"a dictionary second", {item(5), QVariantMap{{QStringLiteral("a"), 1}}, item(7)}, {5}},
        {"a dictionary first", {QVariantMap(), item(5)}, {}},
        {"other values are skipped", {item(5), QStringLiteral("x"), item(7)}, {5, 7}},
        {"nothing", {}, {}},
    };
    for (const auto& row : cases) {
        writeArchive(kGuestArchive, row.elements);
        EXPECT_EQ(idsOf(readArchive(kGuestArchive)), row.expected) << row.what;
    }
    // A file that is no archive, and no file at all, are an empty cart.
    QFile bad(archivePath(kGuestArchive));
    ASSERT_TRUE(bad.open(QIODevice::WriteOnly));
    bad.write("not an archive");
    bad.close();
    EXPECT_TRUE(readArchive(kGuestArchive).isEmpty());
    QFile::remove(archivePath(kGuestArchive));
    EXPECT_TRUE(readArchive(kGuestArchive).isEmpty());
    EXPECT_EQ(cart().cartCount(), 0);
}

TEST(BookCartManagerArchive, TheCartStartsFromTheArchiveAndAnEmptyCartHasNoFile) {
    writeArchive(kGuestArchive, {item(5, CartItem::kNotSelected), item(7)});
    EXPECT_EQ(cart().cartCount(), 2);
    EXPECT_EQ(cart().cartItemWithBookID(5)->bookState(), CartItem::kNotSelected);
    cart().addCartItemWithBookID(9);
    EXPECT_EQ(idsOf(readArchive(kGuestArchive)), (QList<qint64>{5, 7, 9}));
    cart().updateCartItemWithBookID(9, CartItem::kNotSelected);
    EXPECT_EQ(readArchive(kGuestArchive).back()->bookState(), CartItem::kNotSelected);
    cart().deleteAllCartItems();
    EXPECT_EQ(cart().cartCount(), 0);
    EXPECT_FALSE(QFile::exists(archivePath(kGuestArchive))) << "an empty cart leaves no file";
}

TEST(BookCartManagerChanges, AddingAndRemovingSetTheCountAndTellTheDetailPage) {
    RemovalNotices notices;
    QList<qint64> counts;
    QObject owner;
    cart().cartCountProperty().observe(
        &owner, [&](const qint64&, const qint64& count) { counts.append(count); });
    cart().addCartItemWithBookID(5);
    cart().addCartItemWithBookID(5);
    EXPECT_EQ(idsOf(*cart().cartItems()), (QList<qint64>{5})) << "a book is in the cart once";
    cart().addCartItemWithBookID(7);
    // The archive on disk now says [5, 9]; a removal that finds nothing leaves it as it is.
    writeArchive(kGuestArchive, {item(5), item(9)});
    const struct {
        QList<qint64> ids;
        bool withCartBtn;
        QList<qint64> left;
        int notices;
        QList<qint64> onDisk;
    } steps[] = {
        {{}, false, {5, 7}, 1, {5, 9}},
        {{42}, false, {5, 7}, 2, {5, 9}},
        {{7, 7, 42}, true, {5}, 2, {5}},
        {{5}, false, {}, 3, {}},
    };
    for (const auto& step : steps) {
        cart().deleteCartItemWithBookIDs(step.ids, step.withCartBtn);
        EXPECT_EQ(idsOf(*cart().cartItems()), step.left);
        EXPECT_EQ(notices.count, step.notices);
        EXPECT_EQ(idsOf(readArchive(kGuestArchive)), step.onDisk);
    }
    EXPECT_EQ(counts, (QList<qint64>{1, 2, 1, 0}));
    EXPECT_EQ(cart().cartCount(), 0);
}

TEST(BookCartManagerChanges, AGuestSendsNothing) {
    cart().addCartItemWithBookID(5);
    cart().deleteCartItemWithBookIDs({5}, false);
    EXPECT_FALSE(cart().saveCartDao().loadingData());
    EXPECT_EQ(cart().saveCartDao().type(), QString());
}

class BookCartManagerServer : public CartServerTest {};

TEST_F(BookCartManagerServer, TheFirstLoginMergesTheGuestCartIntoTheServerCart) {
    // As a guest: 5 deselected and 7; on the server: 7 and 6.
    writeArchive(kGuestArchive, {item(5, CartItem::kNotSelected), item(7)});
    setServerCart(QStringLiteral("7,6"));
    ASSERT_TRUE(server_.clearRequestLog());
    EXPECT_EQ(cart().cartCount(), 2);
    logInReader();
    ASSERT_TRUE(waitFor([] { return uploadsDone() && !cart().syncFlag(); }));
    EXPECT_EQ(cartCallsOfType(ShoppingCartDao::kTypeFetch), QStringList{QString()});
    const QStringList uploads = cartCallsOfType(ShoppingCartDao::kTypeAdd);
    ASSERT_EQ(uploads.size(), 1) << "one upload of the merged cart";
    EXPECT_EQ(sortedIds(uploads.front()), (QList<qint64>{5, 6, 7}));
    EXPECT_TRUE(cartCallsOfType(ShoppingCartDao::kTypeDelete).isEmpty());
    EXPECT_EQ(sortedIds(serverCart()), (QList<qint64>{5, 6, 7}));
    // The merged cart is the reader's now, the guest's state kept; the guest's file stays.
    EXPECT_EQ(cart().cartCount(), 3);
    EXPECT_EQ(sorted(idsOf(readArchive(kReaderArchive))), (QList<qint64>{5, 6, 7}));
    EXPECT_EQ(cart().cartItemWithBookID(5)->bookState(), CartItem::kNotSelected);
    EXPECT_EQ(idsOf(readArchive(kGuestArchive)), (QList<qint64>{5, 7}));
}

TEST_F(BookCartManagerServer, RemovalsDuringTheMergeStayLocal) {
    writeArchive(kReaderArchive, {item(8), item(9)});
    writeArchive(kGuestArchive, {item(5)});
    queueFault(ShoppingCartDao::kFunctionId, "hold");
    ASSERT_TRUE(server_.clearRequestLog());
    logInReader();
    // The merge's fetch is held: the cart is the reader's own archive meanwhile.
    ASSERT_TRUE(cart().syncFlag());
    EXPECT_EQ(idsOf(*cart().cartItems()), (QList<qint64>{8, 9}));
    cart().deleteCartItemWithBookIDs({8}, false);
    EXPECT_EQ(idsOf(readArchive(kReaderArchive)), (QList<qint64>{9}));
    // The fetch is let go once the server holds it.
    ASSERT_TRUE(waitFor([&] { return server_.releaseHeld() == 1; }));
    ASSERT_TRUE(waitFor([] { return uploadsDone() && !cart().syncFlag(); }));
    EXPECT_TRUE(cartCallsOfType(ShoppingCartDao::kTypeDelete).isEmpty())
        << "nothing was removed on the server during the merge";
    EXPECT_EQ(serverCart(), QStringLiteral("5"));
    // After the merge, removals reach the server again.
    cart().deleteCartItemWithBookIDs({5}, false);
    ASSERT_TRUE(waitFor(uploadsDone));
    EXPECT_EQ(cartCallsOfType(ShoppingCartDao::kTypeDelete), QStringList{QStringLiteral("5")});
    EXPECT_EQ(serverCart(), QString());
}

TEST_F(BookCartManagerServer, AFailedMergeLetsRemovalsReachTheServer) {
    writeArchive(kGuestArchive, {item(5)});
    setServerCart(QStringLiteral("6"));
    queueFault(ShoppingCartDao::kFunctionId, "code", QStringLiteral("code"), QStringLiteral("5"));
    logInReader();
    ASSERT_TRUE(waitFor([] { return uploadsDone() && !cart().syncFlag(); }));
    cart().addCartItemWithBookID(7);
    ASSERT_TRUE(waitFor(uploadsDone));
    cart().deleteCartItemWithBookIDs({7}, false);
    ASSERT_TRUE(waitFor(uploadsDone));
    EXPECT_EQ(serverCart(), QStringLiteral("6"));
}

TEST_F(BookCartManagerServer, EveryAdditionReachesTheServerInOrder) {
    logInReader();
    ASSERT_TRUE(waitFor([] { return uploadsDone() && !cart().syncFlag(); }));
    ASSERT_TRUE(server_.clearRequestLog());
    // Three changes at once: none cancels the one before.
    cart().addCartItemWithBookID(5);
    cart().addCartItemWithBookID(5);
    cart().addCartItemWithBookID(6);
    EXPECT_EQ(cart().queuedUploads(), 2u);
    ASSERT_TRUE(waitFor(uploadsDone));
    EXPECT_EQ(cartCallsOfType(ShoppingCartDao::kTypeAdd),
              (QStringList{QStringLiteral("5"), QStringLiteral("5"), QStringLiteral("6")}))
        << "adding a book already in the cart uploads it again";
    EXPECT_EQ(serverCart(), QStringLiteral("5,6"));
    EXPECT_EQ(idsOf(readArchive(kReaderArchive)), (QList<qint64>{5, 6}));
    // The reader's cart and the guest's are two files.
    EXPECT_FALSE(QFile::exists(archivePath(kGuestArchive)));
}

} // namespace
} // namespace carttest
