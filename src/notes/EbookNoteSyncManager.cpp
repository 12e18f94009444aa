/*
 * Synchronises the notes of books with the community server over one request queue per book. An
 * own-notes run fetches page after page, applies each to the database and only then pushes local
 * creates, updates and deletions; notes of other authors are fetched but not pushed. Handlers tell
 * the two steps apart by the address and read what was asked or sent from the request's userInfo.
 * A fetch or push does nothing until the queue is set up. The maps of queues, books and counts
 * have no lock and belong to the main thread, to which syncEbookNotes, fetchRemoteNotes and others
 * pass calls made elsewhere.
 */
#include "src/notes/EbookNoteSyncManager.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXUser.h"
#include "src/data/ServerValue.h"
#include "src/data/UserPinProvider.h"
#include "src/net/ServerAddresses.h"
#include "src/net/ServerReply.h"
#include "src/share/ShareSynDao.h"
#include "src/ui/RXExtention.h"
#include "src/util/NSStringBackSlash.h"
#include "src/util/NSStringEscaping.h"
#include "src/util/NSURLQueries.h"
#include "src/util/NetworkUtil.h"
#include "src/util/PrintfFormat.h"
#include "src/util/URICode.h"
#include "src/util/ZODOdevUtils.h"

#include "platform/core/DispatchQueue.h"
#include "platform/core/Json.h"
#include "platform/core/LocalizedStrings.h"
#include "platform/core/NotificationCenter.h"
#include "platform/net/HttpRequestQueue.h"

#include <QtCore/QCoreApplication>
#include <QtCore/QThread>

#include <mutex>

namespace {

constexpr char kFetchPath[] = "/notes/user_book_notes.json";
constexpr char kPushPath[] = "/notes/sync.json";
// syncStepWithRequest recognises a push by this last part of kPushPath; the two have to change
// together, or push replies would be read as fetched notes.
constexpr char kPushFileName[] = "sync.json";
constexpr char kBookQuery[] = "%@%@?qv_user_name=%@&&book_id=%ld";
constexpr char kDocumentQuery[] = "%@%@?qv_user_name=%@&&document_sign=%@";
constexpr char kAuthorQuery[] = "&&user_id=%@";
constexpr char kSinceQuery[] = "&&since_updated_at=%.0f";
constexpr char kSinceIDQuery[] = "&&since_id=%ld";
constexpr char kCountQuery[] = "&&count=%d";
constexpr char kPushQuery[] = "%@%@?qv_user_name=%@";
// Book and author: book 12 and author abc give 12_abc, the key of the fetched-page counts.
constexpr char kKeyFormat[] = "%ld_%@";
constexpr char kIntegerFormat[] = "%ld";
constexpr char kSecondsFormat[] = "%.0f";
// A stored time this close to 1970 means nothing was fetched yet.
constexpr qint64 kNoSinceSeconds = 1000;

// The bookkeeping of the queue and of its requests; never sent.
constexpr char kEbookIDInfo[] = "ebookID";
constexpr char kUserIDInfo[] = "userID";
constexpr char kActionsInfo[] = "actions";
constexpr char kNoteIDsInfo[] = "noteIDs";
// What the push sent of each created or updated note (empty for a destroy), so that its reply
// leaves a change made meanwhile for the next push.
constexpr char kSentNotesInfo[] = "sentNotes";
constexpr char kSentUpdateDtInfo[] = "updateDt";
constexpr char kSentContentInfo[] = "content";
constexpr char kSentSharedInfo[] = "shared";
// Where the page asked from: the time sent, and the server id when the run has one.
constexpr char kCursorTimeInfo[] = "cursorTime";
constexpr char kCursorIDInfo[] = "cursorID";

// The fetch reply.
constexpr char kNotesKey[] = "notes";
constexpr char kTotalKey[] = "total";

// The push's action objects and their results.
constexpr char kPushBodyPrefix[] = "notes=";
// Sent as a form, which the server decodes once: that takes off the texts' percent escapes.
// The JSON text itself goes as it is.
constexpr char kPushContentType[] = "application/x-www-form-urlencoded";
constexpr char kActionKey[] = "action";
constexpr char kCreateAction[] = "create";
constexpr char kUpdateAction[] = "update";
constexpr char kDestroyAction[] = "destroy";
constexpr char kIDKey[] = "id";
constexpr char kBookIDKey[] = "book_id";
constexpr char kDocumentIDKey[] = "document_id";
constexpr char kChapterNameKey[] = "chapter_name";
constexpr char kChapterIDKey[] = "chapter_id";
constexpr char kChapterPlayOrderKey[] = "chapter_playorder";
constexpr char kChapterItemRefKey[] = "chapter_itemref";
constexpr char kWrittenAtKey[] = "written_at";
constexpr char kFromParaKey[] = "from_para_index";
constexpr char kFromOffsetKey[] = "from_offset_in_para";
constexpr char kToParaKey[] = "to_para_index";
constexpr char kToOffsetKey[] = "to_offset_in_para";
constexpr char kPdfPageKey[] = "pdf_page";
constexpr char kPdfOffsetXKey[] = "pdf_offset_x";
constexpr char kPdfOffsetYKey[] = "pdf_offset_y";
constexpr char kContentKey[] = "content";
constexpr char kQuoteTextKey[] = "quote_text";
constexpr char kIsPrivateKey[] = "is_private";
constexpr char kPrivateValue[] = "1";
constexpr char kPublicValue[] = "0";
constexpr char kSuccessKey[] = "success";
// The string-table key of a chapter without a title.
constexpr char kChapterFormatKey[] = "Chapter %d";
// A result code that removes the note for good.
constexpr qint64 kRemoveNoteCode = 1;

QString key(const char* latin1) {
    return QString::fromLatin1(latin1);
}

QString integerText(qint64 value) {
    return PrintfFormat::format(kIntegerFormat, {value});
}

double secondsOf(const QDateTime& date) {
    // The milliseconds stay as a fraction: 1500 ms gives 1.5.
    return double(date.toMSecsSinceEpoch()) / 1000.0;
}

// A chapter name or a note text as the server takes it: backslash-escaped, then
// percent-escaped.
QString escapedText(const QString& text) {
    return NSStringEscaping::stringWithPercentEscape(
        NSStringBackSlash::stringWithSlashEscapes(text));
}

std::unique_ptr<EbookNoteSyncManager>& instance() {
    static std::unique_ptr<EbookNoteSyncManager> manager;
    return manager;
}

std::mutex& instanceMutex() {
    static std::mutex mutex;
    return mutex;
}

RXDBManager& database() {
    return RXDBManager::sharedInstance();
}

} // namespace

