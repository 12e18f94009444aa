// Screenshot entry of the book Q&A page against the store server next to the tool: the list
// page in the web view under the drop-down title, with the categories open in their popover.

#include "app/NKNavigationController.h"
#include "app/ScreenFactory.h"
#include "store/detail/BookAskCategoryListVC.h"
#include "store/detail/BookAskWebVCTitleView.h"
#include "store/detail/BookAskWebViewController.h"
#include "tools/screenshot/ScreenshotRegistry.h"
#include "tools/screenshot/entries/StoreStage.h"
#include "ui/RXWebView.h"

#include "platform/views/Screen.h"

namespace detailaskpageentry {

namespace {

constexpr int kPaintWaitMs = 5000;

QImage askPage() {
    platform::Screen::mainScreen().show();
    screenshot::StoreStage stage;
    if (!stage.server.isReady()) {
        return {};
    }
    QString root = qEnvironmentVariable("ZOZURU_SERVER");
    while (root.endsWith(u'/')) {
        root.chop(1);
    }
    auto made = ScreenFactory::shared().makeBookAskWebViewController(
        root + QStringLiteral("/activity/ask?bookId=5"), QString::fromUtf8("读者问答"));
    auto* page = qobject_cast<BookAskWebViewController*>(made.release());
    if (!page) {
        return {};
    }
    stage.window = std::make_unique<platform::Window>();
    stage.window->setRootViewController(new NKNavigationController(page));
    stage.window->makeKeyAndVisible();
    stage.window->layoutIfNeeded();
    const QPointer<BookAskWebViewController> shown(page);
    screenshot::StoreStage::processEventsUntil([&] {
        return shown && shown->webView() && !shown->listUrl().isEmpty() &&
               !shown->webView()->isLoading() && !shown->webView()->title().isEmpty() &&
               !shown->titleMenu()->isLoadingCategories();
    });
    if (!shown || !shown->webView()) {
        return {};
    }
    // Until the engine has drawn the page, its frame is the blank background.
    const QDeadlineTimer painted(kPaintWaitMs);
    while (!painted.hasExpired()) {
        const QImage frame = shown->webView()->pageSnapshot();
        if (!frame.isNull() && frame.pixelColor(20, 20) != QColor(252, 252, 252) &&
            frame.pixelColor(20, 20) != QColor(Qt::white)) {
            break;
        }
        screenshot::StoreStage::processEventsFor(20);
    }
    shown->titleMenu()->showPopover();
    shown->titleMenu()->listVC()->setSelectedBookAskCategoryItem(
        shown->titleMenu()->categories().value(2));
    screenshot::StoreStage::processEventsFor(300);
    return stage.snapshot();
}

const screenshot::Entry kAskPage("detail-qa", "The book Q&A page with its category drop-down open",
                                 askPage);

} // namespace

} // namespace detailaskpageentry
