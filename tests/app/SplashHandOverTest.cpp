// The splash and the hand-over to the root: the minimum time, the entry taken at each launch,
// the version that chooses the new-feature pages, the skip before and after the fonts are warm,
// and the after-launch prompts.

#include "tests/app/LaunchTestSupport.h"

#include "src/app/AppManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/MainTool.h"
#include "src/app/NewFeatureViewController.h"
#include "src/app/SplashScreenVC.h"
#include "src/data/RXDBManager.h"
#include "src/util/BundleInfo.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/Paths.h"

#include <QtCore/QDir>
#include <QtCore/QFileInfo>
#include <QtGui/QImage>

namespace splashhandovertest {

namespace {

using launchtest::LaunchTest;

// Must match the key SplashScreenVC uses, or the stored indexes of the cases below would have no
// effect.
constexpr char kIndexKey[] = "Splash screen last display rowidx";

// `count` downloaded splash entries with ids 1..count, each with its picture on disk.
void downloadSplashEntries(int count) {
    // Puts in place what a download would leave: pictures named by id in the private documents,
    // and the archived list of entries in the cache.
    QVariantList entries;
    const QString pictures =
        RXDBManager::getPrivateDocumentFilePath(QStringLiteral("splahscreens/image/"));
    QDir().mkpath(pictures);
    for (int id = 1; id <= count; ++id) {
        entries.append(
            QVariantMap{{QStringLiteral("id"), id}, {QStringLiteral("adText"), QString()}});
        QImage picture(8, 8, QImage::Format_RGB32);
        picture.fill(Qt::red);
        // The file name is the bare id, without an extension to tell the format, so PNG is named
        // explicitly.
        ASSERT_TRUE(picture.save(QDir(pictures).filePath(QString::number(id)), "PNG"));
    }
    const QString cache = RXDBManager::getCacheFilePath(QStringLiteral("splashScreen.cache"));
    QDir().mkpath(QFileInfo(cache).path());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(entries, cache));
}

// The figures fit 2.3 s for up to 30 characters and 0.05 s for each one beyond: 31 gives 2.35, 40
// gives 2.3 + 10 * 0.05 = 2.8, and 100 gives 2.3 + 70 * 0.05 = 5.8.
TEST(SplashScreenVCTest, MinimumTimeGrowsWithTheText) {
    const struct {
        int characters;
        double seconds;
    } cases[] = {{40, 2.8}, {0, 2.3}, {30, 2.3}, {31, 2.35}, {100, 5.8}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.characters);
        SplashScreenVC splash;
        splash.loadViewIfNeeded();
        splash.lbl()->setText(QString(c.characters, QLatin1Char('x')));
        EXPECT_NEAR(splash.minAnimationDuration(), c.seconds, 1e-9);
    }
}

// The stored number is not wrapped when saved, only when used: 7 with three entries gives index 7
// % 3 = 1, so id 2, and 8 is stored. A negative number behaves like its absolute value: -1 with
// two entries gives index 1, id 2, and stores 2.
TEST(SplashScreenVCTest, EntriesAreTakenInTurnFromTheStoredIndex) {
    const struct {
        int entries;
        qint64 stored;
        qint64 shownId;
        qint64 storedAfter;
    } cases[] = {{3, 7, 2, 8}, {2, -1, 2, 2}, {3, 0, 1, 1}, {3, 2, 3, 3}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.stored);
        // The manager is shared by the cases, so a list it still holds from the case before must
        // go before the next one is written.
        RXDBManager::sharedInstance().clearCachedSplashScreens();
        downloadSplashEntries(c.entries);
        auto& defaults = platform::UserDefaults::standard();
        defaults.setInteger(c.stored, QLatin1String(kIndexKey));
        SplashScreenVC splash;
        // Asking for the entry also moves the stored index on, so it is called once per case.
        const auto entry = splash.currentDisplayInfo();
        ASSERT_TRUE(entry.has_value());
        // Ids count from 1, so the entry at index i has id i + 1.
        EXPECT_EQ(entry->value(QStringLiteral("id")).toLongLong(), c.shownId);
        // The entries written above carry only id and adText, so this key was added when the entry
        // was taken.
        EXPECT_TRUE(entry->contains(QStringLiteral("local")));
        EXPECT_EQ(defaults.integerForKey(QLatin1String(kIndexKey)), c.storedAfter);
    }
}

