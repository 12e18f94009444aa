// The prompt after a publish: its title, message and buttons, reached through the shell's hook
// the review composer calls; the microblog composer it presents over the top of the app with
// the share text and the store's page; the picture it sends to the messaging platform, or
// "设备未安装微信" without it; and the post forgotten after every answer.

#include "tests/share/screens/ScreensTestSupport.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/share/BookReviewShareManager.h"
#include "src/share/ShareWithImgVC.h"
#include "src/share/SharingScreenFactory.h"
#include "src/share/StoreMobileSite.h"
#include "src/share/ZOZuruDelegate.h"

#include "platform/components/BlockAlertView.h"
#include "platform/views/Button.h"

#include "tests/support/TestIsolation.h"

namespace reviewprompttest {

namespace {

using screenstest::settle;
using screenstest::utf8;
using Manager = BookReviewShareManager;

// Drives the share manager singleton from end to end. A hand-made post goes in through the
// ShellManagers hook, the alert is read back from the manager, and pressing a button by its title
// leads to a composer, a sent message or nothing. The post, delegate, picture and alert live in
// the manager, which outlasts a test, so its reset is registered here during static
// initialization. Where a test uses a stage, it makes the device first, so the stage is torn down
// while that device is still in force.
const bool registered = testsupport::addProcessReset([] { Manager::sharedInstance().reset(); });

class ReviewPromptTest : public ::testing::Test {
protected:
    // Runs before each test, so one that replaces the screen factory, as the phone test does,
    // cannot leave the next without the sharing screens.
    void SetUp() override {
        ZOZuruDelegate::installIntoApp();
        SharingScreenFactory::installIntoApp();
    }

