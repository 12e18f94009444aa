// Screenshot entries of the push banner over the app (the phone's root tab bar, or on a tablet
// a store page) and of the in-app web page with its options menu open, each in the personal and
// the enterprise edition.

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/NKNavigationController.h"
#include "src/app/QEBWebViewController.h"
#include "src/app/QVNewsView.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/ui/RXWebView.h"

#include "platform/components/BlockActionSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"
#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QDeadlineTimer>
#include <QtCore/QFile>
#include <QtCore/QTemporaryDir>

namespace shellpushandwebentry {

namespace {

// The engine draws in another process; these bound the waits in real time.
constexpr int kLoadWaitMs = 20000;
constexpr int kPaintWaitMs = 5000;

const char* const kNotice = "《西游记》新版上架，限时免费阅读三天，点击查看详情与更多经典名著。";

// The page and webPage() depend on each other: the title here is the string the load wait compares
// with, and the header's gradient, which starts at the very top because the body has no margin, is
// what the paint wait looks for. Change the title, the header's place or the body colour #fcfcfc
// and the waits must change too.
const char* const kActivityPage = R"(<!DOCTYPE html>
<html><head><meta charset="utf-8">
<meta name="viewport" content="width=device-width, initial-scale=1">
<title>春季读书节</title>
<style>
body { margin: 0; font-family: sans-serif; color: #333; background: #fcfcfc; }
header { background: linear-gradient(135deg, #f15353, #f7a35c); color: white; padding: 26px 18px; }
header h1 { margin: 0 0 6px; font-size: 24px; }
header p { margin: 0; opacity: .85; font-size: 14px; }
section { padding: 6px 18px; }
.card { background: white; border-radius: 10px; box-shadow: 0 1px 4px rgba(0,0,0,.12);
        padding: 12px 14px; margin: 12px 0; font-size: 15px; line-height: 1.6; }
</style></head>
<body>
<header><h1>春季读书节</h1><p>每天签到领积分，好书限时免费</p></header>
<section>
<div class="card"><b>活动时间</b><br>3 月 1 日至 3 月 31 日</div>
<div class="card"><b>参与方式</b><br>登录后每日阅读满 30 分钟，即可获得积分奖励。</div>
<div class="card"><b>限时免费</b><br>《西游记》《红楼梦》《三国演义》《水浒传》</div>
</section>
</body></html>)";

// Handling one event can post another, so a single pass may leave layout work queued; four passes
// let such chains run on before the next step.
void settle() {
    for (int round = 0; round < 4; ++round) {
        QCoreApplication::processEvents();
    }
}

// Tests `done` before the deadline, so a condition that already holds returns without handling an
// event. Running out of time is not reported: the caller goes on and draws whatever is there.
void waitFor(const std::function<bool()>& done, int ms) {
    QDeadlineTimer deadline(ms);
    while (!done() && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents | QEventLoop::WaitForMoreEvents, 20);
    }
}

// A titled store page under a navigation bar: what a tablet shows behind the banner here.
platform::ViewController* storePage() {
    auto* page = new platform::ViewController;
    page->setTitle(QStringLiteral("书城"));
    return page;
}

QImage pushBanner() {
    screenshot::StillFrame still;
    platform::Window window;
    const bool pad = platform::DeviceProfile::current().isPad();
    // The two branches have different pointer types, so one is cast to the common base and the
    // other then converts to it by itself.
    platform::ViewController* root =
        pad ? static_cast<platform::ViewController*>(new NKNavigationController(storePage()))
            : new MainTabBarVCForiPhone();
    window.setRootViewController(root);
    window.makeKeyAndVisible();
    settle();
    const qreal width = platform::Screen::mainScreen().bounds().width();
    // The frame starts one banner height above the top edge, so the banner is wholly out of sight
    // until showWithTime() brings it in. Both callbacks are empty because nothing in the picture
    // follows them.
    auto* banner = new QVNewsView(
        QRectF(0, -RemoteNotificationsManager::kBannerHeight, width,
               RemoteNotificationsManager::kBannerHeight),
        QString::fromUtf8(RemoteNotificationsManager::kBannerTitle), QString::fromUtf8(kNotice),
        [] {}, [] {});
    window.addSubview(banner);
    banner->showWithTime(RemoteNotificationsManager::kBannerSlideSeconds);
    settle();
    return screenshot::snapshot(window);
}

QImage webPage() {
    // Declared before the window, so it is destroyed after it, and the file stays on disk for as
    // long as the page is on show.
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("activity.html"));
    QFile file(path);
    // Without the file there is nothing to load, so the entry yields a null image instead of
    // waiting out both limits.
    if (!file.open(QIODevice::WriteOnly)) {
        return {};
    }
    file.write(kActivityPage);
    // Closing flushes the buffered text, so the engine's process finds the complete document when
    // it opens the path.
    file.close();

    platform::Screen::mainScreen().show();
    platform::Window window;
    auto* navigation = new NKNavigationController(storePage());
    window.setRootViewController(navigation);
    window.makeKeyAndVisible();
    auto* page = new QEBWebViewController(QUrl::fromLocalFile(path), nullptr);
    page->setShowOptionsMenu(true);
    navigation->pushViewController(page, false);
    settle();
    // The title changes to the document's own once the engine has read it, which makes it the sign
    // of loading. It does not show that anything is painted, hence the second wait.
    waitFor([page] { return page->title() == QStringLiteral("春季读书节"); }, kLoadWaitMs);
    // Until the engine has drawn the page, its frame is the blank background.
    waitFor(
        [page] {
            // Pixel (10, 10) lies inside the header. White is the blank frame and 252 is #fcfcfc,
            // the body's background, so any other colour there means that the gradient has been
            // drawn.
            const QImage frame = page->webView()->pageSnapshot();
            return !frame.isNull() && frame.pixelColor(10, 10) != QColor(Qt::white) &&
                   frame.pixelColor(10, 10) != QColor(252, 252, 252);
        },
        kPaintWaitMs);
    // Held still only from here on, since loading and painting above take real time in another
    // process.
    screenshot::StillFrame still;
    page->showMoreOptions();
    settle();
    return screenshot::snapshot(window);
}

// The initialiser runs with the program's static objects, which is what registers the entries; the
// drawing functions themselves hold no edition logic.
const bool registered = screenshot::addInBothEditions({
    {"shell-push-banner",
     "The banner of a push arriving while the app is in front, over the phone's root tab bar "
     "(on a tablet over a store page)",
     pushBanner},
    {"shell-web-page",
     "The in-app web page of an activity with its options menu open (refresh, share, open in "
     "the browser)",
     webPage},
});

} // namespace

} // namespace shellpushandwebentry
