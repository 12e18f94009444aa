// Screenshot entries of the settings screen: a visitor's list, a logged-in reader's with the
// lending row shown and hidden, and the clearing HUD, in both editions. On a tablet the list is
// the menu column of the settings tab's split container, with the row's page beside it: the
// login for a visitor, the profile editor for a reader. No server runs here: a sample session
// stands in for a login and the lending answer is handed to the screen.

#include "src/account/UserManager.h"
#include "src/app/NKNavigationController.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/QVSplitViewController.h"
#include "src/data/RXUser.h"
#include "src/data/UserPinProvider.h"
#include "src/settings/SettingVC.h"
#include "src/subscription/BuyBorrowStatusDao.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QElapsedTimer>

namespace settingsscreensentry {

namespace {

class SampleSession : public UserPinProvider {
public:
    QString currentUserPin() const override { return QStringLiteral("reader"); }
    bool isLoggedIn() const override { return true; }
};

// Logs the sample reader in for the life of the object.
class SampleReader {
public:
    SampleReader() {
        auto profile = std::make_shared<RXUser>();
        profile->setUserPin(QStringLiteral("reader"));
        profile->setNickName(QStringLiteral("读书人"));
        UserManager::sharedUserManager().setRxUserInfo(profile);
        UserPinProvider::install(std::make_shared<SampleSession>());
    }
    ~SampleReader() {
        UserPinProvider::install(nullptr);
        UserManager::sharedUserManager().setRxUserInfo(nullptr);
    }
};

void settle(int ms = 100) {
    QElapsedTimer timer;
    timer.start();
    while (timer.elapsed() < ms) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
}

// The screen as its window shows it: pushed on a phone, the split container's menu on a tablet.
SettingVC* showSettings(platform::Window& window) {
    auto* screen = new SettingVC();
    if (platform::DeviceProfile::current().isPad()) {
        auto* split = new QVSplitViewController(new PortraitNavigationController(screen),
                                                QStringLiteral("设置"));
        screen->setDelegate(split);
        window.setRootViewController(split);
    } else {
        window.setRootViewController(new NKNavigationController(screen));
    }
    window.makeKeyAndVisible();
    window.layoutIfNeeded();
    // The cache size is counted in the background.
    for (int turn = 0; turn < 200 && screen->cacheSizeText().isEmpty(); ++turn) {
        settle(10);
    }
    return screen;
}

// The lending answer of the server: offered (and on) or not.
void answerLending(SettingVC* screen, bool offered) {
    screen->didFinishDAO(screen->buyBorrowStatusDao(),
                         QVariantMap{{QStringLiteral("functionId"),
                                      QString::fromLatin1(BuyBorrowStatusDao::kGetFunctionId)},
                                     {QStringLiteral("code"), QStringLiteral("0")},
                                     {QStringLiteral("status"), offered},
                                     {QStringLiteral("lendStatus"), QStringLiteral("1")}});
}

QImage visitor() {
    screenshot::StillFrame still;
    platform::Window window;
    showSettings(window);
    settle();
    platform::ProgressHud::dismiss();
    window.layoutIfNeeded();
    return screenshot::snapshot(window);
}

QImage reader(bool lending) {
    screenshot::StillFrame still;
    SampleReader sample;
    platform::Window window;
    SettingVC* screen = showSettings(window);
    answerLending(screen, lending);
    settle();
    platform::ProgressHud::dismiss();
    window.layoutIfNeeded();
    return screenshot::snapshot(window);
}

QImage clearing() {
    screenshot::StillFrame still;
    platform::Window window;
    SettingVC* screen = showSettings(window);
    settle();
    // Drawn before the clearing's answer comes back.
    screen->clearTweetCache();
    window.layoutIfNeeded();
    QImage shot = screenshot::snapshot(window);
    platform::ProgressHud::dismiss();
    return shot;
}

const bool registered = screenshot::addInBothEditions({
    {"settings-visitor",
     "The settings list of a visitor: the account row reads 切换账号 on a phone, 登录或注册 on a "
     "tablet, where the login stands in the detail column",
     visitor},
    {"settings-reader-lending",
     "The settings list of a logged-in reader whom the service offers lending (the switch on); "
     "on a tablet the profile editor in the detail column",
     [] { return reader(true); }},
    {"settings-reader-no-lending",
     "The settings list of a reader without lending: the lending row hidden, the push row "
     "alone",
     [] { return reader(false); }},
    {"settings-clearing", "The settings list while the caches are being cleared (清理中...)",
     clearing},
});

} // namespace

} // namespace settingsscreensentry