TEST(SplashScreenVCTest, WithoutDownloadsThePackageEntriesShow) {
    SplashScreenVC splash;
    splash.loadViewIfNeeded();
    ASSERT_NE(splash.imgView(), nullptr);
    // The package's first entry has a picture and a text; the label starts transparent.
    EXPECT_FALSE(splash.imgView()->image().isNull());
    EXPECT_FALSE(splash.lbl()->text().isEmpty());
    EXPECT_EQ(splash.lbl()->frame().left(), 30) << "8 % of 375, rounded";
    // With a view 375 wide the button starts at x = 299 and leaves a margin of 16 on the right.
    EXPECT_EQ(splash.skipButton()->frame(), QRectF(375 - 60 - 16, 32, 60, 32));
    EXPECT_TRUE(splash.isAnimating());
    // The picture is aspect-filled, centred across and standing on the bottom edge.
    // (Its frame before the slow zoom, which scales it about its centre.)
    const QSizeF size = splash.imgView()->bounds().size();
    const QPointF center = splash.imgView()->center();
    EXPECT_EQ(center.y() + size.height() / 2, splash.view()->bounds().bottom());
    // Half a point of tolerance leaves room for rounding of the picture's position.
    EXPECT_NEAR(center.x(), splash.view()->bounds().width() / 2, 0.5);
    // Filling means neither side may fall short of the view; the picture may reach beyond it in
    // one direction.
    EXPECT_GE(size.width(), splash.view()->bounds().width());
    EXPECT_GE(size.height(), splash.view()->bounds().height());
}

