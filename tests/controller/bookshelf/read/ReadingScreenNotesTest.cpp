// The notes of the reading screen: what opening a book loads, how the screen follows the
// switch of everyone's notes, the syncs and the imports, how public notes of a chapter are
// filed, and how a highlight or an edited note is merged and stored as one change.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "data/KQDatabase.h"
#include "data/KQDatabaseQueue.h"
#include "notes/EbookNoteSyncManager.h"
#include "notes/ImportNotesManagerVC.h"
#include "platform/core/NotificationCenter.h"
#include "platform/text/AttributedString.h"
#include "share/ShareNoteKit.h"
#include "src/net/ServerReply.h"

#include <gtest/gtest.h>

#include <array>
#include <utility>

namespace readingscreennotestest {

using namespace readernotes;

namespace {

constexpr qint64 kBookID = 4242;

// The account comes first so that the signed-in reader and the reachable network are in place
// while the book and screen are built, and are taken away only after the screen is gone. Tests log
// out by changing account.reader, which is the same object the installed provider answers from.
struct NotesFixture : ::testing::Test {
    Account account;
    std::shared_ptr<EPub> book =
        paginationtest::makeBook(kBookID, {chapterBody(0), chapterBody(1), chapterBody(2)});
    NoteScreen screen{book};

    std::shared_ptr<Chapter> chapter(qint64 index) const {
        return book->chapterWithChapterID(index);
    }
    // The screen opened, then two own notes at (chapter, para, start, end) written through it.
    std::pair<std::shared_ptr<BookNoteItem>, std::shared_ptr<BookNoteItem>>
    openWithTwoNotes(std::array<quint64, 4> first, std::array<quint64, 4> second) {
        // Opening comes first, so the two notes are added to lists that are already loaded. Saving
        // through the screen puts each note in its chapter's list and in the database and gives it
        // a local id, which the merge tests use to tell which row survived.
        screen.registerNoteNotificationsAndLoadNotes();
        auto a = noteAt(kBookID, qint64(first[0]), first[1], first[2], first[3]);
        auto b = noteAt(kBookID, qint64(second[0]), second[1], second[2], second[3]);
        EXPECT_TRUE(screen.readerNote_saveNoteToLocalListAndDatabase(a));
        EXPECT_TRUE(screen.readerNote_saveNoteToLocalListAndDatabase(b));
        return {a, b};
    }
    // Posts one of the note notifications for a book entity.
    static void post(const char* name, const QVariantMap& userInfo) {
        // The tests look at the screen right after this call, so they depend on the observers
        // having run by the time it returns.
        platform::NotificationCenter::defaultCenter().post(QString::fromUtf8(name), {}, userInfo);
    }
};

QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

} // namespace

TEST_F(NotesFixture, OpeningLoadsOwnNotesAndBothImportedAuthorsWhenEveryonesNotesAreOff) {
    stored(noteAt(kBookID, 0, 0, 0, 8));
    stored(noteAt(kBookID, 2, 1, 0, 8));
    RXDBManager& db = RXDBManager::sharedInstance();
    // This records 2001 as an author the reader imported for the book; it stores no notes. The
    // author's notes are separate rows, added below with server ids.
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID));
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2002, QStringLiteral("Y")), kBookID));
    stored(noteAt(kBookID, 0, 2, 0, 8, 2001), 501);
    stored(noteAt(kBookID, 1, 0, 0, 8, 2002), 502);
    stored(noteAt(kBookID, 1, 3, 0, 8, 2002), 503);

    screen.registerNoteNotificationsAndLoadNotes();

    EXPECT_FALSE(screen.viewOnlineNotes());
    EXPECT_EQ(chapter(0)->notes().size(), 1u);
    EXPECT_EQ(chapter(1)->notes().size(), 0u);
    EXPECT_EQ(chapter(2)->notes().size(), 1u);
    using Sizes = std::map<QString, size_t>;
    // Each imported author gets a list in every chapter, even where there is nothing to show: 2002
    // has no note in chapter 0 but still has a key with size 0. A key therefore does not prove
    // that the chapter has notes of that author.
    EXPECT_EQ(importedSizes(*chapter(0)), (Sizes{{"2001", 1}, {"2002", 0}}));
    EXPECT_EQ(importedSizes(*chapter(1)), (Sizes{{"2001", 0}, {"2002", 2}}));
    const auto& other = chapter(1)->importedNotes()[QStringLiteral("2002")].front();
    EXPECT_EQ(other->skinType(), ReadBookViewController::kOtherReadersSkin);
    EXPECT_TRUE(other->isImported());
    EXPECT_FALSE(chapter(0)->notes().front()->isImported());
    // The sync of the book starts with the fetch of the reader's own notes.
    EXPECT_GT(EbookNoteSyncManager::sharedInstance().queuedRequests(kBookID).size(), 0u);
    // The list of public note authors belongs to everyone's notes, which are off here, so opening
    // the book must not count it as fetched.
    EXPECT_FALSE(screen.hasFetchedNoteAuthors());
}

