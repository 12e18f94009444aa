// Screenshot entry of the microblog login: the microblog's authorisation page (the store
// server's, with its seeded test users) in the web page over the app, as the sharing hub's
// login opens it.

#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "share/ZOZuruDelegate.h"

#include "platform/sdk/microblog/MicroblogAuthorizeController.h"
#include "platform/views/Screen.h"
#include "platform/views/Window.h"

namespace microblogauthorizepageentry {

namespace {

QImage authorizePage() {
    screenshot::StoreStage stage;
    platform::Screen::mainScreen().show();
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new platform::ViewController());
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    platform::MicroblogClient& client = ZOZuruDelegate::sharedInstance().sina();
    client.logIn();
    platform::MicroblogAuthorizeController* page = client.authorizeController();
    screenshot::StoreStage::processEventsUntil([&] {
        return page && page->webView() && !page->webView()->requestURL().isEmpty() &&
               !page->webView()->isLoading();
    });
    // The sheet comes to rest and the engine draws the page.
    screenshot::StoreStage::processEventsFor(800);
    stage.window->layoutIfNeeded();
    return stage.snapshot();
}

const bool kMicroblogAuthorizeRegistered = [] {
    screenshot::ScreenshotRegistry::shared().add(
        QStringLiteral("microblog-authorize"),
        QStringLiteral("The microblog's authorisation page over the app, as the microblog login "
                       "opens it (the store server's page with its test users)"),
        authorizePage);
    return true;
}();

} // namespace

} // namespace microblogauthorizepageentry