// Missing parts count as zero, so 3.6 equals 3.6.0, and parts compare as numbers, so 3.10 follows
// 3.9. An empty or unreadable stored version is older than 1.0. A stored 36 is read as major
// version 36, so 0.1.0 is not newer.
TEST(MainToolTest, VersionsCompareNumberByNumber) {
    const struct {
        const char* current;
        const char* stored;
        bool newer;
    } cases[] = {
        {"3.6", "3.5.2", true},  {"3.5.2", "3.6", false}, {"3.6", "3.6", false},
        {"3.6", "3.6.0", false}, {"3.6.1", "3.6", true},  {"3.10", "3.9", true},
        {"1.0", "", true},       {"1.0", "junk", true},   {"0.1.0", "36", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(std::string(c.current) + " after " + c.stored);
        EXPECT_EQ(MainTool::isNewerVersion(QLatin1String(c.current), QLatin1String(c.stored)),
                  c.newer);
    }
}

// The usual course is launchWithSplash(), waitForFonts(), then a skip or the splash's own end, and
// finishFade(). The tests differ in what they set before a step and in where they look.
class SplashHandOverTest : public LaunchTest {
protected:
    // An ordinary launch of the version already stored: the splash shows.
    void launchWithSplash() {
        // Has to come before the launch: with an older version stored, the new-feature pages would
        // take the place of the splash.
        storeVersion(BundleInfo::shortVersion());
        ASSERT_TRUE(launch());
        ASSERT_NE(delegate->splashScreenVC(), nullptr);
        ASSERT_EQ(delegate->window()->rootViewController(), delegate->splashScreenVC());
        ASSERT_TRUE(delegate->isSettingMainTabVC()) << "the splash appeared";
    }
    // Past the fade-out that ends the hand-over.
    void finishFade() { advance(600); }
};

TEST_F(SplashHandOverTest, ANewerVersionShowsTheNewFeaturePagesAndStoresTheVersionWithDots) {
    storeVersion(QStringLiteral("0.0.9"));
    launch();
    EXPECT_NE(qobject_cast<NewFeatureViewController*>(delegate->window()->rootViewController()),
              nullptr);
    EXPECT_TRUE(QVGuideViewManager::sharedInstance().isNeedShowBootGuidePage());
    // The launch itself stores the version, so the next one counts as ordinary and shows the
    // splash.
    EXPECT_EQ(platform::UserDefaults::standard().stringForKey(QStringLiteral("version")),
              BundleInfo::shortVersion());
    // The splash still exists here but has no delegate left to tell about its end, so it cannot
    // start the hand-over while the pages are up.
    EXPECT_EQ(delegate->splashScreenVC()->delegate(), nullptr)
        << "the pages took over the splash's delegate";
}

TEST_F(SplashHandOverTest, ASkipBeforeTheFontsAreWarmIsIgnoredAfterwardsItEntersAtOnce) {
    launchWithSplash();
    // Calls the handler directly, while the later skip goes through a tap on the button.
    delegate->splashScreenVC()->clickSkipBtn();
    EXPECT_FALSE(delegate->isEnteringMain()) << "the fonts are not warm yet";
    ASSERT_TRUE(waitForFonts());
    // The main controllers are set up once the fonts are warm, before anyone asks to enter; from
    // then on a skip has something to hand over to.
    EXPECT_TRUE(delegate->hasSetupMainVCs());
    EXPECT_FALSE(delegate->isEnteringMain()) << "the early skip was not kept";

    tap(delegate->splashScreenVC()->skipButton());
    EXPECT_TRUE(delegate->isEnteringMain()) << "well before the minimum time";
    // The root changes when the hand-over begins, while the start counts as finished only when the
    // fade has ended.
    EXPECT_EQ(delegate->window()->rootViewController(), delegate->tabBarVC());
    EXPECT_FALSE(AppManager::sharedManager().isAppStartFinish());
    finishFade();
    EXPECT_EQ(delegate->splashScreenVC(), nullptr);
    EXPECT_TRUE(AppManager::sharedManager().isAppStartFinish());
    // With no gift, upgrade or send-book answer set, the login prompt is the one that remains.
    EXPECT_EQ(managers->prompts(), QStringList{"showLoginGetScore"});
}

TEST_F(SplashHandOverTest, TheSplashsOwnEndEntersOnceItsTimeIsOver) {
    launchWithSplash();
    ASSERT_TRUE(waitForFonts());
    const double minimum = delegate->splashScreenVC()->minAnimationDuration();
    // The text fades in from 0.3 s for 1.5 s; the end follows min + 0.5 - 1.5 s later.
    advance(qint64((0.3 + 1.5 + minimum + 0.5 - 1.5) * 1000) - 50);
    EXPECT_FALSE(delegate->isEnteringMain());
    advance(100);
    EXPECT_TRUE(delegate->isEnteringMain());
    finishFade();
    EXPECT_TRUE(AppManager::sharedManager().isAppStartFinish());
}

TEST_F(SplashHandOverTest, ALinkThatArrivedMeanwhileOpensAfterTheFade) {
    launchWithSplash();
    const QUrl link(QStringLiteral("zurozad.oruzoza://openBookDetail?bookId=7"));
    // Set while the splash is still up, so the link has to be kept until there is a root that can
    // open it.
    delegate->setToOpenPageURL(link);
    QVariant posted;
    // Identifies the observer, so it can be removed by this object at the end; the callback writes
    // to a local variable and must not outlive the test.
    QObject guard;
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kAutoOpenSlideViewForUrlNotification), nullptr,
        [&](const platform::Notification& n) { posted = n.userInfo.value(QStringLiteral("url")); },
        &guard);
    ASSERT_TRUE(waitForFonts());
    delegate->splashScreenVC()->clickSkipBtn();
    finishFade();
    EXPECT_EQ(posted.toUrl(), link);
    // The link is cleared once posted, so it is not opened a second time.
    EXPECT_TRUE(delegate->toOpenPageURL().isEmpty());
    platform::NotificationCenter::defaultCenter().removeObserver(&guard);
}

TEST_F(SplashHandOverTest, CancellingTheUpgradeDialogOverAnotherTabEndsThePrompts) {
    const struct {
        int selectedTab;
        QStringList prompts;
    } cases[] = {{MainTabBarVCForiPhone::StoreTab, {}},
                 {MainTabBarVCForiPhone::ShelfTab, {"showLoginGetScore"}}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.selectedTab);
        // Each case needs a launch of its own. The test framework has already called SetUp before
        // the body and calls TearDown after it, so this order keeps the calls paired.
        TearDown();
        SetUp();
        // Set after SetUp, which prepares the case afresh, and before the launch whose prompts
        // depend on it.
        managers->versionTypeAnswer = 1;
        launchWithSplash();
        ASSERT_TRUE(waitForFonts());
        delegate->splashScreenVC()->clickSkipBtn();
        finishFade();
        // The pointer becomes null if the dialog is deleted, so it does not dangle while time
        // moves on.
        QPointer<QVOptionalToastView> dialog = shownDialog();
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->subTitle(), QStringLiteral("当前不是最新版本，是否去升级？"));
        EXPECT_TRUE(managers->prompts().isEmpty()) << "the upgrade dialog comes instead";
        // The tab is changed while the dialog is already open, so the result shows that the tab
        // selected at the moment of cancelling decides.
        delegate->tabBarVC()->setSelectedIndex(c.selectedTab);
        advance(500); // the dialog's show animation
        tap(dialog->cancelButton());
        advance(500);
        EXPECT_EQ(managers->prompts(), c.prompts);
    }
}

