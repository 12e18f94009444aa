/*
 * Hosts the shelf screen as a child and drives the menus of the top bar. A bar button calls
 * openMenu, which makes the one menu controller on first use, loads the rows of the asked type and
 * shows it. A chosen title comes back through the selection handler to onDidSelectMenu, which
 * closes the menu and runs the matching entry of kMenuActions: either a call on the shelf screen
 * or a page from ScreenFactory. On a phone the bar items change with the menu, so closeMenu has to
 * undo what openMenu did. Appearance calls are passed to the child by hand.
 */
#include "src/controller/bookshelf/BookShelfVC2.h"

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/controller/bookshelf/BookShelfMenuVC.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/controller/bookshelf/UserDefaults+BookShelfDisplayMode.h"
#include "src/ui/NaviBarItem.h"
#include "src/ui/QEBThemeColor.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/PopoverPresentationController.h"
#include "platform/views/View.h"
#include "platform/views/Window.h"

namespace {

// The shelf's page behind its items.
const QColor kBackgroundColor(252, 252, 252);
// The two menus.
constexpr int kLibraryMenu = BookShelfMenuVC::LibraryMenu;
constexpr int kShelfToolsMenu = BookShelfMenuVC::ShelfToolsMenu;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

// The rows' titles with their actions, in the order they are compared.
struct MenuAction {
    const char* title;
    void (BookShelfVC2::*action)();
};

// Titles are compared as text, so each entry uses the same constant that builds the menu row. A
// row left out here would still close the menu but do nothing more.
const MenuAction kMenuActions[] = {
    {BookShelfDisplayMode::kCoverMode, &BookShelfVC2::onCoverModePressed},
    {BookShelfDisplayMode::kNameSortMode, &BookShelfVC2::onNameSortModePressed},
    {BookShelfDisplayMode::kTimeSortMode, &BookShelfVC2::onTimeSortModePressed},
    {BookShelfMenuVC::kYunPanRow, &BookShelfVC2::onYunPanPressed},
    {BookShelfMenuVC::kBoughtRow, &BookShelfVC2::onYiGouPressed},
    {BookShelfMenuVC::kZestRow, &BookShelfVC2::onZestReadPressed},
    {BookShelfMenuVC::kBorrowedRow, &BookShelfVC2::onBorrowedPressed},
    {BookShelfMenuVC::kWiFiUploadRow, &BookShelfVC2::onWiFiUploadPressed},
    {BookShelfMenuVC::kPeopleReadingRow, &BookShelfVC2::onPeopleReadingPressed},
    {BookShelfMenuVC::kEditRow, &BookShelfVC2::onEditPressed},
    {BookShelfMenuVC::kSearchRow, &BookShelfVC2::onSearchPressed},
    {BookShelfMenuVC::kTeamZestReadRow, &BookShelfVC2::onTeamZestReadPressed},
};

// The view that lies over the whole tab interface: the window's root screen's.
platform::View* windowRootView(platform::View* inWindow) {
    // Any missing link, such as a view that is not in a window yet, ends in null, and setupMenuVC
    // then falls back to this screen's own view.
    auto* window = inWindow ? qobject_cast<platform::Window*>(inWindow->window()) : nullptr;
    platform::ViewController* root = window ? window->rootViewController() : nullptr;
    return root ? root->view() : nullptr;
}

} // namespace

BookShelfVC2::BookShelfVC2(QObject* parent)
    : TabViewController(parent) {
    QEBThemeColor::qeb_updateColorWithBlock<BookShelfVC2>(this, [](BookShelfVC2* root) {
        MainTabBarVCForiPhone::applyTabItem(root, MainTabBarVCForiPhone::ShelfTab);
    });
    // Made with the root and not with its view, because the requests and row actions below use it
    // without a null check, even before viewDidLoad.
    localBooksVC_ = new LocalBooksVC(this);
}

BookShelfVC2::~BookShelfVC2() {
    // The colour block and the observer both refer to this root, so both are withdrawn before it
    // goes.
    QEBThemeColor::qeb_unregisterUpdateColorBlock(this);
    platform::NotificationCenter::defaultCenter().removeObserver(this);
    // The phone's menu lies on the window's root view; it goes with this root.
    if (menuVC_ && menuVC_->isViewLoaded()) {
        menuVC_->view()->removeFromSuperview();
    }
}

LocalBooksVC* BookShelfVC2::localBooksVC() const {
    return localBooksVC_;
}

