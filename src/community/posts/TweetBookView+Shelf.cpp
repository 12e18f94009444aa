// Adding a post's book to the shelf from its card: the decision on the fetched detail, the
// downloads, the claim of a free book, the subscription add, the cart and the card page.

#include "src/community/posts/TweetBookView.h"

#include "src/app/MainTab.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/data/BookModel.h"
#include "src/data/RXDBManager.h"
#include "src/data/ReadCardModel.h"
#include "src/data/UserPinProvider.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/net/ServerAddresses.h"
#include "src/store/BookDetailDao.h"
#include "src/subscription/AddNewReadBookDAO.h"
#include "src/ui/QVBaseToastView.h"
#include "src/ui/QVOptionalToastView.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/VerticalTabBarController.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/AlertAction.h"
#include "platform/views/AlertController.h"
#include "platform/views/NavigationController.h"
#include "platform/views/TabBarController.h"
#include "platform/views/ViewController.h"

namespace {

// The text constants are UTF-8 and many hold Chinese, so they must be read as UTF-8; fromLatin1
// would turn each byte into a character of its own.
QString shelfText(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Takes ownership of `made`, which must not be null. Once shown, a toast that has a superview is
// released to the view tree; one that found no place to appear is still held by the unique_ptr and
// is deleted on return.
void showToast(QVOptionalToastView* made) {
    std::unique_ptr<QVOptionalToastView> dialog(made);
    dialog->show();
    if (dialog->superview()) {
        dialog.release();
    }
}

} // namespace

// Only starts the work. The request is made for the shown book, book_; its answer reaches
// didFinishDAO, which stores the fetched detail in bookModel_ and calls addToBookShlef.
void TweetBookView::addToBookShlefBtn(platform::Button*) {
    if (book_) {
        bookDao_->fetchBookDetailWithBookID(QString::number(book_->bookID()));
    }
}

// The first matching case wins, so the order matters: on the shelf, bought, free, open by
// subscription, subscription book without the right, then plain purchase. A bought book that is
// also free, for example, is downloaded directly and never claimed again. Each case ends in a
// return, so one call takes one path.
void TweetBookView::addToBookShlef() {
    if (!bookModel_) {
        return;
    }
    BookModel& book = *bookModel_;
    const std::shared_ptr<BookModel> local = RXDBManager::sharedInstance().bookModelWithBookID(
        book.bookID(), UserPinProvider::current());
    const bool onShelf = local && book.downloadState() == kDownloadFinished;
    if (onShelf) {
        platform::ProgressHud::showInfoWithStatus(shelfText(kAlreadyOnShelfText));
        return;
    }
    if (book.isAlreadyBuy()) {
        downloadFromBuy();
        return;
    }
    // A free book still needs an order. Nothing is downloaded here: payConfirmDidFinish copies the
    // order's id to the book when the claim succeeds and starts the download then.
    if (book.isFreeBook()) {
        payConfirmDao_->requestPayConfirmWithBookIDs({book.bookID()});
        return;
    }
    // The server has the last word on the subscription; subscriptionAddDidFinish downloads the
    // book or falls back to the cart, depending on the returned code.
    if (book.isFluentRead() && book.isUserCanFluentRead()) {
        addZestreadDao_->requestAddZestreadWithBookID(book.bookID());
        return;
    }
    // Reached when the book belongs to the subscription but the reader has no right to it. The
    // reader chooses between the cart and the subscription-card page, and cancelling changes
    // nothing.
    if (book.isFluentRead()) {
        auto* alert = new platform::AlertController(shelfText(kZestPromptTitle),
                                                    shelfText(kZestPromptMessage),
                                                    platform::AlertController::Style::Alert);
        alert->addAction(new platform::AlertAction(shelfText(kCancelTitle),
                                                   platform::AlertAction::Style::Cancel));
        // The alert can stay open after the card is destroyed, so its actions hold a QPointer and
        // do nothing once the card is gone. Capturing `this` would leave them a dangling pointer.
        const QPointer<TweetBookView> self(this);
        alert->addAction(new platform::AlertAction(shelfText(kBuyBookTitle),
                                                   platform::AlertAction::Style::Default,
                                                   [self](platform::AlertAction*) {
                                                       if (self) {
                                                           self->addToBookStoreCart();
                                                       }
                                                   }));
        alert->addAction(new platform::AlertAction(shelfText(kOpenZestTitle),
                                                   platform::AlertAction::Style::Default,
                                                   [self](platform::AlertAction*) {
                                                       if (self) {
                                                           self->goToBuyZestReadCard();
                                                       }
                                                   }));
        platform::ViewController* presenter = hostViewController();
        // Without a presenter, or when presenting is refused, nobody has taken the alert, so it is
        // deleted here together with the actions added to it.
        if (!presenter || !presenter->presentViewController(alert, true)) {
            delete alert;
        }
        return;
    }
    // Free books have already left above, so a price of 0 here means there is nothing to sell: a
    // book marked as buyable with price 0 gets the "cannot add" text, not the purchase prompt.
    if (!book.isCanBuy() || book.qvPrice() <= 0) {
        platform::ProgressHud::showInfoWithStatus(shelfText(kCannotAddText));
        return;
    }
    const QPointer<TweetBookView> self(this);
    showToast(QVBaseToastView::toastViewOptionWithTitle(
        shelfText(kBuyPromptTitle), QVToastButtonItem{shelfText(kCancelTitle), {}},
        QVToastButtonItem{shelfText(kBuyBookTitle), [self] {
                              if (self) {
                                  self->addToBookStoreCart();
                              }
                          }}));
}

// Shared by two paths: a book bought earlier, and a free book whose order id payConfirmDidFinish
// has just set. The success text means that the task was handed over, not that the download has
// ended.
void TweetBookView::downloadFromBuy() {
    if (!bookModel_) {
        return;
    }
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
    platform::ProgressHud::showSuccessWithStatus(shelfText(kAddedToShelfText));
}

// A subscription copy has no purchase order, so its own id stands in as the order id: book 30001
// gets the order id "30001". Both the order id and the source are set before the download manager
// receives the book, so that the task starts with them in place.
void TweetBookView::downloadFromZestread() {
    if (!bookModel_) {
        return;
    }
    bookModel_->setOrderID(QString::number(bookModel_->bookID()));
    bookModel_->setBookSource(BookModel::SourceSubscription);
    ZODOdevDownloadManager::sharedInstance().addDownloadTask(bookModel_);
    platform::ProgressHud::showSuccessWithStatus(shelfText(kAddedToShelfText));
}

// Reached from both purchase prompts and from a subscription answer without rights. Subscription
// cards and books without a positive id are dropped silently.
void TweetBookView::addToBookStoreCart() {
    if (!bookModel_ || bookModel_->bookID() <= 0 || bookModel_->isZestReadCard()) {
        return;
    }
    BookCartManager::sharedInstance().addCartItemWithBookID(bookModel_->bookID());
    // The notification carries the book itself, so it goes out even if the card has gone.
    const std::shared_ptr<BookModel> book = bookModel_;
    // The factor turns seconds into milliseconds: 0.75 * 1000 gives 750. The block captures the
    // shared book and not the card, which keeps the book alive until the post.
    platform::DispatchQueue::after(qint64(kShowCartDelaySeconds * 1000),
                                   platform::DispatchQueue::main(), [book] {
                                       platform::NotificationCenter::defaultCenter().post(
                                           shelfText(kShowCartNotification), book);
                                   });
}

// The page stays in the unique_ptr until a controller is found to take it. On every path that
// finds none, it is destroyed on return, so release() must stay inside the checks.
void TweetBookView::goToBuyZestReadCard() {
    const QUrl page(ServerAddresses::webDomain() + shelfText(kReadCardPagePath));
    std::unique_ptr<platform::ViewController> cardPage =
        ScreenFactory::shared().makeReadCardIntroduceVC(page, shelfText(kReadCardTitle), {});
    if (!cardPage) {
        return;
    }
    if (platform::DeviceProfile::current().isPad()) {
        const auto* column =
            qobject_cast<platform::VerticalTabBarController*>(MainTab::mainTabBarController());
        const std::vector<platform::ViewController*> tabs =
            column ? column->viewControllers() : std::vector<platform::ViewController*>();
        // Index 3 needs at least four tabs. If the main controller is of another type, the cast
        // gives null, the list is empty and nothing is shown.
        if (tabs.size() > std::size_t(kPadCardTabIndex) && tabs[kPadCardTabIndex]) {
            RXRightSlide::revealSlideVC(*tabs[kPadCardTabIndex], cardPage.release());
        }
        return;
    }
    const platform::TabBarController* tabBar = MainTab::tabBarController();
    const std::vector<platform::ViewController*> tabs =
        tabBar ? tabBar->viewControllers() : std::vector<platform::ViewController*>();
    // The page can only be pushed on a navigation controller. Fewer than three tabs, or a third
    // tab of another kind, leaves `navigation` null and the page is dropped.
    auto* navigation = tabs.size() > std::size_t(kPhoneCardTabIndex)
                           ? qobject_cast<platform::NavigationController*>(tabs[kPhoneCardTabIndex])
                           : nullptr;
    if (navigation) {
        navigation->pushViewController(cardPage.release(), true);
    }
}

// Both "added" codes lead to the download; the "no rights" code puts the book in the cart without
// asking again. Any other code changes nothing.
void TweetBookView::subscriptionAddDidFinish() {
    const qint64 code =
        addZestreadDao_->resultDic().value(shelfText(AddNewReadBookDAO::kCodeKey)).toLongLong();
    if (code == AddNewReadBookDAO::kAdded || code == AddNewReadBookDAO::kAddedWithCard) {
        platform::NotificationCenter::defaultCenter().post(shelfText(kZestReadRefreshNotification));
        downloadFromZestread();
        const auto& cards = addZestreadDao_->cards();
        // Only the first card of the answer is considered, and it is stored only when it carries a
        // validity date. An empty list or a null entry is skipped.
        if (!cards.isEmpty() && cards.front() && !cards.front()->validityDate.isEmpty()) {
            RXDBManager::sharedInstance().addReadCard(cards.front());
        }
    } else if (code == AddNewReadBookDAO::kNoRights) {
        addToBookStoreCart();
    }
}

// Finishes the claim of a free book. A failed trade, or a reply without an order id, ends here
// without a download or a message.
void TweetBookView::payConfirmDidFinish(const QVariantMap& reply) {
    if (!bookModel_ || !CartPayConfirmDao::isTradeSuccess(reply)) {
        return;
    }
    const auto books = CartPayConfirmDao::orderedBooks(reply);
    // The id is taken from the last ordered book. An empty list or a null last entry gives an
    // empty string, which the next check turns away.
    const QString orderID = books.isEmpty() || !books.last() ? QString() : books.last()->orderID();
    if (!orderID.isEmpty()) {
        bookModel_->setOrderID(orderID);
        downloadFromBuy();
    }
}

// Climbs from the card through its superviews to the nearest view that has a controller, then
// takes the topmost controller presented from there, so that a dialog is not opened beneath
// another one. A card outside any controller falls back to the main tab bar. Callers must still
// check the result for null.
platform::ViewController* TweetBookView::hostViewController() const {
    for (const platform::View* view = this; view; view = view->superview()) {
        if (platform::ViewController* controller =
                platform::ViewController::controllerForView(view)) {
            return MainTab::topPresentedFrom(controller);
        }
    }
    return MainTab::topPresentedFrom(MainTab::mainTabBar());
}