TEST_F(NotesFixture, NobodyLoggedInLoadsNothing) {
    stored(noteAt(kBookID, 0, 0, 0, 8));
    // The note was stored under the reader's pin, but a logged-out reader answers with an empty
    // pin and user id 0, so opening must leave the chapter empty.
    account.reader->loggedIn = false;
    screen.registerNoteNotificationsAndLoadNotes();
    EXPECT_TRUE(chapter(0)->notes().empty());
}

TEST_F(NotesFixture, APublicReplyReplacesItsAuthorsAndKeepsTheOthers) {
    // The lists are filled by hand, without the database, so that only the handling of the reply
    // is tested. The reply holds one note of author 11, two of author 12 and none of author 13.
    Chapter::ImportedNotes& lists = chapter(1)->importedNotes();
    lists[QStringLiteral("11")] = {noteAt(kBookID, 1, 0, 0, 4, 11),
                                   noteAt(kBookID, 1, 1, 0, 4, 11)};
    lists[QStringLiteral("12")] = {noteAt(kBookID, 1, 2, 0, 4, 12)};
    lists[QStringLiteral("13")] = {noteAt(kBookID, 1, 3, 0, 4, 13),
                                   noteAt(kBookID, 1, 3, 5, 9, 13)};

    auto fromServer = noteAt(kBookID, 1, 0, 0, 6, 11);
    // The item ref is cleared to show that the call fills it in from its own argument.
    fromServer->setChapterItemRef(QString());
    screen.readerNote_loadOnlineNotesWithChapterItemRef(
        QStringLiteral("c1"),
        {fromServer, noteAt(kBookID, 1, 0, 2, 6, 12), noteAt(kBookID, 1, 1, 2, 6, 12)});

    using Sizes = std::map<QString, size_t>;
    // Author 11 goes from two notes to the one in the reply, and 12 from one to two, so lists are
    // replaced and not added to. Author 13 is not in the reply and keeps both notes.
    EXPECT_EQ(importedSizes(*chapter(1)), (Sizes{{"11", 1}, {"12", 2}, {"13", 2}}));
    EXPECT_EQ(fromServer->chapterItemRef(), QStringLiteral("c1"));
    EXPECT_EQ(fromServer->skinType(), ReadBookViewController::kOtherReadersSkin);
    EXPECT_TRUE(fromServer->isImported());
    ASSERT_TRUE(screen.loadedOnlineNoteChapterItemRefs().has_value());
    // The number kept for the chapter is the 3 notes of this reply, not the 5 that the chapter now
    // holds.
    EXPECT_EQ(screen.loadedOnlineNoteChapterItemRefs()->at(QStringLiteral("c1")), 3);
    // The reader's own notes never mix with them.
    EXPECT_TRUE(chapter(1)->notes().empty());
}

