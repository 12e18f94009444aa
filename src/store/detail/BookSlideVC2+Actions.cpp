// What the detail page does when the reader acts on it: the cart toggle, the four share
// channels, writing a review, and the pages behind the rows (text pages, the information page,
// the publisher's and the author's books, the full review list, the paper book's page, the
// try-and-borrow page).

#include "src/store/detail/BookSlideVC2.h"

#include "src/account/UserManager.h"
#include "src/app/MainTab.h"
#include "src/app/PortraitNavigationController.h"
#include "src/app/RXRightSlideChild.h"
#include "src/app/ScreenFactory.h"
#include "src/app/ShellManagers.h"
#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/gifts/SendBookFromDetail.h"
#include "src/data/BookModel.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerReply.h"
#include "src/share/ShareSynDao.h"
#include "src/share/StoreMobileSite.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadView.h"
#include "src/store/detail/BookInfoDetailsVC.h"
#include "src/store/detail/BookSummaryVC.h"
#include "src/store/detail/PaperBookBuyVC.h"
#include "src/store/detail/PressBookVC.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXExtention.h"
#include "src/ui/Resizable.h"
#include "src/ui/UIMenuBarItem.h"
#include "src/util/HTMLPlainText.h"

#include "platform/components/ProgressHud.h"
#include "platform/components/ShareSheet.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/sdk/analytics/AnalyticsClient.h"
#include "platform/sdk/messaging/MessagingPlatformClient.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/NavigationController.h"

namespace {

const QColor kMenuBarBackground(242, 242, 242);
constexpr qreal kMenuBarHeight = 200;
constexpr double kHudSeconds = 1;
constexpr double kWXThumbQuality = 0.8;
// Applies to the pad's share panel only; the phone's menu bar acts on the choice at once.
constexpr qint64 kPadShareDelayMs = 500;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

bool isPad() {
    return platform::DeviceProfile::current().isPad();
}

} // namespace

void BookSlideVC2::recordEvent(const QString& label) const {
    platform::AnalyticsClient::eventsAndPages().event(text(kEventCategory), label);
}

// The gate for actions that need a login. When the reader is logged out it shows the toast, posts
// the login notification and returns false, and the caller must then stop; nothing here takes the
// action up again after the login.
bool BookSlideVC2::checkAuthValid() {
    if (UserPinProvider::loggedIn()) {
        return true;
    }
    RXExtention::showErrorWithStatusDuration(platform::localizedString(text(kNeedLoginText)),
                                             kHudSeconds);
    platform::NotificationCenter::defaultCenter().post(text(QVMsgUserNeedLogin));
    return false;
}

// Gives up ownership to the overload below, which either pushes the page or deletes it.
void BookSlideVC2::pushPage(std::unique_ptr<platform::ViewController> page) {
    pushPage(page.release());
}

// Takes ownership of the page in both cases: the navigation controller gets it, or it is deleted
// here when there is none. Callers can therefore pass a fresh page straight in, but must finish
// setting it up first and not touch the pointer afterwards.
void BookSlideVC2::pushPage(platform::ViewController* page) {
    if (platform::NavigationController* navigation = navigationController()) {
        navigation->pushViewController(page, true);
    } else {
        delete page;
    }
}

// ---- The cart ----

void BookSlideVC2::OnTabCart() {
    if (!bookModel_) {
        return;
    }
    // Of the books this toggle handles, only these need a login first. The notification is posted
    // alone, without the toast that checkAuthValid() would add.
    if (bookModel_->isZestReadCard() && !UserPinProvider::loggedIn()) {
        platform::NotificationCenter::defaultCenter().post(text(QVMsgUserNeedLogin));
        return;
    }
    // A free book passes whatever its price says; any other book needs a price above 0. The test
    // stands before the isInCart_ branch, so it stops a removal as well as an addition.
    if (!bookModel_->isFreeBook() && bookModel_->qvPrice() <= 0) {
        platform::ProgressHud::showInfoWithStatus(text(kCannotCartText));
        return;
    }
    BookCartManager& cart = BookCartManager::sharedInstance();
    if (isInCart_) {
        // The page's own removal: the cart does not tell the page back.
        cart.deleteCartItemWithBookIDs({bookModel_->bookID()}, true);
    } else {
        cart.addCartItemWithBookID(bookModel_->bookID());
    }
    // The flag flips without looking at any result from the cart, and it must flip after the
    // branch above, which reads the old value to choose between adding and removing.
    setIsInCart(!isInCart_);
    recordEvent(text(kCartEventLabel));
}

