#pragma once
// What the app shell's tests share: managers of later subsystems that record every call, an
// application delegate that hands out the window and the phone root, and a settle on the test
// clock.

#include "src/app/AppDelegateRoots.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ShellManagers.h"

#include "platform/views/Application.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"

#include "tests/support/TestEnvironment.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <memory>

namespace roottest {

// Runs what is due within `ms` of test time, with the events in between.
inline void settle(qint64 ms = 600) {
    testsupport::processEvents();
    platform::EventInjector::advance(ms);
    testsupport::processEvents();
}

// Records every call by name; the answers are set by the test.
class RecordingManagers : public ShellManagers {
public:
    QStringList calls;
    bool cookieErrorHandled = false;
    bool giftWanted = false;
    int unreadTweets = 0;
    int atMe = 0;
    bool scoreUnread = false;
    // The completion of the last closeCurrentReadingWithCompletionBlock, when held.
    bool holdReadingClose = false;
    Completion heldClose;
    std::shared_ptr<BookModel> openedBook;
    QString selectedMenu;
    std::vector<QString> cpaRegistration;
    Outcome pendingCpa;

    bool checkAndHandleLocalCookieError() override {
        calls << QStringLiteral("checkAndHandleLocalCookieError");
        return cookieErrorHandled;
    }
    void autoLoginSavedUser() override { calls << QStringLiteral("autoLoginSavedUser"); }
    void cancelAllDownloadTasks() override { calls << QStringLiteral("cancelAllDownloadTasks"); }
    bool needShowGiftBagView() const override { return giftWanted; }
    void showGiftBagView() override { calls << QStringLiteral("showGiftBagView"); }
    int unreadTweetsCount() const override { return unreadTweets; }
    int atMeNotifCount() const override { return atMe; }
    bool hasScoreUnreadMessage() const override { return scoreUnread; }
    void closeCurrentReadingWithCompletionBlock(platform::ViewController*,
                                                Completion completion) override {
        calls << QStringLiteral("closeCurrentReading");
        if (holdReadingClose) {
            heldClose = std::move(completion);
        } else if (completion) {
            completion();
        }
    }
    void openBookToRead(platform::ViewController*,
                        const std::shared_ptr<BookModel>& book) override {
        calls << QStringLiteral("openBookToRead");
        openedBook = book;
    }
    void onDidSelectMenu(platform::ViewController*, const QString& menu) override {
        calls << QStringLiteral("onDidSelectMenu");
        selectedMenu = menu;
    }
    void scrollToTopAndUpdate(platform::ViewController*) override {
        calls << QStringLiteral("scrollToTopAndUpdate");
    }
    void registerCPA(Outcome completion) override {
        calls << QStringLiteral("registerCPA");
        pendingCpa = std::move(completion);
    }
    void registerCpaWithUnionId(const QString& unionId, const QString& subunionId,
                                const QString& partner, const QString& deviceId,
                                const QString& activeCity, QVCpaDelegate*) override {
        calls << QStringLiteral("registerCpaWithUnionId");
        cpaRegistration = {unionId, subunionId, partner, deviceId, activeCity};
    }
};

// An application delegate offering the window and the phone root, as the app's does.
class TestRoots : public platform::ApplicationDelegate, public AppDelegateRoots {
public:
    std::unique_ptr<platform::Window> ownedWindow = std::make_unique<platform::Window>();
    QPointer<MainTabBarVCForiPhone> root;
    QStringList handOver;

    platform::Window* window() const override { return ownedWindow.get(); }
    MainTabBarVCForiPhone* tabBarVC() const override { return root; }
    platform::ViewController* leftSideTabBarVC() const override { return nullptr; }
    platform::ViewController* rootTabBarController() override {
        if (!root) {
            root = new MainTabBarVCForiPhone(ownedWindow.get());
        }
        return root;
    }
    void splashScreenVC(platform::ViewController* splash, bool appeared) override {
        handOver << (splash ? QStringLiteral("splash") : QStringLiteral("no splash"));
    }
    void onDidSplashViewFadeOut() override { handOver << QStringLiteral("fade out"); }
};

// Installs the recording managers and the delegate for one case, and takes them away after.
class ShellFixture {
public:
    ShellFixture()
        : managers(std::make_shared<RecordingManagers>())
        , roots(std::make_shared<TestRoots>()) {
        ShellManagers::install(managers);
        platform::Application::shared().setDelegate(roots);
    }
    ~ShellFixture() { platform::Application::shared().setDelegate(nullptr); }
    ShellFixture(const ShellFixture&) = delete;
    ShellFixture& operator=(const ShellFixture&) = delete;

    // The phone root as the window's root, shown.
    MainTabBarVCForiPhone* showRoot() {
        auto* root = static_cast<MainTabBarVCForiPhone*>(roots->rootTabBarController());
        roots->ownedWindow->setRootViewController(root);
        roots->ownedWindow->makeKeyAndVisible();
        settle();
        return root;
    }

    std::shared_ptr<RecordingManagers> managers;
    std::shared_ptr<TestRoots> roots;
};

} // namespace roottest
