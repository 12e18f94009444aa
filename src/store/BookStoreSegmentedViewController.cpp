/*
 * Builds the store's segments from a frame request and keeps the bar items and push routing that
 * go with them. loadFrameData() runs one BSFrameDAO at a time: unforced when the page appears
 * without segments, forced from the home page's refresh or the error page's button. didFinishDAO()
 * turns each top module into a page and installs the set, while didFailDAO() shows an error page
 * only when there are no segments to keep. Both drop the request object, so the next load makes a
 * new one.
 */
#include "src/store/BookStoreSegmentedViewController.h"

#include "src/app/MainTab.h"
#include "src/app/NKNavigationController.h"
#include "src/app/RXRightSlide.h"
#include "src/app/RemoteNotificationsManager.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/store/BSFrameDAO.h"
#include "src/store/BSTopModule.h"
#include "src/store/BookStoreBaseVC.h"
#include "src/store/BookStoreHomePageVC.h"
#include "src/ui/ErrorView.h"
#include "src/ui/ListCellStyle.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DispatchQueue.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/ActivityIndicator.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/NavigationBar.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TabBarItem.h"
#include "platform/views/View.h"

namespace {

QString segmentsText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

const QColor kSegmentsBackground(242, 242, 242);
const QColor kSegmentsNormalTitle(165, 165, 165);
constexpr char kSegmentsAreaKey[] = "area";

// The gap between the tablet's search and cart items.
double segmentsBlankWidth() {
    return ListCellStyle::isPad() ? 24 : 16;
}

// Gives a segment a title even when the frame sent an empty name.
QString segmentTitleOr(const QString& name, const char* fallback) {
    return name.isEmpty() ? segmentsText(fallback) : name;
}

} // namespace

BookStoreSegmentedViewController::BookStoreSegmentedViewController(
    const Controllers& rootViewControllers, QObject* parent)
    : QVSegmentedViewController(rootViewControllers, parent) {
    setObjectName(QStringLiteral("BookStoreSegmentedViewController"));
    setTabBarItem(MainTab::tabBarItemWithTitle(segmentsText(kTabTitle), segmentsText(kTabImage)));
    // The lambda takes the page as its argument and captures nothing, so it holds no pointer that
    // could go stale.
    QEBThemeColor::qeb_updateColorWithBlock<BookStoreSegmentedViewController>(
        this, [](BookStoreSegmentedViewController* store) {
            store->setSegmentNormalTintColor(kSegmentsNormalTitle, QEBConstants::themeMainColor());
        });
}

BookStoreSegmentedViewController::~BookStoreSegmentedViewController() {
    // The request is null after a load has ended, hence the check; one still running must lose its
    // pointer to this page.
    if (frameDao_) {
        frameDao_->setDelegate(nullptr);
    }
}

void BookStoreSegmentedViewController::viewDidLoad() {
    QVSegmentedViewController::viewDidLoad();
    view()->setBackgroundColor(kSegmentsBackground);
    frameDao_ = std::make_unique<BSFrameDAO>();
    frameDao_->setDelegate(this);
}

void BookStoreSegmentedViewController::viewWillAppear(bool animated) {
    QVSegmentedViewController::viewWillAppear(animated);
    // Redone on each appearance, because the same page can be the root at one time and pushed on
    // another page at the next.
    updateNavibarItems();
    // Returns at once when segments exist, so coming back to the page asks again only if an
    // earlier load failed or brought nothing.
    loadFrameData(false);
    platform::AnalyticsClient::eventsAndPages().beginLogPageView(segmentsText(kPageName));
}

void BookStoreSegmentedViewController::viewDidDisappear(bool animated) {
    QVSegmentedViewController::viewDidDisappear(animated);
    // Closes the page view begun in viewWillAppear(); both calls must use the same name to form a
    // pair.
    platform::AnalyticsClient::eventsAndPages().endLogPageView(segmentsText(kPageName));
}

// ---- The frame ----

void BookStoreSegmentedViewController::loadFrameData(bool force) {
    // Two guards: an unforced call stops when segments exist, and any call, forced or not, stops
    // while a request is running. Repeated taps on the reload button therefore do not start
    // parallel loads.
    if ((!force && !QVSegmentedViewController::rootViewControllers().empty()) ||
        (frameDao_ && frameDao_->loadingData())) {
        return;
    }
    // The request made in viewDidLoad() serves the first load only; later loads find the pointer
    // empty and need a new one with its delegate set.
    if (!frameDao_) {
        frameDao_ = std::make_unique<BSFrameDAO>();
        frameDao_->setDelegate(this);
    }
    frameDao_->fetchData();
    // The spinner belongs to the first load. The flag stays set afterwards, so a forced refresh
    // runs without one.
    if (!madeIndicator_) {
        madeIndicator_ = true;
        auto* indicator =
            new platform::ActivityIndicator(platform::ActivityIndicator::Style::WhiteLarge);
        const QRectF bounds = view()->bounds();
        indicator->setCenter(bounds.center());
        // All four margins flex, so the spinner stays centred when the view changes size.
        indicator->setAutoresizingMask(
            platform::View::FlexibleLeftMargin | platform::View::FlexibleRightMargin |
            platform::View::FlexibleTopMargin | platform::View::FlexibleBottomMargin);
        indicator->setHidesWhenStopped(true);
        view()->addSubview(indicator);
        indicator->startAnimating();
        loadingIndicator_ = indicator;
    }
}