    // The prompt for `tweet` through the hook the review composer calls after a publish.
    static platform::BlockAlertView* prompt(const std::shared_ptr<RXTweetInfo>& tweet,
                                            QObject* screen) {
        // The hook hands nothing back here, so the alert is fetched from the manager once the
        // events have been turned. It may be null, which callers assert against before answering.
        ShellManagers::shared().alertShareWithTweet(tweet, screen);
        settle(500);
        return Manager::sharedInstance().alertView();
    }
    // Taps the prompt's button titled `title`.
    static void answer(platform::BlockAlertView* alert, const char* title) {
        // Finding the button by its title keeps the tests independent of the order of the buttons.
        // The return after the press also keeps the loop from touching an alert that has been
        // dismissed.
        for (int i = 0; i < alert->numberOfButtons(); ++i) {
            if (alert->buttonAtIndex(i)->currentTitle() == utf8(title)) {
                alert->dismissWithClickedButtonIndex(i, false);
                settle(1000);
                return;
            }
        }
        // This records a failure without stopping the test, so the caller's later checks still run
        // with the prompt unanswered.
        ADD_FAILURE() << "no button " << title;
    }
    static void expectForgotten() {
        const Manager& manager = Manager::sharedInstance();
        // These four are what the manager holds for one prompt. The check looks only at the
        // manager, so it can pass while a composer it opened is still on screen.
        EXPECT_EQ(manager.tweet(), nullptr);
        EXPECT_EQ(manager.delegate(), nullptr);
        EXPECT_TRUE(manager.shareImage().isNull());
        EXPECT_EQ(manager.alertView(), nullptr);
    }
};

TEST_F(ReviewPromptTest, ThePromptAsksWhereToShare) {
    screenstest::Device device("phone");
    screenstest::Stage stage;
    const auto tweet = screenstest::review(4, QStringLiteral("fine"));
    platform::BlockAlertView* alert = prompt(tweet, stage.screen);
    ASSERT_NE(alert, nullptr);
    EXPECT_EQ(alert->title(), utf8("发布成功"));
    EXPECT_EQ(alert->message(), utf8("是否同步分享到"));
    QStringList titles;
    for (int i = 0; i < alert->numberOfButtons(); ++i) {
        titles << alert->buttonAtIndex(i)->currentTitle();
    }
    EXPECT_TRUE(titles.contains(utf8("取消")));
    // The cancel index is looked up instead of assumed, so the check is on the button's role and
    // not on its place.
    EXPECT_EQ(alert->buttonAtIndex(alert->cancelButtonIndex())->currentTitle(), utf8("取消"));
    for (const char* title : {"新浪微博", "微信好友", "微信朋友圈"}) {
        EXPECT_TRUE(titles.contains(utf8(title))) << title;
    }
    // Together with the four titles found above, a count of four rules out an extra or repeated
    // button.
    EXPECT_EQ(titles.size(), 4);
    // Shared pointers compare by address, so the manager must hold this very post and not a copy.
    EXPECT_EQ(Manager::sharedInstance().tweet(), tweet);
    EXPECT_EQ(Manager::sharedInstance().delegate(), stage.screen);
    // A rating of 4 gives four filled stars and one hollow one; the review's own text "fine" is
    // not part of the title.
    EXPECT_EQ(Manager::sharedInstance().getShareTitle(), utf8("《Book》★★★★☆"));

    // "取消" shares nothing and forgets the post.
    answer(alert, "取消");
    expectForgotten();
    EXPECT_EQ(stage.presented(), nullptr);
    EXPECT_TRUE(screenstest::sentMessages().empty());
}

TEST_F(ReviewPromptTest, TheMicroblogGetsTheShareTextThroughTheComposer) {
    // The stage hands out its root as the tablet's root and gives null for the phone's tab root,
    // so the composer can be found over the stage only with a tablet.
    screenstest::Device device("tablet");
    screenstest::Stage stage;
    platform::BlockAlertView* alert =
        prompt(screenstest::say(QStringLiteral("<p>Hi</p>")), stage.screen);
    ASSERT_NE(alert, nullptr);
    answer(alert, "新浪微博");
    ShareWithImgVC* composer = stage.presentedRoot<ShareWithImgVC>();
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->saying(), utf8("Ann在@Quiva阅读 说:Hi"));
    EXPECT_TRUE(composer->toShareImg().isNull());
    EXPECT_EQ(composer->shareChannel(), 1);
    EXPECT_EQ(composer->linkURL(), QUrl(StoreMobileSite::home() + QStringLiteral("/edm.html")));
    EXPECT_FALSE(composer->isCanNotEditor());
    expectForgotten();
}

// The application's delegate with the phone's tab root in its window.
class PhoneRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    std::unique_ptr<platform::Window> ownedWindow = std::make_unique<platform::Window>();
    // The window is owned by this class but the tab root is only watched: the pointer reads null
    // once that controller is deleted.
    QPointer<MainTabBarVCForiPhone> root;

    platform::Window* window() const override { return ownedWindow.get(); }
    MainTabBarVCForiPhone* tabBarVC() const override { return root; }
    // The reverse of the stage's delegate, which leaves the phone's tab root null and fills this
    // one.
    platform::ViewController* leftSideTabBarVC() const override { return nullptr; }
    platform::ViewController* rootTabBarController() override { return root; }
};

TEST_F(ReviewPromptTest, OnAPhoneTheComposerComesOverTheTabRoot) {
    screenstest::Device device("phone");
    platform::Screen::mainScreen().show();
    auto roots = std::make_shared<PhoneRoots>();
    // The tabs' own pages are the shell's empty ones; the composer is the sharing factory's.
    ScreenFactory::install(nullptr);
    roots->root = new MainTabBarVCForiPhone(roots->ownedWindow.get());
    // Repeats what SetUp did, because the null installation above replaced it. It comes after the
    // tabs are built and before the prompt needs a composer.
    SharingScreenFactory::installIntoApp();
    roots->ownedWindow->setRootViewController(roots->root);
    roots->ownedWindow->makeKeyAndVisible();
    platform::Application::shared().setDelegate(roots);
    settle();
    platform::ViewController* screen = roots->root->selectedViewController();
    platform::BlockAlertView* alert = prompt(screenstest::review(2, QStringLiteral("ok")), screen);
    ASSERT_NE(alert, nullptr);
    answer(alert, "新浪微博");
    // The publishing screen is the selected tab's page, yet the composer is looked for on the tab
    // root itself.
    auto* navigation =
        qobject_cast<platform::NavigationController*>(roots->root->presentedViewController());
    ASSERT_NE(navigation, nullptr);
    EXPECT_EQ(navigation->modalPresentationStyle(),
              platform::ViewController::ModalPresentationStyle::Custom);
    auto* composer = qobject_cast<ShareWithImgVC*>(navigation->viewControllers().front());
    ASSERT_NE(composer, nullptr);
    EXPECT_EQ(composer->saying(), utf8("Ann在@Quiva阅读 评论《Book》★★☆☆☆ ok"));
    // Takes the place of the stage's destructor: the composer goes first, then the application's
    // delegate is cleared, and only then is the window it handed out destroyed.
    navigation->dismissViewControllerAnimated(false);
    settle(1000);
    platform::Application::shared().setDelegate(nullptr);
    roots->ownedWindow.reset();
    testsupport::processEvents();
}

