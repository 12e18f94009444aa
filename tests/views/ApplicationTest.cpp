/*
 * Drives the shared application object through launch, life cycle, URLs, files, shortcuts, remote
 * control and push, and compares what its delegate is told. The delegate writes each call as text,
 * life-cycle calls together with the application state at that moment, so one list comparison
 * covers order, count and state. EventInjector plays the part of the system, and
 * EventInjector::advance(0) runs work put off to the next turn. A delegate sees nothing from
 * before its installation, which several tests use to keep the launch out of the record. Without a
 * launch the state reads inactive.
 */
#include "platform/views/Application.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/views/GestureTestSupport.h"

#include <QtCore/QDir>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>
#include <QtWidgets/QWidget>

#include <gtest/gtest.h>

#include <ostream>

namespace applicationtest {

namespace {

using platform::Application;
using platform::ApplicationDelegate;
using platform::Event;
using platform::EventInjector;
using platform::ShortcutItem;

// Writes every call it gets, with the state the application was in at that moment.
class RecordingDelegate : public ApplicationDelegate {
public:
    // Entries have the form "what@state", for instance "didFinish@inactive". Remote control
    // entries carry no state.
    QStringList calls;
    // What the launch callback answers. False makes launch() skip the URL and return false.
    bool finishAnswer = true;
    bool urlAnswer = true;
    QList<QUrl> urls;
    QStringList sources;
    // When set, it receives the completion and decides when to answer. When empty, the delegate
    // answers true at once.
    std::function<void(std::function<void(bool)>)> onShortcut;

