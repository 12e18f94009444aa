#include "src/app/ModalVC.h"
#include "src/app/NKNavigationController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RightSlideTableViewController.h"
#include "src/app/RightSlideViewController.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/data/BookModel.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/ui/DuoStateButton.h"
#include "src/util/QEBConstants.h"
#include "tests/app/ShellTestSupport.h"
#include "tests/support/StoreServer.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/SemiModalPresenter.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpClient.h"
#include "platform/net/HttpRequest.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Control.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableViewCell.h"

#include <gtest/gtest.h>

namespace basescreenstest {

namespace {

using platform::NavigationController;
using platform::ViewController;
using shelltest::page;
using shelltest::settle;

// A list of three rows.
class ListPage : public RightSlideTableViewController {
public:
    using RightSlideTableViewController::RightSlideTableViewController;
    int numberOfRows(platform::TableView*, int) override { return 3; }
    platform::TableViewCell* cellForRow(platform::TableView*, const platform::IndexPath&) override {
        return new platform::TableViewCell;
    }
};

TEST(BaseScreensTest, ComingBackToAListClearsItsSelectionAtOnce) {
    auto* list = new ListPage;
    auto* navigation = new NKNavigationController(list);
    auto window = shelltest::showWindow(navigation);
    ASSERT_NE(list->tableView(), nullptr);
    EXPECT_TRUE(list->deselectWhenViewDidAppear());
    EXPECT_EQ(list->tableViewToObserve(), list->tableView());
    list->tableView()->selectRow(platform::IndexPath(0, 1), false,
                                 platform::TableView::ScrollPosition::None);
    navigation->pushViewController(page("Detail"), false);
    settle();
    // The selection survives being covered by the detail page, which shows that the clearing below
    // comes from the return and not from the push.
    EXPECT_TRUE(list->tableView()->indexPathForSelectedRow().isValid());
    navigation->popViewControllerAnimated(true);
    // Cleared when the list begins to come back, not after the animation.
    EXPECT_FALSE(list->tableView()->indexPathForSelectedRow().isValid());
    settle();
}

TEST(BaseScreensTest, APushedPageHasItsBackItemFromTheStartAndTheRootNone) {
    auto* root = new RightSlideViewController;
    auto* navigation = new NKNavigationController(root);
    auto window = shelltest::showWindow(navigation);
    auto* pushed = new RightSlideViewController;
    navigation->pushViewController(pushed, true);
    EXPECT_EQ(root->navigationItem()->leftBarButtonItem(), nullptr);
    // Read straight after the animated push, before settle(), so the item has to exist before the
    // page has finished sliding in.
    platform::BarButtonItem* back = pushed->navigationItem()->leftBarButtonItem();
    ASSERT_NE(back, nullptr);
    settle();
    EXPECT_EQ(pushed->view()->backgroundColor(), QColor(252, 252, 252));
    // The back item wraps a control of its own, so the tap is sent to that control. Its action has
    // to pop the page and leave only the root.
    auto* button = qobject_cast<platform::Control*>(back->customView());
    ASSERT_NE(button, nullptr);
    button->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle();
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewController*>{root});
}

TEST(BaseScreensTest, AGroupedListOnATabletIsExactlyThePanelWidth) {
    platform::DeviceProfile::Override tablet(QStringLiteral("tablet"));
    // QEBConstants remembers the kind of device, so an answer from before the override has to be
    // dropped or the panel width would be that of the earlier device.
    QEBConstants::forgetDeviceType();
    ListPage list(platform::TableView::Style::Grouped);
    // Loads the view without a window or navigation, so the measured frame is the one the
    // controller gives itself.
    list.loadViewIfNeeded();
    EXPECT_EQ(list.tbStyle(), platform::TableView::Style::Grouped);
    EXPECT_EQ(list.tableView()->style(), platform::TableView::Style::Grouped);
    EXPECT_EQ(list.tableView()->separatorStyle(), platform::TableViewCell::SeparatorStyle::None);
    EXPECT_DOUBLE_EQ(list.view()->frame().width(), QEBConstants::slidePageWidth());
    EXPECT_DOUBLE_EQ(list.view()->frame().height(),
                     platform::DeviceProfile::current().applicationFrame().height() - 44);
    EXPECT_TRUE(list.hidesBottomBarWhenPushed());
    // Drops the remembered tablet answer so that it does not carry over into later tests.
    QEBConstants::forgetDeviceType();
}

TEST(BaseScreensTest, APortraitNavigationStaysInPortraitWithTheAppBar) {
    PortraitNavigationController navigation(page("A"));
    EXPECT_FALSE(navigation.shouldAutorotate());
    EXPECT_EQ(navigation.supportedInterfaceOrientations(), ViewController::MaskPortrait);
    EXPECT_EQ(navigation.viewControllers().size(), 1u);
    // The class name is read from the meta object, so the test can tell which bar is installed
    // without including that class.
    EXPECT_EQ(navigation.navigationBar()->metaObject()->className(),
              QByteArray("PopupNavigationBar"));
}

// ---- Post-cell actions ----

// Pages the cell actions ask for, by what they were made for.
class RecordingFactory : public ScreenFactory {
public:
    QStringList made;
    std::unique_ptr<ViewController> makeBookSlideVC2(qint64 bookId) override {
        return named(QStringLiteral("book %1").arg(bookId));
    }
    std::unique_ptr<ViewController> makeDynamicDetailsVC(const std::shared_ptr<RXTweetInfo>& tweet,
                                                         bool showComment) override {
        // The flag is written as a number: "post p1 0" means the page was asked for without
        // showing the comments.
        return named(QStringLiteral("post %1 %2").arg(tweet->guid()).arg(showComment));
    }
    std::unique_ptr<ViewController>
    makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user) override {
        return named(QStringLiteral("user %1").arg(user->userID()));
    }
    std::unique_ptr<ViewController> makeSearchBookToOpenVC(const QString& name) override {
        return named(QStringLiteral("search ") + name);
    }
    std::unique_ptr<ViewController> makeQEBWebViewController(const QUrl& url,
                                                             ViewController* host) override {
        // The suffix appears only when a host controller is passed. The phone test expects the
        // plain address, so it also checks that no host was given.
        return named(QStringLiteral("web ") + url.toString() +
                     (host ? QStringLiteral(" in panel") : QString()));
    }

private:
    std::unique_ptr<ViewController> named(const QString& what) {
        // The label is both logged and used as the title. That lets the test compare the order in
        // which pages were made and also check that the page on top is the one made last.
        made << what;
        auto controller = std::make_unique<ViewController>();
        controller->setTitle(what);
        return controller;
    }
};

