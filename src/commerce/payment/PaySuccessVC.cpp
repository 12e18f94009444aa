/*
 * Builds the page that follows a paid order inside one table header and leads the user on from it.
 * Loading announces the purchase and creates the subviews without positions; a single layout
 * method then places them and runs again after layout passes, since it derives its frames from the
 * table's bounds. The two buttons end in a notification naming the tab to open. Closing the page
 * comes first: a tablet waits a fixed delay, and a phone waits for the dismissal to complete.
 */
#include "src/commerce/payment/PaySuccessVC.h"

#include "src/account/UserManager.h"
#include "src/app/MainTab.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ShellManagers.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/ui/RXExtention.h"
#include "src/util/QEBConstants.h"

#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DelayedCalls.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"

#include <QtCore/QCoreApplication>

#include <algorithm>

namespace {

// Measures of the page's column. The icon, title, order line and picture are stacked from the top,
// while the buttons are measured from the bottom edge, so the picture in between absorbs a change
// made at either end.
constexpr qreal kPadIconTop = 44;
constexpr qreal kPhoneIconTop = 16;
constexpr qreal kTitleGap = 8;
constexpr qreal kTitleHeight = 24;
constexpr qreal kOrderHeight = 18;
constexpr qreal kGuideGap = 16;
constexpr qreal kButtonSide = 32;
constexpr qreal kButtonGap = 16;
constexpr qreal kButtonHeight = 44;
constexpr qreal kPadButtonBottom = 64;
constexpr qreal kSmallPhoneButtonBottom = 32;
constexpr qreal kPhoneButtonBottom = 44;
constexpr qreal kPadButtonFont = 18;
constexpr qreal kPhoneButtonFont = 16;
constexpr qreal kDoneFontSize = 16;
constexpr qreal kOrderFontSize = 14;
constexpr int kDoneGrey = 51;
constexpr int kOrderGrey = 165;
// Slightly off pure white: (252, 252, 252) serves as the page's background and as the shelf
// button's title colour.
constexpr int kWhite = 252;
// The phone whose screen is 640 x 960 pixels.
constexpr qint32 kSmallPhoneType = 5;
// Keys of the delayed calls, which run on the application object so that they survive the page.
constexpr char kUnreadCall[] = "PaySuccessVC.unread";
// Shelf and store taps on a tablet both schedule under this key.
constexpr char kTabSwitchCall[] = "PaySuccessVC.tab";

// For texts that hold Chinese characters, which fromLatin1 would garble; plain ASCII names go
// through fromLatin1 instead.
QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

QColor grey(int level) {
    return QColor(level, level, level);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

void post(const char* name) {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name));
}

// Posts `name` after the tablet's panel has had its 0.3 s to close.
void postLater(const char* name, std::function<void()> then = {}) {
    platform::DelayedCalls::perform(QCoreApplication::instance(),
                                    QString::fromLatin1(kTabSwitchCall),
                                    PaySuccessVC::kTabSwitchDelayMs, [name, then] {
                                        post(name);
                                        // The store button passes no follow-up, and calling an
                                        // empty std::function throws.
                                        if (then) {
                                            then();
                                        }
                                    });
}

// The label joins `parent` here but gets no frame; layoutHeadView places it.
platform::Label* centredLabel(platform::View* parent, const QString& text, qreal size, int level) {
    auto* label = new platform::Label();
    label->setText(text);
    label->setFont(platform::systemFont(size));
    label->setTextColor(grey(level));
    label->setTextAlignment(platform::TextAlignment::Center);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

// The shelf tab's first page on a tablet: the page whose reader the shelf button closes.
platform::ViewController* padShelfRoot() {
    auto* tabs = dynamic_cast<platform::VerticalTabBarController*>(MainTab::mainTabBarController());
    const std::vector<platform::ViewController*> pages =
        tabs ? tabs->viewControllers() : std::vector<platform::ViewController*>{};
    // The shelf is taken from the second tab, so two pages are needed. With fewer, or when the
    // main controller has another type and the list stays empty, the result is null.
    if (pages.size() < 2) {
        return nullptr;
    }
    if (auto* navigation = dynamic_cast<platform::NavigationController*>(pages[1])) {
        const std::vector<platform::ViewController*> stack = navigation->viewControllers();
        return stack.empty() ? nullptr : stack.front();
    }
    return pages[1];
}

} // namespace

