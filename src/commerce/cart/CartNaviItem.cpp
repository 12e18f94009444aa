/*
 * Wraps the cart button in a bar item and keeps its number equal to the cart manager's count. Both
 * factories start from the current count and differ in what a tap runs. Later changes arrive
 * through the observed count property and pass through setCount to the button.
 */
#include "src/commerce/cart/CartNaviItem.h"

#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/cart/BookStoreCartView.h"

#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"

CartNaviItem* CartNaviItem::cartNaviItem() {
    auto* item = new CartNaviItem(long(BookCartManager::sharedInstance().cartCount()));
    item->addTargetAndAction(item,
                             [item](platform::Control*, platform::Event*) { item->ontapShow(); });
    return item;
}

CartNaviItem* CartNaviItem::cartNaviItemWithTargetAndAction(QObject* target,
                                                            platform::Control::Action action) {
    auto* item = new CartNaviItem(long(BookCartManager::sharedInstance().cartCount()));
    item->addTargetAndAction(target, std::move(action));
    return item;
}

CartNaviItem::CartNaviItem(long count)
    : count_(count) {
    std::unique_ptr<BookStoreCartView> view = BookStoreCartView::bookStoreCartViewWithCount(count);
    // The pointer is taken before release() empties the unique_ptr. wrapperView_ does not own the
    // view and turns null when the view is destroyed, hence the checks before each use.
    wrapperView_ = view.get();
    setCustomView(view.release());
    // Observing starts once the view is in place, so a change finds a button to update. The
    // callback uses the second of its two values.
    BookCartManager::sharedInstance().cartCountProperty().observe(
        this, [this](const qint64&, const qint64& count) { setCount(long(count)); });
}

// The cart's observer list drops this item's entry by itself once the item is gone.
CartNaviItem::~CartNaviItem() = default;

void CartNaviItem::setCount(long count) {
    count_ = count;
    if (wrapperView_) {
        wrapperView_->setCount(count);
    }
}

void CartNaviItem::addTargetAndAction(QObject* target, platform::Control::Action action) {
    if (wrapperView_) {
        wrapperView_->addTarget(target, std::move(action), platform::Control::TouchUpInside);
    }
}

void CartNaviItem::ontapShow() {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kNeedShowCartVCNotification));
    // The event texts hold Chinese characters, which fromLatin1 would garble, so they are read as
    // UTF-8, unlike the notification's name.
    platform::AnalyticsClient::eventsAndPages().event(QString::fromUtf8(kEventCategory),
                                                      QString::fromUtf8(kEventLabel));
}
