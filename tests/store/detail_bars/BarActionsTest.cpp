// What the bar's buttons do, against a store server of each case's own where they call it:
// buying (the payment screen with the order, or a download of a confirmed free book as
// source 20), reading, card reading, borrowing and trying over the reader's stored trial,
// borrowed and card copies, a store loan and its refusal, and the guest's card purchase.

#include "tests/store/detail_bars/BarsTestSupport.h"

#include "src/account/QVUserModel.h"
#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/RXDBManager.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ServerReply.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/Reachability.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"

#include "tests/commerce/payment/PayScreenSupport.h"
#include "tests/commerce/payment/PaymentTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/ClockedWait.h"

#include <gtest/gtest.h>

#include <functional>

namespace baractionstest {

namespace {

using namespace barstest;
using paymenttest::settle;

// The same pin signs in, marks the stored copies and looks them up. If one of these differed, the
// lookup would find no copy.
constexpr char kActionsPin[] = "plainuser";

// The detail page as the bar sees it: a plain page that counts try-and-borrow taps.
class DetailPage : public platform::ViewController, public BookDetailToolBarDelegate {
public:
    void bookDetailToolBarClickTryReadBtn() override { ++tryAndBorrowTaps; }
    int tryAndBorrowTaps = 0;
};

// The notifications the bar posts, by name, with their book ids.
struct Posted {
    Posted() {
        for (const char* name :
             {kWillOpenToReadNotification, LocalBooksVC::kDeleteWithBookModelNotification,
              QVMsgUserNeedLogin}) {
            // The observer captures this object's address, so a Posted must stay where it was
            // created. It records only what is posted after its creation, which is why the tests
            // create it just before the tap.
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [this, name](const platform::Notification& n) {
                    const auto book = n.object.shared<BookModel>();
                    // A notification without a book is recorded with id 0, so a login request
                    // reads as its name followed by ":0".
                    events << QStringLiteral("%1:%2")
                                  .arg(QString::fromLatin1(name))
                                  .arg(book ? book->bookID() : 0);
                },
                &owner);
        }
    }
    QStringList events;
    QObject owner;
};

// Writes the same "name:id" form as the recorder above, so expected and recorded events can be
// compared as plain strings.
QString opened(qint64 id) {
    return QStringLiteral("%1:%2").arg(QString::fromLatin1(kWillOpenToReadNotification)).arg(id);
}
QString deleted(qint64 id) {
    return QStringLiteral("%1:%2")
        .arg(QString::fromLatin1(LocalBooksVC::kDeleteWithBookModelNotification))
        .arg(id);
}

// Puts a real bar on a plain page on a stage, with a store server and a reader in place. Buttons
// are tapped and the effects read from the notifications, the stored copies, the dialogs and the
// progress message.
class BarActions : public storetest::StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        // The reader is installed before the bar exists. Tests that need a visitor install another
        // one later.
        UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(kActionsPin)));
        stage = std::make_unique<paymenttest::ScreenStage>();
        page = new DetailPage();
        stage->push(page);
        // The bar ends at 623 + 44 = 667, across a width of 375.
        bar = new BookDetailToolBar(QRectF(0, 623, 375, 44));
        page->view()->addSubview(bar);
        // The page is the delegate, so the tap that the bar does not handle itself can be counted
        // there.
        bar->setDelegate(page);
    }
    void TearDown() override {
        // Downloads are cancelled and the queue is given up to 30 seconds to empty before the
        // stage and the server go, so that no running task outlives what it uses.
        ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
        testsupport::waitUntil(
            [] { return ZODOdevDownloadManager::sharedInstance().queue().operationCount() == 0; },
            30000);
        stage.reset();
        // The network state, the progress message and the reader are shared by the whole process.
        // Without these resets a later test could start offline or with an old message.
        platform::Reachability::shared().setOverride(std::nullopt);
        platform::ProgressHud::dismiss();
        UserPinProvider::install(nullptr);
        StoreServerTest::TearDown();
    }
    // The reader's stored, downloaded copy of the book with that source.
    std::shared_ptr<BookModel> storeCopy(const std::shared_ptr<BookModel>& book, qint32 source,
                                         const QDateTime& borrowEnd = {}) {
        // A separate object with the same book id, so changing the stored source leaves the page's
        // book alone. The download state is then set through the page's book, to finished at 100.
        auto copy = saleBook(book->bookID());
        copy->setUserPin(QString::fromLatin1(kActionsPin));
        copy->setBookSource(source);
        copy->setBorrowEndTime(borrowEnd);
        RXDBManager::sharedInstance().saveBook(copy, true);
        setDownload(*book, DownloadAssistant::StateFinished, 100);
        return copy;
    }
    qint32 storedSource(qint64 id) {
        const auto copy =
            RXDBManager::sharedInstance().bookModelWithBookID(id, QString::fromLatin1(kActionsPin));
        // No copy gives -1, which keeps "nothing stored" apart from a copy whose source is 0.
        return copy ? copy->bookSource() : -1;
    }
    // Downloads stop at the network check, with its message.
    static void offline() {
        platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    }
    // Reads an attempted download from the message it leaves. This works only after offline() and
    // with no older message showing, as a real download would say something else.
    static bool downloadAsked() {
        return platform::ProgressHud::isVisible() &&
               platform::ProgressHud::sharedView()->status() ==
                   QString::fromUtf8(ZODOdevDownloadManager::kNoNetworkMessage);
    }
    // Each round lets the screen run for a short while and then tries the condition again, up to
    // 15 seconds. The result is handed back, so the caller decides whether a timeout ends the
    // test.
    bool waitFor(const std::function<bool()>& done) {
        return testsupport::waitUntilWithClock(
            done, [] { paymenttest::settle(100); }, 15000);
    }

    // Reset by hand in TearDown. The page and the bar are plain pointers into what the stage shows
    // and must not be used after that.
    std::unique_ptr<paymenttest::ScreenStage> stage;
    DetailPage* page = nullptr;
    BookDetailToolBar* bar = nullptr;
};

} // namespace