EbookNoteSyncManager& EbookNoteSyncManager::sharedInstance() {
    const std::lock_guard<std::mutex> lock(instanceMutex());
    auto& manager = instance();
    if (!manager) {
        manager.reset(new EbookNoteSyncManager());
    }
    return *manager;
}

void EbookNoteSyncManager::resetSharedInstance() {
    // Declared outside the locked block, so the old manager is destroyed after the mutex is
    // released; a destructor that came back to sharedInstance under the lock would block itself,
    // as std::mutex is not recursive.
    std::unique_ptr<EbookNoteSyncManager> gone;
    {
        const std::lock_guard<std::mutex> lock(instanceMutex());
        gone = std::move(instance());
    }
}

EbookNoteSyncManager::EbookNoteSyncManager() = default;

EbookNoteSyncManager::~EbookNoteSyncManager() = default;

QString EbookNoteSyncManager::bookKey(qint64 ebookID) {
    return integerText(ebookID);
}

QString EbookNoteSyncManager::authorKey(qint64 ebookID, const QString& authorUID) {
    return PrintfFormat::format(kKeyFormat, {ebookID, authorUID});
}

// True means the call was queued for the main thread and the caller must return at once; false
// means to go on here, either on the main thread already or without an application object. Callers
// pass copies of their arguments, because the closure runs after they have returned, and it goes
// through sharedInstance instead of this, because the manager may have been replaced by then.
bool EbookNoteSyncManager::movedToMainThread(std::function<void()> call) {
    const QCoreApplication* app = QCoreApplication::instance();
    if (!app || QThread::currentThread() == app->thread()) {
        return false;
    }
    platform::DispatchQueue::main()->async(std::move(call));
    return true;
}

// Needs a logged-in user and a network. A book without a document passes, a document only once it
// has a server id.
bool EbookNoteSyncManager::canSyncNotes(const BookModel& book) const {
    if (!UserPinProvider::loggedIn() || !NetworkUtil::IsEnableNetwork()) {
        return false;
    }
    return !book.doc() || book.doc()->serverID() > 0;
}

void EbookNoteSyncManager::syncEbookNotes(const BookModel& book, bool isFetchRemoteBeforeSync) {
    const std::shared_ptr<const BookModel> model = book.copy();
    if (movedToMainThread([model, isFetchRemoteBeforeSync] {
            sharedInstance().syncEbookNotes(*model, isFetchRemoteBeforeSync);
        })) {
        return;
    }
    if (!canSyncNotes(book)) {
        return;
    }
    const qint64 ebookID = book.ebookIDForDB();
    // Drops the requests still running or waiting for the book; the queue itself stays and is used
    // again. Their cancellation is not reported, see onRequestDidFailed.
    cancelSyncEbookNotes(ebookID);
    setupNetworkQueueWithBook(book);
    if (isFetchRemoteBeforeSync) {
        // The push does not start here: onFetchRemoteNotes begins it after the last own page, so
        // newer server copies are already in the database when the local changes are collected.
        fetchRemoteNotes(ebookID, UserPinProvider::current());
        syncImportNotes(book);
    } else {
        // Without the fetch the changes go out at once, and other authors' notes are not
        // refreshed.
        syncLocalNotes(ebookID);
    }
}