BookShelfMenuVC* BookShelfVC2::menuVC() const {
    return menuVC_;
}

NaviBarItem* BookShelfVC2::leftItem() const {
    return leftItem_;
}

NaviBarItem* BookShelfVC2::rightItem() const {
    return rightItem_;
}

NaviBarItem* BookShelfVC2::leftCloseItem() const {
    return leftCloseItem_;
}

NaviBarItem* BookShelfVC2::rightCloseItem() const {
    return rightCloseItem_;
}

// ---- Life cycle ----

void BookShelfVC2::viewDidLoad() {
    TabViewController::viewDidLoad();
    setupNormalTopBar();
    setupBookshelfView();
    view()->setBackgroundColor(kBackgroundColor);
    // Registered before the post below, which would otherwise go out before this root could hear
    // it. Later posts of the same name arrive here too.
    platform::NotificationCenter::defaultCenter().addObserver(
        text(kAddSignViewNotification), nullptr,
        [this](const platform::Notification& notification) { addSignView(notification); }, this);
    if (ShellManagers::shared().canSign()) {
        platform::NotificationCenter::defaultCenter().post(text(kAddSignViewNotification));
    }
}

void BookShelfVC2::viewWillAppear(bool animated) {
    ShellManagers::shared().checkTodayCanSignIfNeeded();
    TabViewController::viewWillAppear(animated);
    // Automatic forwarding is off, so the shelf screen gets its appearance calls from these four
    // methods. Each begin, here or in viewWillDisappear, needs its end in the matching did method,
    // or the child's transition stays open.
    localBooksVC_->beginAppearanceTransition(true, animated);
}

void BookShelfVC2::viewDidAppear(bool animated) {
    TabViewController::viewDidAppear(animated);
    localBooksVC_->endAppearanceTransition();
    platform::AnalyticsClient::pageViews().beginLogPageView(text(kPageViewName));
}

void BookShelfVC2::viewWillDisappear(bool animated) {
    TabViewController::viewWillDisappear(animated);
    localBooksVC_->beginAppearanceTransition(false, animated);
}

void BookShelfVC2::viewDidDisappear(bool animated) {
    TabViewController::viewDidDisappear(animated);
    localBooksVC_->endAppearanceTransition();
    platform::AnalyticsClient::pageViews().endLogPageView(text(kPageViewName));
}

// ---- Top bar ----

void BookShelfVC2::setupNormalTopBar() {
    setTitle(text(kTitle));
    // This method runs again when the shelf's editing ends, so each item is made only once and
    // later calls just put it back on the bar.
    if (!leftItem_) {
        leftItem_ = new NaviBarItem(
            this, [this](platform::Control* sender, platform::Event*) { OnTabLeftBar(sender); },
            QString(), text(kAddImage));
        // Ownership goes to this root: the QPointer member only watches the item, and the bar lets
        // go of it while a phone menu is open.
        leftItem_->setParent(this);
    }
    if (!rightItem_) {
        rightItem_ = new NaviBarItem(
            this, [this](platform::Control* sender, platform::Event*) { OnTabRightBar(sender); },
            QString(), text(kMenuImage));
        rightItem_->setParent(this);
    }
    const auto close = [this](platform::Control* sender, platform::Event*) { OnTabClose(sender); };
    if (!leftCloseItem_) {
        leftCloseItem_ = NaviBarItem::closeItemWithTarget(this, close);
        leftCloseItem_->setParent(this);
    }
    if (!rightCloseItem_) {
        rightCloseItem_ = NaviBarItem::closeItemWithTarget(this, close);
        rightCloseItem_->setParent(this);
    }
    platform::NavigationItem* item = navigationItem();
    if (!isPad()) {
        item->setLeftBarButtonItem(leftItem_);
        item->setRightBarButtonItem(rightItem_);
        return;
    }
    if (!padItemSpace_) {
        padItemSpace_ = platform::BarButtonItem::fixedSpace(kPadItemSpace, this);
    }
    item->setLeftBarButtonItems({});
    item->setRightBarButtonItems({rightItem_, padItemSpace_, leftItem_});
}

void BookShelfVC2::OnTabLeftBar(QObject*) {
    openMenu(kLibraryMenu);
}

void BookShelfVC2::OnTabRightBar(QObject*) {
    openMenu(kShelfToolsMenu);
}

void BookShelfVC2::OnTabClose(QObject*) {
    closeMenu();
}

// ---- Hosting ----