TEST_F(BarActions, APricedBookOpensThePaymentScreenWithItsOrder) {
    paymenttest::PaymentHooks hooks(server_);
    const qint64 id = hooks.book(text("要付钱的书"), QStringLiteral("8.8"));
    signIn(QString::fromLatin1(kActionsPin));
    auto book = saleBook(id);
    // The page's model is built locally and not fetched, so it needs the price set by hand to
    // match the server's 8.8.
    book->setQvPrice(8.8f);
    bar->refreshWithBookModel(book);
    tap(bar->buyBtn());
    ASSERT_TRUE(waitFor([&] { return page->presentedViewController() != nullptr; }));
    // The payment screen is presented inside a navigation controller of its own, so it takes two
    // casts to reach it. Each is checked before the next step uses it.
    auto* navigation =
        dynamic_cast<platform::NavigationController*>(page->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    auto* payment = dynamic_cast<PayOrderViewController*>(navigation->topViewController());
    ASSERT_NE(payment, nullptr);
    EXPECT_FALSE(payment->orderID().isEmpty());
    // The price passes through a float, and 8.8 has no exact binary form, hence the small
    // tolerance.
    EXPECT_NEAR(payment->orderCost(), 8.8, 0.001);
    ASSERT_EQ(payment->orderedBooks().size(), 1);
    EXPECT_EQ(payment->orderedBooks()[0]->bookID(), id);
    EXPECT_EQ(payment->orderedBooks()[0]->title(), text("要付钱的书"));
    EXPECT_NEAR(payment->orderedBooks()[0]->qvPrice(), 8.8, 0.001);
    // This flag stays off when the buy button leads to a payment and goes on in the free-book
    // test, where the purchase starts from the read button.
    EXPECT_FALSE(bar->buyFromRXRead());
}

TEST_F(BarActions, AConfirmedFreeBookDownloadsAsSourceTwenty) {
    paymenttest::PaymentHooks hooks(server_);
    const qint64 id = hooks.book(text("免费的书"), QStringLiteral("0"));
    // Gives the book a file of 2000 bytes, so that the download has something to fetch and can
    // finish.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/content/file"),
                          {{QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("size"), QStringLiteral("2000")}})
                    .ok());
    signIn(QString::fromLatin1(kActionsPin));
    // The download names the account's user.
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(QString::fromLatin1(kActionsPin));
    UserManager::sharedUserManager().setCurrentLoginUser(user);
    // Downloads check the network first, so the state is fixed to Wi-Fi and does not depend on the
    // machine.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    auto book = saleBook(id);
    book->setIsFreeBook(true);
    book->setQvPrice(0);
    bar->refreshWithBookModel(book);
    // A free book needs no buy button: reading is the only action offered, and tapping it both
    // confirms the order and downloads.
    EXPECT_EQ(shown(*bar), QStringList{"read"});
    tap(bar->readBtn());
    // The copy is stored before its file is complete, so the source can be checked now. The
    // finished download gets a wait of its own below.
    ASSERT_TRUE(waitFor([&] { return storedSource(id) != -1; }));
    EXPECT_TRUE(bar->buyFromRXRead());
    // The order id was not set by the test, so it comes from the confirmation that the tap asked
    // for.
    EXPECT_FALSE(book->orderID().isEmpty());
    EXPECT_EQ(book->bookSource(), BookModel::SourceBoughtWithoutAccount);
    EXPECT_EQ(storedSource(id), BookModel::SourceBoughtWithoutAccount);
    ASSERT_TRUE(waitFor([&] { return book->downloadState() == DownloadAssistant::StateFinished; }));
    // The bar must come back to the read button alone once the download is over.
    EXPECT_TRUE(waitFor([&] { return shown(*bar) == QStringList{"read"}; }));
}

