/*
 * Drives the shelf's exchanges with the server: the post-login chain, splash pictures, gift
 * messages and today's purchases. The chain moves by callbacks and timers: syncBookMarks waits for
 * netWorkServiceDidFinish, which starts syncBookNotes, then syncReadStatus, then
 * updateSplashScreen. Timer and observer blocks hold the object weakly, so dropping the instance
 * ends the chain wherever it stands. Purchases are filtered through a property list of handled ids
 * that markBooksAddedToBookshelf writes and handleRecentBoughtBooks reads, both on a background
 * queue.
 */
#include "src/controller/bookshelf/BookshelfSyncManager.h"

#include "src/account/AccountNotifications.h"
#include "src/app/ShellManagers.h"
#include "src/app/SplashScreenVC.h"
#include "src/controller/bookshelf/FindEbookFileUpdateDao.h"
#include "src/controller/bookshelf/read/BaseReadBookVC.h"
#include "src/data/ArchivedCacheFiles.h"
#include "src/data/BookModel.h"
#include "src/data/QVFileManager.h"
#include "src/data/RXDBManager.h"
#include "src/data/UserPinProvider.h"
#include "src/library/PersonBoughtDao.h"
#include "src/net/ZODOdevAPIClient.h"
#include "src/notes/BookmarkManager.h"
#include "src/notes/EbookNoteSyncManager.h"
#include "src/store/StoreListItems.h"
#include "src/util/NetworkUtil.h"
#include "src/util/QEBConstants.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/NotificationCenter.h"
#include "platform/core/Paths.h"
#include "platform/core/PropertyList.h"
#include "platform/core/StoredFile.h"
#include "platform/core/UserDefaults.h"
#include "platform/net/HttpClient.h"
#include "platform/views/Application.h"

#include <QtCore/QFileInfo>
#include <QtCore/QHash>
#include <QtCore/QStringList>
#include <QtCore/QUrl>

#include <mutex>

namespace {

// Sent to the server letter for letter, so the odd spelling has to stay.
constexpr char kRecentBoughtFunction[] = "todayBuyedEbookOrderList";
constexpr char kReceiveInfoFunction[] = "getReceiveInfo";
constexpr char kSplashFunction[] = "startScreenV2";
constexpr char kResultListKey[] = "resultList";
constexpr char kEbookIdKey[] = "ebookId";
constexpr char kSendMessageKey[] = "sendMsg";
constexpr char kSendNickNameKey[] = "sendNickName";
constexpr char kHandledBooksFile[] = "recentBought.data";
constexpr char kClientPlatformKey[] = "clientPlatform";
constexpr char kPhonePlatform[] = "2";
constexpr char kTabletPlatform[] = "3";
constexpr char kScreenPicsKey[] = "screenPics";
constexpr char kSplashIDKey[] = "id";
constexpr char kSplashURLKey[] = "url";
// Receivers of the update notification split the ids on this character, so it must match what the
// header promises them.
constexpr char kBookIDSeparator[] = ",";

// Decodes as UTF-8, not Latin-1, because kDefaultGiftMessage holds Chinese characters.
QString text(const char* value) {
    return QString::fromUtf8(value);
}

// The ids in the handled-books file, or nothing when it is missing or unreadable.
std::optional<QVariantList> readHandledBookIDs() {
    const QVariant ids =
        platform::PropertyList::readFile(BookshelfSyncManager::handledRBBookIDsSavedPath());
    // The type is tested first because toList() turns an invalid variant into an empty list, which
    // would hide a missing file.
    if (ids.typeId() != QMetaType::QVariantList) {
        return std::nullopt;
    }
    return ids.toList();
}

bool containsBookID(const QVariantList& ids, qint64 bookID) {
    // Compares as numbers, so an entry read back as the string "42" still matches book 42.
    return std::any_of(ids.begin(), ids.end(),
                       [bookID](const QVariant& id) { return id.toLongLong() == bookID; });
}

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

// Does no locking itself: whoever touches the returned pointer must hold instanceMutex().
std::shared_ptr<BookshelfSyncManager>& instance() {
    static std::shared_ptr<BookshelfSyncManager> manager;
    return manager;
}

// Only pictures on the web are fetched: a server's entry never makes the app read a local
// file or another scheme.
bool isWebPicture(const QUrl& url) {
    return url.isValid() && (url.scheme() == u"http" || url.scheme() == u"https");
}

} // namespace

