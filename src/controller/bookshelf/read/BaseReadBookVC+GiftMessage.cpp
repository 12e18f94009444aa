// The gift message page a gifted book opens with, the shelf's picture of it, and the trial
// book's search of the reader's own books that offers the full version when it is among them.

#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "app/AppDelegateRoots.h"
#include "app/MainTabBarVCForiPhone.h"
#include "app/ShellManagers.h"
#include "data/BookModel.h"
#include "data/KQResultSet.h"
#include "data/RXDBManager.h"
#include "data/UserPinProvider.h"
#include "library/PersonBuyedSearchDAO.h"
#include "platform/core/DeviceProfile.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/Application.h"
#include "platform/views/Image.h"
#include "reader-tools/QVBookGiftMessageView.h"
#include "ui/QVBaseToastView.h"
#include "ui/QVOptionalToastView.h"
#include "ui/Screenshot.h"
#include "util/NetworkUtil.h"

#include <algorithm>

namespace {

// The status bar a tablet's opening picture leaves free is at least this tall.
constexpr qreal kMinStatusBarHeight = 20;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

} // namespace

QVBookGiftMessageView* BaseReadBookVC::giftView() const {
    return giftView_;
}

// Answers from memory alone, without asking the database: a gifted book whose message was neither
// shown nor missed. Whether a message is really stored is found out only in showGiftMessageView().
bool BaseReadBookVC::shouldShowGiftMessageView() {
    if (hasShowGiftMessage_ || missedGiftMessage_) {
        return false;
    }
    const std::shared_ptr<BookModel>& book = currentEbook();
    return book && book->bookSource() == BookModel::SourceGift;
}

void BaseReadBookVC::showGiftMessageView() {
    const std::shared_ptr<BookModel>& book = currentEbook();
    if (!book || !RXDBManager::sharedInstance().hasGiftMessage(book->bookID(), userPin())) {
        return;
    }
    QString message;
    QString sender;
    RXDBManager::query(QString::fromLatin1(RXDBManager::kGiftMessageQuery),
                       [&](KQResultSet& rows) {
                           // Only the first row is used. With no row both texts stay empty, and
                           // the test below then stops the page from opening.
                           if (rows.next()) {
                               message = rows.stringForColumn("message");
                               sender = rows.stringForColumn("from_user_name");
                           }
                       },
                       {book->bookID(), userPin()});
    // Both texts are needed. If one is empty, hasShowGiftMessage_ stays false and a later call may
    // try again.
    if (!message.isEmpty() && !sender.isEmpty()) {
        _loadAndShowGiftMessageViewWithMessage(message, sender);
    }
}

void BaseReadBookVC::_loadAndShowGiftMessageViewWithMessage(const QString& message,
                                                            const QString& sender) {
    // The page is built once and reused, so a second message only replaces the texts of the first.
    if (!giftView_) {
        giftView_ = new QVBookGiftMessageView(view()->bounds());
        giftView_->setAutoresizingMask(platform::View::FlexibleWidth |
                                       platform::View::FlexibleHeight);
    }
    giftView_->updateWithSender(sender, message);
    view()->addSubview(giftView_);
    // Set on both ways in, from the database and from the notification, so
    // shouldShowGiftMessageView() answers false from here on.
    hasShowGiftMessage_ = true;
}

void BaseReadBookVC::hideGiftMessageView() {
    // A page that was never built, or has already left its parent view, is not closed again.
    if (giftView_ && giftView_->superview()) {
        giftView_->closeGiftView();
    }
}

// Loads the message first if it is still due, then draws the page at the size asked for. A page
// built earlier is drawn even when shouldShowGiftMessageView() now says no. Without any page the
// result is an empty image.
platform::Image BaseReadBookVC::giftMessageViewScreenshotInRect(const QRectF& rect) {
    if (shouldShowGiftMessageView()) {
        showGiftMessageView();
    }
    if (!giftView_) {
        return {};
    }
    // The frame below is set by hand, and automatic resizing with the parent view would change it
    // again.
    giftView_->setAutoresizingMask(platform::View::AutoresizingNone);
    QRectF frame = rect;
    if (platform::DeviceProfile::current().isPad()) {
        const QRectF statusBar = platform::Application::shared().statusBarFrame();
        // The smaller side is the bar's thickness, whichever way round the frame is reported. A
        // bar of 20 by 1024 gives 20, and an empty frame is raised to the minimum of 20.
        const qreal height =
            std::max(std::min(statusBar.height(), statusBar.width()), kMinStatusBarHeight);
        // Only the top edge moves: a picture area at y = 0 with height 1024 becomes y = 20 with
        // height 1004.
        frame.adjust(0, height, 0, 0);
    }
    giftView_->setFrame(frame);
    return Screenshot::screenshotWithQuality(*giftView_, 0);
}

