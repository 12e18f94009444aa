#pragma once
// Keeps the notes and highlights of the local database in step with the community server. Per
// book entity one request queue runs one request at a time: pages of one author's notes
// ("/notes/user_book_notes.json", the current user's own or an imported reader's) and the
// push of the current user's local changes ("/notes/sync.json"). It also reports a shared note
// a few seconds later through the share reporter.
//
// Every outcome is posted as kDidSyncEbookNotesNotification (object: this synchroniser) with
// the user information keys below. One shared instance for the whole process.
//
// Main thread. The entry points that answer nothing may be called from another thread: they
// move themselves onto the main thread (the reading screen starts a book's first sync from a
// background queue); the ones that answer something are for the main thread only.

#include "src/app/ShellManagers.h"
#include "src/net/VNNetWorkService.h"

#include <QtCore/QDateTime>
#include <QtCore/QHash>
#include <QtCore/QString>
#include <QtCore/QVariantList>
#include <QtCore/QVariantMap>

#include <functional>
#include <memory>
#include <optional>
#include <vector>

class BookModel;
class ShareSynDao;

namespace platform {
class HttpRequestQueue;
struct QueuedHttpRequest;
} // namespace platform

class EbookNoteSyncManager : public VNNetWorkService {
public:
    // The notification and the keys of its user information.
    static constexpr const char* kDidSyncEbookNotesNotification =
        ShellManagers::kDidSyncEbookNotesNotification;
    // The book entity id as decimal text; always present.
    static constexpr char kEbookIdKey[] = "Did sync ebook notes notif useinfo ebook id";
    // The author uid concerned; always present.
    static constexpr char kAuthorUidKey[] = "ebooknote author uid";
    // Chapter idref -> 1 for each chapter that received changed notes in the last page; only
    // after the last page of an imported author.
    static constexpr char kChangedChapterItemrefsKey[] = "ebooknote changed chapter itemrefs";
    // An integer; only after an imported author's last page or after full pages.
    static constexpr char kUpdateCountKey[] = "ebooknote update count since last fetch";

    // The error toast shown when a push reply does not match what was sent.
    static constexpr char kSyncNotesErrorText[] = "同步笔记出错";

    // One page holds at most this many notes.
    static constexpr int kPageSize = 25;
    // The push step and the fetch step of syncStepWithRequest.
    static constexpr int kPushStep = 4;
    static constexpr int kFetchStep = 3;
    // Seconds a fetch may take.
    static constexpr double kFetchTimeoutSeconds = 60;
    // Delays (ms) of the scheduled sync of every book and of the share report.
    static constexpr qint64 kSyncAllDelayMs = 500;
    static constexpr qint64 kShareReportDelayMs = 3000;

    // Made on first call, also when first called from two threads at once.
    static EbookNoteSyncManager& sharedInstance();
    // Drops the shared instance with every queue (their requests cancelled), registered model
    // and count (tests).
    static void resetSharedInstance();

    ~EbookNoteSyncManager() override;
    EbookNoteSyncManager(const EbookNoteSyncManager&) = delete;
    EbookNoteSyncManager& operator=(const EbookNoteSyncManager&) = delete;