// ---- Sharing ----

std::vector<BookSlideVC2::ShareDestination> BookSlideVC2::shareDestinations() {
    // The order of this list is the order on the panel. Sina comes first and the community last,
    // with the two WeChat entries between them when that app is installed, so the reader sees
    // either two or four channels.
    std::vector<ShareDestination> destinations{
        {text(kSinaTitle), QStringLiteral("Share_Sina"), QStringLiteral("Share_Sina_Press")}};
    if (platform::MessagingPlatformClient::shared().isAppInstalled()) {
        destinations.push_back({text(kWXSessionTitle), QStringLiteral("Share_WeChat"),
                                QStringLiteral("Share_WeChat_Press")});
        destinations.push_back({text(kWXTimelineTitle), QStringLiteral("Share_FriendsCircle"),
                                QStringLiteral("Share_FriendsCircle_Press")});
    }
    destinations.push_back({text(kCommunityTitle), QStringLiteral("Share_Community"),
                            QStringLiteral("Share_Community_Press")});
    return destinations;
}

void BookSlideVC2::onTapShareBtn() {
    // Recorded before the model is checked, so a tap counts even while the book is not there yet.
    recordEvent(text(kShareEventLabel));
    if (!bookModel_) {
        return;
    }
    if (isPad()) {
        showSharePanelOnPad();
        return;
    }
    UIMenuBar::Items items;
    for (const ShareDestination& destination : shareDestinations()) {
        items.push_back(std::make_shared<UIMenuBarItem>(
            destination.title, static_cast<QObject*>(this),
            platform::Image::named(destination.image),
            platform::Image::named(destination.highlightedImage),
            [title = destination.title](QObject* target, const QString& itemTitle) {
                // The item hands its target back as a plain QObject. The cast gives null for a
                // missing target or another type, and the handler then reports false without
                // sharing.
                auto* page = qobject_cast<BookSlideVC2*>(target);
                if (!page) {
                    return false;
                }
                // Titles serve as keys here, compared with the same constants shareDestinations()
                // used. Whatever is neither Sina nor the community goes on to the WeChat path, so
                // a new channel needs its own branch both here and in showSharePanelOnPad().
                if (title == text(kSinaTitle)) {
                    page->shareToSina();
                } else if (title == text(kCommunityTitle)) {
                    page->shareToTweet();
                } else {
                    page->shareToWechatCircle(itemTitle);
                }
                return true;
            }));
    }
    // Any earlier bar has to go before the new one is stored. Its delegate is cleared on the way,
    // otherwise its late dismissal could reset shareMenuBar_ when that already points to the new
    // bar.
    dismissShareMenuBar();
    auto* bar = new UIMenuBar(QRectF(0, 0, view()->bounds().width(), kMenuBarHeight), items);
    bar->setTitle(text(kShareToTitle));
    bar->setBackgroundColor(kMenuBarBackground);
    bar->setDelegate(this);
    shareMenuBar_ = bar;
    bar->show();
}