bool EbookNoteSyncManager::syncLocalModifedNotesByCurrentUser() {
    const RXDBManager::BookModels books =
        database().allNeedSyncNotesEbooks(UserPinProvider::current());
    bool canSync = false;
    const std::weak_ptr<int> alive = alive_;
    for (const auto& book : books) {
        // The result says whether at least one book could be synchronised now. Every book is
        // scheduled all the same, and syncEbookNotes checks again when its delay is over, so one
        // that gains or loses the network meanwhile is judged by its state then.
        canSync = canSyncNotes(*book) || canSync;
        platform::DispatchQueue::after(kSyncAllDelayMs, platform::DispatchQueue::main(),
                                       [alive, book] {
                                           // The closure may outlive this manager; once alive_ is
                                           // gone it does nothing, instead of making a new one
                                           // through sharedInstance.
                                           if (alive.lock()) {
                                               sharedInstance().syncEbookNotes(*book, true);
                                           }
                                       });
    }
    return canSync;
}

void EbookNoteSyncManager::syncImportNotesAuthorUID(const BookModel& book,
                                                    const QString& authorUID) {
    const std::shared_ptr<const BookModel> model = book.copy();
    if (movedToMainThread(
            [model, authorUID] { sharedInstance().syncImportNotesAuthorUID(*model, authorUID); })) {
        return;
    }
    // Joins whatever the queue holds; unlike in syncEbookNotes, nothing running is cancelled.
    setupNetworkQueueWithBook(book);
    fetchRemoteNotes(book.ebookIDForDB(), authorUID);
}

bool EbookNoteSyncManager::isSynchronizingEbookID(qint64 ebookID, const QString& authorUID) const {
    const platform::HttpRequestQueue* queue = queueOf(ebookID);
    if (!queue || queue->requestsCount() == 0) {
        return false;
    }
    // Judged by the last request in the queue alone. A push carries no user id, so with a push at
    // the end the answer is no for every author.
    const QVariantMap& info = queue->operations().back()->userInfo;
    const QVariant userID = info.value(key(kUserIDInfo));
    return userID.isValid() && userID.toString() == authorUID;
}

void EbookNoteSyncManager::syncNoteShareState(qint64 noteID) {
    if (movedToMainThread([noteID] { sharedInstance().syncNoteShareState(noteID); })) {
        return;
    }
    // The server id is looked up when the delay is over, not now, so a note whose upload finishes
    // in between is still counted.
    const std::weak_ptr<int> alive = alive_;
    platform::DispatchQueue::after(
        kShareReportDelayMs, platform::DispatchQueue::main(), [alive, noteID] {
            if (!alive.lock()) {
                return;
            }
            EbookNoteSyncManager& manager = sharedInstance();
            if (!manager.syncShareDao_) {
                manager.syncShareDao_ = std::make_unique<ShareSynDao>();
            }
            // A note not uploaded yet has nothing the server could count the share against.
            const qint64 serverID = database().noteServerIDWithLocalID(qint32(noteID));
            if (serverID > 0) {
                manager.syncShareDao_->requestShareSynWithNoteID(integerText(serverID));
            }
        });
}

// True when a run of the user's own notes is under way or has just been started, false when none
// can start.
bool EbookNoteSyncManager::syncOwnNotesUnlessSyncing(const BookModel& book) {
    if (!canSyncNotes(book)) {
        return false;
    }
    const qint64 ebookID = book.ebookIDForDB();
    setupNetworkQueueWithBook(book);
    const QString pin = UserPinProvider::current();
    for (const Request& request : queuedRequests(ebookID)) {
        // A push sends the user's own notes, so it counts without a user id; a fetch for another
        // author does not and leaves the way free for an own one.
        if (syncStepWithRequest(*request) == kPushStep ||
            request->userInfo.value(key(kUserIDInfo)).toString() == pin) {
            return true;
        }
    }
    fetchRemoteNotes(ebookID, pin);
    return true;
}

void EbookNoteSyncManager::cancelSyncEbookNotes(qint64 ebookID) {
    if (movedToMainThread([ebookID] { sharedInstance().cancelSyncEbookNotes(ebookID); })) {
        return;
    }
    if (platform::HttpRequestQueue* queue = queueOf(ebookID)) {
        queue->cancelAllOperations();
    }
}