TEST_F(NotesFixture, SwitchingEveryonesNotesOffLeavesOnlyTheImportedAuthors) {
    chooseEveryonesNotes(*book->bookModel(), true);
    RXDBManager& db = RXDBManager::sharedInstance();
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID));
    stored(noteAt(kBookID, 0, 2, 0, 8, 2001), 501);
    screen.registerNoteNotificationsAndLoadNotes();
    ASSERT_TRUE(screen.viewOnlineNotes());
    // Everyone's notes: the imported author is not read from the database.
    EXPECT_TRUE(chapter(0)->importedNotes().empty());
    // The author list and the chapter's notes are handed over directly, in the order in which the
    // server would deliver them, so the test needs no server.
    screen.readerNote_didGetOnlineNoteAuthors({author(3001, QStringLiteral("Z"))});
    screen.readerNote_loadOnlineNotesWithChapterItemRef(QStringLiteral("c0"),
                                                        {noteAt(kBookID, 0, 1, 0, 5, 3001)});
    ASSERT_EQ(importedSizes(*chapter(0)).count(QStringLiteral("3001")), 1u);

    // The new choice has to be saved before the notification is posted: the notification carries
    // only the book's id, so the screen reads the choice from the database.
    db.saveViewAllOnlineNotes(kPin, kBookID, false);
    post(ImportNotesManagerVC::kChangeViewNotesTypeNotification,
         {{text(ImportNotesManagerVC::kEbookIDKey), kBookID}});

    EXPECT_FALSE(screen.viewOnlineNotes());
    using Sizes = std::map<QString, size_t>;
    // The public author 3001 is gone, and the imported author 2001, left out until now, is read
    // from the database. Chapter 1 has no note of that author but gets the empty list all the
    // same.
    EXPECT_EQ(importedSizes(*chapter(0)), (Sizes{{"2001", 1}}));
    EXPECT_EQ(importedSizes(*chapter(1)), (Sizes{{"2001", 0}}));
    // Everything fetched for the public notes is forgotten: the fetched mark, the table of loaded
    // chapters, which goes back to no value rather than to an empty table, and the authors.
    EXPECT_FALSE(screen.hasFetchedNoteAuthors());
    EXPECT_FALSE(screen.loadedOnlineNoteChapterItemRefs().has_value());
    EXPECT_TRUE(screen.allNoteAuthors().empty());
}

TEST_F(NotesFixture, NotificationsForAnotherBookChangeNothing) {
    screen.registerNoteNotificationsAndLoadNotes();
    RXDBManager& db = RXDBManager::sharedInstance();
    // Changes the notifications would bring in for this book.
    stored(noteAt(kBookID, 0, 0, 0, 8));
    // Each change here would show if a notification were wrongly accepted: the stored note would
    // appear in chapter 0, the saved choice would turn everyone's notes on, and this list would be
    // removed with its author.
    chapter(0)->importedNotes()[QStringLiteral("2001")] = {noteAt(kBookID, 0, 1, 0, 4, 2001)};
    // The author is imported for the other book, so that the deletion further down has a row to
    // delete there.
    db.saveImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID + 1);
    chooseEveryonesNotes(*book->bookModel(), true);
    const qint64 other = kBookID + 1;
    post(ShellManagers::kDidSyncEbookNotesNotification,
         {{text(EbookNoteSyncManager::kEbookIdKey), QString::number(other)},
          {text(EbookNoteSyncManager::kAuthorUidKey), kPin},
          {text(EbookNoteSyncManager::kUpdateCountKey), 3}});
    post(ImportNotesManagerVC::kChangeViewNotesTypeNotification,
         {{text(ImportNotesManagerVC::kEbookIDKey), other}});
    // No notification is posted by hand for this one, because the deletion itself tells the
    // screen.
    db.deleteImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), other);

    EXPECT_TRUE(chapter(0)->notes().empty());
    EXPECT_FALSE(screen.viewOnlineNotes());
    EXPECT_EQ(importedSizes(*chapter(0)).count(QStringLiteral("2001")), 1u);
    EXPECT_EQ(EbookNoteSyncManager::sharedInstance().queuedRequests(other).size(), 0u);
}

