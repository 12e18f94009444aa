#pragma once
// The cart's bar item (the store's bar, the detail page): a BookStoreCartView that follows the
// cart's count for as long as the item lives. Its own tap asks the root tab controllers to open
// the cart. Main thread.

#include "src/commerce/cart/BookStoreCartView.h"

#include "platform/views/BarButtonItem.h"
#include "platform/views/Control.h"

#include <QtCore/QPointer>

class CartNaviItem : public platform::BarButtonItem {
    Q_OBJECT

public:
    // Posted (object nil) by a tap; the root tab controllers open the cart.
    static constexpr char kNeedShowCartVCNotification[] = "kNeedShowCartVCNotification_";
    static constexpr char kEventCategory[] = "书城_子模块";
    static constexpr char kEventLabel[] = "购物车_PV";

    // With the cart's count; a tap runs ontapShow. The caller owns the item.
    static CartNaviItem* cartNaviItem();
    // The same with the action instead.
    static CartNaviItem* cartNaviItemWithTargetAndAction(QObject* target,
                                                         platform::Control::Action action);

    explicit CartNaviItem(long count);
    ~CartNaviItem() override;

    long count() const { return count_; }
    void setCount(long count);
    void addTargetAndAction(QObject* target, platform::Control::Action action);
    BookStoreCartView* wrapperView() const { return wrapperView_; }
    void ontapShow();

private:
    QPointer<BookStoreCartView> wrapperView_;
    long count_ = 0;
};
