// Notes on the pages: the reader's own notes, the notes of the authors the reader imported and,
// when the reader asked to see everyone's notes in this book, the public notes of every reader,
// fetched chapter by chapter; and how the pages follow the note events of the rest of the app.

#include "controller/bookshelf/read/ReadBookViewController.h"

#include "controller/bookshelf/read/RXAttribtedTextView.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "data/Document.h"
#include "data/RXDBManager.h"
#include "data/RXUser.h"
#include "data/UserPinProvider.h"
#include "epub/Chapter.h"
#include "notes/EbookNoteSyncManager.h"
#include "notes/ImportNotesManagerVC.h"
#include "platform/core/Codable.h"
#include "platform/core/Json.h"
#include "platform/core/Notification.h"
#include "platform/core/NotificationCenter.h"
#include "src/net/RXRequest.h"
#include "util/NetworkUtil.h"

#include <QtCore/QPointer>

namespace {

constexpr char kUsersListResource[] = "/notes/users_list";
constexpr char kNotesByChapterResource[] = "/notes/notes_by_chapter";
constexpr char kBookIDParameter[] = "book_id";
constexpr char kDocumentSignParameter[] = "document_sign";
// Sent as it is: the request layer escapes every parameter once.
constexpr char kChapterItemRefParameter[] = "chapter_itemref";
constexpr char kUserKey[] = "user";
constexpr char kNotesKey[] = "notes";

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

// The reader's own notes load in both modes. After that the book's setting decides where the other
// readers' notes come from: the server, starting with the list of authors, or the database, one
// imported author at a time. The observers are in place before the first sync starts, so its
// notification finds them.
void ReadBookViewController::registerNoteNotificationsAndLoadNotes() {
    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    center.addObserver(
        text(ImportNotesManagerVC::kChangeViewNotesTypeNotification), nullptr,
        [this](const platform::Notification& n) { readerNote_onDidViewOnlineNotesTypeChanged(n); },
        this);
    center.addObserver(
        text(ShellManagers::kDidSyncEbookNotesNotification), nullptr,
        [this](const platform::Notification& n) { readerNote_onDidSyncEbookNotes(n); }, this);
    center.addObserver(
        text(RXDBManager::kReadImportBooknoteDidAddUserNotification), nullptr,
        [this](const platform::Notification& n) { readerNote_didAddImportNotes(n); }, this);
    center.addObserver(
        text(RXDBManager::kReadImportBooknoteDidRemoveUserNotification), nullptr,
        [this](const platform::Notification& n) { readerNote_didRemoveImportNotes(n); }, this);

    const QString pin = userPin();
    readerNote_loadLocalNotes(pin);
    viewOnlineNotes_ = RXDBManager::sharedInstance().viewAllOnlineNotes(pin, ebookID());
    const std::shared_ptr<BookModel> book = currentEbook();
    EbookNoteSyncManager& sync = EbookNoteSyncManager::sharedInstance();
    // With the setting on but no book model, or a book that cannot sync, control falls through to
    // the imported authors below, so their stored notes still show.
    if (viewOnlineNotes_ && book && sync.canSyncNotes(*book)) {
        if (allNoteAuthors_.empty()) {
            readerNote_fetchOnlineNoteAuthors();
        }
        // Other readers' notes come from the chapters' fetches, not from the database.
        sync.syncEbookNotes(*book, true);
        setNeedsDisplayNotesAll();
        return;
    }
    for (const std::shared_ptr<RXUser>& author :
         RXDBManager::sharedInstance().importedNoteAuthors(pin, ebookID())) {
        readerNote_loadLocalNotes(author->authorUID());
    }
    if (book) {
        // The sync itself checks whether it can run; it is started here, on the main thread.
        sync.syncEbookNotes(*book, true);
    }
    setNeedsDisplayNotesAll();
}

// Rebuilds one author's notes in every chapter from the database. The reader's own go to notes(),
// anyone else's to importedNotes() under the author's UID. It does nothing when logged out or
// without an open book, and it does not redraw: the callers do that once they have loaded
// everything they need.
void ReadBookViewController::readerNote_loadLocalNotes(const QString& authorUID) {
    const std::shared_ptr<EPub> book = epub();
    if (!UserPinProvider::loggedIn() || !book) {
        return;
    }
    const bool own = authorUID == userPin();
    const RXDBManager::BookNoteItems notes =
        RXDBManager::sharedInstance().allNotesWithEbookID(ebookID(), authorUID);
    // Emptying comes before filling. Without it a second load, for instance after a sync, would
    // add each note twice, and a note gone from the database would stay on the page. For an
    // imported author this leaves an empty entry even in chapters without notes.
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        if (own) {
            chapter->notes() = {};
        } else {
            chapter->importedNotes()[authorUID] = {};
        }
    }
    for (const std::shared_ptr<BookNoteItem>& note : notes) {
        const std::shared_ptr<Chapter> chapter = chapterOfNote(*note);
        // A note whose chapter cannot be found in this book is left out of the pages; its database
        // row is not touched.
        if (!chapter) {
            continue;
        }
        // Such a note was found by its chapter ID. Giving it the item ref makes the next
        // chapterOfNote call take the item ref path.
        if (note->chapterItemRef().isEmpty()) {
            note->setChapterItemRef(chapter->itemRef());
        }
        chapter->validateParaIdxOfNoteItem(*note);
        if (own) {
            chapter->notes().push_back(note);
        } else {
            // These two marks tell other people's notes from the reader's own; notes fetched
            // online get the same pair in readerNote_loadOnlineNotesWithChapterItemRef.
            note->setSkinType(kOtherReadersSkin);
            note->setIsImported(true);
            chapter->importedNotes()[authorUID].push_back(note);
        }
    }
}