void EbookNoteSyncManager::setupNetworkQueueWithBook(const BookModel& book) {
    const std::shared_ptr<const BookModel> model = book.copy();
    if (movedToMainThread([model] { sharedInstance().setupNetworkQueueWithBook(*model); })) {
        return;
    }
    const qint64 ebookID = book.ebookIDForDB();
    const QString bookId = bookKey(ebookID);
    const std::shared_ptr<const BookModel> registered = ebooks_.value(bookId);
    // The push of a document's new notes needs its server id: a model that knows it replaces
    // one registered before the document had one.
    const bool knowsServerID = model->doc() && model->doc()->serverID() > 0;
    const bool registeredKnows =
        registered && registered->doc() && registered->doc()->serverID() > 0;
    // An earlier model is otherwise kept, so a later copy without a server id cannot displace one
    // that has it.
    if (!registered || (knowsServerID && !registeredKnows)) {
        ebooks_.insert(bookId, model);
    }
    // An existing queue keeps its requests and handlers; a second one under the same key would
    // drop it.
    if (ebooksQueue_.contains(bookId)) {
        return;
    }
    auto queue =
        std::make_shared<platform::HttpRequestQueue>(QVariantMap{{key(kEbookIDInfo), bookId}});
    // The handlers capture this, so the queue must not outlive the manager; ebooksQueue_ is what
    // keeps it.
    queue->setRequestDidFinish([this](const Request& request) { onRequestDidFinished(request); });
    queue->setRequestDidFail([this](const Request& request) { onRequestDidFailed(request); });
    queue->setQueueDidFinish([this, ebookID] { onQueueDidFinished(ebookID); });
    ebooksQueue_.insert(bookId, std::move(queue));
}

void EbookNoteSyncManager::fetchRemoteNotes(qint64 ebookID, const QString& authorUID) {
    if (movedToMainThread(
            [ebookID, authorUID] { sharedInstance().fetchRemoteNotes(ebookID, authorUID); })) {
        return;
    }
    // The first page has no cursor and starts from the time stored for this user, author and book.
    fetchNotesPage(ebookID, authorUID, std::nullopt);
}

void EbookNoteSyncManager::fetchNotesPage(qint64 ebookID, const QString& authorUID,
                                          const std::optional<FetchCursor>& cursor) {
    if (!queueOf(ebookID)) {
        return;
    }
    const QString pin = UserPinProvider::current();
    const QDateTime since =
        cursor ? cursor->updatedAt : database().lastEbookNoteUpdateDt(pin, authorUID, ebookID);
    platform::HttpRequest http(QUrl(fetchAddress(ebookID, authorUID, since, cursor)));
    http.timeoutSeconds = kFetchTimeoutSeconds;
    auto request = std::make_shared<platform::QueuedHttpRequest>();
    request->request = std::move(http);
    request->userInfo = {{key(kEbookIDInfo), bookKey(ebookID)}, {key(kUserIDInfo), authorUID}};
    // Recorded only when fetchAddress really sends the time, by the same test, since isPastCursor
    // later compares the reply with what was asked.
    if (since.toSecsSinceEpoch() > kNoSinceSeconds) {
        request->userInfo.insert(key(kCursorTimeInfo), since);
    }
    if (cursor) {
        request->userInfo.insert(key(kCursorIDInfo), cursor->serverID);
    }
    enqueue(ebookID, std::move(request));
}

QString EbookNoteSyncManager::fetchAddress(qint64 ebookID, const QString& authorUID,
                                           const QDateTime& since,
                                           const std::optional<FetchCursor>& cursor) const {
    // The pin, the author and the document sign are escaped: any of them may hold "&" or "=".
    const QString pin = UserPinProvider::current();
    const QString base = ServerAddresses::community();
    QString address;
    // Ids from 1 up name a book directly; others are negated document ids, so -5 looks up document
    // 5 and asks by its sign, left empty when the document is not found.
    if (ebookID >= 1) {
        address = PrintfFormat::format(
            kBookQuery, {base, key(kFetchPath), URICode::escapeURIComponent(pin), ebookID});
    } else {
        const std::shared_ptr<Document> document = database().documentWithDocID(-ebookID, pin);
        const QString sign = document ? document->opfMD5() : QString();
        address = PrintfFormat::format(kDocumentQuery,
                                       {base, key(kFetchPath), URICode::escapeURIComponent(pin),
                                        URICode::escapeURIComponent(sign)});
    }
    // The server is asked for the user's own notes by leaving the author out.
    if (authorUID != pin) {
        address += PrintfFormat::format(kAuthorQuery, {URICode::escapeURIComponent(authorUID)});
    }
    if (since.toSecsSinceEpoch() > kNoSinceSeconds) {
        address += PrintfFormat::format(kSinceQuery, {secondsOf(since)});
        // Several notes can share one update time, and a page may end among them; the id tells the
        // server where within that time to go on. Without it the same page could come back.
        if (cursor) {
            address += PrintfFormat::format(kSinceIDQuery, {cursor->serverID});
        }
    }
    address += PrintfFormat::format(kCountQuery, {qint64(kPageSize)});
    return NSURLQueries::qeb_URLByAppendQuery(QUrl(address), ZODOdevUtils::specialParams())
        .toString(QUrl::FullyEncoded);
}