// The observers by notification name, shared with the splash queue, which stops one of them.
struct BookshelfSyncManager::ObserverSet {
    // Holds one token per name: adding a name again replaces the entry, and remove() then reaches
    // only the newer token.
    void add(const QString& name,
             std::shared_ptr<platform::NotificationCenter::ObserverToken> token) {
        const std::lock_guard lock(mutex);
        tokens.insert(name, std::move(token));
    }
    void remove(const QString& name) {
        // The token is taken out under the lock but stopped after it is released, so the
        // notification centre is never called with this mutex held. An unknown name yields a null
        // token and nothing happens.
        std::shared_ptr<platform::NotificationCenter::ObserverToken> token;
        {
            const std::lock_guard lock(mutex);
            token = tokens.take(name);
        }
        if (token) {
            token->remove();
        }
    }

    std::mutex mutex;
    QHash<QString, std::shared_ptr<platform::NotificationCenter::ObserverToken>> tokens;
};

BookshelfSyncManager& BookshelfSyncManager::sharedInstance() {
    // Held until the return, and std::mutex is not recursive: nothing called from here may ask for
    // sharedInstance() again on this thread.
    const std::lock_guard lock(instanceMutex());
    std::shared_ptr<BookshelfSyncManager>& manager = instance();
    if (!manager) {
        // The observers are added after the shared_ptr has taken ownership, not in the
        // constructor, where weak_from_this() is still empty and the reactions would never run.
        manager.reset(new BookshelfSyncManager());
        manager->observe(QVMsgUserLoginFailed,
                         [](BookshelfSyncManager& self, const platform::Notification& note) {
                             // The name is handed on so that the splash queue can stop this one
                             // observer; the became-active observer stays.
                             self.updateSplashScreen(note.name);
                         });
        manager->observe(platform::Application::kDidBecomeActiveNotification,
                         [](BookshelfSyncManager& self, const platform::Notification&) {
                             self.onAppStateChanged();
                         });
        // A visitor's splash pictures are refreshed at launch; a user's after the login.
        if (UserPinProvider::current().isEmpty()) {
            manager->updateSplashScreen(std::nullopt);
        }
    }
    return *manager;
}

void BookshelfSyncManager::resetSharedInstance() {
    // Declared outside the locked block, so the destructor runs after the mutex is free. The
    // moved-from pointer is null, and the next sharedInstance() builds a new object.
    std::shared_ptr<BookshelfSyncManager> dropped;
    {
        const std::lock_guard lock(instanceMutex());
        dropped = std::move(instance());
    }
}

BookshelfSyncManager::BookshelfSyncManager()
    : observers_(std::make_shared<ObserverSet>()) {}

// A waiting splash block may still share the observer set, so the tokens are dropped here and not
// left to the set's own destruction.
BookshelfSyncManager::~BookshelfSyncManager() {
    const std::lock_guard lock(observers_->mutex);
    observers_->tokens.clear();
}

void BookshelfSyncManager::observe(const char* name, Reaction reaction) {
    // The block must not own the object, or the registration would keep it alive for good. The
    // lock() inside holds it only while the reaction runs.
    const std::weak_ptr<BookshelfSyncManager> weak = weak_from_this();
    observers_->add(text(name),
                    platform::NotificationCenter::defaultCenter().addObserver(
                        text(name), nullptr,
                        [weak, reaction = std::move(reaction)](const platform::Notification& note) {
                            if (const auto self = weak.lock()) {
                                reaction(*self, note);
                            }
                        }));
}