    // A user is logged in, a network is reachable, and the book is a store book or a document
    // the server knows (its server id above 0).
    bool canSyncNotes(const BookModel& book) const;
    // Cancels what the book's queue still holds, then queues the fetch of the own notes and
    // of each imported author's notes (the push follows the own notes' last page), or with
    // `isFetchRemoteBeforeSync` false only the push. Nothing when canSyncNotes says no.
    void syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync);
    // Schedules, 0.5 s from now, a full sync of every book entity with own notes to push;
    // true when at least one of them can sync now. Main thread only.
    bool syncLocalModifedNotesByCurrentUser();
    // Registers the book and queues one fetch of that author's notes; never cancels.
    void syncImportNotesAuthorUID(const BookModel& book, const QString& authorUID);
    // The book's queue holds a request and its last one fetches that author's notes. Main
    // thread only.
    bool isSynchronizingEbookID(qint64 ebookID, const QString& authorUID) const;
    // Reports the share of that note 3 s from now; a note without a server id is skipped.
    void syncNoteShareState(qint64 noteID);
    // Cancels every queued and running request of the book's queue; none report anything.
    void cancelSyncEbookNotes(qint64 ebookID);
    // Registers the model under its entity id (a model whose document has a server id
    // replaces one whose document has none) and makes the book's queue when it has none.
    void setupNetworkQueueWithBook(const BookModel& book);
    // Queues the first page of one author's notes after the stored sync time; nothing when the
    // book has no queue.
    void fetchRemoteNotes(qint64 ebookID, const QString& authorUID);
    // Queues one push of the current user's new, changed and deleted notes; true when queued.
    // Main thread only.
    bool syncLocalNotes(qint64 ebookID);
    // Queues one fetch for each imported author of the book, in the database's order.
    void syncImportNotes(const BookModel& book);
    // Makes sure a sync of the current user's notes of the book runs: unless its queue already
    // holds a push or a fetch of them, queues the fetch of the own notes (their push follows)
    // without cancelling anything, so that nothing already sent is sent twice. Nothing when
    // canSyncNotes says no; answers whether such a sync runs now. Main thread only.
    bool syncOwnNotesUnlessSyncing(const BookModel& book);

    // Notes fetched in full pages since the last report, per book entity and author.
    qint64 fectedNotesCount(qint64 ebookID, const QString& authorUID) const;
    void addFectedNotesCount(qint64 ebookID, const QString& authorUID, qint64 count);
    void clearFectedNotesCount(qint64 ebookID, const QString& authorUID);

    // kPushStep for a push ("sync.json"), kFetchStep for any fetch.
    static int syncStepWithRequest(const platform::QueuedHttpRequest& request);

    // The model registered for the entity; null when none (tests and the push read it).
    std::shared_ptr<const BookModel> registeredBook(qint64 ebookID) const;
    // The requests of the book's queue not finished yet, the running one first (tests).
    std::vector<std::shared_ptr<platform::QueuedHttpRequest>> queuedRequests(qint64 ebookID) const;

private:
    using Request = std::shared_ptr<platform::QueuedHttpRequest>;
    // Where a run of pages stands: the update time and server id of the last note received.
    struct FetchCursor {
        QDateTime updatedAt;
        qint64 serverID = 0;
    };

    EbookNoteSyncManager();

    static QString bookKey(qint64 ebookID);
    static QString authorKey(qint64 ebookID, const QString& authorUID);
    // True when the call was carried to the main thread and must not go on here.
    static bool movedToMainThread(std::function<void()> call);

    platform::HttpRequestQueue* queueOf(qint64 ebookID) const;
    // Queues one page of the author's notes, after `cursor` when the run has one.
    void fetchNotesPage(qint64 ebookID, const QString& authorUID,
                        const std::optional<FetchCursor>& cursor);
    QString fetchAddress(qint64 ebookID, const QString& authorUID, const QDateTime& since,
                         const std::optional<FetchCursor>& cursor) const;
    // The push's action objects and the local id behind each; nothing when the push must be
    // dropped (a create of a document whose server id is not known).
    bool pushActions(qint64 ebookID, QVariantList* actions, QVariantList* noteIDs,
                     QVariantList* sentNotes) const;
    void enqueue(qint64 ebookID, Request request);

    void onRequestDidFinished(const Request& request);
    void onRequestDidFailed(const Request& request);
    void onQueueDidFinished(qint64 ebookID);
    void onFetchRemoteNotes(const Request& request);
    void onPushLocalDidFinished(const Request& request);
    // Applies one received note, marking its chapter in `chapters` when it changed the
    // chapter's notes; the note's place in the run, or nothing for an object without a server
    // id.
    std::optional<FetchCursor> applyRemoteNote(qint64 ebookID, const QVariantMap& object,
                                               QVariantMap* chapters);
    // The last note of a page lies after where the page was asked from (`info`: the request's
    // bookkeeping), so that the next page can bring something new.
    static bool isPastCursor(const FetchCursor& last, const QVariantMap& info);
    // The report of a failed request: ebook id and author, then a count of 1 after full pages.
    void reportFailure(qint64 ebookID, const QString& authorUID);
    void post(qint64 ebookID, const QString& authorUID, const QVariantMap& extra = {}) const;

    QHash<QString, std::shared_ptr<const BookModel>> ebooks_;
    QHash<QString, std::shared_ptr<platform::HttpRequestQueue>> ebooksQueue_;
    QHash<QString, qint64> fetchedNotes_;
    std::unique_ptr<ShareSynDao> syncShareDao_;
    // Alive as long as this instance: delayed calls check it before they run.
    std::shared_ptr<int> alive_ = std::make_shared<int>(0);
};