void BookSlideVC2::showSharePanelOnPad() {
    std::vector<platform::ShareSheet::Item> items;
    // The item's callback and the delayed block can both run after the page is gone, so they hold
    // a weak pointer, and it is tested when the delay ends rather than when the item is tapped.
    QPointer<BookSlideVC2> weak(this);
    for (const ShareDestination& destination : shareDestinations()) {
        const QString title = destination.title;
        items.push_back({platform::Image::named(destination.image), title, [weak, title] {
                             platform::DispatchQueue::after(
                                 kPadShareDelayMs, platform::DispatchQueue::main(), [weak, title] {
                                     if (!weak) {
                                         return;
                                     }
                                     if (title == text(kSinaTitle)) {
                                         weak->shareToSina();
                                     } else if (title == text(kCommunityTitle)) {
                                         weak->shareToTweet();
                                     } else {
                                         weak->shareToWechatCircle(title);
                                     }
                                 });
                         }});
    }
    auto* sheet = new platform::ShareSheet(std::move(items), text(kShareToTitle));
    platform::NavigationController* navigation = navigationController();
    // The sheet covers the navigation controller's view when there is one, otherwise just the
    // page's own view.
    sheet->showInView(navigation ? navigation->view() : view());
}

void BookSlideVC2::dismissShareMenuBar() {
    if (shareMenuBar_) {
        // The delegate is cleared before dismiss(), so the bar does not call back into the page
        // while it is being taken down. With no bar up, the method merely leaves the pointer null,
        // which lets every share path call it first.
        shareMenuBar_->setDelegate(nullptr);
        shareMenuBar_->dismiss();
    }
    shareMenuBar_ = nullptr;
}

void BookSlideVC2::menuBarDidSelectAtIndex(UIMenuBar*, qint32) {
    // The bar is already closing when it reports a choice, so the page only forgets it; a later
    // dismissShareMenuBar() then finds nothing to dismiss.
    shareMenuBar_ = nullptr;
}

void BookSlideVC2::menuBarDidDismissWithIndex(UIMenuBar*, qint64) {
    shareMenuBar_ = nullptr;
}

QString BookSlideVC2::shareLink() const {
    // Reads bookModel_ without a check, as getShareText() and shareBookToWx() do; the share
    // methods that call them test it first.
    return bookModel_->isEBook() ? StoreMobileSite::ebookPage(bookID_)
                                 : StoreMobileSite::productPage(bookID_);
}

QString BookSlideVC2::getShareText() const {
    // Both values go into the format in one pass, so an author name that happens to contain "%2"
    // is left as it is and not replaced by the title.
    QString content = text(kShareTextFormat).arg(bookModel_->author(), bookModel_->title());
    const QString description = HTMLPlainText::plainTextFromHTML(bookModel_->bookDescription());
    // The test is on the plain text, so a description made of nothing but tags counts as empty and
    // the author's information takes its place. With neither, the text is just the author and
    // title line.
    if (!description.isEmpty()) {
        content += description;
    } else if (!bookModel_->authorInfo().isEmpty()) {
        content += bookModel_->authorInfo();
    }
    return content;
}

platform::Image BookSlideVC2::headerCover() const {
    // Gives a null image until the header exists and its cover has loaded. The WeChat message then
    // goes without a thumbnail, while the Sina composer is handed the null image.
    if (!headView_ || !headView_->coverView()->hasLoadedImg()) {
        return {};
    }
    return headView_->coverView()->imgView()->image();
}

void BookSlideVC2::shareToSina() {
    dismissShareMenuBar();
    if (!bookModel_) {
        return;
    }
    std::unique_ptr<platform::ViewController> composer = ScreenFactory::shared().makeShareWithImgVC(
        headerCover(), getShareText(), kSinaChannel, QUrl(), QUrl(shareLink()));
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    MainTab::presentViewController(navigation, false);
    // Sent as soon as the composer is presented, not when the reader posts, so a cancelled share
    // is reported too.
    shareSynDao().requestShareSynWithBookID(bookID_);
}