PaySuccessVC::PaySuccessVC(QObject* parent)
    : RightSlideTableViewController(platform::TableView::Style::Plain, parent) {
    setObjectName(QStringLiteral("PaySuccessVC"));
}

PaySuccessVC::~PaySuccessVC() = default;

void PaySuccessVC::viewDidLoad() {
    RightSlideTableViewController::viewDidLoad();
    setTitle(utf8(kTitle));
    tableView()->setBackgroundColor(grey(kWhite));
    post(kBoughtNotification);
    setupHeadView();
    // Runs first so that the back item below, which is set later, is the one that stays on the
    // left.
    RXRightSlideChild::setupCloseOrBackBarButtonItem(*this);
    // The back item leaves the payment road rather than returning to the confirmation.
    const platform::NavigationController* navigation = navigationController();
    // Two pages on the stack mean that another page lies under this one, as when the confirmation
    // pushed it. As the root of its stack the page keeps the item set up above.
    if (navigation && navigation->viewControllers().size() >= 2) {
        QPointer<PaySuccessVC> self(this);
        navigationItem()->setLeftBarButtonItem(
            NaviBarItem::backItemWithTarget(this, [self](platform::Control*, platform::Event*) {
                if (self) {
                    self->onTapBackItem();
                }
            }));
    }
}

void PaySuccessVC::viewDidAppear(bool animated) {
    RightSlideTableViewController::viewDidAppear(animated);
    // Logged before the login check, so guests' visits count as well; viewDidDisappear ends the
    // page view under the same name.
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(utf8(kPageName));
    if (!UserManager::sharedUserManager().isLoggedIn()) {
        return;
    }
    RXExtention::showSuccessWithStatusDuration(utf8(kPointsHud), 0);
    // The lambda captures nothing of the page, so unlike the button actions it needs no check that
    // the page still exists.
    platform::DelayedCalls::perform(QCoreApplication::instance(), QString::fromLatin1(kUnreadCall),
                                    kUnreadDelayMs,
                                    [] { ShellManagers::shared().fetchAllUnreadMessages(); });
}

void PaySuccessVC::viewDidDisappear(bool animated) {
    RightSlideTableViewController::viewDidDisappear(animated);
    platform::AnalyticsClient::eventsAndPages().endLogPageView(utf8(kPageName));
}

void PaySuccessVC::viewDidLayoutSubviews() {
    RightSlideTableViewController::viewDidLayoutSubviews();
    // The frames are plain numbers taken from the table's bounds, so a size change such as a
    // rotation leaves them stale until this call.
    layoutHeadView();
}