TEST_F(ReviewPromptTest, WithoutThePublishingScreenNoComposerOpens) {
    screenstest::Device device("tablet");
    screenstest::Stage stage;
    // Made apart from the stage so that it can be deleted between the prompt and the answer while
    // the window and the app's root stay usable.
    auto* screen = new platform::ViewController();
    platform::BlockAlertView* alert = prompt(screenstest::say(QStringLiteral("x")), screen);
    ASSERT_NE(alert, nullptr);
    delete screen;
    answer(alert, "新浪微博");
    EXPECT_EQ(stage.presented(), nullptr);
    expectForgotten();
}

TEST_F(ReviewPromptTest, TheMessagingPlatformGetsThePostsPicture) {
    const struct {
        const char* button;
        qint32 scene;
    } cases[] = {
        {"微信好友", platform::MessagingPlatformClient::kSceneSession},
        {"微信朋友圈", platform::MessagingPlatformClient::kSceneTimeline},
    };
    screenstest::Device device("phone");
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        screenstest::Stage stage;
        // Not installed: the message says so and nothing goes.
        screenstest::setMessagingInstalled(false);
        // Each answer makes the manager forget the post, so both halves of the case need a prompt
        // of their own.
        platform::BlockAlertView* alert = prompt(
            screenstest::note(QStringLiteral("mine"), QStringLiteral("passage")), stage.screen);
        ASSERT_NE(alert, nullptr);
        answer(alert, c.button);
        EXPECT_EQ(screenstest::hudText(), utf8("设备未安装微信"));
        EXPECT_TRUE(screenstest::sentMessages().empty());
        expectForgotten();
        platform::ProgressHud::dismiss();

        screenstest::setMessagingInstalled(true);
        alert = prompt(screenstest::note(QStringLiteral("mine"), QStringLiteral("passage")),
                       stage.screen);
        ASSERT_NE(alert, nullptr);
        answer(alert, c.button);
        ASSERT_EQ(screenstest::sentMessages().size(), 1u);
        const auto& sent = screenstest::sentMessages().front();
        EXPECT_FALSE(sent.bText);
        EXPECT_EQ(sent.title, utf8("《Book》的读书笔记"));
        EXPECT_EQ(sent.scene, c.scene);
        EXPECT_TRUE(sent.webpageUrl.isEmpty());
        // The post drawn 320 points wide, as a PNG, and a thumbnail under the platform's limit.
        const platform::Image picture = platform::Image::fromData(sent.imageData);
        ASSERT_FALSE(picture.isNull());
        EXPECT_TRUE(sent.imageData.startsWith("\x89PNG"));
        // The width is in pixels: at a scale of 2, 320 points make 640.
        EXPECT_EQ(picture.qimage().width(),
                  qRound(320 * platform::DeviceProfile::current().scale()));
        EXPECT_FALSE(sent.thumbData.isEmpty());
        EXPECT_LE(sent.thumbData.size(), 32000);
        expectForgotten();
        // Empties the list of sent messages for the next case, which expects none at first and
        // then exactly one. The reference `sent` must not be used after this.
        platform::MessagingPlatformClient::shared().reset();
    }
}

} // namespace

} // namespace reviewprompttest