TEST_F(NotesFixture, ASyncOfTheBookReloadsTheAuthorItNamesWhenItBroughtSomething) {
    screen.registerNoteNotificationsAndLoadNotes();
    stored(noteAt(kBookID, 0, 0, 0, 8));
    stored(noteAt(kBookID, 0, 2, 0, 8, 2001), 501);
    // The cases run on one screen and build on each other, so their order matters. The first loads
    // nothing, the second loads the other author's note, and the third expects that note to be
    // still there while the reader's own note is loaded.
    const struct {
        const char* name;
        QString author;
        int updated;
        QVariantMap changed;
        bool ownReloaded;
        bool otherReloaded;
    } cases[] = {
        {"another author, nothing new", QStringLiteral("2001"), 0, {}, false, false},
        {"another author, changed chapters", QStringLiteral("2001"), 0, {{"c0", 1}}, false, true},
        {"the reader, nothing new", kPin, 0, {}, true, true},
    };
    for (const auto& c : cases) {
        post(ShellManagers::kDidSyncEbookNotesNotification,
             {{text(EbookNoteSyncManager::kEbookIdKey), QString::number(kBookID)},
              {text(EbookNoteSyncManager::kAuthorUidKey), c.author},
              {text(EbookNoteSyncManager::kUpdateCountKey), c.updated},
              {text(EbookNoteSyncManager::kChangedChapterItemrefsKey), c.changed}});
        EXPECT_EQ(chapter(0)->notes().size(), c.ownReloaded ? 1u : 0u) << c.name;
        // Indexing the map adds an empty list when the author has none, so a missing author reads
        // as size 0.
        EXPECT_EQ(chapter(0)->importedNotes()[QStringLiteral("2001")].size(),
                  c.otherReloaded ? 1u : 0u)
            << c.name;
    }
}

TEST_F(NotesFixture, RemovingAnImportedAuthorUnloadsOnlyThatAuthor) {
    RXDBManager& db = RXDBManager::sharedInstance();
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID));
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2002, QStringLiteral("Y")), kBookID));
    stored(noteAt(kBookID, 0, 2, 0, 8, 2001), 501);
    stored(noteAt(kBookID, 0, 3, 0, 8, 2002), 502);
    screen.registerNoteNotificationsAndLoadNotes();
    // The whole key of 2001 has to go, not just its notes: the expected map has no entry for that
    // author, while 2002 keeps one note.
    db.deleteImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID);
    using Sizes = std::map<QString, size_t>;
    EXPECT_EQ(importedSizes(*chapter(0)), (Sizes{{"2002", 1}}));
}

// ---- Writing ----

TEST_F(NotesFixture, WritingNeedsALogin) {
    int asked = 0;
    auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(QVMsgUserNeedLogin), nullptr,
        [&](const platform::Notification&) { ++asked; });
    EXPECT_TRUE(screen.allowAddNote());
    account.reader->loggedIn = false;
    EXPECT_FALSE(screen.allowAddNote());
    // A count of 1 after both calls shows that the allowed call asked for no login and the refused
    // one asked exactly once.
    EXPECT_EQ(asked, 1);
}

TEST_F(NotesFixture, ANewNoteIsAPrivateUnsavedNoteOfTheBookAndReader) {
    const auto note = screen.generateNote();
    EXPECT_EQ(note->ebookID(), kBookID);
    EXPECT_EQ(note->authorPIN(), kPin);
    // -1 stands for "no id yet" in both fields: the local id becomes positive when the note is
    // stored, and the server id when it has been pushed.
    EXPECT_EQ(note->noteID(), -1);
    EXPECT_EQ(note->noteServerID(), -1);
    EXPECT_FALSE(note->allowedToShare());
}

TEST_F(NotesFixture, AHighlightMergesWithTheNotesItTouchesAndIsStoredOnce) {
    // The highlight at 6 to 22 overlaps the first note (2 to 8) and the second (20 to 30), so all
    // three become one note from 2 to 30.
    const auto [a, b] = openWithTwoNotes({1, 0, 2, 8}, {1, 0, 20, 30});
    ASSERT_GT(a->noteID(), 0);
    ASSERT_GT(b->noteID(), 0);

    auto highlight = noteAt(kBookID, 1, 0, 6, 22);
    highlight->setAuthorPIN(kPin);
    screen.willAddQuote(nullptr, highlight);

    // B's row holds the union; A is gone from the list and the database.
    const Chapter::Notes& notes = chapter(1)->notes();
    ASSERT_EQ(notes.size(), 1u);
    EXPECT_EQ(notes.front()->noteID(), b->noteID());
    EXPECT_EQ(notes.front()->startOffsetInPara(), 2u);
    EXPECT_EQ(notes.front()->endOffsetInPara(), 30u);
    // Neither the notes nor the highlight were given a title, so it has to be filled in on the way
    // to the list.
    EXPECT_FALSE(notes.front()->naviTitle().isEmpty());
    // The database is checked apart from the chapter's list, since a merge could be right in one
    // and leave an old row in the other.
    const auto rows = RXDBManager::sharedInstance().allNotesWithEbookID(kBookID, kPin);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->noteID(), b->noteID());
    EXPECT_EQ(rows.front()->startOffsetInPara(), 2u);
}