// The result says whether a push was queued. It is false without a queue, with nothing changed, or
// with a new note of a document whose server id is unknown; onFetchRemoteNotes relies on it to
// know whether a push will still post.
bool EbookNoteSyncManager::syncLocalNotes(qint64 ebookID) {
    if (!queueOf(ebookID)) {
        return false;
    }
    QVariantList actions;
    QVariantList noteIDs;
    QVariantList sentNotes;
    if (!pushActions(ebookID, &actions, &noteIDs, &sentNotes) || actions.isEmpty()) {
        return false;
    }
    const QString pin = UserPinProvider::current();
    const QString address =
        PrintfFormat::format(kPushQuery, {ServerAddresses::community(), key(kPushPath),
                                          URICode::escapeURIComponent(pin)});
    platform::HttpRequest http(
        NSURLQueries::qeb_URLByAppendQuery(QUrl(address), ZODOdevUtils::specialParams()),
        platform::HttpMethod::Post);
    const QVariantMap body{{key(kNotesKey), actions}};
    http.setRawBody(QByteArray(kPushBodyPrefix) + platform::Json::serialize(body).value,
                    QByteArray(kPushContentType));
    auto request = std::make_shared<platform::QueuedHttpRequest>();
    request->request = std::move(http);
    // The three lists run in parallel, one place per action, and the reply is matched to them by
    // index. No user id is stored, which onRequestDidFailed takes to mean the current user.
    request->userInfo = {{key(kEbookIDInfo), bookKey(ebookID)},
                         {key(kActionsInfo), actions},
                         {key(kNoteIDsInfo), noteIDs},
                         {key(kSentNotesInfo), sentNotes}};
    enqueue(ebookID, std::move(request));
    return true;
}

bool EbookNoteSyncManager::pushActions(qint64 ebookID, QVariantList* actions, QVariantList* noteIDs,
                                       QVariantList* sentNotes) const {
    const QString pin = UserPinProvider::current();
    const RXDBManager::BookNoteItems changed =
        database().allNotUploadedNotesWithEbookID(ebookID, pin);
    const RXDBManager::BookNoteItems deleted =
        database().allLocalDeletedNotesWithEbookID(ebookID, pin);
    // Read from the registered model, which setupNetworkQueueWithBook replaces once a copy with
    // the server id turns up.
    qint64 documentServerID = 0;
    if (ebookID < 0) {
        const std::shared_ptr<const BookModel> book = registeredBook(ebookID);
        documentServerID = book && book->doc() ? book->doc()->serverID() : 0;
    }
    actions->reserve(qsizetype(changed.size() + deleted.size()));
    noteIDs->reserve(actions->capacity());
    for (const auto& note : changed) {
        QVariantMap action;
        // -1 marks a note the server has not seen: it is created with its book and chapter. One
        // with a server id is updated by that id.
        if (note->noteServerID() == -1) {
            action.insert(key(kActionKey), key(kCreateAction));
            if (note->ebookID() >= 1) {
                action.insert(key(kBookIDKey), integerText(note->ebookID()));
            } else if (documentServerID >= 1) {
                action.insert(key(kDocumentIDKey), integerText(documentServerID));
            } else {
                // Gives up the whole push, not just this note; syncLocalNotes then drops the lists
                // filled so far, and the rows stay unsent.
                return false;
            }
            // A note without a title gets the localised chapter name made from its chapter id,
            // unless it lies on a PDF page, when no name is sent.
            if (!note->naviTitle().isEmpty()) {
                action.insert(key(kChapterNameKey), escapedText(note->naviTitle()));
            } else if (note->pdfPage() <= 0) {
                action.insert(
                    key(kChapterNameKey),
                    platform::localizedFormat(key(kChapterFormatKey), {note->chapterID()}));
            }
            action.insert(key(kChapterIDKey), integerText(note->chapterID()));
            action.insert(key(kChapterPlayOrderKey), integerText(note->chapterID()));
            if (!note->chapterItemRef().isEmpty()) {
                action.insert(key(kChapterItemRefKey), note->chapterItemRef());
            }
        } else {
            action.insert(key(kActionKey), key(kUpdateAction));
            action.insert(key(kIDKey), integerText(note->noteServerID()));
        }
        action.insert(key(kWrittenAtKey),
                      PrintfFormat::format(kSecondsFormat, {secondsOf(note->updateDt())}));
        // For an update this adds the chapter's place; for a create it repeats what was set above.
        if (!note->chapterItemRef().isEmpty()) {
            action.insert(key(kChapterPlayOrderKey), integerText(note->chapterID()));
            action.insert(key(kChapterItemRefKey), note->chapterItemRef());
        }
        // A page above 0 means a PDF note, placed by page and offsets; otherwise the note spans a
        // range of paragraphs and offsets.
        if (note->pdfPage() <= 0) {
            action.insert(key(kFromParaKey), integerText(qint64(note->startParaIdx())));
            action.insert(key(kFromOffsetKey), integerText(qint64(note->startOffsetInPara())));
            action.insert(key(kToParaKey), integerText(qint64(note->endParaIdx())));
            action.insert(key(kToOffsetKey), integerText(qint64(note->endOffsetInPara())));
        } else {
            action.insert(key(kPdfPageKey), note->pdfPage());
            action.insert(key(kPdfOffsetXKey), note->xOffset());
            action.insert(key(kPdfOffsetYKey), note->yOffset());
        }
        action.insert(key(kContentKey), escapedText(note->noteContent()));
        action.insert(key(kQuoteTextKey), escapedText(note->digest()));
        action.insert(key(kIsPrivateKey),
                      key(note->allowedToShare() ? kPublicValue : kPrivateValue));
        actions->append(action);
        noteIDs->append(note->noteID());
        sentNotes->append(QVariantMap{{key(kSentUpdateDtInfo), note->updateDt()},
                                      {key(kSentContentInfo), note->noteContent()},
                                      {key(kSentSharedInfo), note->allowedToShare()}});
    }
    for (const auto& note : deleted) {
        actions->append(QVariantMap{{key(kActionKey), key(kDestroyAction)},
                                    {key(kIDKey), integerText(note->noteServerID())}});
        noteIDs->append(note->noteID());
        // An empty entry holds the place, so that index i still means the same note in all three
        // lists.
        sentNotes->append(QVariantMap());
    }
    return true;
}