void BookStoreSegmentedViewController::removeLoadingIndicator() {
    QPointer<BookStoreSegmentedViewController> weak(this);
    // Queued rather than done at once, so the removal runs after the current main-thread call has
    // returned. The page or the spinner may be gone by then, so both are checked.
    platform::DispatchQueue::main()->async([weak] {
        if (weak && weak->loadingIndicator_) {
            weak->loadingIndicator_->stopAnimating();
            weak->loadingIndicator_->removeFromSuperview();
            weak->loadingIndicator_->deleteLater();
        }
    });
}

void BookStoreSegmentedViewController::didFinishDAO(QVBaseDAO& dao,
                                                    const std::optional<QVariantMap>&) {
    auto* frame = dynamic_cast<BSFrameDAO*>(&dao);
    if (!frame) {
        return;
    }
    // Taken out before the reset below, which destroys the request that dao and frame refer to;
    // neither may be used after it.
    const auto topItems = frame->topItems();
    // The request object serves one load.
    frameDao_.reset();
    // An error page left by an earlier failure would otherwise stay on top of the new segments.
    if (errorView_) {
        errorView_->removeFromSuperview();
        errorView_->deleteLater();
    }
    Controllers segments;
    QPointer<BookStoreSegmentedViewController> weak(this);
    for (const auto& top : topItems) {
        // Only the first item can become the home page. With items module, category list, module
        // the segments are home page, classification page and plain module page; if the first item
        // is a category list, no home page is made.
        const bool first = top == topItems.front();
        platform::ViewController* segment = nullptr;
        if (top->isRelatedToCategoryList()) {
            segment = ScreenFactory::shared().makeBookStoreClassificationVC().release();
            segment->navigationItem()->setTitle(segmentTitleOr(top->displayName(), kCategoryTitle));
        } else {
            if (first) {
                auto* home = new BookStoreHomePageVC(top);
                home->setRefreshAll([weak](BookStoreHomePageVC*) {
                    if (weak) {
                        // Forced, because segments exist by the time the user pulls down and an
                        // unforced load would return without asking. The result replaces all
                        // segments, including the home page that started it.
                        weak->loadFrameData(true);
                    }
                });
                segment = home;
            } else {
                segment = new BookStoreBaseVC(top);
            }
            segment->navigationItem()->setTitle(segmentTitleOr(top->displayName(), kModuleTitle));
        }
        segments.push_back(segment);
    }
    // An empty frame leaves the present segments in place. If there are none, the next
    // viewWillAppear() asks again.
    if (!segments.empty()) {
        setRootViewControllers(segments);
    }
    removeLoadingIndicator();
}

void BookStoreSegmentedViewController::didFailDAO(QVBaseDAO& dao, const QVariantMap&) {
    if (!dynamic_cast<BSFrameDAO*>(&dao)) {
        return;
    }
    frameDao_.reset();
    // A failed refresh keeps the segments already on show; the error page is only for a store that
    // has nothing else to display.
    if (QVSegmentedViewController::rootViewControllers().empty()) {
        // Repeated failures would otherwise stack one error page on another.
        if (errorView_) {
            errorView_->removeFromSuperview();
            errorView_->deleteLater();
        }
        auto* error = new ErrorView(view()->bounds());
        error->setLittleTitle(segmentsText(kFailedTitle));
        error->setRedBtnTitle(
            segmentsText(kReloadTitle), this,
            [this](platform::Control*, platform::Event*) { loadFrameData(true); });
        view()->addSubview(error);
        errorView_ = error;
    }
    removeLoadingIndicator();
}

// ---- The bar ----

platform::BarButtonItem* BookStoreSegmentedViewController::backItem() {
    if (!backItem_) {
        backItem_ =
            NaviBarItem::backItemWithTarget(this, [this](platform::Control*, platform::Event*) {
                // The navigation controller is looked up at the tap, not when the item is made, so
                // the item made once still works if the page has moved to another stack.
                if (platform::NavigationController* navigation = navigationController()) {
                    navigation->popViewControllerAnimated(true);
                }
            });
        backItem_->setParent(this);
    }
    return backItem_;
}

platform::BarButtonItem* BookStoreSegmentedViewController::cartItem() {
    if (!cartItem_) {
        // The cart item can be null. In that case nothing is kept, the next call tries again, and
        // updateNavibarItems() has to cope with the null.
        cartItem_ = ShellManagers::shared().makeCartNaviItem();
        if (cartItem_) {
            cartItem_->setParent(this);
        }
    }
    return cartItem_;
}