BookSlideVC2::WXShareMessage BookSlideVC2::shareBookToWx(const QString& title) const {
    WXShareMessage message;
    message.title = bookModel_->title();
    const platform::Image cover = headerCover();
    if (!cover.isNull()) {
        message.thumbData = Resizable::wxThumbDataWithCompressionQuality(cover, kWXThumbQuality);
    }
    QString description = bookModel_->author();
    const QString plain = HTMLPlainText::plainTextFromHTML(bookModel_->bookDescription());
    if (!plain.isEmpty()) {
        description += QStringLiteral("\n") + plain;
    }
    // The limit counts the author, the line break and the description together, since the author
    // was put in front first. The ellipsis is added after the cut and is not part of that count.
    if (description.size() > kMaxWXDescriptionLength) {
        description = description.left(kMaxWXDescriptionLength) + text(kEllipsis);
    }
    message.description = description;
    message.webpageUrl = shareLink();
    // Any title but the timeline's gives the session scene; shareToWechatCircle() lets only those
    // two titles through.
    message.scene = title == text(kWXTimelineTitle) ? kWXTimelineScene : kWXSessionScene;
    return message;
}

void BookSlideVC2::shareToWechatCircle(const QString& title) {
    if (!bookModel_) {
        dismissShareMenuBar();
        return;
    }
    if (title == text(kWXTimelineTitle) || title == text(kWXSessionTitle)) {
        // The messaging client takes no messages on this system; the message is made (and
        // kept for a reader of the page) all the same.
        lastWXMessage_ = shareBookToWx(title);
    }
    dismissShareMenuBar();
    shareSynDao().requestShareSynWithBookID(bookID_);
}

void BookSlideVC2::shareToTweet() {
    dismissShareMenuBar();
    // The menu bar is already gone by now, so a logged-out reader is not left with it over the
    // login. The book is tested first, so without one there is no login prompt either.
    if (!bookModel_ || !checkAuthValid()) {
        return;
    }
    presentComposer(ScreenFactory::shared().makeAddBookReviewVCToShare(bookModel_, this), false);
    shareSynDao().requestShareSynWithBookID(bookID_);
}

// ---- Sending the book ----

SendBookFromDetail& BookSlideVC2::sendBookFromDetail() {
    // Made on the first use and kept by the page, so later taps work with the same object.
    if (!sendBookFromDetail_) {
        sendBookFromDetail_ = std::make_unique<SendBookFromDetail>(this);
    }
    return *sendBookFromDetail_;
}

void BookSlideVC2::onTapSendBookBtn() {
    sendBookFromDetail().sendBook(bookModel_);
}

// ---- Reviews ----

void BookSlideVC2::presentComposer(std::unique_ptr<platform::ViewController> composer,
                                   bool semiOnPhone) {
    // An earlier composer belongs to whoever presented it; the page only forgets it.
    bookRateVC_ = composer.get();
    // After release() the navigation controller has the composer, and the unique_ptr is empty.
    // That is why bookRateVC_ had to be taken from it beforehand; it is only a way to find the
    // composer, not a claim on it.
    auto* navigation = new PortraitNavigationController(composer.release(), this);
    navi_ = navigation;
    // On a pad the composer is a form sheet and semiOnPhone plays no part. On a phone the flag
    // decides how it comes up: writing a review passes true, sharing to the community passes
    // false.
    if (isPad()) {
        navigation->setModalPresentationStyle(
            platform::ViewController::ModalPresentationStyle::FormSheet);
        MainTab::presentViewController(navigation, false, [] {});
    } else {
        MainTab::presentViewController(navigation, semiOnPhone);
    }
}

void BookSlideVC2::onTapCommentBtn() {
    recordEvent(text(kReviewEventLabel));
    if (!bookModel_ || !checkAuthValid()) {
        return;
    }
    bookRateVC_ = nullptr;
    navi_ = nullptr;
    presentComposer(
        ScreenFactory::shared().makeAddBookReviewVC(bookModel_, mineRating_, this, QString()),
        true);
}

