/*
 * Brings the shelf up to date after events from elsewhere: a login, a deleted book, a new book
 * source, updated files, or documents that come and go. It also runs the way into the store cart,
 * which first searches the user's bought books and then either adds the book or reports that it is
 * owned. The handlers find entries by ID in the shelf's lists and leave deletions to
 * confirmedToDeleteBookItems. idNeedAddBookToBook_ carries the wanted book from the request to the
 * search callbacks. Work that is put off holds the controller through a QPointer and stops if it
 * is gone.
 */
#include "src/controller/bookshelf/LocalBooksVC.h"

#include "src/account/AccountServices.h"
#include "src/account/UserManager.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/RXRightSlide.h"
#include "src/app/ScreenFactory.h"
#include "src/controller/bookshelf/BookshelfSyncManager.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/BookModel.h"
#include "src/data/BookshelfItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/download/ZODOdevDownloadManager.h"
#include "src/library/PersonBuyedSearchDAO.h"
#include "src/ui/RXExtention.h"

#include "platform/components/ProgressHud.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/views/NavigationController.h"

#include <QtCore/QMetaObject>
#include <QtCore/QSet>
#include <QtCore/QStringList>

#include <algorithm>
#include <iterator>

namespace {

// The keys of the book-source dictionary.
constexpr char kSourceBookIDKey[] = "bookID";
constexpr char kSourceBookSourceKey[] = "bookSource";
// The tab root's library menu.
constexpr char kOpenLibraryMenuMethod[] = "OnTabLeftBar";
// Failure texts of the owned-copy search (localised).
constexpr char kConnectionFailureKey[] = "A connection failure occurred";
constexpr char kServerErrorKey[] = "Server Error";
constexpr double kSearchErrorSeconds = 1;
// Other codes count as server errors, and so does a missing one, which reads as 0.
constexpr qint64 kConnectionFailureCode = 1;

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

RXDBManager& database() {
    return RXDBManager::sharedInstance();
}

} // namespace

// ---- Login ----

void LocalBooksVC::onDidLogin(const platform::Notification& /*notification*/) {
    // The same account logging in again keeps the shelf and just checks for new purchases,
    // provided the books were loaded before. For another account the shelf is emptied and loaded
    // anew.
    const QString currentPin = UserManager::currentUserPin();
    if (userPin_ == currentPin) {
        if (hasSetupBooksData_) {
            BookshelfSyncManager::sharedInstance().checkRecentBoughtBooks();
        }
        return;
    }
    // Another account: nothing of the last one's shelf stays.
    ZODOdevDownloadManager::sharedInstance().cancelAllDownloadTasks();
    userPin_ = currentPin;
    cancelCurrentRequest();
    // The reader is closed before the lists are cleared, since it shows a book of the account that
    // is leaving.
    if (currentReadingEbook_ && readVC_) {
        readVC_->showBars();
        readVC_->backToShelf();
    }
    bookToOpen_.reset();
    recentBooks_.clear();
    allItems_.clear();
    shelfItems_.clear();
    allItemsInList_.clear();
    hasSetupBooksData_ = false;
    // setIsEditing returns at once when the shelf is not in edit mode, so the reload after it is
    // needed to show the empty shelf in both cases.
    setIsEditing(false);
    reloadShelfView();

    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::after(kOtherAccountLoadDelayMs, platform::DispatchQueue::main(),
                                   [self] {
                                       if (self) {
                                           // Loaded after a delay with userPin_ already set to the
                                           // new account, and followed by a second reload that
                                           // shows the books.
                                           self->setupBooksData();
                                           self->reloadShelfView();
                                       }
                                   });
}

// ---- Books changed elsewhere ----

void LocalBooksVC::deleteBookModelFromNotification(const platform::Notification& notification) {
    // The notification carries a BookModel, but the deletion works on shelf entries, so the book
    // is first looked up in allItems_. No prompt is shown, and a book that is not on the shelf is
    // ignored.
    const Book book = notification.object.shared<BookModel>();
    if (!book) {
        return;
    }
    const qint64 found = idxOfEbookWithID(book->bookID(), allItems_);
    if (found != kNotFound) {
        confirmedToDeleteBookItems({allItems_[std::size_t(found)]});
    }
}