// Drops an imported author's notes from memory only. The reader's own UID is refused, and
// redrawing is left to the caller.
void ReadBookViewController::readerNote_unloadLocalNotes(const QString& authorUID) {
    const std::shared_ptr<EPub> book = epub();
    if (!book || authorUID == userPin()) {
        return;
    }
    for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
        chapter->importedNotes().erase(authorUID);
    }
}

// The item ref decides whenever the note has one; the chapter ID serves only notes without it. An
// item ref that matches no chapter is not tried again by ID. The result can be null, so callers
// must check it.
std::shared_ptr<Chapter> ReadBookViewController::chapterOfNote(const BookNoteItem& note) const {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return nullptr;
    }
    return note.chapterItemRef().isEmpty() ? book->chapterWithChapterID(note.chapterID())
                                           : book->chapterWithItemRef(note.chapterItemRef());
}

// Names the book to the server. A positive ebook ID is sent as book_id; with an ID of 0 or below,
// the document's OPF MD5 is sent as document_sign instead. With neither there is nothing to ask
// about, and both fetches stop before making a request.
std::optional<QVariantMap> ReadBookViewController::onlineNotesBookParameters() const {
    const qint64 entityID = ebookID();
    if (entityID > 0) {
        return QVariantMap{{text(kBookIDParameter), entityID}};
    }
    const std::shared_ptr<Document> document = doc();
    if (!document || document->opfMD5().isEmpty()) {
        return std::nullopt;
    }
    return QVariantMap{{text(kDocumentSignParameter), document->opfMD5()}};
}

