// Screenshot entries of the gift rewards: the gift-pack popup's four panels side by side
// (waiting, received with a 30-character message, flown away, over), and the lucky-draw page
// showing the store server's points lottery page.

#include "tools/screenshot/EditionSheet.h"
#include "tools/screenshot/StillFrame.h"
#include "tools/screenshot/entries/StoreStage.h"

#include "commerce/gifts/GiftBagView.h"
#include "commerce/gifts/LuckyDrawVC.h"
#include "commerce/gifts/ThreeLinesLable.h"
#include "net/ServerAddresses.h"
#include "ui/RXWebView.h"

#include "platform/views/Label.h"
#include "platform/views/Window.h"

#include <QtCore/QCoreApplication>

namespace giftpackentriesentry {

namespace {

// Produces two screenshots: the gift popup with each of its panels in turn, joined side by side,
// and the lucky-draw page loaded from the store server. The popup is filled with fixed texts, so
// it needs no server, while the lottery page is real web content and has to be waited for. Both
// are handed over for registration in one list at the end.
QString giftEntryText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The popup over an empty window, with panel `panel` shown.
QImage giftPanel(int panel) {
    screenshot::StillFrame still;
    auto window = std::make_unique<platform::Window>();
    window->setRootViewController(new platform::ViewController());
    window->makeKeyAndVisible();
    window->layoutIfNeeded();
    auto* popup = new GiftBagView(window->bounds());
    popup->channelLable()->setText(giftEntryText("新用户专享礼包，登录即可领取"));
    popup->toViewMeLable()->setText(giftEntryText("领取后可在我的积分中查看"));
    popup->successReceiveLable()->setLableText(
        giftEntryText("恭喜获得三十天畅读卡一张，已放入您的账户，可在我的卡券中随时查看使用"));
    popup->errorLabel1()->setText(giftEntryText("亲,网络不给力,礼包飞走了！"));
    popup->errorLabel2()->setText(giftEntryText("请联网后重新打开app领取"));
    popup->promptLabel()->setLableText(
        giftEntryText("活动将于2099-01-01 08:30 分开始，请准时重新打开app领取哦~"));
    // The texts of all panels are set on each call, and this picks the one that shows.
    popup->showPanel(panel);
    window->addSubview(popup);
    // Lets pending events run after the popup is added, so the snapshot has its finished layout.
    QCoreApplication::processEvents();
    return screenshot::snapshot(*window);
}

QImage giftPack() {
    std::vector<QImage> panels;
    // Follows the popup's own count, so an added panel joins the sheet without a change here.
    for (int panel = 0; panel < GiftBagView::kPanelCount; ++panel) {
        panels.push_back(giftPanel(panel));
    }
    return screenshot::sideBySide(panels, Qt::darkGray);
}

QImage luckyDraw() {
    screenshot::StoreStage stage;
    const QString address = ServerAddresses::root() + QStringLiteral("/score_lottery.html");
    auto* page = new LuckyDrawVC(address, giftEntryText("积分抽奖"));
    page->setIsShowBackBookStore(true);
    stage.showPushed(page);
    screenshot::StoreStage::processEventsUntil([&] {
        // A web view that has not begun to load is not loading either, so the address is checked
        // as well. The null check comes first because the view may not exist yet.
        return page->webView() && !page->webView()->requestURL().isEmpty() &&
               !page->webView()->isLoading() && !page->webView()->isHidden();
    });
    // A finished load does not mean the content is painted, so events run a little longer before
    // the snapshot.
    screenshot::StoreStage::processEventsFor(600);
    return stage.snapshot();
}

// The constant exists for its initialiser, which makes the call at program start.
const bool kGiftPackEntriesRegistered = screenshot::addInBothEditions({
    {"gift-pack",
     "The gift-pack popup's four panels: waiting, received with a 30-character message, flown "
     "away, and not started yet",
     giftPack},
    {"lucky-draw", "The lucky-draw page from the store, showing the server's points lottery page",
     luckyDraw},
});

} // namespace

} // namespace giftpackentriesentry