void BaseReadBookVC::onUserHasGiftMessage(const platform::Notification& notification) {
    const std::shared_ptr<BookModel>& book = currentEbook();
    const QVariant bookID = notification.userInfo.value(QString::fromLatin1(kGiftBookIDKey));
    // The validity test comes before the comparison because a missing ID would convert to 0 and
    // could pass for a real number.
    if (!book || !bookID.isValid() || bookID.toLongLong() != book->bookID()) {
        return;
    }
    _loadAndShowGiftMessageViewWithMessage(
        notification.userInfo.value(QString::fromLatin1(kGiftMessageKey)).toString(),
        notification.userInfo.value(QString::fromLatin1(kGiftSenderKey)).toString());
}

void BaseReadBookVC::observeGiftMessages() {
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(kUserHasBookGiftMessageNotification), nullptr,
        [this](const platform::Notification& notification) { onUserHasGiftMessage(notification); },
        this);
}

// On this object's own thread the search starts before the call returns. From another thread it is
// queued, so the caller must not expect it to have begun.
void BaseReadBookVC::startToRender() {
    // The search object lives on the main thread, whichever thread the render call came on.
    QMetaObject::invokeMethod(
        this, [this] { startFullVersionSearch(); }, Qt::AutoConnection);
}

// Only a trial book is searched for, and only with a logged-in user and a network. Each call
// starts a new search and forgets whether the previous one had led to a question.
void BaseReadBookVC::startFullVersionSearch() {
    const std::shared_ptr<BookModel>& book = currentEbook();
    if (!book || book->bookSource() != BookModel::SourceTrial || !UserPinProvider::loggedIn() ||
        !NetworkUtil::IsEnableNetwork()) {
        return;
    }
    // Replaces the search of an earlier call. didFinishDAO() compares addresses, so an answer from
    // any object but the current one is ignored.
    searchDAO_ = std::make_shared<PersonBuyedSearchDAO>();
    fullVersionPrompted_ = false;
    searchDAO_->setDelegate(this);
    // A search by title can also bring up other books, so didFinishDAO() looks for the same book
    // ID in the results.
    searchDAO_->setSearchKey(book->title());
    searchDAO_->setPageSize(kFullVersionSearchPageSize);
    searchDAO_->reloadData();
    searchDAO_->fetchData();
}

void BaseReadBookVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) {
    (void)userInfo;
    const std::shared_ptr<BookModel>& book = currentEbook();
    if (!book || &dao != searchDAO_.get() || fullVersionPrompted_) {
        return;
    }
    const PersonBuyedSearchDAO::Books found = searchDAO_->books();
    // An empty result gives false. If the trial book has ID 42 and the results hold 17 and 42, the
    // reader is taken to own the full version.
    const bool owned = std::any_of(found.begin(), found.end(), [&](const auto& candidate) {
        return candidate->bookID() == book->bookID();
    });
    if (owned) {
        // Set before the question is shown, so a further answer from the same search does not open
        // a second one.
        fullVersionPrompted_ = true;
        showFullVersionPrompt();
    }
}

void BaseReadBookVC::showFullVersionPrompt() {
    showQuestion(kFullVersionBoughtTitle, kFullVersionBoughtMessage, kFullVersionCancelTitle,
                 kFullVersionConfirmTitle, &BaseReadBookVC::gotoBoughtEbooksVC);
}

// Shows a dialog with two buttons: cancelling carries no action, confirming calls the given method
// on this screen. The screen is held weakly because the dialog may still be open when it is gone.
void BaseReadBookVC::showQuestion(const char* title, const char* message, const char* cancelTitle,
                                  const char* confirmTitle, void (BaseReadBookVC::*confirm)()) {
    QPointer<BaseReadBookVC> self(this);
    std::unique_ptr<QVOptionalToastView> question(QVBaseToastView::toastViewOptionWithTitle(
        utf8(title), utf8(message), QVToastButtonItem{utf8(cancelTitle), {}},
        QVToastButtonItem{utf8(confirmTitle), [self, confirm] {
                              if (self) {
                                  ((*self).*confirm)();
                              }
                          }}));
    question->show();
    // A shown dialog belongs to its window.
    if (question->superview()) {
        // Ownership is given up only if the dialog really got a parent view. Otherwise the smart
        // pointer deletes it when this method ends.
        question.release();
    }
}

// Closes the book first and announces the bought books from the completion block. That block
// captures nothing of this screen, so it does not depend on the screen still existing. Without a
// phone root the shelf passed on is null.
void BaseReadBookVC::gotoBoughtEbooksVC() {
    // The shelf is the first screen of the phone root's shelf tab.
    AppDelegateRoots* roots = AppDelegateRoots::current();
    MainTabBarVCForiPhone* phoneRoot = roots ? roots->tabBarVC() : nullptr;
    platform::ViewController* shelf =
        phoneRoot ? phoneRoot->rootAt(MainTabBarVCForiPhone::ShelfTab) : nullptr;
    ShellManagers::shared().closeCurrentReadingWithCompletionBlock(shelf, [] {
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(RXWillOpenBoughtEbooksNotification));
    });
}