    bool applicationWillFinishLaunchingWithOptions(Application& app, const QVariantMap&) override {
        record(app, "willFinish");
        return true;
    }
    bool applicationDidFinishLaunchingWithOptions(Application& app, const QVariantMap&) override {
        record(app, "didFinish");
        return finishAnswer;
    }
    void applicationDidBecomeActive(Application& app) override { record(app, "didBecomeActive"); }
    void applicationWillResignActive(Application& app) override { record(app, "willResignActive"); }
    void applicationDidEnterBackground(Application& app) override {
        record(app, "didEnterBackground");
    }
    void applicationWillEnterForeground(Application& app) override {
        record(app, "willEnterForeground");
    }
    void applicationWillTerminate(Application& app) override { record(app, "willTerminate"); }
    void applicationDidReceiveMemoryWarning(Application& app) override {
        record(app, "memoryWarning");
    }
    bool applicationOpenURL(Application& app, const QUrl& url, const QString& source,
                            const QVariant&) override {
        record(app, "openURL");
        urls << url;
        sources << source;
        return urlAnswer;
    }
    void applicationPerformActionForShortcutItem(Application& app, const ShortcutItem& item,
                                                 std::function<void(bool)> completion) override {
        // Type and title are joined by a space, so an item without a title leaves a trailing one,
        // as in "other @inactive".
        record(app,
               "shortcut " + item.type.toStdString() + " " + item.localizedTitle.toStdString());
        if (onShortcut) {
            onShortcut(std::move(completion));
        } else {
            completion(true);
        }
    }
    void
    applicationDidRegisterForRemoteNotificationsWithDeviceToken(Application& app,
                                                                const QByteArray& token) override {
        record(app, "token " + token.toStdString());
    }
    void
    applicationDidFailToRegisterForRemoteNotificationsWithError(Application& app,
                                                                const QString& error) override {
        record(app, "pushFailed " + error.toStdString());
    }
    void applicationDidReceiveRemoteNotification(Application& app, const QVariantMap& info,
                                                 std::function<void(FetchResult)> done) override {
        // The value is turned into text, so the number 3 in the payload appears as "push 3".
        record(app, "push " + info.value(QStringLiteral("lx")).toString().toStdString());
        done(FetchResult::NewData);
    }
    void remoteControlReceivedWithEvent(Event* event) override {
        // No application is passed to this call, so there is no state to write; the event's number
        // is recorded instead.
        calls << QStringLiteral("remote %1").arg(static_cast<int>(event->subtype()));
    }

private:
    void record(Application& app, const std::string& what) {
        // Indexed by the numeric value of the state, so this order must match the order of the
        // State values. A new state needs an entry here, or the lookup runs past the end.
        static const char* const names[] = {"active", "inactive", "background"};
        calls << QString::fromStdString(what) + QLatin1Char('@') +
                     QLatin1String(names[static_cast<int>(app.applicationState())]);
    }
};

// The test shares ownership of the delegate so it can read the record afterwards and change the
// answers while the application is using it.
std::shared_ptr<RecordingDelegate> installDelegate() {
    auto delegate = std::make_shared<RecordingDelegate>();
    Application::shared().setDelegate(delegate);
    return delegate;
}

TEST(ApplicationTest, LaunchRunsItsStepsInOrderOnce) {
    auto delegate = installDelegate();
    QStringList posted;
    // The observers write into posted by reference. This object is handed over with each of them
    // and is declared after posted, so it is destroyed first.
    QObject owner;
    for (const char* name : {Application::kDidFinishLaunchingNotification,
                             Application::kDidBecomeActiveNotification}) {
        platform::NotificationCenter::defaultCenter().addObserver(
            QString::fromLatin1(name), nullptr,
            [&posted](const platform::Notification& n) { posted << n.name; }, &owner);
    }
    const QVariantMap options{
        {QString::fromLatin1(Application::kLaunchOptionsURLKey), QUrl("zurozad.oruzoza://x")},
        {QString::fromLatin1(Application::kLaunchOptionsSourceApplicationKey),
         QStringLiteral("com.partner")}};
    EXPECT_TRUE(EventInjector::launch(options));
    // The URL is delivered between the end of launching and becoming active, so the delegate has
    // set itself up by then but the state is still inactive.
    EXPECT_EQ(delegate->calls, (QStringList{"willFinish@inactive", "didFinish@inactive",
                                            "openURL@inactive", "didBecomeActive@active"}));
    EXPECT_EQ(delegate->sources, QStringList{"com.partner"});
    EXPECT_EQ(posted, (QStringList{"UIApplicationDidFinishLaunchingNotification",
                                   "UIApplicationDidBecomeActiveNotification"}));
    // A second launch is refused, and the count of four shows that the delegate hears nothing of
    // it.
    EXPECT_FALSE(EventInjector::launch());
    EXPECT_EQ(delegate->calls.size(), 4);
}

TEST(ApplicationTest, RefusedLaunchSkipsTheURLButStillBecomesActive) {
    auto delegate = installDelegate();
    delegate->finishAnswer = false;
    // Both a URL and a shortcut are offered. Neither may reach a delegate that refused, yet the
    // application still becomes active.
    const QVariantMap options{
        {QString::fromLatin1(Application::kLaunchOptionsURLKey), QUrl("zurozad.oruzoza://x")},
        {QString::fromLatin1(Application::kLaunchOptionsShortcutItemKey), QStringLiteral("a")}};
    EXPECT_FALSE(Application::shared().launch(options));
    EXPECT_EQ(delegate->calls,
              (QStringList{"willFinish@inactive", "didFinish@inactive", "didBecomeActive@active"}));
}

struct LifeCycleCase {
    const char* name;
    // Run after the launch, with a delegate that is installed only then, so expected starts with
    // what the steps cause.
    std::function<void()> steps;
    QStringList expected;
    Application::State state;
};

// Names the case in test output instead of dumping its bytes.
void PrintTo(const LifeCycleCase& c, std::ostream* out) {
    *out << c.name;
}

class ApplicationLifeCycleTest : public ::testing::TestWithParam<LifeCycleCase> {};

TEST_P(ApplicationLifeCycleTest, TransitionsTellTheDelegateInThePlatformsOrder) {
    const LifeCycleCase& c = GetParam();
    // Launching before the delegate is installed leaves the application active and the record
    // empty.
    EventInjector::launch();
    auto delegate = installDelegate();
    c.steps();
    // The state in each entry is part of the contract: the "will" calls come before the state
    // changes, the "did" calls after it. So leaving reads "willResignActive@active" and then
    // "didEnterBackground@background".
    EXPECT_EQ(delegate->calls, c.expected);
    EXPECT_EQ(Application::shared().applicationState(), c.state);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ApplicationLifeCycleTest,
    ::testing::Values(
        LifeCycleCase{"toBackground", [] { EventInjector::enterBackground(); },
                      QStringList{"willResignActive@active", "didEnterBackground@background"},
                      Application::State::Background},
        LifeCycleCase{"backToForeground",
                      [] {
                          EventInjector::enterBackground();
                          EventInjector::enterForeground();
                      },
                      QStringList{"willResignActive@active", "didEnterBackground@background",
                                  "willEnterForeground@background", "didBecomeActive@active"},
                      Application::State::Active},
        LifeCycleCase{"resignAndReturn",
                      [] {
                          EventInjector::resignActive();
                          // The second call finds the application already inactive and must add
                          // nothing.
                          EventInjector::resignActive();
                          EventInjector::becomeActive();
                      },
                      QStringList{"willResignActive@active", "didBecomeActive@active"},
                      Application::State::Active},
        LifeCycleCase{"becomeActiveFromBackground",
                      [] {
                          EventInjector::enterBackground();
                          // Goes straight from the background to active; the delegate must still
                          // be told about the foreground in between.
                          EventInjector::becomeActive();
                      },
                      QStringList{"willResignActive@active", "didEnterBackground@background",
                                  "willEnterForeground@background", "didBecomeActive@active"},
                      Application::State::Active},
        LifeCycleCase{"terminateOnceAndThenNothing",
                      [] {
                          EventInjector::enterBackground();
                          EventInjector::terminate();
                          // Neither a second end nor a return afterwards may reach the delegate,
                          // and the state stays at background.
                          EventInjector::terminate();
                          EventInjector::enterForeground();
                      },
                      QStringList{"willResignActive@active", "didEnterBackground@background",
                                  "willTerminate@background"},
                      Application::State::Background},
        // A quit from the screen passes through the background once, so the saves made on
        // entering the background also run on a quit.
        LifeCycleCase{"terminateFromActivePassesThroughTheBackground",
                      [] { EventInjector::terminate(); },
                      QStringList{"willResignActive@active", "didEnterBackground@background",
                                  "willTerminate@background"},
                      Application::State::Background},
        LifeCycleCase{"terminateWhileInactive",
                      [] {
                          EventInjector::resignActive();
                          // Already inactive, so resigning is not announced again: the single
                          // "willResignActive" in the list belongs to the step before. The
                          // background is still passed through.
                          EventInjector::terminate();
                      },
                      QStringList{"willResignActive@active", "didEnterBackground@background",
                                  "willTerminate@background"},
                      Application::State::Background},
        LifeCycleCase{"memoryWarning", [] { EventInjector::memoryWarning(); },
                      QStringList{"memoryWarning@active"}, Application::State::Active}),
    [](const ::testing::TestParamInfo<LifeCycleCase>& info) {
        // The name becomes part of the test's name, so it has to be unique and made of letters,
        // digits or underscores.
        return std::string(info.param.name);
    });

// Observers of the notifications see the same order as the delegate: the background once,
// then the end, whether the quit comes from the screen or from the background.
TEST(ApplicationTest, QuitPostsDidEnterBackgroundOnceThenWillTerminate) {
    for (const bool fromBackground : {false, true}) {
        SCOPED_TRACE(fromBackground ? "from the background" : "from the screen");
        // A terminated application takes no further transitions, so the second round needs a new
        // one.
        Application::install(std::make_unique<Application>());
        EventInjector::launch();
        if (fromBackground) {
            EventInjector::enterBackground();
        }
        // The observers are added after the background was entered, so in that round only the end
        // remains to be posted.
        QStringList posted;
        QObject owner;
        for (const char* name : {Application::kDidEnterBackgroundNotification,
                                 Application::kWillTerminateNotification}) {
            platform::NotificationCenter::defaultCenter().addObserver(
                QString::fromLatin1(name), nullptr,
                [&posted](const platform::Notification& n) { posted << n.name; }, &owner);
        }
        EventInjector::terminate();
        // Asking twice must not post anything twice.
        EventInjector::terminate();
        const QStringList expected =
            fromBackground
                ? QStringList{QString::fromLatin1(Application::kWillTerminateNotification)}
                : QStringList{QString::fromLatin1(Application::kDidEnterBackgroundNotification),
                              QString::fromLatin1(Application::kWillTerminateNotification)};
        EXPECT_EQ(posted, expected);
    }
}

// A way for a window to leave the screen, paired with the call that undoes it.
struct WindowPresenceCase {
    const char* name;
    std::function<void(QWidget&)> leave;
    std::function<void(QWidget&)> comeBack;
};

// A desktop tells a minimised window only as inactive (X11, Wayland): the window's own
// leaving the screen is what sends the app to the background, and its return brings it back.
TEST(ApplicationTest, WindowLeavingTheScreenEntersTheBackgroundAndItsReturnTheForeground) {
    const WindowPresenceCase cases[] = {
        {"minimised", [](QWidget& w) { w.showMinimized(); }, [](QWidget& w) { w.showNormal(); }},
        {"hidden", [](QWidget& w) { w.hide(); }, [](QWidget& w) { w.show(); }},
    };
    for (const WindowPresenceCase& c : cases) {
        SCOPED_TRACE(c.name);
        QWidget window;
        window.resize(100, 100);
        window.show();
        EventInjector::launch();
        // Launching works once, so in the second round the call above does nothing. This one makes
        // sure that both rounds start active.
        EventInjector::becomeActive();
        // The window is shown before it is followed and the delegate is installed after that, so
        // the record holds nothing but the leaving.
        Application::shared().followWindow(&window);
        auto delegate = installDelegate();
        c.leave(window);
        EXPECT_EQ(delegate->calls,
                  (QStringList{"willResignActive@active", "didEnterBackground@background"}));
        EXPECT_EQ(Application::shared().applicationState(), Application::State::Background);
        // Emptied so that the return is compared alone.
        delegate->calls.clear();
        c.comeBack(window);
        EXPECT_EQ(delegate->calls,
                  (QStringList{"willEnterForeground@background", "didBecomeActive@active"}));
        EXPECT_EQ(Application::shared().applicationState(), Application::State::Active);
        // The window is local to the loop and is destroyed at the end of this round, so the
        // application has to let go of it first.
        Application::shared().followWindow(nullptr);
    }
}

TEST(ApplicationTest, CanOpenWhatADesktopCanOpen) {
    Application& app = Application::shared();
    // Two ways for a custom scheme to become openable: the app's own, registered here, and those
    // of other apps, listed in the next line. A scheme in neither, like sinaweibo, is refused.
    app.registerURLScheme(QStringLiteral("zozuru"));
    app.setInstalledAppSchemes({QStringLiteral("weixin")});
    QTemporaryDir dir;
    const QString existing = dir.filePath(QStringLiteral("a.pdf"));
    // Opening for writing creates the file, empty, which is enough: a file URL is judged by
    // whether the file exists.
    QFile(existing).open(QIODevice::WriteOnly);
    const struct {
        QUrl url;
        bool can;
    } cases[] = {
        {QUrl("https://example.com/book"), true},
        {QUrl("http://example.com"), true},
        {QUrl("mailto:help@example.com"), true},
        {QUrl("tel:10086"), false},
        {QUrl("sms:10086"), false},
        {QUrl("itms-apps://itunes.apple.com/app/id1"), false},
        {QUrl("zozuru://books/1"), true},
        {QUrl("weixin://"), true},
        {QUrl("sinaweibo://"), false},
        {QUrl::fromLocalFile(existing), true},
        {QUrl::fromLocalFile(dir.filePath(QStringLiteral("missing.pdf"))), false},
        {QUrl(), false},
    };
    // Web and mail addresses are accepted without any set-up, phone, message and store links are
    // not, and an empty URL is refused as well.
    for (const auto& c : cases) {
        EXPECT_EQ(app.canOpenURL(c.url), c.can) << c.url.toString().toStdString();
    }
}

TEST(ApplicationTest, OpenURLGoesToTheDesktopOrBackToTheAppOnTheNextTurn) {
    auto delegate = installDelegate();
    Application& app = Application::shared();
    app.setBundleIdentifier(QStringLiteral("com.zozuru.app"));
    app.registerURLScheme(QStringLiteral("zurozad.oruzoza"));
    QList<QUrl> opened;
    // Takes the desktop's place, so no browser is started and the list shows exactly what would
    // have been handed out.
    app.setExternalURLOpener([&opened](const QUrl& url) {
        opened << url;
        return true;
    });
    EXPECT_TRUE(app.openURL(QUrl("https://example.com")));
    // Refused before it reaches the opener, which is why the list below holds the web address
    // alone.
    EXPECT_FALSE(app.openURL(QUrl("tel:10086")));
    EXPECT_EQ(opened, QList<QUrl>{QUrl("https://example.com")});

    // A URL of the app's own scheme is accepted at once but delivered later, so the caller
    // finishes its work before the delegate is called. The empty list before the clock turn shows
    // this.
    EXPECT_TRUE(app.openURL(QUrl("zurozad.oruzoza://openBookDetail?bookId=7")));
    EXPECT_TRUE(delegate->urls.isEmpty());
    EventInjector::advance(0);
    EXPECT_EQ(delegate->urls, QList<QUrl>{QUrl("zurozad.oruzoza://openBookDetail?bookId=7")});
    // The app opened the URL itself, so the source named is its own bundle identifier.
    EXPECT_EQ(delegate->sources, QStringList{"com.zozuru.app"});
}

TEST(ApplicationTest, HandedOverFilesAreCopiedIntoTheInboxUnderFreeNames) {
    auto delegate = installDelegate();
    QTemporaryDir outside;
    const QString book = outside.filePath(QStringLiteral("novel.epub"));
    {
        // The file lives in a block of its own so that it is closed, and its bytes are on disk,
        // before it is handed over.
        QFile file(book);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
        file.write("PK");
    }
    EXPECT_TRUE(EventInjector::openFile(book, QStringLiteral("com.files")));
    // The same file once more. Its name is taken by then, so the copy gets "-1" before the suffix
    // and the first copy is not overwritten. The test counts on an Inbox that holds no novel.epub
    // at the start.
    EXPECT_TRUE(EventInjector::openFile(book));
    const QString inbox = platform::Paths::documents() + QStringLiteral("/Inbox");
    ASSERT_EQ(delegate->urls.size(), 2);
    EXPECT_EQ(delegate->urls[0].toLocalFile(), inbox + QStringLiteral("/novel.epub"));
    EXPECT_EQ(delegate->urls[1].toLocalFile(), inbox + QStringLiteral("/novel-1.epub"));
    // A file handed over without a source reaches the delegate with an empty one.
    EXPECT_EQ(delegate->sources, (QStringList{"com.files", ""}));
    // The second copy is the one read, to show that it has the full content and not just a free
    // name.
    QFile copy(delegate->urls[1].toLocalFile());
    ASSERT_TRUE(copy.open(QIODevice::ReadOnly));
    EXPECT_EQ(copy.readAll(), QByteArray("PK"));

    EXPECT_FALSE(EventInjector::openFile(outside.filePath(QStringLiteral("missing.epub"))));
    // The path exists but is a directory, which is refused like a missing file. Neither adds a
    // URL.
    EXPECT_FALSE(EventInjector::openFile(outside.path()));
    EXPECT_EQ(delegate->urls.size(), 2);
}

TEST(ApplicationTest, QuickActionsCarryTheirItemAndAnswerTheCompletion) {
    auto delegate = installDelegate();
    Application& app = Application::shared();
    // The title is found through the type when the action runs. A type that is not in this list is
    // still delivered, but with an empty title.
    app.setShortcutItems(
        {ShortcutItem{QStringLiteral("vav.ivoduz.bookStore"), QStringLiteral("Store"), {}, {}}});
    EXPECT_TRUE(EventInjector::quickAction(QStringLiteral("vav.ivoduz.bookStore")));
    EXPECT_TRUE(EventInjector::quickAction(QStringLiteral("other")));
    std::function<void(bool)> later;
    // Keeps the completion without calling it, like a delegate that is still working when the call
    // returns.
    delegate->onShortcut = [&later](std::function<void(bool)> completion) {
        later = std::move(completion);
    };
    // The result is the answer given through the completion. None has come by the time this
    // returns, so it is false, although the delegate was told.
    EXPECT_FALSE(EventInjector::quickAction(QStringLiteral("slow")));
    later(true); // a late answer is harmless
    EXPECT_EQ(delegate->calls,
              (QStringList{"shortcut vav.ivoduz.bookStore Store@inactive",
                           "shortcut other @inactive", "shortcut slow @inactive"}));
}

TEST(ApplicationTest, RemoteControlEventsArriveOnlyWhileReceived) {
    auto delegate = installDelegate();
    Application& app = Application::shared();
    // Sent before receiving begins, as the pause below is sent after it ends. Both are dropped,
    // and the record holds the next-track event alone, whose number is 104.
    EventInjector::remoteControl(Event::Subtype::RemoteControlPlay);
    app.beginReceivingRemoteControlEvents();
    EventInjector::remoteControl(Event::Subtype::RemoteControlNextTrack);
    app.endReceivingRemoteControlEvents();
    EventInjector::remoteControl(Event::Subtype::RemoteControlPause);
    EXPECT_EQ(delegate->calls, QStringList{"remote 104"});
}

TEST(ApplicationTest, PushRegistrationGoesThroughTheRegistrar) {
    auto delegate = installDelegate();
    Application& app = Application::shared();
    // Without a registrar the request fails, and the delegate hears of it on the next turn, not
    // from inside this call.
    app.registerForRemoteNotifications();
    EXPECT_TRUE(delegate->calls.isEmpty());
    EventInjector::advance(0);
    EXPECT_EQ(delegate->calls,
              QStringList{"pushFailed remote notifications are not available@inactive"});
    delegate->calls.clear();
    // This registrar answers with a token straight away, so no clock turn is needed before the
    // checks that follow.
    app.setRemoteNotificationRegistrar(
        [](Application& a) { a.didRegisterForRemoteNotifications(QByteArrayLiteral("abc")); });
    app.registerForRemoteNotifications();
    EXPECT_TRUE(app.isRegisteredForRemoteNotifications());
    // Starts as a different value from the one expected, so it must have been set by the
    // delegate's answer.
    ApplicationDelegate::FetchResult result = ApplicationDelegate::FetchResult::Failed;
    app.receiveRemoteNotification({{QStringLiteral("lx"), 3}},
                                  [&result](ApplicationDelegate::FetchResult r) { result = r; });
    // The injector's way in ends at the same delegate call as receiveRemoteNotification(); the
    // payloads 3 and 0 tell the two apart in the record.
    EventInjector::pushNotification({{QStringLiteral("lx"), 0}});
    EXPECT_EQ(result, ApplicationDelegate::FetchResult::NewData);
    EXPECT_EQ(delegate->calls,
              (QStringList{"token abc@inactive", "push 3@inactive", "push 0@inactive"}));
    app.unregisterForRemoteNotifications();
    EXPECT_FALSE(app.isRegisteredForRemoteNotifications());
}

TEST(ApplicationTest, WithoutDelegateNothingIsHandled) {
    Application& app = Application::shared();
    EXPECT_FALSE(app.handleOpenURL(QUrl("zozuru://books/1")));
    EXPECT_FALSE(app.performShortcutItem(QStringLiteral("a")));
    // Becomes true only if the completion is called, and with NoData. A sender must get an answer
    // even when there is no delegate to give one.
    bool answered = false;
    app.receiveRemoteNotification({}, [&answered](ApplicationDelegate::FetchResult r) {
        answered = r == ApplicationDelegate::FetchResult::NoData;
    });
    EXPECT_TRUE(answered);
}

TEST(ApplicationTest, ChromeSettingsAreKeptAndAnnounced) {
    Application& app = Application::shared();
    int statusBarSignals = 0;
    QObject::connect(&app, &Application::statusBarChanged, [&] { ++statusBarSignals; });
    app.setIdleTimerDisabled(true);
    EXPECT_TRUE(app.isIdleTimerDisabled());
    app.setApplicationIconBadgeNumber(3);
    EXPECT_EQ(app.applicationIconBadgeNumber(), 3);
    app.setStatusBarStyle(Application::StatusBarStyle::LightContent);
    // Setting the same style again must not signal. With the hiding below, the count is two for
    // three calls.
    app.setStatusBarStyle(Application::StatusBarStyle::LightContent);
    EXPECT_EQ(app.statusBarStyle(), Application::StatusBarStyle::LightContent);
    // Read while the bar is still shown; it spans the 375 of the screen and is 20 high.
    EXPECT_EQ(app.statusBarFrame(), QRectF(0, 0, 375, 20));
    app.setStatusBarHidden(true, Application::StatusBarAnimation::Fade);
    EXPECT_TRUE(app.isStatusBarHidden());
    EXPECT_EQ(statusBarSignals, 2);
}

// An application of the app's own class sees every event first, as the app's idle-timer
// keeper does.
class WatchingApplication : public Application {
public:
    void sendEvent(Event* event) override {
        // The base class passes the event on to the windows. Without this call the views would get
        // no touches, and the override would cut off the whole interface.
        Application::sendEvent(event);
        if (event->type() == Event::Type::Touches) {
            const platform::Touch* touch = platform::anyTouch(event->allTouches());
            // Reacts to the start of a touch and not to its moves or its end. The pointer is
            // checked because it may be null.
            if (touch != nullptr && touch->phase() == platform::Touch::Phase::Began) {
                setIdleTimerDisabled(true);
            }
        }
    }
};

TEST(ApplicationTest, InstalledSubclassSeesEveryEventAndKeepsTheWindows) {
    // Made before the new application is installed, so its window was known to the old one. The
    // next checks show that the key window is taken over.
    gesturetest::Scene scene;
    Application::install(std::make_unique<WatchingApplication>());
    EXPECT_EQ(Application::shared().keyWindow(), scene.window.get());
    EXPECT_FALSE(Application::shared().isIdleTimerDisabled());
    // One tap proves both halves: the override saw the touch and set the idle timer, and the child
    // view still received its beginning and its end.
    scene.injector.tap(QPointF(150, 150));
    EXPECT_TRUE(Application::shared().isIdleTimerDisabled());
    EXPECT_EQ(scene.takeLog(), (QStringList{"child:began", "child:ended"}));
}

} // namespace

} // namespace applicationtest