TEST_F(BarActions, AFreeBookOwnedSinceThePageLoadedDownloadsWithoutAPaymentScreen) {
    paymenttest::PaymentHooks hooks(server_);
    const qint64 id = hooks.book(text("已领的免费书"), QStringLiteral("0"));
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/content/file"),
                          {{QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("size"), QStringLiteral("2000")}})
                    .ok());
    // Taken into the reader's library elsewhere: the confirmation only answers it as bought.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/catalogue/holding"),
                          {{QStringLiteral("user_name"), QString::fromLatin1(kActionsPin)},
                           {QStringLiteral("book_id"), QString::number(id)},
                           {QStringLiteral("bought"), QStringLiteral("1")}})
                    .ok());
    signIn(QString::fromLatin1(kActionsPin));
    auto user = std::make_shared<QVUserModel>();
    user->setUserPin(QString::fromLatin1(kActionsPin));
    UserManager::sharedUserManager().setCurrentLoginUser(user);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);
    // The model is not told that the reader owns the book, like a page loaded before the book was
    // taken. The bought flag checked below can therefore only come from the tap.
    auto book = saleBook(id);
    book->setIsFreeBook(true);
    book->setQvPrice(0);
    bar->refreshWithBookModel(book);
    tap(bar->readBtn());
    ASSERT_TRUE(waitFor([&] { return book->downloadState() == DownloadAssistant::StateFinished; }));
    // The confirmation brings no new order to pay, so the bar must go on to the download and not
    // present a payment.
    EXPECT_EQ(page->presentedViewController(), nullptr) << "no payment of nothing";
    EXPECT_TRUE(book->isAlreadyBuy());
    EXPECT_NE(storedSource(id), -1);
}