void LocalBooksVC::OnDidUpdateBookSource(const platform::Notification& notification) {
    const QVariantMap info = notification.object.value().toMap();
    QPointer<LocalBooksVC> self(this);
    // The values are copied out of the notification before the hop to the main queue, where the
    // lists are searched. The position is looked up there too, as the lists may have changed in
    // between.
    platform::DispatchQueue::main()->async([self, info] {
        const QVariant bookIDValue = info.value(text(kSourceBookIDKey));
        if (!self || !bookIDValue.isValid()) {
            return;
        }
        const qint64 bookID = bookIDValue.toLongLong();
        const auto source = qint32(info.value(text(kSourceBookSourceKey)).toInt());
        const qint64 inAll = idxOfEbookWithID(bookID, self->allItems_);
        if (inAll == kNotFound) {
            return;
        }
        const auto setSource = [source](const Item& item) {
            if (item->book()) {
                item->book()->setBookSource(source);
            }
        };
        setSource(self->allItems_[std::size_t(inAll)]);
        // The recent list may hold its own object for the same book, so the source is set there as
        // well.
        const qint64 inRecent = idxOfEbookWithID(bookID, self->recentBooks_);
        if (inRecent != kNotFound) {
            setSource(self->recentBooks_[std::size_t(inRecent)]);
        }
        self->reloadShelfView();
    });
}

void LocalBooksVC::onBookFilesHasUpdates(const platform::Notification& notification) {
    // The IDs come as one string with commas. Empty parts are dropped, so "12,,34" gives 12 and
    // 34.
    const QStringList ids = notification.userInfo.value(text(BookshelfSyncManager::kBookIDsKey))
                                .toString()
                                .split(QLatin1Char(','), Qt::SkipEmptyParts);
    if (ids.isEmpty()) {
        return;
    }
    const QSet<QString> updated(ids.begin(), ids.end());
    Items named;
    std::copy_if(allItems_.begin(), allItems_.end(), std::back_inserter(named),
                 [&](const Item& item) {
                     // The IDs are compared as text, which spares converting the list. Documents
                     // are left out, because a document's ID may equal that of a book.
                     return item->itemType() == BookshelfItem::TypeBook &&
                            updated.contains(QString::number(item->itemID()));
                 });
    // The database is read off the main thread; the items the view reads are only written
    // back on the main queue.
    QPointer<LocalBooksVC> self(this);
    platform::DispatchQueue::global(platform::DispatchQueue::Priority::Default)
        ->async([self, named = std::move(named), pin = userPin_] {
            std::vector<std::pair<Item, Book>> updates;
            for (const Item& item : named) {
                if (Book book = database().bookModelAtShelfWithBookID(item->itemID(), pin)) {
                    updates.emplace_back(item, std::move(book));
                }
            }
            platform::DispatchQueue::main()->async([self, updates = std::move(updates)] {
                if (self) {
                    self->takeUpdatedBooks(updates);
                }
            });
        });
}

// Runs on the main queue. The shelf is reloaded once after the whole batch instead of once for
// each book.
void LocalBooksVC::takeUpdatedBooks(const std::vector<std::pair<Item, Book>>& updates) {
    for (const auto& [item, book] : updates) {
        item->setBook(book);
    }
    reloadShelfView();
}

// ---- Wi-Fi documents ----

void LocalBooksVC::didAddDocument(qint64 documentId) {
    // The document is tied to the current account first, since it is read back with that account's
    // pin. If either step fails, the shelf stays as it was.
    if (!database().updateUserDocument(documentId, userPin_)) {
        return;
    }
    const std::shared_ptr<Document> document = database().documentWithDocID(documentId, userPin_);
    if (!document) {
        return;
    }
    addBooksToShelf({BookModel::initWithDocument(document)});
}

