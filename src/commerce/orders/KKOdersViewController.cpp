/*
 * Builds the three pages up front and leads their callbacks to a single way into the chat. A
 * tapped row calls openKolKolWithOrder with an order or a book, and the red button of an empty
 * view calls it with neither; the green button leaves for the store instead. The pages are found
 * again by their index and a cast, so the order of the constructor's list must match the Page
 * values. Swiping is turned off both on load and after each layout.
 */
#include "src/commerce/orders/KKOdersViewController.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/orders/OrderModel.h"
#include "src/commerce/orders/OrderVC.h"
#include "src/commerce/orders/ZestReadBooksPicking.h"
#include "src/commerce/orders/ZestReadEmptyList.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/settings/KolKolWebViewController.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/RXBackItemAction.h"
#include "src/ui/RXCenterSegmentControl.h"
#include "src/ui/ResultSectionView.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Button.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

namespace {

// Indexes into rootViewControllers(); they must follow the order in which the constructor lists
// the pages.
enum Page { InOneMonthPage = 0, OutOneMonthPage = 1, ZestPage = 2 };
constexpr qreal kSmallTitleFont = 11;
constexpr qreal kPhoneTitleFont = 12;
constexpr qreal kPadTitleFont = 14;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// The index becomes the page's own selected index: 0 for the last month, 1 for the older orders.
OrderVC* makeOrderPage(const char* title, qint64 index) {
    auto* page = new OrderVC();
    page->setTitle(text(title));
    page->setIsFromKolKolCustomerService(true);
    page->setSelectedIndex(index);
    return page;
}

// The factory may return null or a screen that is not a ZestReadBooksPicking; either is replaced
// by the empty list, and the assignment deletes the rejected screen. The result is therefore not
// null, and release() hands its ownership to the caller.
platform::ViewController* makeZestPage() {
    std::unique_ptr<platform::ViewController> page = ScreenFactory::shared().makeZestReadBooksVC(0);
    if (!page || !dynamic_cast<ZestReadBooksPicking*>(page.get())) {
        page = std::make_unique<ZestReadEmptyList>();
    }
    page->setTitle(text(KKOdersViewController::kZestTitle));
    return page.release();
}

} // namespace

KKOdersViewController::KKOdersViewController(QObject* parent)
    : QVSegmentedViewController(
          {makeOrderPage(kInOneMonthTitle, 0), makeOrderPage(kOutOneMonthTitle, 1), makeZestPage()},
          parent) {
    if (!platform::DeviceProfile::current().isPad()) {
        setHidesBottomBarWhenPushed(true);
    }
    // The callbacks are stored in the pages and may run late, so each checks this weak pointer and
    // does nothing once the controller is gone.
    QPointer<KKOdersViewController> weak(this);
    // The accessors already work here because the base constructor has received the pages.
    for (OrderVC* page : {inOneMonthPage(), outOneMonthPage()}) {
        page->setDidSelectedItemBlock([weak](const std::shared_ptr<OrderModel>& order) {
            if (weak) {
                weak->openKolKolWithOrder(order, nullptr);
            }
        });
        page->setWillDisplayEmptyViewBlock([weak](ResultSectionView* empty) {
            if (weak) {
                weak->setUpEmptyOrders(empty);
            }
        });
    }
    // When the cast fails the page gets no callbacks and keeps its own behaviour.
    if (auto* zest = dynamic_cast<ZestReadBooksPicking*>(zestPage())) {
        zest->setDidSelectedItemBlock([weak](const std::shared_ptr<BookModel>& book) {
            if (weak) {
                weak->openKolKolWithOrder(nullptr, book);
            }
        });
        // No book is downloaded from here.
        zest->setWillDisplayCellBlock([](platform::TableViewCell* cell) {
            // Cells of other types pass through unchanged.
            if (auto* row = qobject_cast<BoughtBookOneColCell*>(cell)) {
                row->downloadBtn()->setHidden(true);
            }
        });
        zest->setWillDisplayEmptyViewBlock([weak](ResultSectionView* empty) {
            if (!weak) {
                return;
            }
            // Must run first: it sets the buttons but also the orders' image and text, which the
            // lines below replace with those of this page.
            weak->setUpEmptyOrders(empty);
            empty->iconView()->setContentMode(platform::ContentMode::Center);
            empty->iconView()->setImage(platform::Image::named(text(kEmptyZestImageName)));
            empty->descriptionLb()->setText(text(kNoZestText));
        });
    }
    const qint32 deviceType = QEBConstants::deviceType();
    // The device type is tested before the tablet check, so 0 or 1 gives size 11 on whatever
    // device; above that a tablet gets 14 and a phone 12.
    setTitleFont(platform::systemFont(deviceType <= 1 ? kSmallTitleFont
                                      : platform::DeviceProfile::current().isPad()
                                          ? kPadTitleFont
                                          : kPhoneTitleFont));
}