void BookshelfSyncManager::runChainAfterEachLogin() {
    observe(QVMsgUserLoginSuccess, [](BookshelfSyncManager& self, const platform::Notification&) {
        self.syncBookMarks();
    });
}

void BookshelfSyncManager::onAppStateChanged() {
    checkRecentBoughtBooks();
}

QString BookshelfSyncManager::handledRBBookIDsSavedPath() {
    return platform::Paths::applicationSupportRoot() + u'/' +
           QString::fromLatin1(QVFileManager::kBooksFolder) + u'/' +
           QString::fromLatin1(kHandledBooksFile);
}

// ---- The post-login chain ----

void BookshelfSyncManager::syncBookMarks() {
    // Runs beside the chain: its replies go to didFinishDAO, which starts no later step.
    checkEbooksFileState();
    BookmarkManager& bookmarks = BookmarkManager::sharedInstance();
    // Set before the start, so that even a report made during the call finds its receiver.
    bookmarks.setDelegate(std::static_pointer_cast<VNNetWorkServiceDelegate>(shared_from_this()));
    bookmarks.startSyncAllBookmark();
}

// The success flag is left unnamed because the chain goes on after a failed bookmark
// synchronisation as well.
void BookshelfSyncManager::netWorkServiceDidFinish(VNNetWorkService& service, bool) {
    BookmarkManager& bookmarks = BookmarkManager::sharedInstance();
    if (&service != &bookmarks) {
        return;
    }
    // Released before the next step, so a later bookmark run started elsewhere does not set off
    // notes, statistics and splash again.
    bookmarks.setDelegate({});
    syncBookNotes();
}

void BookshelfSyncManager::syncBookNotes() {
    // False means there is nothing to wait for. Otherwise the wait is a fixed time, not tied to
    // the end of the note synchronisation, so the statistics may start while notes are still under
    // way.
    if (!EbookNoteSyncManager::sharedInstance().syncLocalModifedNotesByCurrentUser()) {
        syncReadStatus();
        return;
    }
    const std::weak_ptr<BookshelfSyncManager> weak = weak_from_this();
    platform::DispatchQueue::after(kNotesSyncDelayMs, platform::DispatchQueue::main(), [weak] {
        if (const auto self = weak.lock()) {
            self->syncReadStatus();
        }
    });
}

void BookshelfSyncManager::syncReadStatus() {
    ShellManagers::shared().syncStatistic();
    const std::weak_ptr<BookshelfSyncManager> weak = weak_from_this();
    // The delays add up: with notes running, statistics start after 3 s, updateSplashScreen is
    // called at 5 s, and its own 5 s wait puts the request at about 10 s. Without notes it is
    // about 7 s.
    platform::DispatchQueue::after(kSplashAfterStatisticsMs, platform::DispatchQueue::main(),
                                   [weak] {
                                       if (const auto self = weak.lock()) {
                                           self->updateSplashScreen(std::nullopt);
                                       }
                                   });
}

// ---- Newer book files ----

void BookshelfSyncManager::checkEbooksFileState() {
    // Replaces a check that is still running; didFinishDAO compares addresses, so a late reply to
    // the old one is ignored.
    checkFileStateDao_ = std::make_shared<FindEbookFileUpdateDao>();
    checkFileStateDao_->setDelegate(this);
    QList<qint64> ids;
    for (const QString& id : RXDBManager::sharedInstance().localFullVersionBookIDs()) {
        ids.append(id.toLongLong());
    }
    checkFileStateDao_->findEbookFileUpdateRequest(ids);
}