TEST_F(BarActions, TheButtonsActOnTheStoredCopies) {
    // Offline, so each download stops at the network check. Its message shows that one was asked
    // for, and no file is fetched.
    offline();
    struct Case {
        const char* name;
        std::function<platform::Control*(BookDetailToolBar&)> button;
        qint32 storedAs; // 0: no stored copy
        bool borrowRunning;
        bool alreadyBorrowed;
        bool confirms;      // a dialog comes up and is confirmed
        QStringList posted; // "open", "delete"
        // The book's source is set to 0 before the tap, which is why 0 stands for unchanged.
        qint32 newSource;   // the book's source after it (0: unchanged), -1: not looked at
        // The source of the stored copy afterwards; -1 skips the check and is used where nothing
        // was stored.
        qint32 storedAfter;
        bool downloads;
    };
    using S = BookModel::BookSource;
    // The buttons are returned as their common base type, so that one table can hold them all.
    const auto read = [](BookDetailToolBar& b) -> platform::Control* { return b.readBtn(); };
    const auto card = [](BookDetailToolBar& b) -> platform::Control* { return b.zestreadBtn(); };
    const auto borrow = [](BookDetailToolBar& b) -> platform::Control* { return b.borrowBtn(); };
    const auto trial = [](BookDetailToolBar& b) -> platform::Control* { return b.tryreadBtn(); };
    // The rows follow a pattern. A trial in the way of a fuller copy is given up: "delete" is
    // posted, and the stored record keeps its trial source because the bar only posts the request.
    // A copy that will do is opened without a download, and reading a bought book over a loan or
    // card copy re-marks it as bought. For example, "read over a loan" opens the book, stores it
    // as bought and asks for no download.
    const std::vector<Case> cases{
        {"read over a trial",
         read,
         S::SourceTrial,
         false,
         false,
         false,
         {"delete"},
         S::SourceBought,
         S::SourceTrial,
         true},
        {"read over a loan, now bought",
         read,
         S::SourceStoreBorrow,
         true,
         false,
         false,
         {"open"},
         0,
         S::SourceBought,
         false},
        {"read over a card copy",
         read,
         S::SourceSubscription,
         false,
         false,
         false,
         {"open"},
         0,
         S::SourceBought,
         false},
        {"read, nothing stored", read, 0, false, false, false, {}, S::SourceBought, -1, true},
        {"card over a trial",
         card,
         S::SourceTrial,
         false,
         false,
         false,
         {"delete"},
         0,
         S::SourceTrial,
         false},
        {"card over a running loan",
         card,
         S::SourceStoreBorrow,
         true,
         false,
         true,
         {"open"},
         0,
         S::SourceSubscription,
         false},
        // A stored copy keeps no loan end, so the reader is always asked.
        {"card over a reader's loan",
         card,
         S::SourceBuyBorrow,
         false,
         false,
         true,
         {"open"},
         0,
         S::SourceSubscription,
         false},
        {"card over a bought copy",
         card,
         S::SourceBought,
         false,
         false,
         false,
         {"open"},
         0,
         S::SourceBought,
         false},
        {"borrowed, over a trial",
         borrow,
         S::SourceTrial,
         false,
         true,
         false,
         {"delete"},
         S::SourceStoreBorrow,
         S::SourceTrial,
         true},
        {"borrowed, over a card copy",
         borrow,
         S::SourceSubscription,
         false,
         true,
         true,
         {"open"},
         0,
         S::SourceSubscription,
         false},
        {"borrowed, over its loan",
         borrow,
         S::SourceStoreBorrow,
         true,
         true,
         false,
         {"open"},
         0,
         S::SourceStoreBorrow,
         false},
        {"borrowed, nothing stored",
         borrow,
         0,
         false,
         true,
         false,
         {},
         S::SourceStoreBorrow,
         -1,
         true},
        {"try over a loan",
         trial,
         S::SourceStoreBorrow,
         true,
         false,
         true,
         {"delete"},
         S::SourceTrial,
         S::SourceStoreBorrow,
         true},
        {"try over a trial",
         trial,
         S::SourceTrial,
         false,
         false,
         false,
         {"open"},
         0,
         S::SourceTrial,
         false},
        {"try, nothing stored", trial, 0, false, false, false, {}, S::SourceTrial, -1, true},
    };
    qint64 id = 8100;
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Each case has its own book id, from 8101 on, so no case finds a copy stored by another.
        ++id;
        // The message of the case before would otherwise count as a download of this one.
        platform::ProgressHud::dismiss();
        settle(1000);
        auto book = saleBook(id);
        // Card reading and trying are allowed in every case, so the outcome depends on the stored
        // copy and the loan flags alone.
        book->setIsUserCanFluentRead(true);
        book->setIsTryRead(true);
        book->setTryDownLoadUrl(QStringLiteral("https://t/%1.epub").arg(id));
        book->setIsStoreBorrow(c.alreadyBorrowed);
        book->setIsAlreadyStoreBorrow(c.alreadyBorrowed);
        book->setCurrentTime(QDateTime::currentDateTime());
        if (c.storedAs != 0) {
            // The end passed lies three days ahead for a running loan and three days back
            // otherwise.
            storeCopy(book, c.storedAs,
                      QDateTime::currentDateTime().addDays(c.borrowRunning ? 3 : -3));
        }
        // Reset after the copy is stored and before the tap, so any other value afterwards was set
        // by the button.
        book->setBookSource(0);
        bar->refreshWithBookModel(book);
        Posted posted;
        tap(c.button(*bar));
        settle();
        if (c.confirms) {
            // The pointer is used right after, so a missing dialog ends the test here. Confirming
            // it sets off the events checked below.
            ASSERT_NE(stage->dialog(), nullptr);
            stage->answerDialog(true);
        }
        settle(600);
        QStringList expected;
        for (const QString& what : c.posted) {
            expected << (what == u"open" ? opened(id) : deleted(id));
        }
        // The whole list is compared, so a case that expects nothing also fails on an unexpected
        // event.
        EXPECT_EQ(posted.events, expected);
        if (c.newSource >= 0) {
            EXPECT_EQ(book->bookSource(), c.newSource);
        }
        if (c.storedAfter >= 0) {
            EXPECT_EQ(storedSource(id), c.storedAfter);
        }
        EXPECT_EQ(downloadAsked(), c.downloads);
        // For a loan or a trial that is to be downloaded, the book's own id takes the place of an
        // order id.
        if (c.newSource == BookModel::SourceStoreBorrow || c.newSource == BookModel::SourceTrial) {
            EXPECT_EQ(book->orderID(), QString::number(id));
        }
    }
}