TEST_F(SplashHandOverTest, UpgradeOpensTheAppPageInTheBrowser) {
    managers->versionTypeAnswer = 1;
    platform::UserDefaults::standard().setString(QStringLiteral("https://example.org/zozuru"),
                                                 QLatin1String(AppDelegate::kAppStorePageKey));
    QList<QUrl> opened;
    // Records the address in place of starting a browser; returning true reports it as opened.
    platform::Application::shared().setExternalURLOpener([&](const QUrl& url) {
        opened << url;
        return true;
    });
    launchWithSplash();
    ASSERT_TRUE(waitForFonts());
    delegate->splashScreenVC()->clickSkipBtn();
    finishFade();
    QPointer<QVOptionalToastView> dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    advance(500);
    tap(dialog->doneButton());
    EXPECT_EQ(opened, QList<QUrl>{QUrl(QStringLiteral("https://example.org/zozuru"))});
    // Choosing the upgrade ends the prompts, whereas cancelling over the shelf goes on to the
    // login prompt.
    EXPECT_TRUE(managers->prompts().isEmpty());
}

TEST_F(SplashHandOverTest, TheSendBookDialogShowsOnAtMostThreeCancelledLaunches) {
    launchWithSplash();
    ASSERT_TRUE(waitForFonts());
    delegate->splashScreenVC()->clickSkipBtn();
    finishFade();
    // Each call below stands for the prompts of one launch.
    managers->sendBooksAnswer = true;
    auto& defaults = platform::UserDefaults::standard();
    const QString counter = QLatin1String(AppDelegate::kSendBooksPromptCountKey);
    // Choosing the activity does not count.
    delegate->appDealWithBounced();
    QPointer<QVOptionalToastView> dialog = shownDialog();
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->subTitle(), QStringLiteral("好评送书，壕礼免费拿！"));
    advance(500);
    tap(dialog->doneButton());
    advance(600);
    EXPECT_EQ(defaults.integerForKey(counter), 0);
    // Three cancelled rounds bring the counter to 3. In the fourth the dialog stays away although
    // the answer is still yes, and the login prompt comes directly.
    for (int launchNumber = 1; launchNumber <= 4; ++launchNumber) {
        SCOPED_TRACE(launchNumber);
        // The calls pile up over the rounds, so they are cleared to let each round check only its
        // own prompts.
        managers->calls.clear();
        delegate->appDealWithBounced();
        dialog = shownDialog();
        if (launchNumber <= 3) {
            ASSERT_NE(dialog, nullptr);
            // While the dialog is open the login prompt is held back; it follows after the cancel,
            // as the check at the end of the round shows.
            EXPECT_TRUE(managers->prompts().isEmpty());
            advance(500);
            tap(dialog->cancelButton());
            advance(1500);
            // The old dialog must be gone, or the next round could take it for a new one.
            EXPECT_EQ(shownDialog(), nullptr);
            EXPECT_EQ(defaults.stringForKey(counter), QString::number(launchNumber));
        } else {
            EXPECT_EQ(dialog, nullptr);
        }
        EXPECT_EQ(managers->prompts(), QStringList{"showLoginGetScore"});
    }
}

TEST_F(SplashHandOverTest, AGiftPackComesFirst) {
    managers->giftAnswer = true;
    // Both answers are yes, so the test settles their order: the gift is shown, and neither the
    // send-book dialog nor the login prompt follows it.
    managers->sendBooksAnswer = true;
    launchWithSplash();
    // Called directly, so the prompts run without waiting for the fonts or the fade.
    delegate->appDealWithBounced();
    EXPECT_EQ(managers->prompts(), QStringList{"showGiftBagView"});
    EXPECT_EQ(shownDialog(), nullptr);
}

} // namespace

} // namespace splashhandovertest