void PaySuccessVC::setupHeadView() {
    auto* head = new platform::View(tableView()->frame());
    head->setBackgroundColor(Qt::transparent);
    // The view fields are QPointers: they do not own the views and turn null once a view is
    // destroyed.
    headView_ = head;

    doneIcon_ = new platform::ImageView(platform::Image::named(QString::fromLatin1(kDoneImage)));
    head->addSubview(doneIcon_);
    doneLabel_ = centredLabel(head, utf8(kDoneText), kDoneFontSize, kDoneGrey);
    // A page opened without an order id has no number to show.
    orderLabel_ = centredLabel(head, utf8(kOrderFormat).arg(orderID_), kOrderFontSize, kOrderGrey);
    // The id is read only while the header is built, so a later setOrderID changes neither the
    // text nor the visibility.
    orderLabel_->setHidden(orderID_.isEmpty());
    guideImage_ = new platform::ImageView(platform::Image::named(QString::fromLatin1(kGuideImage)));
    guideImage_->setContentMode(platform::ContentMode::ScaleAspectFit);
    head->addSubview(guideImage_);

    const QFont buttonFont = platform::systemFont(isPad() ? kPadButtonFont : kPhoneButtonFont);
    auto* store = new platform::Button(platform::Button::Type::Custom);
    store->setTitle(utf8(kStoreTitle));
    store->titleLabel()->setFont(buttonFont);
    store->setBackgroundColor(Qt::transparent);
    // One physical pixel: at a scale of 2 the border is 0.5 points wide.
    store->setBorderWidth(1.0 / platform::DeviceProfile::current().scale());
    auto* shelf = new platform::Button(platform::Button::Type::Custom);
    shelf->setTitle(utf8(kShelfTitle));
    shelf->titleLabel()->setFont(buttonFont);
    shelf->setTitleColor(grey(kWhite));
    // The actions hold a guarded pointer, so a tap delivered after the page was destroyed does
    // nothing.
    QPointer<PaySuccessVC> self(this);
    store->addAction(
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->OnTabGoStore();
            }
        },
        platform::Control::TouchUpInside);
    shelf->addAction(
        [self](platform::Control*, platform::Event*) {
            if (self) {
                self->OnTabGoShelf();
            }
        },
        platform::Control::TouchUpInside);
    head->addSubview(store);
    head->addSubview(shelf);
    storeButton_ = store;
    shelfButton_ = shelf;
    // Only colours taken from the theme belong in the block; the shelf title's fixed colour is set
    // once above.
    QEBThemeColor::qeb_updateColorWithBlock<platform::View>(head, [store, shelf](platform::View*) {
        const QColor theme = QEBConstants::themeMainColor();
        store->setTitleColor(theme);
        store->setBorderColor(theme);
        shelf->setBackgroundColor(theme);
        shelf->setBorderColor(theme);
    });
    tableView()->setTableHeaderView(head);
    layoutHeadView();
}

void PaySuccessVC::layoutHeadView() {
    // A layout pass can come before setupHeadView has run. Testing headView_ is enough, because
    // the other views are created together with it.
    if (!headView_) {
        return;
    }
    const QRectF table = tableView()->bounds();
    // The header is as large as the table, which lets the buttons sit near the lower edge. It is
    // set again only on a real size change, so passes with unchanged bounds just place the
    // subviews.
    if (headView_->frame().size() != table.size()) {
        headView_->setFrame(QRectF(QPointF(0, 0), table.size()));
        tableView()->setTableHeaderView(headView_);
    }
    const qreal width = table.width();
    const qreal height = table.height();
    // The icon is drawn at its image's own size and the lines below move with its height: a
    // 60-point icon on a phone puts the title at 16 + 60 + 8 = 84.
    const QSizeF icon = doneIcon_->image().size();
    const qreal iconTop = isPad() ? kPadIconTop : kPhoneIconTop;
    doneIcon_->setFrame(QRectF((width - icon.width()) / 2, iconTop, icon.width(), icon.height()));
    const qreal titleTop = iconTop + icon.height() + kTitleGap;
    doneLabel_->setFrame(QRectF(0, titleTop, width, kTitleHeight));
    const qreal orderTop = titleTop + kTitleHeight;
    // A hidden order line still keeps its 18 points, so the picture starts at the same height with
    // or without an id.
    orderLabel_->setFrame(QRectF(0, orderTop, width, kOrderHeight));

    const qreal bottomGap = isPad() ? kPadButtonBottom
                            : QEBConstants::deviceType() == kSmallPhoneType
                                ? kSmallPhoneButtonBottom
                                : kPhoneButtonBottom;
    const qreal buttonTop = height - bottomGap - kButtonHeight;
    // The buttons share what the margins and the middle gap leave: a width of 375 gives (375 - 64
    // - 16) / 2 = 147.5 each, the second running from 195.5 to 343. The floor of 0 covers a table
    // narrower than 80, such as one without a size yet.
    const qreal buttonWidth = std::max<qreal>(0, (width - 2 * kButtonSide - kButtonGap) / 2);
    storeButton_->setFrame(QRectF(kButtonSide, buttonTop, buttonWidth, kButtonHeight));
    shelfButton_->setFrame(
        QRectF(kButtonSide + buttonWidth + kButtonGap, buttonTop, buttonWidth, kButtonHeight));

    // The picture keeps its top and width; its height yields so that it ends 16 above the
    // buttons on a short screen.
    const qreal guideTop = orderTop + kOrderHeight + kGuideGap;
    const qreal guideWidth = std::max<qreal>(0, (width - 88) * 0.75);
    // The factors 4/3 and 0.75 cancel out, so the wanted height is the width less 64. In a 320 x
    // 480 table on the small phone, with a 60-point icon, the picture starts at 142 and the
    // buttons at 404: 256 is wanted, but 404 - 16 - 142 = 246 is left and used. The inner max
    // keeps the upper bound at 0 or more, because std::clamp needs its bounds in order.
    const qreal guideHeight = std::clamp<qreal>(
        (width - 64) * 4.0 / 3.0 * 0.75, 0, std::max<qreal>(0, buttonTop - kGuideGap - guideTop));
    guideImage_->setFrame(QRectF((width - guideWidth) / 2, guideTop, guideWidth, guideHeight));
}