void BookSlideVC2::dismissReviewVC() {
    if (!navi_) {
        return;
    }
    // dismissViewController() takes no argument, so this first makes sure that the page's own
    // composer is up, either presented in the usual way or half-presented through MainTab. The two
    // pointers are cleared below even when there was nothing to dismiss.
    if (navi_->presentingViewController() || MainTab::semiPresentingViewController() == navi_) {
        MainTab::dismissViewController();
    }
    bookRateVC_ = nullptr;
    navi_ = nullptr;
}

void BookSlideVC2::bookCommentsTapCommentBtn(platform::Control*) {
    onTapCommentBtn();
}

// ---- The pages behind the rows ----

void BookSlideVC2::onTapItemWithTitle(const QString& title, const QString& detail) {
    // The row's title doubles as the event label. Further down it also picks the field of the book
    // to show; the text comes from bookModel_, not from the detail argument.
    recordEvent(title);
    if (!bookModel_) {
        return;
    }
    // The publisher is handled apart because it leads to a list of books rather than a text page.
    // An empty name opens nothing.
    if (title == text(kPublisherTitle)) {
        if (!bookModel_->publisher().isEmpty()) {
            pushPage(new PressBookVC(bookModel_->publisher()));
        }
        return;
    }
    QString shown;
    if (title == text(kAuthorTitle)) {
        shown = bookModel_->authorInfo();
    } else if (title == text(kCatalogTitle)) {
        shown = bookModel_->catalog();
    } else if (title == text(kDescriptionTitle)) {
        shown = bookModel_->bookDescription();
    } else {
        return;
    }
    // Each text page opens whenever its own text is there (an author-less book still has a
    // summary and a table of contents to read).
    if (shown.isEmpty()) {
        return;
    }
    auto* page = new BookSummaryVC(shown, title);
    // The text page takes over this page's slide parent, and must do so before the push, since
    // pushPage() may delete the page when there is no navigation controller.
    RXRightSlideChild::setSlideParentVC(*page, RXRightSlideChild::slideParentVC(*this));
    pushPage(page);
}

void BookSlideVC2::openMoreBookInfo() {
    if (!bookModel_) {
        return;
    }
    auto* page = new BookInfoDetailsVC(bookModel_);
    page->setPubulishers({});
    pushPage(page);
}

void BookSlideVC2::onTapReviewSection() {
    if (!bookModel_) {
        return;
    }
    // A buyer may write in any case; otherwise the answer follows the button bar, which may not
    // exist yet and is therefore tested before it is asked.
    const bool canWrite =
        bookModel_->isAlreadyBuy() || (combinationBtn_ && combinationBtn_->isShowCommentBtn());
    pushPage(ScreenFactory::shared().makeBookCommentsVC(bookID_, bookModel_->paperBookId(), this,
                                                        canWrite));
    recordEvent(text(kMoreReviewsEventLabel));
}

void BookSlideVC2::onTapAuthorBooksSection() {
    // The same count that cellForRow() uses to offer the "more" row, repeated here because the tap
    // comes later and the search result may have changed by then.
    if (!bookModel_ || !searchAuthorBooksDao_ ||
        searchAuthorBooksDao_->books().size() <= kShownAuthorBooks) {
        return;
    }
    pushPage(ScreenFactory::shared().makeAuthorMoreBooksVC(searchAuthorBooksDao_->keyWordArray(),
                                                           {bookID_}, bookModel_->author()));
}

void BookSlideVC2::OnTabPaperBuy() {
    if (!bookModel_) {
        return;
    }
    // The address is built from the paper book's own id, not from bookID_. didSelectRow() calls
    // this only when that id is above 0.
    pushPage(new PaperBookBuyVC(StoreMobileSite::productPage(bookModel_->paperBookId()),
                                text(kPaperBookPageTitle), nullptr));
    recordEvent(text(kPaperBookEventLabel));
}

void BookSlideVC2::bookDetailToolBarClickTryReadBtn() {
    if (!bookModel_) {
        return;
    }
    pushPage(ScreenFactory::shared().makeBorrowAndTryReadProcessVC(bookModel_));
}