// First of two steps: the authors come first, then the notes of the current chapter.
// hasFetchedNoteAuthors_ turns true when the reply is handled, not when the request goes out, so
// after a failed request a later call may try again.
void ReadBookViewController::readerNote_fetchOnlineNoteAuthors() {
    if (!NetworkUtil::IsEnableNetwork() || !UserPinProvider::loggedIn() || hasFetchedNoteAuthors_) {
        return;
    }
    const std::optional<QVariantMap> parameters = onlineNotesBookParameters();
    if (!parameters) {
        return;
    }
    auto request = RXRequest::initWithMethod(RXRequest::GET, text(kUsersListResource));
    request->setParameters(*parameters);
    QPointer<ReadBookViewController> self(this);
    request->setFailBlock([](const QString&, qint64) {});
    request->setCompletionBlock([self](const QString& reply) {
        // By the time the reply arrives the screen may be gone, or the reader may have switched
        // online notes off; taking the reply then would bring back state that the switch has just
        // cleared.
        if (!self || !self->viewOnlineNotes_) {
            return;
        }
        RXUsers authors;
        for (const QVariant& element : platform::Json::parseArray(reply.toUtf8()).value) {
            const QVariant user = element.toMap().value(text(kUserKey));
            // Elements without an object under the user key are skipped, so one odd entry does not
            // cost the whole list.
            if (user.typeId() == QMetaType::QVariantMap) {
                authors.push_back(RXUser::initWithUserInfoDict(user.toMap()));
            }
        }
        self->readerNote_didGetOnlineNoteAuthors(authors);
    });
    request->start();
}

// An empty list counts as fetched too: the authors are not asked for again, and
// fetchChapterOnlineNotes refuses to run while the list is empty.
void ReadBookViewController::readerNote_didGetOnlineNoteAuthors(const RXUsers& authors) {
    hasFetchedNoteAuthors_ = true;
    // Starts an empty record, so every chapter counts as not yet loaded under the new author list.
    loadedOnlineNoteChapterItemRefs_.emplace();
    allNoteAuthors_ = authors;
    if (!authors.empty()) {
        if (const std::shared_ptr<Chapter> chapter = curChapter()) {
            fetchChapterOnlineNotes(chapter->itemRef());
        }
    }
}

// Asks for one chapter's public notes. It does not look at the record of loaded chapters, so a
// direct call fetches the chapter again; fetchCurrentChapterOnlineNotesIfNeeded is the entry that
// checks first.
void ReadBookViewController::fetchChapterOnlineNotes(const QString& chapterItemRef) {
    if (!NetworkUtil::IsEnableNetwork() || !UserPinProvider::loggedIn() ||
        !hasFetchedNoteAuthors_ || allNoteAuthors_.empty() || chapterItemRef.isEmpty()) {
        return;
    }
    std::optional<QVariantMap> parameters = onlineNotesBookParameters();
    if (!parameters) {
        return;
    }
    parameters->insert(text(kChapterItemRefParameter), chapterItemRef);
    auto request = RXRequest::initWithMethod(RXRequest::GET, text(kNotesByChapterResource));
    request->setParameters(*parameters);
    QPointer<ReadBookViewController> self(this);
    request->setFailBlock([](const QString&, qint64) {});
    // The item ref travels with the request because the reader may be in another chapter when the
    // reply comes.
    request->setCompletionBlock([self, chapterItemRef](const QString& reply) {
        if (!self || !self->viewOnlineNotes_) {
            return;
        }
        const QVariantList elements =
            platform::Json::parseObject(reply.toUtf8()).value.value(text(kNotesKey)).toList();
        if (elements.isEmpty()) {
            // Left unmarked: the chapter is asked for again at its next page change.
            return;
        }
        Chapter::Notes notes;
        for (const QVariant& element : elements) {
            notes.push_back(BookNoteItem::initWithDict(element.toMap()));
        }
        self->readerNote_loadOnlineNotesWithChapterItemRef(chapterItemRef, notes);
    });
    request->start();
}

