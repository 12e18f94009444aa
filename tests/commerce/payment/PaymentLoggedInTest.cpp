// A logged-in user's payment from start to end against the store server: the account's wallet
// is debited, the shelf hears of the book among today's bought books, the success page tells of the
// points and asks for the unread flags 5 s after it was shown.

#include "src/account/UserManager.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/commerce/payment/PaySuccessVC.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"

#include "tests/account/AccountTestSupport.h"
#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/commerce/payment/PaymentTestSupport.h"

namespace paymentloggedintest {

namespace {

using namespace paymenttest;

class PaymentLoggedInTest : public accounttest::AccountServerTest {};

// The session manager's user, as the app's pin provider gives it to the shelf.
class SessionPins : public UserPinProvider {
public:
    QString currentUserPin() const override { return UserManager::currentUserPin(); }
    bool isLoggedIn() const override { return UserManager::sharedUserManager().isLoggedIn(); }
    qint64 currentUserID() const override { return UserManager::currentUserID(); }
};

} // namespace

TEST_F(PaymentLoggedInTest, APaidOrderReachesTheShelfAndTheUnreadFlags) {
    PaymentHooks hooks(server_);
    const QString user = QString::fromLatin1(accounttest::kPlainUser);
    useJointLogin(false);
    logIn(accounttest::kPlainUser, accounttest::kPlainPassword);
    auto managers = std::make_shared<CountingManagers>();
    ShellManagers::install(managers);
    UserPinProvider::install(std::make_shared<SessionPins>());
    const qint64 book = hooks.book(QStringLiteral("登录后买"), QStringLiteral("7.5"));
    hooks.setBalance(QStringLiteral("8"), user);

    Reports reports;
    CartPayConfirmDao dao;
    dao.setDelegate(&reports);
    dao.requestPayConfirmWithBookIDs({book});
    ASSERT_TRUE(reports.waitFor(1));
    const QVariantMap reply = reports.reports[0].userInfo;
    ASSERT_TRUE(reports.reports[0].success);
    BalanceEvents events;
    QList<qint64> shelfHeard;
    QObject shelfObserver;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(BookshelfSyncManager::kUserHasRecentBoughtBooksNotification), nullptr,
        [&shelfHeard](const platform::Notification& n) {
            const QVariantList books =
                n.userInfo.value(QString::fromLatin1(BookshelfSyncManager::kRecentBoughtBooksKey))
                    .toList();
            for (const QVariant& book : books) {
                shelfHeard.append(book.value<std::shared_ptr<BookModel>>()->bookID());
            }
        },
        &shelfObserver);
    {
        ScreenStage stage;
        auto* screen = new PayOrderViewController(
            CartPayConfirmDao::orderID(reply), CartPayConfirmDao::totalPrice(reply),
            CartPayConfirmDao::orderedBooks(reply), QString());
        stage.push(screen);
        screen->OnTapConfrim(nullptr);
        settle();
        stage.answerDialog(true);
        ASSERT_TRUE(testsupport::waitUntil([&] { return stage.top() != screen; }, 15000));
        settle(1000);
        EXPECT_NE(qobject_cast<PaySuccessVC*>(stage.top()), nullptr);
        ASSERT_EQ(events.values.size(), 1u);
        EXPECT_DOUBLE_EQ(events.values[0].toDouble(), -7.5);
        EXPECT_EQ(managers->fetches, 0);
        // The shelf asked for today's bought books and heard of this one.
        EXPECT_TRUE(testsupport::waitUntil([&] { return shelfHeard.contains(book); }, 5000));
        settle(5000);
        EXPECT_EQ(managers->fetches, 1);
    }
    // The wallet was debited once, to 0.50.
    Reports again;
    CartPayConfirmDao second;
    second.setDelegate(&again);
    second.requestPayConfirmWithBookIDs({book});
    ASSERT_TRUE(again.waitFor(1));
    EXPECT_EQ(CartPayConfirmDao::boughtBooks(again.reports[0].userInfo).size(), 1);
    ShellManagers::install(nullptr);
    UserPinProvider::install(nullptr);
}

} // namespace paymentloggedintest
