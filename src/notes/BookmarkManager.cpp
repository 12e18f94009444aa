/*
 * Drives a single BookmarkSyncDAO, made at the first start that finds a network, and turns its
 * outcome into notifications and, for type 1, a call to the delegate. A start cancels the previous
 * run, sets the book and sends; the DAO then answers through didFinishDAO or didFailDAO. Positions
 * a pull brings are kept in remoteProgressInfo_ by book entity, where a later one for the same
 * entity replaces the earlier.
 */
#include "src/notes/BookmarkManager.h"

#include "src/data/BookModel.h"
#include "src/data/EBookReadProgress.h"
#include "src/notes/BookmarkSyncDAO.h"
#include "src/util/NetworkUtil.h"

#include "platform/core/NotificationCenter.h"

namespace {

std::unique_ptr<BookmarkManager>& instance() {
    static std::unique_ptr<BookmarkManager> manager;
    return manager;
}

void post(const char* name, const QVariantMap& userInfo) {
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(name), {}, userInfo);
}

} // namespace

BookmarkManager& BookmarkManager::sharedInstance() {
    auto& manager = instance();
    if (!manager) {
        manager = std::make_unique<BookmarkManager>();
    }
    return *manager;
}

void BookmarkManager::resetSharedInstance() {
    instance().reset();
}

BookmarkManager::BookmarkManager() = default;

BookmarkManager::~BookmarkManager() = default;

void BookmarkManager::startSyncAllBookmark() {
    startSyncWithSyneType(BookmarkSyncDAO::kSyncAllBookmarks, nullptr);
}

void BookmarkManager::startSyncWithSyneType(qint32 type, std::shared_ptr<BookModel> book) {
    if (!NetworkUtil::IsEnableNetwork()) {
        if (curSync_ == BookmarkSyncDAO::kSyncAllBookmarks) {
            tellDelegateSyncFinished(false);
        }
        return;
    }
    if (!syncDAO_) {
        syncDAO_ = std::make_unique<BookmarkSyncDAO>();
        syncDAO_->setDelegate(this);
    }
    // The type 1 synchronisation started last is being replaced.
    if (curSync_ == BookmarkSyncDAO::kSyncAllBookmarks) {
        tellDelegateSyncFinished(false);
    }
    // cancelSync forgets the DAO's book, so the new one has to be set after it.
    syncDAO_->cancelSync();
    syncDAO_->setBookModel(std::move(book));
    // May call didFailDAO before it returns, when there is nothing to send; curSync_ still holds
    // the previous type then, which is why the callbacks ask the DAO for its type.
    syncDAO_->startSyncWithSyneType(type);
    curSync_ = type;
}

std::shared_ptr<EBookReadProgress> BookmarkManager::remoteProgressForKey(qint64 entityID) const {
    return remoteProgressInfo_.value(entityID);
}

void BookmarkManager::deleteRemoteProgressForKey(qint64 entityID) {
    remoteProgressInfo_.remove(entityID);
}

void BookmarkManager::didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) {
    if (syncDAO_->syncType() == BookmarkSyncDAO::kSyncAllBookmarks) {
        tellDelegateSyncFinished(true);
    }
    // Stored before the post below, so that a listener can already take the position with
    // remoteProgressForKey.
    if (const auto& progress = syncDAO_->remoteProgress(); progress && syncDAO_->bookModel()) {
        remoteProgressInfo_.insert(syncDAO_->bookModel()->ebookIDForDB(), progress);
    }
    post(kBookmarkSyncFinishedNotification, userInfo.value_or(QVariantMap()));
}

void BookmarkManager::didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) {
    if (syncDAO_->syncType() == BookmarkSyncDAO::kSyncAllBookmarks) {
        tellDelegateSyncFinished(false);
    }
    post(kBookmarkSyncFailedNotification, userInfo);
}

void BookmarkManager::tellDelegateSyncFinished(bool success) {
    if (const auto listener = delegate()) {
        listener->netWorkServiceDidFinish(*this, success);
    }
}