TEST_F(BarActions, TheTrialDialogNamesTheCopyAndCancelDoesNothing) {
    offline();
    for (const qint32 source : {BookModel::SourceSubscription, BookModel::SourceBuyBorrow}) {
        // The source is added to the id, so the two passes use different books and cannot meet
        // each other's stored copy.
        auto book = saleBook(8200 + source);
        book->setIsTryRead(true);
        book->setTryDownLoadUrl(QStringLiteral("https://t/x.epub"));
        storeCopy(book, source);
        bar->refreshWithBookModel(book);
        Posted posted;
        tap(bar->tryreadBtn());
        settle();
        ASSERT_NE(stage->dialog(), nullptr);
        // The two sentences differ only in the name of the copy that would be replaced: the card
        // copy or the borrowed one.
        EXPECT_EQ(stage->dialog()->subTitle(),
                  source == BookModel::SourceSubscription
                      ? text("您的书架上已有Zest本，是否下载试读本覆盖它？")
                      : text("您的书架上已有借阅本，是否下载试读本覆盖它？"));
        stage->answerDialog(false);
        settle(600);
        EXPECT_TRUE(posted.events.isEmpty());
        // Being offline, a download started in spite of the cancel would show up through its
        // message.
        EXPECT_FALSE(downloadAsked());
    }
}

TEST_F(BarActions, AStoreLoanDownloadsTheBorrowedCopyAndARefusalIsShown) {
    offline();
    const qint64 lent = server_.addCatalogueBook(text("借阅之书"), text("作者"));
    const qint64 kept = server_.addCatalogueBook(text("不借之书"), text("作者"));
    // The first book may be lent for 14 days and the second for none. The second is still offered
    // as borrowable on the page further down, so the refusal has to come from the server.
    for (const auto& [id, days] : {std::pair{lent, 14}, std::pair{kept, 0}}) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/catalogue/detail"),
                              {{QStringLiteral("book_id"), QString::number(id)},
                               {QStringLiteral("borrow_days"), QString::number(days)}})
                        .ok());
    }
    // A visitor is sent to the login first.
    UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(kActionsPin), false));
    auto book = saleBook(lent);
    book->setIsStoreBorrow(true);
    book->setCanStoreBorrowDays(14);
    bar->refreshWithBookModel(book);
    EXPECT_EQ(bar->borrowBtn()->titleForState(platform::Control::StateNormal), text("借阅 14天"));
    {
        // The inner block ends the recording before the signed-in part begins.
        Posted posted;
        tap(bar->borrowBtn());
        // The tap leads only to the login request, which names no book, hence the 0.
        EXPECT_EQ(posted.events,
                  QStringList{QStringLiteral("%1:0").arg(QString::fromLatin1(QVMsgUserNeedLogin))});
    }

    UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(kActionsPin)));
    // Both sides have to know the reader: the provider installed above answers the bar, and this
    // sign-in answers the server.
    signIn(QString::fromLatin1(kActionsPin));
    // Taken before the tap. The loan must end 14 days after this moment, with five seconds allowed
    // for the request.
    const QDateTime asked = QDateTime::currentDateTime();
    tap(bar->borrowBtn());
    ASSERT_TRUE(waitFor([&] { return book->bookSource() == BookModel::SourceStoreBorrow; }));
    EXPECT_TRUE(book->isAlreadyStoreBorrow());
    EXPECT_LE(std::abs(asked.addDays(14).secsTo(book->storeBorrowEndTime())), 5);
    // After the loan is granted the bar goes straight on to the download, which ends at the
    // network check.
    EXPECT_TRUE(waitFor([] { return downloadAsked(); }));

    auto refused = saleBook(kept);
    refused->setIsStoreBorrow(true);
    bar->refreshWithBookModel(refused);
    tap(bar->borrowBtn());
    // The refusal arrives with the server's answer, so the dialog is waited for and not expected
    // right after the tap.
    ASSERT_TRUE(waitFor([&] { return stage->dialog() != nullptr; }));
    EXPECT_EQ(stage->dialog()->title(), text("提示"));
    EXPECT_EQ(stage->dialog()->subTitle(), text("该书暂不支持借阅"));
    EXPECT_EQ(stage->dialog()->doneButton()->currentTitle(), text("确定"));
    // A refused loan leaves the book's source as it was, so no later step can take it for a
    // borrowed copy.
    EXPECT_EQ(refused->bookSource(), 0);
}