void BookShelfVC2::setupBookshelfView() {
    localBooksVC_->setTopTabBarNaviVC(navigationController());
    localBooksVC_->setSlideParentVC(this);
    addChildViewController(localBooksVC_);
    const QRectF bounds = view()->bounds();
    localBooksVC_->view()->setFrame(QRectF(0, 0, bounds.width(), bounds.height()));
    localBooksVC_->view()->setAutoresizingMask(platform::View::FlexibleWidth |
                                               platform::View::FlexibleHeight);
    view()->addSubview(localBooksVC_->view());
    // Completes the sequence that addChildViewController began, once the child's view is in place.
    localBooksVC_->didMoveToParentViewController(this);
}

// ---- Menus ----

void BookShelfVC2::setupMenuVC() {
    auto* menu = new BookShelfMenuVC(this);
    QPointer<BookShelfVC2> self(this);
    // The menu keeps this closure and runs copies of it, so the guard makes a call after the root
    // has gone do nothing.
    menu->setSelectionHandler([self](const QString& title) {
        if (self) {
            self->onDidSelectMenu(title);
        }
    });
    menuVC_ = menu;
    if (isPad()) {
        menu->setModalPresentationStyle(platform::ViewController::ModalPresentationStyle::Popover);
        menu->setPreferredContentSize(QSizeF(menu->view()->frame().width(), menu->popoverHeight()));
        return;
    }
    platform::View* menuView = menu->view();
    // Starts hidden and transparent: isShowingPhoneMenu reads this as closed, and
    // showMenuAnimation fades in from it.
    menuView->setHidden(true);
    menuView->setAlpha(0);
    platform::View* host = windowRootView(view());
    (host ? host : view())->addSubview(menuView);
}

void BookShelfVC2::openMenu(int type) {
    if (!menuVC_) {
        setupMenuVC();
    }
    BookShelfMenuVC* menu = menuVC_;
    if (isPad()) {
        // The rows come first, since popoverHeight reads the table height they set: five shelf
        // tools at 48 give 240, beside the view's loaded width of 280.
        const auto sizePopover = [menu, type] {
            menu->reloadMenuWithType(type);
            menu->setPreferredContentSize(
                QSizeF(menu->view()->frame().width(), menu->popoverHeight()));
        };
        sizePopover();
        if (platform::PopoverPresentationController* popover =
                menu->popoverPresentationController()) {
            // Both buttons stay on a tablet's bar while the menu is open, so the popover points at
            // the one its type belongs to.
            popover->setBarButtonItem(type == kLibraryMenu ? leftItem_ : rightItem_);
            popover->setPermittedArrowDirections(platform::PopoverPresentationController::ArrowUp);
        }
        presentViewController(menu, true);
        // Sized again after the presentation call, so the preferred size follows the view's frame
        // as it stands then.
        sizePopover();
        return;
    }
    showMenuAnimation();
    menu->reloadMenuWithType(type);
    platform::NavigationItem* item = navigationItem();
    // The open menu's side shows a close item and the other side is emptied, so the bar offers no
    // way to open the second menu over the first.
    if (type == kShelfToolsMenu) {
        item->setLeftBarButtonItem(nullptr);
        item->setRightBarButtonItem(rightCloseItem_);
    } else if (type == kLibraryMenu) {
        item->setLeftBarButtonItem(leftCloseItem_);
        item->setRightBarButtonItem(nullptr);
    }
}

void BookShelfVC2::closeMenu() {
    if (isPad()) {
        if (menuVC_ && menuVC_->presentingViewController()) {
            menuVC_->dismissViewControllerAnimated(true);
        }
        return;
    }
    // Only an open menu gave the bar its close items: with none open (a request from the tab
    // controllers, perhaps while the shelf is being edited) the bar stays as it is.
    if (!isShowingPhoneMenu()) {
        return;
    }
    platform::NavigationItem* item = navigationItem();
    item->setLeftBarButtonItem(leftItem_);
    item->setRightBarButtonItem(rightItem_);
    closeMenuAnimation();
}

bool BookShelfVC2::isShowingPhoneMenu() const {
    // The isViewLoaded test comes first, so that asking does not itself load the view. The hidden
    // flag is what counts, not the alpha: the menu is taken as open until the closing fade has
    // finished.
    return menuVC_ && menuVC_->isViewLoaded() && !menuVC_->view()->isHidden();
}