TEST(BaseScreensTest, PostCellActionsOpenTheirPagesAndSkipWhatTheyCannotOpen) {
    auto factory = std::make_shared<RecordingFactory>();
    // Installed before the first action, since the actions ask the installed factory for their
    // pages.
    ScreenFactory::install(factory);
    auto* list = new RightSlideViewController;
    auto* navigation = new NKNavigationController(list);
    auto window = shelltest::showWindow(navigation);

    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("p1"));
    // Left without a book id, so pressing it must open nothing; the stored book below has id 42
    // and does open.
    auto imported = std::make_shared<BookModel>();
    auto stored = std::make_shared<BookModel>();
    stored->setBookID(42);
    // Each of these four calls lacks what it needs: a user, a search text, a book id, or the book
    // itself. None may reach the factory, because a page made here would also upset the expected
    // list at the end.
    list->onUserBtnPressed(nullptr, nullptr);
    list->searchBook(QString());
    list->onBookBtnPressed(nullptr, imported);
    list->onBookBtnPressed(nullptr, nullptr);
    EXPECT_TRUE(factory->made.isEmpty());

    // Run in this order, which is also the order of the expected list. The lambdas refer to the
    // local objects, so they are only valid inside this test.
    const std::vector<std::function<void()>> actions = {
        [&] { list->onDidSelectSingleTweet(tweet); },
        [&] { list->onUserBtnPressed(nullptr, RXUser::initWithUserID(7)); },
        [&] { list->searchBook(QStringLiteral("红楼梦")); },
        [&] { list->onBookBtnPressed(nullptr, stored); },
        [&] { list->onHyperLinkPressed(QUrl(QStringLiteral("https://example.org/a"))); },
    };
    for (const auto& action : actions) {
        action();
        settle();
        // On a phone each is pushed; back to the list for the next one.
        EXPECT_EQ(navigation->viewControllers().size(), 2u);
        EXPECT_EQ(navigation->topViewController()->title(), factory->made.back());
        // Popped without animation and then settled, so the next action starts from the list with
        // exactly one page on the stack.
        navigation->popViewControllerAnimated(false);
        settle();
    }
    EXPECT_EQ(factory->made,
              (QStringList{QStringLiteral("post p1 0"), QStringLiteral("user 7"),
                           QStringLiteral("search 红楼梦"), QStringLiteral("book 42"),
                           QStringLiteral("web https://example.org/a")}));
}