platform::BarButtonItem* BookStoreSegmentedViewController::blankItem() {
    if (!blankItem_) {
        blankItem_ = platform::BarButtonItem::fixedSpace(segmentsBlankWidth(), this);
    }
    return blankItem_;
}

platform::BarButtonItem* BookStoreSegmentedViewController::searchItem() {
    if (!searchItem_) {
        searchItem_ = new NaviBarItem(
            this, [this](platform::Control*, platform::Event*) { onSearchBtnPressed(); }, QString(),
            segmentsText(kSearchImage));
        searchItem_->setParent(this);
    }
    return searchItem_;
}

// Picks the items by the page's depth. Alone on the stack, or without a navigation controller, it
// counts as the root and gets search and cart; with two or more pages, as when opened from the
// reading room, it gets the back item and the cart, and search is left out.
void BookStoreSegmentedViewController::updateNavibarItems() {
    platform::NavigationItem* item = navigationItem();
    platform::NavigationController* navigation = navigationController();
    const bool isRoot = !navigation || navigation->viewControllers().size() < 2;
    platform::BarButtonItem* cart = cartItem();
    if (isRoot) {
        if (ListCellStyle::isPad()) {
            std::vector<platform::BarButtonItem*> right;
            // The gap is added only along with the cart, so search does not stand beside an empty
            // space.
            if (cart) {
                right = {cart, blankItem()};
            }
            right.push_back(searchItem());
            item->setRightBarButtonItems(right);
        } else {
            item->setLeftBarButtonItem(searchItem());
            item->setRightBarButtonItem(cart);
        }
        return;
    }
    item->setLeftBarButtonItem(backItem());
    item->setRightBarButtonItem(cart);
}

void BookStoreSegmentedViewController::onSearchBtnPressed() {
    std::unique_ptr<platform::ViewController> search =
        ScreenFactory::shared().makeSearchInBookStoreVC();
    if (search) {
        // A tablet shows the search page in the slide panel. Elsewhere the page gets a navigation
        // controller of its own and is presented modally, apart from the store's stack.
        if (ListCellStyle::isPad()) {
            RXRightSlide::revealSlideVC(*this, search.release());
        } else {
            auto* navigation = new NKNavigationController(
                platform::NavigationController::barOfClass<platform::NavigationBar>());
            navigation->setViewControllers({search.release()}, false);
            navigation->setModalPresentationStyle(
                platform::ViewController::ModalPresentationStyle::FormSheet);
            presentViewController(navigation, true);
        }
    }
    // Logged on every press, even when the factory returned no search page.
    platform::AnalyticsClient::eventsAndPages().event(segmentsText(kEventCategory),
                                                      segmentsText(kSearchEvent));
}

// ---- Push routing ----

std::vector<platform::ViewController*>
BookStoreSegmentedViewController::rootViewControllers() const {
    return QVSegmentedViewController::rootViewControllers();
}

void BookStoreSegmentedViewController::selectSegmentActionWithUserInfo(const QVariantMap& payload) {
    // A push can arrive before the frame has loaded. The number of segments must exceed the
    // minimum, not just equal it, for the payload to be handled at once.
    if (QVSegmentedViewController::rootViewControllers().size() > kPushMinimumSegments) {
        selectSegmentWithUserInfo(payload);
        return;
    }
    QPointer<BookStoreSegmentedViewController> weak(this);
    // Tries once more after the delay and then gives up. The payload is captured by value because
    // the caller's reference may not live that long.
    platform::DispatchQueue::after(kPushRetryMs, platform::DispatchQueue::main(), [weak, payload] {
        if (!weak) {
            // Whichever way the retry ends without a segment to select, the cover has to go, or it
            // would stay over the app.
            RemoteNotificationsManager::sharedInstance().removeCoverView();
            return;
        }
        if (weak->QVSegmentedViewController::rootViewControllers().size() > kPushMinimumSegments) {
            weak->selectSegmentWithUserInfo(payload);
        } else {
            RemoteNotificationsManager::sharedInstance().removeCoverView();
        }
    });
}

void BookStoreSegmentedViewController::selectSegmentWithUserInfo(const QVariantMap& payload) {
    const auto count = qint64(QVSegmentedViewController::rootViewControllers().size());
    // Must come before the modulo below, which would divide by zero.
    if (count == 0) {
        return;
    }
    const qint64 area = payload.value(QLatin1String(kSegmentsAreaKey)).toLongLong();
    // Wraps any area into 0 to count - 1, negatives included, since % keeps the sign in C++. With
    // 3 segments, 4 gives 1, and -1 gives (-1 + 3) % 3 = 2; a missing area reads as 0 and selects
    // the first segment.
    setCurrentPage(((area % count) + count) % count, false);
    // Handed on after the page switch, so the payload is dealt with while the chosen segment is
    // already current.
    RemoteNotificationsManager::sharedInstance().dealWithInfo(payload);
}
