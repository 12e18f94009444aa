#pragma once
// What the launch tests share: the app's application object and delegate installed for one
// case, managers that record what the launch asks of them, and ways to reach the dialogs and
// to wait for the font warming (the one piece of the launch that runs off the main thread).

#include "src/app/AppDelegate.h"
#include "src/app/QVApplication.h"
#include "src/app/QVGuideViewManager.h"
#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/read/ReaderManager.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/core/UserDefaults.h"
#include "platform/views/EventInjector.h"
#include "platform/views/Window.h"
#include "tests/support/TestEnvironment.h"
#include "tests/support/TestIsolation.h"

#include <QtCore/QPointer>
#include <QtCore/QStringList>

#include <gtest/gtest.h>

#include <memory>

namespace launchtest {

// Records every call the shell makes of the later subsystems' managers; answers what the case
// sets.
class RecordingManagers : public ShellManagers {
public:
    QStringList calls;
    int versionTypeAnswer = 0;
    bool giftAnswer = false;
    bool sendBooksAnswer = false;
    bool readAloudAnswer = false;

    void createUserManager() override { calls << "createUserManager"; }
    void createAcountScoreManager() override { calls << "createAcountScoreManager"; }
    void createReadVoiceSettingManager() override { calls << "createReadVoiceSettingManager"; }
    void createGiftManager() override { calls << "createGiftManager"; }
    void createBookshelfSyncManager() override { calls << "createBookshelfSyncManager"; }
    void resetBookDownloadsState() override { calls << "resetBookDownloadsState"; }
    void deleteUnusedBookDownloadsState() override { calls << "deleteUnusedBookDownloadsState"; }
    int versionType() const override { return versionTypeAnswer; }
    bool needShowGiftBagView() const override { return giftAnswer; }
    void showGiftBagView() override { calls << "showGiftBagView"; }
    bool isNeedShowSendBooks() const override { return sendBooksAnswer; }
    void showLoginGetScore() override { calls << "showLoginGetScore"; }
    bool isReadAloudActive() const override { return readAloudAnswer; }
    void resumeReadAloud() override { calls << "resumeReadAloud"; }
    void pauseReadAloud() override { calls << "pauseReadAloud"; }
    void readNextSentenceByTime() override { calls << "readNextSentenceByTime"; }
    void readPreviousSentenceByTime() override { calls << "readPreviousSentenceByTime"; }
    void setLockScreenNowPlayingInfo() override { calls << "setLockScreenNowPlayingInfo"; }
    void playCurrentTrack() override { calls << "playCurrentTrack"; }
    void pauseTrack() override { calls << "pauseTrack"; }
    void configPlayingInfo() override { calls << "configPlayingInfo"; }

    // The calls made of the prompts (after-launch prompts only).
    QStringList prompts() const {
        QStringList found;
        for (const QString& call : calls) {
            if (call == QLatin1String("showGiftBagView") ||
                call == QLatin1String("showLoginGetScore")) {
                found << call;
            }
        }
        return found;
    }
};

// The app's application object and delegate for one case, put back afterwards.
class LaunchTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Application::install(std::make_unique<QVApplication>());
        managers = std::make_shared<RecordingManagers>();
        ShellManagers::install(managers);
        delegate = std::make_shared<AppDelegate>();
        platform::Application::shared().setDelegate(delegate);
    }

    void TearDown() override {
        // The font warming must not outlive the case: the resets after it drop the singletons
        // it uses.
        if (delegate && delegate->isSettingMainTabVC()) {
            EXPECT_TRUE(waitForFonts());
        }
        QVGuideViewManager::resetSharedInstance();
        ReaderManager::sharedManager().setIsReading(false);
        platform::Application::shared().setDelegate(nullptr);
        delegate.reset();
        testsupport::processEvents();
        platform::Application::install(std::make_unique<platform::Application>());
    }

    bool launch(const QVariantMap& options = {}) {
        return platform::Application::shared().launch(options);
    }

    // Waits (in real time) until the fonts warmed in the background have reported back.
    bool waitForFonts() {
        return testsupport::waitUntil(
            [this] { return delegate->hasSetupMainVCs() || delegate->isEnteringMain(); });
    }

    void advance(qint64 ms) {
        testsupport::testClock().advance(ms);
        testsupport::processEvents();
    }

    // The option dialog showing over the app's window, or nullptr.
    QVOptionalToastView* shownDialog() const {
        QVOptionalToastView* found = nullptr;
        if (platform::Window* window = delegate->window()) {
            for (platform::View* view : window->subviews()) {
                if (auto* dialog = qobject_cast<QVOptionalToastView*>(view);
                    dialog && dialog->superview()) {
                    found = dialog;
                }
            }
        }
        return found;
    }

    void tap(const platform::View* view) {
        platform::EventInjector(delegate->window()).tapView(view);
        testsupport::processEvents();
    }

    static void storeVersion(const QString& version) {
        platform::UserDefaults::standard().setString(version, QStringLiteral("version"));
    }

    std::shared_ptr<RecordingManagers> managers;
    std::shared_ptr<AppDelegate> delegate;
};

} // namespace launchtest