TEST_F(NotesFixture, AFailedMergeTransactionLeavesBothOldNotes) {
    const auto [a, b] = openWithTwoNotes({1, 0, 2, 8}, {1, 0, 20, 30});
    // The database refuses to change a stored note from now on: the deletion of A that the
    // merge does first must not stay.
    RXDBManager::sharedInstance().dbQueue()->inDatabase([](KQDatabase& db) {
        // The trigger makes every UPDATE of the note table fail, while a DELETE still goes
        // through. So the removal of A works and the change of B's row fails, which is the case
        // where only a rollback can bring A back. It is created after both notes are stored.
        ASSERT_TRUE(db.executeUpdate(
            QStringLiteral("CREATE TRIGGER refuse_note_update BEFORE UPDATE ON ebooknote "
                           "BEGIN SELECT RAISE(ABORT, 'refused'); END")));
    });

    const auto highlight = noteAt(kBookID, 1, 0, 6, 22);
    const auto result = screen.readerNote_mergeNoteItem(highlight);

    // On failure the caller gets back the very highlight it passed in, not a merged note.
    EXPECT_EQ(result, highlight);
    EXPECT_EQ(localIDs(chapter(1)->notes()), (std::vector<qint32>{a->noteID(), b->noteID()}));
    const auto rows = RXDBManager::sharedInstance().allNotesWithEbookID(kBookID, kPin);
    ASSERT_EQ(rows.size(), 2u);
    // A still ends at 8 and B still starts at 20, so neither row took over any part of the joined
    // range.
    EXPECT_EQ(rows[0]->endOffsetInPara(), 8u);
    EXPECT_EQ(rows[1]->startOffsetInPara(), 20u);
}

TEST_F(NotesFixture, TheEditorsSaveDeletesTheReplacedNotesWithTheSave) {
    const auto [a, b] = openWithTwoNotes({2, 1, 0, 5}, {2, 1, 10, 15});
    // The copy keeps B's local id, so saving it changes B's row and adds no new one. With the
    // start moved to 0 it covers 0 to 15, which includes A at 0 to 5.
    auto merged = b->copy();
    merged->setStartOffsetInPara(0);
    merged->setNoteContent(QStringLiteral("typed"));

    // A is passed as a replaced note, so it leaves the list and the database together with this
    // save.
    screen.willSaveModificationNote(merged, {a});

    EXPECT_EQ(localIDs(chapter(2)->notes()), (std::vector<qint32>{b->noteID()}));
    EXPECT_EQ(chapter(2)->notes().front()->noteContent(), QStringLiteral("typed"));
    const auto rows = RXDBManager::sharedInstance().allNotesWithEbookID(kBookID, kPin);
    ASSERT_EQ(rows.size(), 1u);
    EXPECT_EQ(rows.front()->noteContent(), QStringLiteral("typed"));
}

TEST_F(NotesFixture, TheOwnNoteListsDeletionReadsItsChaptersAgain) {
    const auto [a, b] = openWithTwoNotes({0, 1, 0, 5}, {2, 1, 0, 5});
    // Deleting straight from the database leaves the notes in the chapters' lists, so the lists
    // are out of date until the reload below.
    RXDBManager::sharedInstance().deleteNoteFromDatabase(a->noteID());
    RXDBManager::sharedInstance().deleteNoteFromDatabase(b->noteID());
    // "gone" names no chapter of the book; it has to be passed over without stopping the reload of
    // the others.
    screen.reloadNotesOfChapters(
        {QStringLiteral("c0"), QStringLiteral("c2"), QStringLiteral("gone")});
    EXPECT_TRUE(chapter(0)->notes().empty());
    EXPECT_TRUE(chapter(2)->notes().empty());
}