void EbookNoteSyncManager::syncImportNotes(const BookModel& book) {
    const std::shared_ptr<const BookModel> model = book.copy();
    if (movedToMainThread([model] { sharedInstance().syncImportNotes(*model); })) {
        return;
    }
    const qint64 ebookID = book.ebookIDForDB();
    // Each author gets a fetch of their own in the book's queue, with its own stored time and
    // count.
    for (const auto& author : database().importedNoteAuthors(UserPinProvider::current(), ebookID)) {
        fetchRemoteNotes(ebookID, author->authorUID());
    }
}

qint64 EbookNoteSyncManager::fectedNotesCount(qint64 ebookID, const QString& authorUID) const {
    return fetchedNotes_.value(authorKey(ebookID, authorUID), 0);
}

// Grows by a whole page size for each page that is followed by another; the handlers only ask
// whether it is above 0, meaning that earlier pages of the run have already been applied.
void EbookNoteSyncManager::addFectedNotesCount(qint64 ebookID, const QString& authorUID,
                                               qint64 count) {
    fetchedNotes_[authorKey(ebookID, authorUID)] += count;
}

void EbookNoteSyncManager::clearFectedNotesCount(qint64 ebookID, const QString& authorUID) {
    fetchedNotes_.remove(authorKey(ebookID, authorUID));
}

int EbookNoteSyncManager::syncStepWithRequest(const platform::QueuedHttpRequest& request) {
    return request.request.url.fileName() == key(kPushFileName) ? kPushStep : kFetchStep;
}

std::shared_ptr<const BookModel> EbookNoteSyncManager::registeredBook(qint64 ebookID) const {
    return ebooks_.value(bookKey(ebookID));
}

std::vector<std::shared_ptr<platform::QueuedHttpRequest>>
EbookNoteSyncManager::queuedRequests(qint64 ebookID) const {
    const platform::HttpRequestQueue* queue = queueOf(ebookID);
    return queue ? queue->operations() : std::vector<Request>();
}

platform::HttpRequestQueue* EbookNoteSyncManager::queueOf(qint64 ebookID) const {
    const auto found = ebooksQueue_.constFind(bookKey(ebookID));
    return found == ebooksQueue_.cend() ? nullptr : found.value().get();
}

// The queue must exist by now: fetchNotesPage and syncLocalNotes return early without one.
void EbookNoteSyncManager::enqueue(qint64 ebookID, Request request) {
    platform::HttpRequestQueue* queue = queueOf(ebookID);
    queue->addOperation(std::move(request));
    queue->go();
}

void EbookNoteSyncManager::onRequestDidFinished(const Request& request) {
    if (syncStepWithRequest(*request) == kPushStep) {
        onPushLocalDidFinished(request);
    } else {
        onFetchRemoteNotes(request);
    }
}

void EbookNoteSyncManager::onRequestDidFailed(const Request& request) {
    // syncEbookNotes cancels before each new run; without this return every restart of a running
    // one would be announced like a failure.
    if (request->response.error.kind == platform::TransportError::Kind::Cancelled) {
        return;
    }
    const QVariantMap& info = request->userInfo;
    const QVariant userID = info.value(key(kUserIDInfo));
    reportFailure(info.value(key(kEbookIDInfo)).toLongLong(),
                  userID.isValid() ? userID.toString() : UserPinProvider::current());
}

void EbookNoteSyncManager::onQueueDidFinished(qint64) {}