void BookshelfSyncManager::didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>&) {
    if (!checkFileStateDao_ || &dao != checkFileStateDao_.get()) {
        return;
    }
    // A reference into the DAO, so the list has to be used up before the DAO is released below.
    const QList<qint64>& books = checkFileStateDao_->needUpdateBooks();
    if (!books.isEmpty()) {
        // Recorded before the notification is posted, so that listeners are told only after
        // RXDBManager has the ids.
        RXDBManager::sharedInstance().setBookFilesNeedUpdate({books.begin(), books.end()});
        // Books 12 and 34 travel as the single string "12,34".
        QStringList ids;
        for (const qint64 id : books) {
            ids.append(QString::number(id));
        }
        platform::NotificationCenter::defaultCenter().post(
            text(kBookFilesHasUpdatesNotification), platform::NotificationObject(this),
            {{text(kBookIDsKey), ids.join(text(kBookIDSeparator))}});
    }
    // The DAO keeps itself alive until its reply handling is over.
    if (checkFileStateDao_ && !checkFileStateDao_->hasMore()) {
        // While hasMore() holds, the DAO stays in place so that the next batch's reply passes the
        // address test above.
        checkFileStateDao_.reset();
    }
}

// ---- Splash pictures ----

void BookshelfSyncManager::updateSplashScreen(const std::optional<QString>& notificationName) {
    // Without Wi-Fi nothing is queued and the login-failure observer stays registered, so the next
    // failure tries again.
    if (!NetworkUtil::IsEnableWIFI()) {
        return;
    }
    // The block holds no strong reference, so the synchroniser is never released there.
    const std::weak_ptr<BookshelfSyncManager> weak = weak_from_this();
    // Captured strongly so that the block can stop an observer without touching the synchroniser
    // from the splash queue.
    const std::shared_ptr<ObserverSet> observers = observers_;
    platform::DispatchQueue::after(
        kSplashDelayMs, splashQueue(), [weak, observers, notificationName] {
            // Uses expired() and not lock(): even a brief strong reference could become the last
            // one and run the destructor on this queue.
            if (!NetworkUtil::IsEnableWIFI() || weak.expired()) {
                return;
            }
            // Of all login failures, only the first that led to a request refreshes the pictures.
            if (notificationName && !notificationName->isEmpty()) {
                // Stopped before the request leaves, whatever its outcome: a request that fails
                // does not bring the observer back.
                observers->remove(*notificationName);
            }
            // The request itself leaves from the main queue: the HTTP and crypto layers keep
            // per-thread state that must not outlive the process's shutdown on this worker.
            platform::DispatchQueue::main()->async([weak] {
                const bool pad = platform::DeviceProfile::current().isPad();
                ZODOdevAPIClient::defaultClient().POST(
                    text(kSplashFunction),
                    QVariantMap{
                        {text(kClientPlatformKey), text(pad ? kTabletPlatform : kPhonePlatform)}},
                    [weak](const QVariant& reply) {
                        if (const auto self = weak.lock()) {
                            self->handleSplashes(platform::Json::objectForKeyNotNull(
                                reply.toMap(), text(kScreenPicsKey)));
                        }
                    },
                    nullptr);
            });
        });
}

const std::shared_ptr<platform::DispatchQueue>& BookshelfSyncManager::splashQueue() {
    // Static, so an instance made after a reset goes on using the same queue.
    static const std::shared_ptr<platform::DispatchQueue> queue =
        platform::DispatchQueue::createSerial(text(kSplashQueueLabel));
    return queue;
}

QString BookshelfSyncManager::splashPicturePath(qint64 entryID) {
    // The id is appended without a separator, so the files land in the folder that handleSplashes
    // prepares only if kSplashPictures ends with a slash.
    return RXDBManager::getPrivateDocumentFilePath(text(archivedcache::kSplashPictures) +
                                                   QString::number(entryID));
}