// ---- Likes ----

struct Reader : UserPinProvider {
    // The same name is used in the sign-in request of LikeServerTest, so the app and the server
    // agree on who is signed in.
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return true; }
};

// The signed-in user's id and the posts the app is told to reload.
struct Account : ShellManagers {
    // Stays 0 for the visitor test. The server tests set it to 5, and a post whose author has the
    // same id then counts as the user's own.
    qint64 me = 0;
    std::vector<std::shared_ptr<RXTweetInfo>> reloaded;
    qint64 currentUserID() const override { return me; }
    void updateSingleTweetInfo(const std::shared_ptr<RXTweetInfo>& tweet) override {
        reloaded.push_back(tweet);
    }
};

class LikeTest : public ::testing::Test {
protected:
    void SetUp() override {
        ShellManagers::install(account_);
        window_ = shelltest::showWindow(page_);
        button_ = DuoStateButton::buttonWithOffStateImageOnStateImage(QString(), QString());
        tweet_ = RXTweetInfo::initWithGuid(QStringLiteral("tw01"));
        // Author 99 matches neither 0 nor 5, so by default the post belongs to somebody else and
        // can be liked.
        tweet_->setUser(RXUser::initWithUserID(99));
    }
    // The message view is shared by the whole process; left open, it would be read by the next
    // test's hudText().
    void TearDown() override { platform::ProgressHud::dismiss(); }

    // A hidden message gives an empty string, so comparing with a text also proves that the
    // message is on screen.
    QString hudText() const {
        return platform::ProgressHud::isVisible() ? platform::ProgressHud::sharedView()->status()
                                                  : QString();
    }

    std::shared_ptr<Account> account_ = std::make_shared<Account>();
    // The fixture does not delete the page itself; SetUp passes it on to the window.
    RightSlideViewController* page_ = new RightSlideViewController;
    std::unique_ptr<platform::Window> window_;
    std::unique_ptr<DuoStateButton> button_;
    std::shared_ptr<RXTweetInfo> tweet_;
};

TEST_F(LikeTest, AVisitorIsAskedToLogInAndNothingIsSent) {
    int needLogin = 0;
    // Passed along with the observer in place of a kept token. It is declared after needLogin, so
    // it is destroyed before the counter that the callback changes.
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++needLogin; }, &owner);
    page_->onRecommendBtnPressed(button_.get(), tweet_);
    EXPECT_EQ(needLogin, 1);
    EXPECT_EQ(hudText(), QString::fromUtf8(RightSlideViewController::kLoginFirstText));
    // Moves the test's time on without really waiting; after this step the login message has to be
    // gone by itself.
    shelltest::advance(1100);
    settle();
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    EXPECT_FALSE(tweet_->isRecommendedByMyself());
}