OrderVC* KKOdersViewController::inOneMonthPage() const {
    return qobject_cast<OrderVC*>(rootViewControllers().at(InOneMonthPage));
}

OrderVC* KKOdersViewController::outOneMonthPage() const {
    return qobject_cast<OrderVC*>(rootViewControllers().at(OutOneMonthPage));
}

platform::ViewController* KKOdersViewController::zestPage() const {
    return rootViewControllers().at(ZestPage);
}

void KKOdersViewController::viewDidLoad() {
    QVSegmentedViewController::viewDidLoad();
    navigationItem()->setLeftBarButtonItem(
        NaviBarItem::backItemWithTarget(this, [this](platform::Control*, platform::Event*) {
            RXBackItemAction::backToPreviousVC(this);
        }));
    // Runs after the base class has loaded, and does nothing if there is no scroll view yet; the
    // call after each layout covers that case.
    stopSwiping();
}

void KKOdersViewController::viewDidLayoutSubviews() {
    QVSegmentedViewController::viewDidLayoutSubviews();
    // Repeated on each pass, so scrolling is off again even if the base layout turned it on.
    stopSwiping();
}

void KKOdersViewController::stopSwiping() {
    if (platform::ScrollView* pages = qebScrollView()) {
        pages->setScrollEnabled(false);
    }
}

QUrl KKOdersViewController::chatAddress(const std::shared_ptr<OrderModel>& order,
                                        const std::shared_ptr<BookModel>& book) {
    // A missing subject is passed on as an empty string: order 120 without a book gives "120" and
    // an empty book id.
    return KolKolWebViewController::chatAddress(order ? QString::number(order->orderId())
                                                      : QString(),
                                                book ? book->stringBookID() : QString());
}

void KKOdersViewController::openKolKolWithOrder(const std::shared_ptr<OrderModel>& order,
                                                const std::shared_ptr<BookModel>& book) {
    // Returns silently, without asking the user to log in.
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    platform::NavigationController* navigation = navigationController();
    if (!navigation) {
        return;
    }
    const QUrl address = chatAddress(order, book);
    // Tested before the chat controller is created, so no controller is allocated that nothing
    // would own.
    if (address.isEmpty()) {
        return;
    }
    // The fully encoded form keeps spaces and non-ASCII characters percent-encoded in the text
    // handed over.
    navigation->pushViewController(new KolKolWebViewController(address.toString(QUrl::FullyEncoded),
                                                               text(kChatTitle), nullptr),
                                   true);
}

void KKOdersViewController::onTapKolKolBtnInEmptyView() {
    openKolKolWithOrder(nullptr, nullptr);
}

void KKOdersViewController::onTapGoToBookStore() {
    if (platform::NavigationController* navigation = navigationController()) {
        // Popping may destroy this controller, so nothing after this point uses its members.
        navigation->popToRootViewControllerAnimated(false);
    }
    // The notification goes out 300 ms after the pop, once the stack is back at its root. The
    // lambda captures nothing and can run without this controller.
    platform::DispatchQueue::after(kOpenBookStoreDelayMs, platform::DispatchQueue::main(), [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBookStoreNotification));
    });
}

void KKOdersViewController::setUpEmptyOrders(ResultSectionView* empty) {
    if (!empty) {
        return;
    }
    empty->iconView()->setContentMode(platform::ContentMode::Center);
    empty->iconView()->setImage(platform::Image::named(text(kEmptyOrdersImageName)));
    empty->descriptionLb()->setText(text(kNoOrdersText));

    platform::Button* green = empty->greenBtn();
    // Earlier targets are cleared first, so setting up the same view twice does not make one tap
    // act twice; the red button is treated alike.
    green->removeTarget(nullptr);
    green->setTintColor(QEBConstants::themeMainColor());
    green->setTitle(text(kGoBookStoreTitle));
    green->addTarget(this, &KKOdersViewController::onTapGoToBookStore,
                     platform::Control::TouchUpInside);

    platform::Button* red = empty->redBtn();
    red->removeTarget(nullptr);
    red->setImage(platform::Image::named(text(kKolKolImageName)));
    red->setTitle(text(kKolKolTitle));
    red->addTarget(this, &KKOdersViewController::onTapKolKolBtnInEmptyView,
                   platform::Control::TouchUpInside);

    // Shown explicitly, whatever state the view arrived in.
    green->setHidden(false);
    red->setHidden(false);
}
