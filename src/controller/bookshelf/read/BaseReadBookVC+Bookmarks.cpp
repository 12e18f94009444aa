// What the reading screens do when the bookmark synchroniser has finished a synchronisation:
// after a pull of the book's progress, the cloud position is weighed against the stored one.

#include "controller/bookshelf/read/BaseReadBookVC.h"

#include "data/BookModel.h"
#include "data/EBookReadProgress.h"
#include "data/RXDBManager.h"
#include "notes/BookmarkManager.h"
#include "notes/BookmarkSyncDAO.h"
#include "platform/core/NotificationCenter.h"

void BaseReadBookVC::observeBookmarkSync() {
    platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(BookmarkManager::kBookmarkSyncFinishedNotification), nullptr,
        [this](const platform::Notification& notification) { onDidPullBookmarks(notification); },
        this);
}

void BaseReadBookVC::onDidPullBookmarks(const platform::Notification& notification) {
    const QVariant type =
        notification.userInfo.value(QString::fromLatin1(BookmarkSyncDAO::kSyncTypeKey));
    if (type.toInt() != BookmarkSyncDAO::kSyncPullProgress || !currentEbook()) {
        return;
    }
    const qint64 entityID = currentEbook()->ebookIDForDB();
    BookmarkManager& synchroniser = BookmarkManager::sharedInstance();
    // The pulled position is offered once: it leaves the synchroniser as it is taken.
    const std::shared_ptr<EBookReadProgress> remote = synchroniser.remoteProgressForKey(entityID);
    synchroniser.deleteRemoteProgressForKey(entityID);
    const std::shared_ptr<EBookReadProgress> local =
        RXDBManager::sharedInstance().progressInfoWithEbookID(entityID, userPin());
    compareLocalAndRemoteProgress(remote, local);
}