class LikeServerTest : public LikeTest {
protected:
    void SetUp() override {
        // A failed assertion in SetUp keeps the test body from running, so the tests do not go on
        // against a server that did not start.
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        // The override replaces the base fixture's SetUp, so it is called explicitly; without it
        // there would be no window, button or post.
        LikeTest::SetUp();
        UserPinProvider::install(std::make_shared<Reader>());
        platform::HttpRequest signIn(
            QUrl(server_.httpsUrl().toString() + QStringLiteral("/__test/sign-in")),
            platform::HttpMethod::Post);
        signIn.addFormField(QStringLiteral("user_name"), QStringLiteral("reader"));
        // Waits for the answer, so the sign-in is complete before a like is sent, and goes through
        // the shared client of the process.
        const platform::HttpResponse answer =
            platform::HttpClient::shared().sendAndWait(std::move(signIn));
        ASSERT_EQ(answer.statusCode, 200);
        account_->me = 5;
        // The log starts empty for the test body, with the sign-in request left out.
        server_.clearRequestLog();
    }

    // The like calls the server has seen: path and post.
    QStringList likeCalls() const {
        QStringList calls;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap request = entry.toMap();
            const QString path = request.value(QStringLiteral("path")).toString();
            if (path.startsWith(QStringLiteral("/recommends/"))) {
                calls << path + u' ' +
                             request.value(QStringLiteral("fields"))
                                 .toMap()
                                 .value(QStringLiteral("entity_guid"))
                                 .toString();
            }
        }
        return calls;
    }
    // Presses the like button and waits for the answer.
    void press() {
        // The page enables the button again once the answer has been handled, and that is the
        // signal waited for. Without disabling it first, the wait would end at once and the checks
        // would run too early.
        button_->setEnabled(false);
        page_->onRecommendBtnPressed(button_.get(), tweet_);
        ASSERT_TRUE(testsupport::waitUntil([&] { return button_->isEnabled(); }, 20000));
    }

    testsupport::StoreServer server_;
};

TEST_F(LikeServerTest, OwnPostsAndBusyPagesSendNothing) {
    tweet_->setUser(RXUser::initWithUserID(5));
    page_->onRecommendBtnPressed(button_.get(), tweet_);
    tweet_->setUser(RXUser::initWithUserID(99));
    // A page that already holds a request is busy and must ignore the press, although the post now
    // has another author again.
    page_->setRequest(RXRequest::initWithMethod(RXRequest::GET, QStringLiteral("/other")));
    page_->onRecommendBtnPressed(button_.get(), tweet_);
    page_->setRequest(nullptr);
    settle();
    EXPECT_FALSE(platform::ProgressHud::isVisible());
    EXPECT_TRUE(likeCalls().isEmpty());
}

TEST_F(LikeServerTest, LikeAndUnlikeGoToTheServerAndTurnTheButton) {
    // The same press does both: the post starts as not liked, so the first sends a like and marks
    // it, and the second finds it marked and sends an unlike.
    press();
    EXPECT_TRUE(tweet_->isRecommendedByMyself());
    EXPECT_TRUE(button_->isOnState());
    press();
    EXPECT_FALSE(tweet_->isRecommendedByMyself());
    EXPECT_FALSE(button_->isOnState());
    EXPECT_EQ(likeCalls(), (QStringList{QStringLiteral("/recommends/like tw01"),
                                        QStringLiteral("/recommends/unlike tw01")}));
    // One reload for each successful answer, with the same post object and not a copy.
    ASSERT_EQ(account_->reloaded.size(), 2u);
    EXPECT_EQ(account_->reloaded.front(), tweet_);
}