void ReadBookViewController::readerNote_loadOnlineNotesWithChapterItemRef(
    const QString& chapterItemRef, const Chapter::Notes& notes) {
    const std::shared_ptr<EPub> book = epub();
    const std::shared_ptr<Chapter> chapter =
        book ? book->chapterWithItemRef(chapterItemRef) : nullptr;
    if (!chapter) {
        return;
    }
    // Each author the reply names is replaced as a whole; the others keep their notes.
    for (const std::shared_ptr<BookNoteItem>& note : notes) {
        chapter->importedNotes()[note->authorUID()] = {};
    }
    // This needs a pass of its own. If the emptying were done in the same loop, an author with two
    // notes in the reply would keep only the second, since the second turn would wipe the first.
    for (const std::shared_ptr<BookNoteItem>& note : notes) {
        if (note->chapterItemRef().isEmpty()) {
            note->setChapterItemRef(chapter->itemRef());
        }
        note->setSkinType(kOtherReadersSkin);
        note->setIsImported(true);
        chapter->importedNotes()[note->authorUID()].push_back(note);
    }
    // Switching online notes off resets the record. If they are switched on again while an older
    // chapter request is still under way, its reply can arrive before the new author list has
    // created a fresh one.
    if (!loadedOnlineNoteChapterItemRefs_) {
        loadedOnlineNoteChapterItemRefs_.emplace();
    }
    (*loadedOnlineNoteChapterItemRefs_)[chapterItemRef] = qint64(notes.size());
    // The check is made here because setNeedsDisplayNotes drops the selection and closes the note
    // card even for a chapter that is not shown. A late reply for a chapter the reader has left
    // must not do that.
    if (chapter->chapterIndex() == curChapterID()) {
        setNeedsDisplayNotes(chapter->chapterIndex());
    }
}

// Sends at most a request for a chapter that has no entry in the record. A chapter stored with 5
// notes has an entry, so it is passed over; before the author list has arrived nothing is sent.
void ReadBookViewController::fetchCurrentChapterOnlineNotesIfNeeded() {
    const std::shared_ptr<Chapter> chapter = curChapter();
    if (!chapter || !viewOnlineNotes_ || !hasFetchedNoteAuthors_ ||
        (loadedOnlineNoteChapterItemRefs_ &&
         loadedOnlineNoteChapterItemRefs_->count(chapter->itemRef()))) {
        return;
    }
    fetchChapterOnlineNotes(chapter->itemRef());
}

// Switching on fetches the authors, or just the current chapter if they are known already.
// Switching off puts back the imported authors' notes and forgets all fetched state.
void ReadBookViewController::readerNote_onDidViewOnlineNotesTypeChanged(
    const platform::Notification& notification) {
    const QVariant entity = notification.userInfo.value(text(ImportNotesManagerVC::kEbookIDKey));
    // The validity test matters: a missing ID would convert to 0 and could match a book whose own
    // ebook ID is 0. The other notification handlers here test it the same way.
    if (!entity.isValid() || entity.toLongLong() != ebookID()) {
        return;
    }
    viewOnlineNotes_ = RXDBManager::sharedInstance().viewAllOnlineNotes(userPin(), ebookID());
    if (viewOnlineNotes_) {
        if (!hasFetchedNoteAuthors_) {
            readerNote_fetchOnlineNoteAuthors();
        } else if (const std::shared_ptr<Chapter> chapter = curChapter()) {
            fetchChapterOnlineNotes(chapter->itemRef());
        }
        return;
    }
    // Public and imported notes share importedNotes(), so all of it is cleared and the imported
    // authors are then read back from the database.
    if (const std::shared_ptr<EPub> book = epub()) {
        for (const std::shared_ptr<Chapter>& chapter : book->chapterAry()) {
            chapter->importedNotes().clear();
        }
    }
    for (const std::shared_ptr<RXUser>& author :
         RXDBManager::sharedInstance().importedNoteAuthors(userPin(), ebookID())) {
        readerNote_loadLocalNotes(author->authorUID());
    }
    setNeedsDisplayNotes(curChapterID());
    // All three go together. If the record stayed while the notes were cleared, the chapters would
    // count as loaded and would not be fetched when online notes are next switched on.
    hasFetchedNoteAuthors_ = false;
    loadedOnlineNoteChapterItemRefs_.reset();
    allNoteAuthors_.clear();
}