void BookShelfVC2::showMenuAnimation() {
    platform::View* menuView = menuVC_->view();
    // Unhidden before the fade, which would otherwise not be seen, and brought forward because
    // closing sends the view to the back.
    menuView->setHidden(false);
    if (platform::View* parent = menuView->superview()) {
        parent->bringSubviewToFront(menuView);
    }
    platform::View::animate(kMenuFadeDuration, [menuView] { menuView->setAlpha(1); });
}

void BookShelfVC2::closeMenuAnimation() {
    // The completion runs after the fade, by which time the view may have been destroyed, so it is
    // only watched here.
    QPointer<platform::View> menuView = menuVC_->view();
    platform::View::animate(
        kMenuFadeDuration, [menuView] { menuView->setAlpha(0); },
        [menuView](bool) {
            // A menu opened again meanwhile stays.
            if (!menuView || menuView->alpha() > 0) {
                return;
            }
            menuView->setHidden(true);
            if (platform::View* parent = menuView->superview()) {
                parent->sendSubviewToBack(menuView);
            }
        });
}

// ---- Rows ----

void BookShelfVC2::onDidSelectMenu(const QString& title) {
    // Closing comes before the action. The other way round, putting the normal bar items back
    // would overwrite what an action such as editing had set on the bar.
    closeMenu();
    if (title.isEmpty()) {
        return;
    }
    for (const MenuAction& row : kMenuActions) {
        if (title == text(row.title)) {
            (this->*row.action)();
            return;
        }
    }
}

void BookShelfVC2::onCoverModePressed() {
    // The menu has already saved the mode by now, as didSelectRow does so before calling the
    // handler; what remains is for the shelf to follow.
    localBooksVC_->onCoverModePressed();
}

void BookShelfVC2::onNameSortModePressed() {
    localBooksVC_->onNameSortModePressed();
}

void BookShelfVC2::onTimeSortModePressed() {
    localBooksVC_->onTimeSortModePressed();
}

void BookShelfVC2::revealLibraryPage(std::unique_ptr<platform::ViewController> page) {
    // Until its subsystem installs the page, the row only closes the menu.
    if (page) {
        revealPage(std::move(page));
    }
}

void BookShelfVC2::onYunPanPressed() {
    revealLibraryPage(ScreenFactory::shared().makeYunPanVC());
}

void BookShelfVC2::onYiGouPressed() {
    revealLibraryPage(ScreenFactory::shared().makeBoughtEbooksVC());
}

void BookShelfVC2::onZestReadPressed() {
    // The argument is what separates this row from the team's: 0 here, 1 in onTeamZestReadPressed,
    // with the same factory call.
    revealLibraryPage(ScreenFactory::shared().makeZestReadBooksVC(0));
}

void BookShelfVC2::onBorrowedPressed() {
    revealLibraryPage(ScreenFactory::shared().makeBorrowBooksVC());
}

void BookShelfVC2::onWiFiUploadPressed() {
    localBooksVC_->onWiFiUploadPressed();
}

void BookShelfVC2::onPeopleReadingPressed() {
    localBooksVC_->onPeopleReadingPressed();
}

void BookShelfVC2::onEditPressed() {
    localBooksVC_->onEditPressed();
}

void BookShelfVC2::onSearchPressed() {
    localBooksVC_->onSearchPressed();
}

void BookShelfVC2::onTeamZestReadPressed() {
    revealLibraryPage(ScreenFactory::shared().makeZestReadBooksVC(1));
}

// ---- Sign-in button ----

void BookShelfVC2::addSignView(const platform::Notification&) {
    platform::View* button = ShellManagers::shared().signBtn();
    platform::View* shelfView = localBooksVC_ ? localBooksVC_->view() : nullptr;
    // A repeated notification finds the button already on the shelf and leaves it alone, with no
    // second fade.
    if (!button || !shelfView || button->superview() == shelfView) {
        return;
    }
    shelfView->addSubview(button);
    platform::View::animate(kSignBtnFadeDuration, [button] { button->setAlpha(1); });
}

// ---- Requests of the tab controllers ----

void BookShelfVC2::openBookToRead(const std::shared_ptr<BookModel>& book) {
    localBooksVC_->openBookToReadFromRecent(book);
}

void BookShelfVC2::openBookDetailWithBookID(qint64 bookID) {
    localBooksVC_->openBookDetailWithBookID(bookID);
}

void BookShelfVC2::closeCurrentReadingWithCompletionBlock(Completion completion) {
    // The callback is moved on, so this root keeps nothing to run; calling it is left to the shelf
    // screen.
    localBooksVC_->closeCurrentReadingWithCompletionBlock(std::move(completion));
}