TEST_F(LikeServerTest, AFailedLikeOrUnlikeSaysSoAndKeepsThePost) {
    for (const bool liked : {false, true}) {
        tweet_->setIsRecommendedByMyself(liked);
        // The button is set to the opposite of the post on purpose. With liked false it starts
        // selected, the like fails, and it must end unselected, so the final check proves that the
        // button was brought back in line with the post.
        button_->setSelected(!liked);
        // The fault is set for the one path this round will call, and for one time only, so the
        // second round starts with a fault of its own.
        ASSERT_TRUE(server_.queueFault(
            {{QStringLiteral("path"),
              liked ? QStringLiteral("/recommends/unlike") : QStringLiteral("/recommends/like")},
             {QStringLiteral("kind"), QStringLiteral("code")},
             {QStringLiteral("code"), QStringLiteral("2")},
             {QStringLiteral("times"), QStringLiteral("1")}}));
        press();
        EXPECT_EQ(hudText(), QString::fromUtf8(liked ? RightSlideViewController::kUnlikeFailedText
                                                     : RightSlideViewController::kLikeFailedText));
        EXPECT_EQ(tweet_->isRecommendedByMyself(), liked);
        EXPECT_EQ(button_->isSelected(), liked);
        // Closes the message so that the next round cannot pass on the text of this one.
        platform::ProgressHud::dismiss();
    }
    // Failed answers must not tell the app to reload the post, in either round.
    EXPECT_TRUE(account_->reloaded.empty());
}

// ---- Modal screens ----

ModalVC* modal(const char* title) {
    auto* screen = new ModalVC;
    screen->setTitle(QString::fromUtf8(title));
    return screen;
}

TEST(ModalVCTest, DismissPopsInsideItsNavigation) {
    ViewController* root = page("Root");
    auto window = shelltest::showWindow(root);
    ModalVC* first = modal("First");
    auto* navigation = new NavigationController(first);
    root->presentViewController(navigation, false);
    settle();
    ModalVC* second = modal("Second");
    navigation->pushViewController(second, false);
    settle();
    EXPECT_NE(first->navigationItem()->leftBarButtonItem(), nullptr);
    EXPECT_NE(second->navigationItem()->leftBarButtonItem(), nullptr);
    // Each screen needs a separate button view, because a view can sit in only one superview at a
    // time.
    EXPECT_NE(first->navigationItem()->leftBarButtonItem()->customView(),
              second->navigationItem()->leftBarButtonItem()->customView());
    // There is a screen below this one in the navigation, so dismiss() goes back one step and
    // leaves the presented navigation open.
    second->dismiss();
    settle();
    EXPECT_EQ(navigation->viewControllers(), std::vector<ViewController*>{first});
    EXPECT_EQ(root->presentedViewController(), navigation);
}

TEST(ModalVCTest, DismissClosesTheSemiModalSheetItSitsIn) {
    ViewController* root = page("Root");
    auto window = shelltest::showWindow(root);
    ModalVC* first = modal("First");
    auto* navigation = new NavigationController(first);
    ASSERT_TRUE(platform::SemiModalPresenter::presentSemiViewController(root, navigation));
    settle();
    ASSERT_TRUE(platform::SemiModalPresenter::isPresentingSemiModal(root));
    // The first screen has nothing below it to go back to, so dismiss() has to close the sheet
    // around the navigation instead.
    first->dismiss();
    settle();
    EXPECT_FALSE(platform::SemiModalPresenter::isPresentingSemiModal(root));
}

TEST(ModalVCTest, DismissClosesAPresentedNavigationOnce) {
    ViewController* root = page("Root");
    auto window = shelltest::showWindow(root);
    ModalVC* first = modal("First");
    auto* navigation = new NavigationController(first);
    root->presentViewController(navigation, true);
    settle();
    first->dismiss();
    EXPECT_TRUE(navigation->isBeingDismissed());
    // Called again while the animated dismissal is still running. The repeated call must be
    // harmless, as with a quick double tap, and the navigation must still end up closed.
    first->dismiss();
    settle();
    EXPECT_EQ(root->presentedViewController(), nullptr);
}

TEST(ModalVCTest, ScreensAreSetUpForModalUse) {
    // Only constructed, with no window and no request for its view, so these settings have to be
    // made by the constructor.
    ModalVC screen;
    EXPECT_TRUE(screen.extendedLayoutIncludesOpaqueBars());
    EXPECT_EQ(screen.edgesForExtendedLayout(), ViewController::EdgeBottom);
    EXPECT_TRUE(screen.hidesBottomBarWhenPushed());
}

} // namespace

} // namespace basescreenstest