void BookshelfSyncManager::handleSplashes(const QVariant& screenPics) {
    QVariantList entries;
    for (const QVariant& item : screenPics.toList()) {
        // An item that is no map is kept as it came, so the stored list mirrors the reply;
        // fetchSplashPicture later skips it because it has no id.
        if (item.typeId() != QMetaType::QVariantMap) {
            entries.append(item);
            continue;
        }
        // The path of a picture on disk is added when the entries are read, never stored.
        QVariantMap entry = item.toMap();
        entry.remove(text(SplashScreenVC::kLocalKey));
        entries.append(entry);
    }
    const bool isList = screenPics.typeId() == QMetaType::QVariantList;
    const std::optional<QVariantList> stored = RXDBManager::sharedInstance().splashScreens();
    // An unchanged list leaves both archive and display index alone. The order counts: the same
    // entries in another order are a change.
    if (!isList || !stored || *stored != entries) {
        const QString path = RXDBManager::getCacheFilePath(text(archivedcache::kSplashFile));
        platform::Paths::ensureDirectory(QFileInfo(path).path());
        // A reply that is no list archives an empty variant, which replaces the earlier list.
        const QVariant root = isList ? QVariant(entries) : QVariant();
        // The index moves only after the archive is written, so it never describes a list that
        // failed to reach the disk.
        if (platform::KeyedArchiver::archiveRootObject(root, path)) {
            platform::UserDefaults& defaults = platform::UserDefaults::standard();
            // Three entries give index 2; an empty list or no list gives -1.
            defaults.setInteger(qint64(entries.size()) - 1,
                                text(SplashScreenVC::kLastDisplayRowIdxKey));
            defaults.synchronize();
        }
    }
    // Runs for an unchanged list too, which gives a picture whose download failed earlier another
    // try.
    for (const QVariant& entry : entries) {
        platform::Paths::ensureDirectory(
            RXDBManager::getPrivateDocumentFilePath(text(archivedcache::kSplashPictures)));
        fetchSplashPicture(entry.toMap());
    }
}

void BookshelfSyncManager::fetchSplashPicture(const QVariantMap& entry) {
    // A picture file is named by the entry's id in decimal only, so no id leads elsewhere.
    const std::optional<qint64> id =
        FindEbookFileUpdateDao::integerId(entry.value(text(kSplashIDKey)));
    const QVariant address = entry.value(text(kSplashURLKey));
    if (!id || address.typeId() != QMetaType::QString || address.toString().isEmpty()) {
        return;
    }
    const QString file = splashPicturePath(*id);
    const QUrl url(address.toString());
    // Existence is the only test: an entry that keeps its id keeps its picture file, even if its
    // address changes.
    if (file.isEmpty() || QFileInfo::exists(file) || !isWebPicture(url)) {
        return;
    }
    // Captures only the path, so a download may finish after the synchroniser is gone.
    platform::HttpClient::shared().send(
        platform::HttpRequest(url), [file](const platform::HttpResponse& response) {
            if (response.isSuccess() && !response.body.isEmpty()) {
                // Written atomically because the existence test above would take a half-written
                // file for a finished picture. A failed or empty reply writes nothing, so the next
                // refresh asks again.
                platform::StoredFile::writeAtomically(response.body, file, nullptr);
            }
        });
}

// ---- Gift messages ----

void BookshelfSyncManager::ensureGiftMessageOfBook(qint64 bookID) {
    if (bookID <= 0 || !UserPinProvider::loggedIn()) {
        return;
    }
    // Taken when the request is made, so the reply is stored for the user who asked even if
    // another has logged in since.
    const QString pin = UserPinProvider::current();
    // A message already stored ends the call without a notification.
    if (RXDBManager::sharedInstance().hasGiftMessage(bookID, pin)) {
        return;
    }
    ZODOdevAPIClient::defaultClient().POST(
        text(kReceiveInfoFunction), QVariantMap{{text(kEbookIdKey), bookID}},
        [bookID, pin](const QVariant& reply) {
            const QVariantMap info = reply.toMap();
            const QString sentMessage =
                platform::Json::objectForKeyNotNull(info, text(kSendMessageKey)).toString();
            const QString message = sentMessage.isEmpty() ? text(kDefaultGiftMessage) : sentMessage;
            // The two defaults differ: an empty message is replaced by the default text, but an
            // empty nickname is kept, and only an invalid value becomes kUnknownGiftSender.
            const QVariant sentBy =
                platform::Json::objectForKeyNotNull(info, text(kSendNickNameKey));
            const QString sender = sentBy.isValid() ? sentBy.toString() : text(kUnknownGiftSender);
            RXDBManager::sharedInstance().saveGiftMessage(message, bookID, sender, pin);
            platform::NotificationCenter::defaultCenter().post(
                text(BaseReadBookVC::kUserHasBookGiftMessageNotification), {},
                {{text(BaseReadBookVC::kGiftBookIDKey), bookID},
                 {text(BaseReadBookVC::kGiftMessageKey), message},
                 {text(BaseReadBookVC::kGiftSenderKey), sender}});
        },
        nullptr);
}