platform::ViewController* PaySuccessVC::outermostPresenter() const {
    const platform::ViewController* page =
        navigationController()
            ? static_cast<const platform::ViewController*>(navigationController())
            : this;
    // Following the chain to its end matters when presented pages are stacked: dismissing from the
    // outermost presenter takes them all down together.
    platform::ViewController* outer = page->presentingViewController();
    while (outer && outer->presentingViewController()) {
        outer = outer->presentingViewController();
    }
    return outer;
}

void PaySuccessVC::OnTabGoShelf() {
    // Chosen at the tap and captured by value, because the closures that post it may run after the
    // page has gone.
    const char* tab =
        isAllZestReadCard_ ? RXWillOpenMineNotification : RXWillOpenBookShelfNotification;
    if (isPad()) {
        // Without a left item the panel is not closed here, but the tab switch is still scheduled.
        if (navigationItem()->leftBarButtonItem()) {
            RXRightSlideChild::closeSlideVC(*this);
        }
        postLater(tab, [] {
            // The shelf page is looked up when the delay ends, after the notification, and so
            // reflects the tabs as they are then.
            ShellManagers::shared().closeCurrentReadingWithCompletionBlock(padShelfRoot(), {});
        });
        return;
    }
    if (platform::ViewController* presenter = outermostPresenter()) {
        // Posting waits for the dismissal's completion, so the tab is switched once the presented
        // pages are gone.
        presenter->dismissViewControllerAnimated(true, [tab] { post(tab); });
    } else {
        post(tab);
    }
}

void PaySuccessVC::OnTabGoStore() {
    if (isPad()) {
        if (navigationItem()->leftBarButtonItem()) {
            RXRightSlideChild::closeSlideVC(*this);
        }
        postLater(RXWillOpenBookStoreNotification);
        return;
    }
    // Looked up before the pop, which can take this page off the stack and so away from the
    // navigation controller where the search starts. The steps after the pop use this local and no
    // members.
    platform::ViewController* presenter = outermostPresenter();
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->popToRootViewControllerAnimated(false);
    }
    if (presenter) {
        presenter->dismissViewControllerAnimated(true,
                                                 [] { post(RXWillOpenBookStoreNotification); });
    } else {
        post(RXWillOpenBookStoreNotification);
    }
}

void PaySuccessVC::onTapBackItem() {
    RXRightSlideChild::closeSlideVC(*this);
}