TEST_F(BarActions, BuyingWithoutAPriceOrAsAGuestAndTheDelegatesTap) {
    auto unpriced = saleBook(8300);
    unpriced->setQvPrice(0);
    bar->refreshWithBookModel(unpriced);
    tap(bar->buyBtn());
    // Without a price there is nothing to order. The message is already there when the tap
    // returns, so no request is waited for.
    EXPECT_EQ(platform::ProgressHud::sharedView()->status(), text("此书暂不支持购买!"));

    UserPinProvider::install(std::make_shared<Reader>(QString::fromLatin1(kActionsPin), false));
    auto card = saleBook(30104685);
    // With a store product id the buy button takes the in-app way. For a visitor it first asks
    // whether to log in or to go on as a guest.
    card->setIapBookID(QStringLiteral("com.zozuru.card.month"));
    bar->refreshWithBookModel(card);
    tap(bar->buyBtn());
    settle(500);
    auto* alert = dynamic_cast<platform::AlertController*>(page->presentedViewController());
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->message(), text("游客模式下购买,仅限当前设备使用,建议登录Quiva账号购买。"));
    QStringList titles;
    // The titles are compared in order, because the action run below is picked by its position.
    for (platform::AlertAction* action : alert->actions()) {
        titles << action->title();
    }
    EXPECT_EQ(titles,
              (QStringList{text("取消购买"), text("登录Quiva账号（推荐）"), text("游客模式购买")}));
    Posted posted;
    // Position 1 is the recommended login. Its action is run directly, without a tap, and posts
    // the login request with no book.
    alert->actions()[1]->run();
    EXPECT_EQ(posted.events,
              QStringList{QStringLiteral("%1:0").arg(QString::fromLatin1(QVMsgUserNeedLogin))});

    auto lent = saleBook(8301);
    lent->setIsBuyBorrow(true);
    bar->refreshWithBookModel(lent);
    // The bar does not handle this tap itself but passes it to the delegate, so the page's counter
    // goes from 0 to 1.
    tap(bar->tryAndBorrowBtn());
    EXPECT_EQ(page->tryAndBorrowTaps, 1);

    // Card reading not allowed: the card's introduction page is pushed.
    auto notAllowed = saleBook(8302);
    // The permission for card reading was not set on this book. The same button that opened or
    // stored copies in the table test now leads to another page.
    bar->refreshWithBookModel(notAllowed);
    tap(bar->zestreadBtn());
    settle(1000);
    // The introduction is pushed on the stage, so the top page is no longer the detail page.
    EXPECT_NE(stage->top(), page);
    EXPECT_EQ(stage->top()->title(), text("购买Zest卡"));
}

} // namespace baractionstest
