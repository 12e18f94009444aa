#pragma once
// The process's one starter of bookmark and position synchronisations: type 1 every book's
// bookmarks (after a login), 2 push one book's reading position, 3 pull it. One runs at a
// time (a start drops the one before), a pulled position is kept per book entity until the
// reading screen takes it, and every outcome is posted: "QVMsgBookmarkSyncFinished" or
// "QVMsgBookmarkSyncFailed" with "BookmarkSyncTypeKey". Its delegate hears of type 1 only.
// Main thread.

#include "src/net/QVBaseDAO.h"
#include "src/net/VNNetWorkService.h"

#include <QtCore/QHash>

#include <memory>

class BookModel;
class BookmarkSyncDAO;
class EBookReadProgress;

class BookmarkManager : public VNNetWorkService, public DAODelegate {
public:
    static constexpr char kBookmarkSyncFinishedNotification[] = "QVMsgBookmarkSyncFinished";
    static constexpr char kBookmarkSyncFailedNotification[] = "QVMsgBookmarkSyncFailed";

    static BookmarkManager& sharedInstance();
    // Drops the shared instance with its running synchronisation (tests).
    static void resetSharedInstance();
    BookmarkManager();
    ~BookmarkManager() override;

    // Type 1, no book.
    void startSyncAllBookmark();
    // Starts a synchronisation of the type, for the book of types 2 and 3, when the internet
    // is reachable; a type 1 started last and replaced (or not started while offline) is
    // reported to the delegate as failed.
    void startSyncWithSyneType(qint32 type, std::shared_ptr<BookModel> book);

    // The position a pull brought for the book entity, until deleted; null when none.
    std::shared_ptr<EBookReadProgress> remoteProgressForKey(qint64 entityID) const;
    void deleteRemoteProgressForKey(qint64 entityID);

    // The type started last; 0 before the first.
    qint32 curSync() const { return curSync_; }
    // Null until the first reachable start.
    BookmarkSyncDAO* syncDAO() const { return syncDAO_.get(); }

    void didFinishDAO(QVBaseDAO& dao, const std::optional<QVariantMap>& userInfo) override;
    void didFailDAO(QVBaseDAO& dao, const QVariantMap& userInfo) override;

private:
    void tellDelegateSyncFinished(bool success);

    QHash<qint64, std::shared_ptr<EBookReadProgress>> remoteProgressInfo_;
    std::unique_ptr<BookmarkSyncDAO> syncDAO_;
    qint32 curSync_ = 0;
};
