#pragma once
// The shelf synchroniser: after a login it runs, one after the other, the book-file update
// check, the bookmark and note synchronisations, the reading-statistics upload and the splash
// picture refresh; it also brings the shelf's side data up to date (gift messages, books
// bought today). One per process, made at launch. Main thread, but for the handled-books file
// (a background queue) and the splash request (its own serial queue).

#include "src/net/QVBaseDAO.h"
#include "src/net/VNNetWorkService.h"

#include "platform/core/Notification.h"

#include <QtCore/QString>
#include <QtCore/QVariant>
#include <QtCore/QtGlobal>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BookModel;
class FindEbookFileUpdateDao;

namespace platform {
class DispatchQueue;
} // namespace platform

class BookshelfSyncManager : public DAODelegate,
                             public VNNetWorkServiceDelegate,
                             public std::enable_shared_from_this<BookshelfSyncManager> {
public:
    using BookModels = std::vector<std::shared_ptr<BookModel>>;

    // Posted with the ids of books whose file is newer on the server, joined by ",".
    static constexpr char kBookFilesHasUpdatesNotification[] = "QVBookFilesHasUpdatesNotification";
    static constexpr char kBookIDsKey[] = "bookIDs";
    // Posted on the main queue with the books bought today that the shelf has not taken in.
    static constexpr char kUserHasRecentBoughtBooksNotification[] =
        "QVUserHasRecentBoughtBooksNotification";
    // Its userInfo key: a list of std::shared_ptr<BookModel> in QVariants.
    static constexpr char kRecentBoughtBooksKey[] = "books";
    // The gift message stored when the giver left none.
    static constexpr char kDefaultGiftMessage[] = "养心莫若寡欲\n至乐无如读书";
    // The giver's name stored when the reply names nobody.
    static constexpr char kUnknownGiftSender[] = "-_-";
    // The queue the splash request is sent from.
    static constexpr char kSplashQueueLabel[] = "ved.azadid.erevaRarevaV2";
    // The splash refresh waits this long, then looks at Wi-Fi again.
    static constexpr qint64 kSplashDelayMs = 5000;
    // The statistics upload waits this long while notes are being synchronised.
    static constexpr qint64 kNotesSyncDelayMs = 3000;
    // The splash refresh follows the statistics upload after this long.
    static constexpr qint64 kSplashAfterStatisticsMs = 2000;

    // Made on first use, also when first asked from two threads at once: registers the
    // login-failure and became-active observers and, with no user known, refreshes the
    // visitor's splash pictures.
    static BookshelfSyncManager& sharedInstance();
    // Drops the shared instance with its observers and running check (tests).
    static void resetSharedInstance();
    ~BookshelfSyncManager() override;

    // Runs the post-login chain after every "QVMsgUserLoginSuccess", standing in for the
    // points manager, which starts it once it exists.
    void runChainAfterEachLogin();

    // ---- The post-login chain ----
    // Starts the book-file update check and the synchronisation of every book's bookmarks;
    // the chain goes on when the bookmark manager reports.
    void syncBookMarks();
    // Asks about the current user's complete store books in batches of 100.
    void checkEbooksFileState();
    // Notes, then the statistics at once, or 3 s later while notes are being synchronised.
    void syncBookNotes();
    // The statistics upload, then the splash refresh 2 s later.
    void syncReadStatus();
    void netWorkServiceDidFinish(VNNetWorkService& service, bool success) override;
    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    // The running check, if any.
    FindEbookFileUpdateDao* checkFileStateDao() const { return checkFileStateDao_.get(); }

    // ---- Splash pictures ----
    // On Wi-Fi only: 5 s later, if Wi-Fi is still there, asks for the splash entries (and
    // stops observing `notificationName` when one is given).
    void updateSplashScreen(const std::optional<QString>& notificationName);
    // The reply's "screenPics": stores the list when it changed, with the display index at
    // its last entry, and fetches every picture that is not on disk yet.
    void handleSplashes(const QVariant& screenPics);
    // The serial queue the splash request is sent from, made on first use.
    static const std::shared_ptr<platform::DispatchQueue>& splashQueue();
    // The picture file of an entry with that id.
    static QString splashPicturePath(qint64 entryID);

    // ---- Gift messages and books bought today ----
    // Fetches and stores the gift message of `bookID` unless it is stored already, then
    // announces it to the reading screen. Nothing for an id of 0 or less or without a login.
    void ensureGiftMessageOfBook(qint64 bookID);
    // Asks for the books bought today (only while a user is logged in).
    void checkRecentBoughtBooks();
    // The reply's "resultList": announces the bought books that are neither subscription
    // cards nor already taken in by the shelf.
    void handleRecentBoughtBooks(const QVariant& resultList);
    // Remembers that the bought books among `books` are on the shelf, so they are not
    // announced again.
    void markBooksAddedToBookshelf(const BookModels& books);
    // The property-list file of the book ids the shelf has taken in.
    static QString handledRBBookIDsSavedPath();

private:
    struct ObserverSet;
    using Reaction = std::function<void(BookshelfSyncManager&, const platform::Notification&)>;

    BookshelfSyncManager();
    // Observes `name` until the synchroniser goes or the splash queue stops it.
    void observe(const char* name, Reaction reaction);
    void onAppStateChanged();
    // Downloads the entry's picture unless its file exists.
    void fetchSplashPicture(const QVariantMap& entry);

    std::shared_ptr<FindEbookFileUpdateDao> checkFileStateDao_;
    std::shared_ptr<ObserverSet> observers_;
};