TEST_F(NotesFixture, TheQuotedPassageEndsAtTheNotesEnd) {
    const auto note = noteAt(kBookID, 1, 2, 0, 8);
    const std::optional<platform::AttributedString> digest = screen.digestAttriStr(note);
    ASSERT_TRUE(digest.has_value());
    // Offsets 0 to 8 give the eight characters "Chapter1", so the end offset is the first
    // character left out.
    EXPECT_EQ(digest->string(), QStringLiteral("Chapter1"));
    // The chapter id is still 1, yet there is no passage any more: the chapter is looked up by its
    // item ref, and an unknown one gives no value instead of an empty text.
    note->setChapterItemRef(QStringLiteral("not-in-the-book"));
    EXPECT_FALSE(screen.digestAttriStr(note).has_value());
}

// ---- Sharing ----

namespace {

// A sharing job that only records what it was asked.
class RecordedShare : public ShareNoteKit {
public:
    explicit RecordedShare(std::shared_ptr<BookNoteItem> note)
        : note_(std::move(note)) {}
    const std::shared_ptr<BookNoteItem>& note() const override { return note_; }
    qint64 channel() const override { return channel_; }
    void setChannel(qint64 channel) override { channel_ = channel; }
    // Nothing is sent; the count lets a test see that the screen started the job, and how often.
    void share() override { ++shares; }
    int shares = 0;

private:
    std::shared_ptr<BookNoteItem> note_;
    qint64 channel_ = 0;
};

// While this object lives, the screen's sharing jobs are RecordedShare objects. The destructor
// puts an empty factory back, so that later tests do not get them. It has to exist before the
// screen is asked to share.
struct InstalledShares {
    InstalledShares() {
        ShareNoteKit::install([](std::shared_ptr<BookNoteItem> note, std::shared_ptr<BookModel>) {
            return std::make_shared<RecordedShare>(std::move(note));
        });
    }
    ~InstalledShares() { ShareNoteKit::install({}); }
};

} // namespace

TEST_F(NotesFixture, ASharingJobIsKeptUntilItEnds) {
    InstalledShares shares;
    const auto note = noteAt(kBookID, 0, 0, 0, 5);
    screen.shareNoteToThirdParty(ShareNoteKit::kChannelWeChatChat, note);
    // This shared pointer keeps the job alive after the screen lets go of it, so the comparisons
    // and first.get() below stay valid to the end of the test.
    const auto first = std::dynamic_pointer_cast<RecordedShare>(screen.shareNoteKit());
    ASSERT_TRUE(first);
    EXPECT_EQ(first->shares, 1);
    EXPECT_EQ(first->channel(), ShareNoteKit::kChannelWeChatChat);
    // The cast picks the delegate base inside the screen, whose address can differ from that of
    // the screen itself.
    EXPECT_EQ(first->delegate(), static_cast<ShareNoteKitDelegate*>(&screen));

    // Without network no job is made and the one kept stays.
    platform::Reachability::shared().setOverride(platform::Reachability::Status::NotReachable);
    screen.shareNoteToThirdParty(ShareNoteKit::kChannelSinaWeibo, note);
    EXPECT_EQ(screen.shareNoteKit(), first);
    platform::Reachability::shared().setOverride(platform::Reachability::Status::ReachableViaWiFi);

    // Only the kept job's end clears it.
    RecordedShare stranger(note);
    // The stranger carries the same note as the kept job, so the screen has to compare the jobs
    // themselves and not their notes.
    screen.cancelShareNote(&stranger, ShareNoteKit::kChannelSinaWeibo);
    EXPECT_EQ(screen.shareNoteKit(), first);
    screen.didShareNote(first.get());
    EXPECT_FALSE(screen.shareNoteKit());
}

} // namespace readingscreennotestest