void ReadBookViewController::readerNote_onDidSyncEbookNotes(
    const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    const QVariant entity = info.value(text(EbookNoteSyncManager::kEbookIdKey));
    if (!entity.isValid() || entity.toLongLong() != ebookID()) {
        return;
    }
    const QString author = info.value(text(EbookNoteSyncManager::kAuthorUidKey)).toString();
    const qint64 updated = info.value(text(EbookNoteSyncManager::kUpdateCountKey)).toLongLong();
    const QVariantMap changed =
        info.value(text(EbookNoteSyncManager::kChangedChapterItemrefsKey)).toMap();
    // The reader's own notes are read again after every sync of this book. Another author's are
    // read again only if the sync reports a change: with a count of 0 and no changed chapters, the
    // notes in memory stay.
    if (author == userPin() || updated > 0 || !changed.isEmpty()) {
        readerNote_loadLocalNotes(author);
    }
    setNeedsDisplayNotesAll();
}

void ReadBookViewController::readerNote_didAddImportNotes(
    const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    const QVariant entity = info.value(text(RXDBManager::kEbookIDKey));
    const std::shared_ptr<BookModel> book = currentEbook();
    if (!entity.isValid() || entity.toLongLong() != ebookID() || !book ||
        !EbookNoteSyncManager::sharedInstance().canSyncNotes(*book)) {
        return;
    }
    // Nothing is loaded or redrawn here; readerNote_onDidSyncEbookNotes does both when the sync
    // reports back.
    if (const auto author =
            platform::Codable::unwrap<RXUser>(info.value(text(RXDBManager::kAuthorKey)))) {
        // The notes come back through the sync notification.
        EbookNoteSyncManager::sharedInstance().syncImportNotesAuthorUID(*book, author->authorUID());
    }
}

void ReadBookViewController::readerNote_didRemoveImportNotes(
    const platform::Notification& notification) {
    const QVariantMap& info = notification.userInfo;
    const QVariant entity = info.value(text(RXDBManager::kEbookIDKey));
    if (!entity.isValid() || entity.toLongLong() != ebookID()) {
        return;
    }
    if (const auto author =
            platform::Codable::unwrap<RXUser>(info.value(text(RXDBManager::kAuthorKey)))) {
        readerNote_unloadLocalNotes(author->authorUID());
    }
    // The pages are redrawn after the unloading, so that they no longer draw the removed author's
    // notes.
    setNeedsDisplayNotes(curChapterID());
}

// Clears the selection and closes the note card whatever chapter is named, but redraws only if it
// is the current one. A negative ID never redraws.
void ReadBookViewController::setNeedsDisplayNotes(qint64 chapterID) {
    deselectAll();
    hideNoteStickPopover();
    if (chapterID < 0 || chapterID != curChapterID()) {
        return;
    }
    refreshPageViewsNotes();
}

// Unlike setNeedsDisplayNotes, this leaves an open note card alone, so a sync that ends in the
// background does not close it.
void ReadBookViewController::setNeedsDisplayNotesAll() {
    deselectAll();
    refreshPageViewsNotes();
}

void ReadBookViewController::refreshPageViewsNotes() {
    const std::shared_ptr<EPub> book = epub();
    if (!book) {
        return;
    }
    // Each page view looks up its own chapter, since near a chapter boundary the views can belong
    // to different ones. A view that has been destroyed reads as null and is skipped.
    for (const QPointer<RXAttribtedTextView>& page : pageViews_) {
        const std::shared_ptr<Chapter> chapter =
            page ? book->chapterWithChapterID(page->chapterIdx()) : nullptr;
        if (chapter) {
            // The page index is worked out from the view's offset in the chapter at every refresh.
            page->updateNoteSelectionRangesWithChapter(
                chapter, chapter->getPageIdxWithOffset(qint64(page->offsetInChapter())));
        }
    }
}