void LocalBooksVC::willDeleteDocument(const Document& document) {
    const qint64 found = idxOfDocumentWithID(document.documentID(), allItems_);
    if (found == kNotFound) {
        return;
    }
    confirmedToDeleteBookItems({allItems_[std::size_t(found)]});
    // Takes down the HUD that confirmedToDeleteBookItems has just shown. The removal itself still
    // follows after its delay.
    platform::ProgressHud::dismiss();
}

// ---- The shelf's own store actions ----

void LocalBooksVC::onAddBookPressed() {
    if (!topTabBarNaviVC_) {
        return;
    }
    const std::vector<platform::ViewController*> stack = topTabBarNaviVC_->viewControllers();
    if (!stack.empty() && stack.front()) {
        // The root screen of the navigation stack is called by method name, so the shelf does not
        // depend on its class.
        QMetaObject::invokeMethod(stack.front(), kOpenLibraryMenuMethod);
    }
}

void LocalBooksVC::onTapGoBookStore(platform::Button* /*sender*/) {
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(RXWillOpenBookStoreNotification));
}

void LocalBooksVC::onNeedAddBookToBookCart(const Book& book) {
    if (!book) {
        return;
    }
    // Remembered because the search answers later, through didFinishDAO, and its results are
    // compared with this ID.
    idNeedAddBookToBook_ = book->bookID();
    // Without a login there are no purchases to search, so the book goes straight into the cart.
    if (!UserPinProvider::loggedIn()) {
        addBookStoreCart();
        return;
    }
    // The delegate is set before the fetch starts, so that the answer can't be missed.
    searchDAO_->setDelegate(this);
    searchDAO_->setSearchKey(book->title());
    searchDAO_->setPageSize(kOwnedSearchPageSize);
    searchDAO_->reloadData();
    searchDAO_->fetchData();
}

// Adds the remembered book and then closes the reader, so the cart slides in over the shelf's
// navigation and not behind an open book. An ID of 0 or less means no book was asked for.
void LocalBooksVC::addBookStoreCart() {
    if (idNeedAddBookToBook_ <= 0) {
        return;
    }
    AccountServices::shared().addCartItemWithBookID(idNeedAddBookToBook_);
    QPointer<LocalBooksVC> self(this);
    closeCurrentReadingWithCompletionBlock([self] {
        if (!self || !self->topTabBarNaviVC_) {
            return;
        }
        std::unique_ptr<platform::ViewController> cart =
            ScreenFactory::shared().makeBookStoreCartVC();
        RXRightSlide::revealSlideVC(*self->topTabBarNaviVC_, cart.release());
    });
}

void LocalBooksVC::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& /*userInfo*/) {
    if (&dao != searchDAO_.get()) {
        return;
    }
    const PersonBuyedSearchDAO::Books found = searchDAO_->books();
    // The search went by title, which different books can share, so ownership is decided by the
    // ID.
    const bool owned = std::any_of(found.begin(), found.end(), [this](const Book& book) {
        return book && book->bookID() == idNeedAddBookToBook_;
    });
    if (!owned) {
        addBookStoreCart();
        return;
    }
    // The purchase is recorded in the database, so the book counts as bought there from now on.
    // The notice waits until the reader is closed.
    database().updateBookSource(BookModel::SourceBought, idNeedAddBookToBook_, userPin_);
    closeCurrentReadingWithCompletionBlock(
        [] { RXExtention::showWithPlainPrompt(text(kAlreadyBoughtText), kAlreadyBoughtSeconds); });
}

void LocalBooksVC::didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) {
    // Answers from other data objects are not meant for this request. On a failed search the book
    // is not added to the cart, because it is unknown whether the user owns it.
    if (&dao != searchDAO_.get()) {
        return;
    }
    const bool connection =
        userInfo.value(QString::fromLatin1(PersonBuyedSearchDAO::kErrorCodeKey)).toLongLong() ==
        kConnectionFailureCode;
    RXExtention::showErrorWithStatusDuration(
        platform::localizedString(
            QString::fromLatin1(connection ? kConnectionFailureKey : kServerErrorKey)),
        kSearchErrorSeconds);
}