// ---- Books bought today ----

void BookshelfSyncManager::checkRecentBoughtBooks() {
    if (!UserPinProvider::loggedIn()) {
        return;
    }
    ZODOdevAPIClient::defaultClient().POST(
        text(kRecentBoughtFunction), QVariant(),
        [](const QVariant& reply) {
            // Looks the instance up when the reply arrives and captures nothing; after a reset
            // this creates a new one.
            BookshelfSyncManager::sharedInstance().handleRecentBoughtBooks(
                reply.toMap().value(text(kResultListKey)));
        },
        nullptr);
}

void BookshelfSyncManager::handleRecentBoughtBooks(const QVariant& resultList) {
    if (!ZODOdevUtils::validateArray(resultList)) {
        return;
    }
    const QVariantList records = resultList.toList();
    // The block owns a copy of the records and no reference to the synchroniser, so it may outlast
    // it. File reading and record parsing stay off the main thread.
    platform::DispatchQueue::global()->async([records] {
        const std::optional<QVariantList> handled = readHandledBookIDs();
        QVariantList books;
        for (const QVariant& record : records) {
            if (record.typeId() != QMetaType::QVariantMap) {
                continue;
            }
            const auto book = PersonBoughtDao::initWithBoughtBookInfo(record.toMap());
            if (!book || book->isZestReadCard()) {
                continue;
            }
            // With handled ids [6] and records for 5, 6 and a card 7, only 5 is announced. When no
            // list could be read, no book is held back.
            if (handled && containsBookID(*handled, book->bookID())) {
                continue;
            }
            books.append(QVariant::fromValue(book));
        }
        if (!books.isEmpty()) {
            // Announcing does not mark a book as handled: until markBooksAddedToBookshelf records
            // it, each later check announces it again.
            platform::NotificationCenter::defaultCenter().postOnMainQueue(
                text(kUserHasRecentBoughtBooksNotification), {},
                {{text(kRecentBoughtBooksKey), books}});
        }
    });
}

void BookshelfSyncManager::markBooksAddedToBookshelf(const BookModels& books) {
    // The ids are taken here so that the background step never reads the shelf's models.
    QList<qint64> bought;
    for (const auto& book : books) {
        // Skips null entries, books that have a doc() and books from other sources; only purchases
        // can come back in the recent-bought reply.
        if (book && !book->doc() && book->bookSource() == BookModel::SourceBought) {
            bought.append(book->bookID());
        }
    }
    platform::DispatchQueue::global()->async([bought] {
        // A missing or unreadable file counts as an empty list, and the write below then creates
        // it anew.
        QVariantList ids = readHandledBookIDs().value_or(QVariantList());
        for (const qint64 bookID : bought) {
            // Removing before appending keeps each id once and moves it to the end: [5, 6, 7] with
            // book 6 becomes [5, 7, 6].
            ids.removeIf([bookID](const QVariant& id) { return id.toLongLong() == bookID; });
            ids.append(bookID);
        }
        // The file lies in the book folder, which a fresh home does not have yet.
        const QString path = handledRBBookIDsSavedPath();
        platform::Paths::ensureDirectory(QFileInfo(path).path());
        platform::PropertyList::writeFile(ids, path);
    });
}