void EbookNoteSyncManager::onFetchRemoteNotes(const Request& request) {
    const QVariantMap& info = request->userInfo;
    const qint64 ebookID = info.value(key(kEbookIDInfo)).toLongLong();
    const QString authorUID = info.value(key(kUserIDInfo)).toString();
    const bool own = authorUID == UserPinProvider::current();
    // An error page or an error object holds no notes: an empty page.
    QVariantMap reply;
    if (request->response.statusCode < 400) {
        reply = platform::Json::parseObject(request->response.body).value;
    }
    const QVariantList notes = ServerValue::at(reply, key(kNotesKey)).toList();
    // The last page of a run can be empty. For own notes the fetch is over and the push follows.
    // For another author a notification goes out only if earlier pages were applied, with a count
    // of 1 in place of the real number; with no pages before it, nothing is posted.
    if (notes.isEmpty()) {
        if (own) {
            syncLocalNotes(ebookID);
        } else if (fectedNotesCount(ebookID, authorUID) > 0) {
            post(ebookID, authorUID, {{key(kUpdateCountKey), 1}});
            clearFectedNotesCount(ebookID, authorUID);
        }
        return;
    }

    QVariantMap chapters;
    FetchCursor last;
    for (const QVariant& object : notes) {
        const std::optional<FetchCursor> applied =
            applyRemoteNote(ebookID, object.toMap(), &chapters);
        // Skipped objects leave the cursor where it was, so it names the last note with a server
        // id. Notes have to arrive in ascending order of update time for the last to be the
        // furthest.
        if (applied) {
            last = *applied;
        }
    }
    // Saved after every page, so a run that breaks off goes on after the pages already applied.
    // Only the time is kept: the id serves within the run.
    if (last.updatedAt.isValid()) {
        database().saveEbookNoteSyncUpdateDt(UserPinProvider::current(), authorUID, ebookID,
                                             last.updatedAt);
    }
    const qint64 total = ServerValue::toInt64(ServerValue::at(reply, key(kTotalKey)));
    // A total of at least one page size means more may follow. Without the isPastCursor test a
    // page that ends where it began would be requested again and again.
    if (total >= kPageSize && isPastCursor(last, info)) {
        addFectedNotesCount(ebookID, authorUID, kPageSize);
        fetchNotesPage(ebookID, authorUID, last);
        return;
    }
    if (own) {
        // A queued push posts when it finishes, so a post here is needed only when nothing was
        // pushed.
        if (!syncLocalNotes(ebookID)) {
            post(ebookID, authorUID);
        }
    } else {
        post(ebookID, authorUID,
             {{key(kChangedChapterItemrefsKey), chapters}, {key(kUpdateCountKey), total}});
    }
    clearFectedNotesCount(ebookID, authorUID);
}

bool EbookNoteSyncManager::isPastCursor(const FetchCursor& last, const QVariantMap& info) {
    const QVariant time = info.value(key(kCursorTimeInfo));
    // If no time was sent, any dated note is progress. A page that applied no note has none to
    // offer.
    if (!time.isValid() || !last.updatedAt.isValid()) {
        return last.updatedAt.isValid();
    }
    const qint64 since = time.toDateTime().toSecsSinceEpoch();
    const qint64 reached = last.updatedAt.toSecsSinceEpoch();
    if (reached != since) {
        return reached > since;
    }
    const QVariant sinceID = info.value(key(kCursorIDInfo));
    // Asked from time 100 and id 7, a page ending at 100 with id 9 has moved on, one ending at 100
    // with id 7 has not. If no id was sent, reaching the same second is enough, as the next
    // request adds the id.
    return !sinceID.isValid() || last.serverID > sinceID.toLongLong();
}

std::optional<EbookNoteSyncManager::FetchCursor>
EbookNoteSyncManager::applyRemoteNote(qint64 ebookID, const QVariantMap& object,
                                      QVariantMap* chapters) {
    const std::shared_ptr<BookNoteItem> note = BookNoteItem::initWithDict(object);
    // An object without a server id names no note: acting on it could remove every note not
    // uploaded yet (their server id is -1).
    if (note->noteServerID() <= 0) {
        return std::nullopt;
    }
    // Returned even when the local copy is kept, so that paging moves past this note.
    const FetchCursor cursor{note->remoteUpdateDt(), note->noteServerID()};
    RXDBManager& db = database();
    if (note->isDeletedAtRemote()) {
        // A local copy changed after the deletion wins.
        if (!db.noteWithServerIDNotDeleted(note->noteServerID(), note->remoteUpdateDt())) {
            db.deleteNoteCompeleteWithServerID(note->noteServerID());
        }
        return cursor;
    }
    const std::shared_ptr<BookNoteItem> local =
        db.noteWithServerIDNotDeleted(note->noteServerID(), QDateTime());
    if (local) {
        // A local change at least a second newer than the server's copy wins.
        if (secondsOf(local->updateDt()) >= secondsOf(note->remoteUpdateDt()) + 1) {
            // With the server's copy at 100.0 a local change at 101.0 stays and waits for the
            // push, while one at 100.9 is overwritten below.
            return cursor;
        }
        // Taking over the local row id makes the save replace that row; it is then marked as in
        // step with the server, since its content came from there.
        note->setNoteID(local->noteID());
        db.saveNoteToDatabase(*note);
        db.markNoteSyncWithRemote(local->noteID());
    } else {
        if (ebookID < 0) {
            note->setDocumentID(-ebookID);
        }
        // A row the user deleted keeps its deletion: the save updates it by server id.
        db.saveNoteToDatabase(*note);
    }
    // Only chapters with a written note are listed; deletions and kept local copies have returned
    // above.
    if (!note->chapterItemRef().isEmpty()) {
        chapters->insert(note->chapterItemRef(), 1);
    }
    return cursor;
}

void EbookNoteSyncManager::onPushLocalDidFinished(const Request& request) {
    const QVariantMap& info = request->userInfo;
    const qint64 ebookID = info.value(key(kEbookIDInfo)).toLongLong();
    const QString pin = UserPinProvider::current();
    const QVariantList actions = info.value(key(kActionsInfo)).toList();
    const QVariantList noteIDs = info.value(key(kNoteIDsInfo)).toList();
    const platform::JsonResult<QVariantList> reply =
        platform::Json::parseArray(request->response.body);
    // Results are matched to actions by place alone, so a reply of another length cannot be
    // assigned. No row is touched, and the changes remain local.
    if (!reply.ok() || reply.value.size() != actions.size()) {
        if (request->response.statusCode >= 400) {
            reportFailure(ebookID, pin);
        }
        RXExtention::showErrorWithStatusDuration(QString::fromUtf8(kSyncNotesErrorText), 0);
        return;
    }
    const QVariantList sentNotes = info.value(key(kSentNotesInfo)).toList();
    std::vector<std::pair<RXDBManager::PushedNote, qint64>> created;
    std::vector<RXDBManager::PushedNote> updated;
    std::vector<qint32> destroyed;
    std::vector<qint32> removed;
    for (qsizetype i = 0; i < actions.size(); ++i) {
        const QVariantMap result = reply.value.at(i).toMap();
        const QString action = actions.at(i).toMap().value(key(kActionKey)).toString();
        const qint32 noteID = noteIDs.value(i).toInt();
        const QVariantMap sent = sentNotes.value(i).toMap();
        const RXDBManager::PushedNote pushed{noteID,
                                             sent.value(key(kSentUpdateDtInfo)).toDateTime(),
                                             sent.value(key(kSentContentInfo)).toString(),
                                             sent.value(key(kSentSharedInfo)).toBool()};
        const QVariant code = ServerValue::at(result, key(ServerReply::kCodeKey));
        const QVariant success = ServerValue::at(result, key(kSuccessKey));
        // Both fields are optional: a result without code and success counts as done, a code other
        // than 0 or a false success does not.
        bool done = (!code.isValid() || ServerReply::intValue(code) == 0) &&
                    (!success.isValid() || ServerValue::toBool(success));
        if (done && action == key(kCreateAction)) {
            // A create is done only with the id the server gave it.
            const qint64 serverID = ServerValue::toInt64(ServerValue::at(result, key(kIDKey)));
            done = serverID > 0;
            if (done) {
                created.emplace_back(pushed, serverID);
            }
        } else if (done && action == key(kDestroyAction)) {
            destroyed.push_back(noteID);
        } else if (done) {
            updated.push_back(pushed);
        }
        // Code 1 takes the local note away. A note refused with another code enters none of the
        // four lists and stays as it is.
        if (!done && code.isValid() && ServerReply::intValue(code) == kRemoveNoteCode) {
            removed.push_back(noteID);
        }
    }
    database().applyNotePushResults(created, updated, destroyed, removed);
    post(ebookID, pin);
}

// The plain post ends the run for listeners. If earlier pages were applied, a second one with a
// count of 1 tells them that notes changed, and the count is cleared so that the next run starts
// from zero.
void EbookNoteSyncManager::reportFailure(qint64 ebookID, const QString& authorUID) {
    post(ebookID, authorUID);
    if (fectedNotesCount(ebookID, authorUID) > 0) {
        post(ebookID, authorUID, {{key(kUpdateCountKey), 1}});
        clearFectedNotesCount(ebookID, authorUID);
    }
}

void EbookNoteSyncManager::post(qint64 ebookID, const QString& authorUID,
                                const QVariantMap& extra) const {
    // The book and author are written after the extras, so they win over an equal key there. The
    // book id goes as text.
    QVariantMap userInfo = extra;
    userInfo.insert(key(kEbookIdKey), bookKey(ebookID));
    userInfo.insert(key(kAuthorUidKey), authorUID);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(kDidSyncEbookNotesNotification),
        platform::NotificationObject(static_cast<const void*>(this)), userInfo);
}
