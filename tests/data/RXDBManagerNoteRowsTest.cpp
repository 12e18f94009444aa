// Note rows: create, edit, server versions, deletes and forced deletes, the lists by author,
// chapter and title, sync times, imported authors and the online-notes switch.

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/Document.h"
#include "src/data/RXUser.h"

#include "tests/data/DataTestSupport.h"
#include "tests/support/TestEnvironment.h"

#include "platform/core/NotificationCenter.h"

#include <gtest/gtest.h>

namespace rxdbmanagernoterowstest {

using namespace datatest;

namespace {

// Exercises the note part of the database manager: a note object is saved, then read back through
// the manager's lists or counted with SQL. The sign of an entity id selects the kind: 30 is store
// book 30, -7 is document 7, and 0 matches nothing. Notes made on the device are tracked by local
// id and those from the server by server id, while the columns server_id, modified and deleted
// record what a sync still has to do. Sync times and imported authors share the table notesync,
// and the online-notes switch sits in ebookprogress.
const QString kPin = QStringLiteral("reader");

// Builds an unsaved note of the current account. A negative entityID is turned round, so -7 gives
// a note of document 7, and the chapter number also yields the item reference, 1 becoming "ch1".
std::shared_ptr<BookNoteItem> newNote(qint64 entityID, qint64 chapter, quint64 para,
                                      const QString& title = QStringLiteral("第一章")) {
    auto note = entityID < 0 ? BookNoteItem::initWithDocumentID(-entityID, kPin)
                             : BookNoteItem::initWithEbookID(entityID, kPin);
    note->setChapterID(chapter);
    note->setChapterItemRef(QStringLiteral("ch%1").arg(chapter));
    note->setNaviTitle(title);
    note->setStartParaIdx(para);
    note->setEndParaIdx(para);
    note->setEndOffsetInPara(4);
    note->setDigest(QStringLiteral("marked"));
    note->setNoteContent(QStringLiteral("thought"));
    note->setUpdateDt(testsupport::testClock().now());
    return note;
}

// Builds a note as a sync would deliver it, with server id and author already set. The default pin
// differs from kPin, so such a note stays out of the reader's own lists and is found by author id
// instead.
std::shared_ptr<BookNoteItem> serverNote(qint64 bookID, qint64 serverID, qint64 authorID,
                                         const QString& pin = QStringLiteral("someone")) {
    auto note = BookNoteItem::initWithEbookID(bookID, pin);
    note->setNoteServerID(serverID);
    note->setAuthorID(authorID);
    note->setChapterItemRef(QStringLiteral("ch1"));
    note->setNoteContent(QStringLiteral("from the server"));
    return note;
}

// The condition is pasted into the SQL as it stands. The default "1" is true for every row, so
// rows marked deleted are counted as well.
qint64 noteRows(const QString& where = QStringLiteral("1")) {
    return number(QStringLiteral("SELECT COUNT(*) FROM ebooknote WHERE ") + where);
}

std::shared_ptr<RXUser> author(qint64 id) {
    auto user = RXUser::initWithUserID(id);
    user->setUserPin(QStringLiteral("author%1").arg(id));
    user->setNickName(QStringLiteral("作者%1").arg(id));
    user->setAvatarURL(QUrl(QStringLiteral("http://img.example/%1.png").arg(id)));
    return user;
}

class RXDBManagerNoteRows : public ::testing::Test {
protected:
    void SetUp() override { setCurrentUserPin(kPin); }
    void TearDown() override { UserPinProvider::install(nullptr); }
};

} // namespace

TEST_F(RXDBManagerNoteRows, CreateThenEditOnTheDevice) {
    auto note = newNote(30, 1, 5);
    ASSERT_TRUE(manager().saveNoteToDatabase(*note));
    ASSERT_GT(note->noteID(), 0);
    // -1 in server_id marks a note the server has not yet given an id.
    EXPECT_EQ(
        number(QStringLiteral("SELECT server_id FROM ebooknote WHERE id=?"), {note->noteID()}), -1);
    EXPECT_EQ(noteRows(QStringLiteral("modified=0 AND deleted=0")), 1);

    note->setNoteContent(QStringLiteral("second thought"));
    // The first save put the local id into the object, so this one finds the row and updates it;
    // that edit is what turns modified from 0 to 1.
    ASSERT_TRUE(manager().saveNoteToDatabase(*note));
    EXPECT_EQ(noteRows(), 1);
    EXPECT_EQ(noteRows(QStringLiteral("modified=1 AND deleted=0")), 1);
    const auto stored = manager().allNotesWithEbookID(30, kPin);
    ASSERT_EQ(stored.size(), 1u);
    EXPECT_EQ(stored[0]->noteContent(), QStringLiteral("second thought"));
    EXPECT_EQ(stored[0]->naviTitle(), QStringLiteral("第一章"));
    EXPECT_EQ(stored[0]->updateDt(), testsupport::testClock().now());
    // An edit before the first upload does not list the note twice.
    EXPECT_EQ(manager().allNotUploadedNotesWithEbookID(30, kPin).size(), 1u);
}

TEST_F(RXDBManagerNoteRows, ServerVersionsInsertThenUpdateByServerID) {
    auto fetched = serverNote(30, 900, 77);
    ASSERT_TRUE(manager().saveNoteToDatabase(*fetched));
    EXPECT_EQ(fetched->noteID(), qint32(number(QStringLiteral("SELECT id FROM ebooknote"))));
    // A version that came from the server is stored with modified=0, since there is no local
    // change to send back.
    EXPECT_EQ(noteRows(QStringLiteral("server_id=900 AND modified=0")), 1);

    auto again = serverNote(30, 900, 77);
    again->setNoteContent(QStringLiteral("edited on the server"));
    ASSERT_TRUE(manager().saveNoteToDatabase(*again));
    // The row was found by server id and updated, and the object is not given the local id. A
    // caller that needs it has to look it up.
    EXPECT_EQ(again->noteID(), -1);
    EXPECT_EQ(noteRows(), 1);
    EXPECT_EQ(manager().noteWithServerID(900)->noteContent(),
              QStringLiteral("edited on the server"));
    EXPECT_EQ(manager().noteServerIDWithLocalID(fetched->noteID()), 900);
    // An unknown local id gives 0, unlike the -1 stored for a note that was never uploaded.
    EXPECT_EQ(manager().noteServerIDWithLocalID(999), 0);
}

TEST_F(RXDBManagerNoteRows, ADocumentNoteKeepsItsRowWhenTheServerNamesABook) {
    // A copy of the server note filed under the store book, then the document's own copy.
    auto ofBook = serverNote(30, 500, 1, kPin);
    ASSERT_TRUE(manager().saveNoteToDatabase(*ofBook));
    auto ofDocument = serverNote(30, 500, 1, kPin);
    // The note still names book 30, but with a document id set it belongs to the document.
    ofDocument->setDocumentID(6);
    ASSERT_TRUE(manager().saveNoteToDatabase(*ofDocument));
    // The book's copy gives way: there is still one row for server id 500, and it is now filed
    // under document 6.
    EXPECT_EQ(noteRows(QStringLiteral("server_id=500")), 1);
    EXPECT_EQ(noteRows(QStringLiteral("server_id=500 AND document_id=6")), 1);
    EXPECT_EQ(manager().allNotesWithEbookID(-6, kPin).size(), 1u);

    // Saving it once more keeps it too.
    auto update = serverNote(30, 500, 1, kPin);
    update->setDocumentID(6);
    ASSERT_TRUE(manager().saveNoteToDatabase(*update));
    EXPECT_EQ(noteRows(QStringLiteral("server_id=500 AND document_id=6")), 1);
}

TEST_F(RXDBManagerNoteRows, DeletingAndForcedDeleting) {
    auto local = newNote(30, 1, 1);
    auto uploaded = newNote(30, 1, 2);
    manager().saveNoteToDatabase(*local);
    manager().saveNoteToDatabase(*uploaded);
    ASSERT_TRUE(manager().saveNoteServerIDToDatabase(uploaded->noteID(), 321));
    // Moves the clock past the save time, so the check of create_dt below can tell the time of
    // deletion from the time of creation.
    testsupport::testClock().advance(5000);

    ASSERT_TRUE(manager().deleteNoteFromDatabase(local->noteID()));
    ASSERT_TRUE(manager().deleteNoteFromDatabase(uploaded->noteID()));
    // The never uploaded note is removed at once. The uploaded one stays as a marked row, because
    // the server still has to be told.
    EXPECT_EQ(noteRows(), 1);
    EXPECT_EQ(noteRows(QStringLiteral("deleted=1 AND modified=0")), 1);
    // Deleting overwrites create_dt with the moment of deletion, in seconds.
    EXPECT_DOUBLE_EQ(real(QStringLiteral("SELECT create_dt FROM ebooknote")),
                     KQDatabase::secondsFromDate(testsupport::testClock().now()));
    EXPECT_TRUE(manager().allNotesWithEbookID(30, kPin).empty());
    const auto deleted = manager().allLocalDeletedNotesWithEbookID(30, kPin);
    ASSERT_EQ(deleted.size(), 1u);
    EXPECT_TRUE(deleted[0]->isDeletedAtLocal());
    // The two lookups differ on a row marked deleted: this one hides it, while noteWithServerID
    // still returns it.
    EXPECT_FALSE(manager().noteWithServerIDNotDeleted(321, QDateTime()));
    EXPECT_TRUE(manager().noteWithServerID(321));

    // Once the server has confirmed the deletion the marked row has no further use, so for a
    // deleted note this call removes the row.
    ASSERT_TRUE(manager().markNoteSyncWithRemote(uploaded->noteID()));
    EXPECT_EQ(noteRows(), 0);

    auto kept = newNote(30, 2, 1);
    manager().saveNoteToDatabase(*kept);
    // The id after the last inserted one has no row, and a complete delete that removes nothing
    // reports false.
    EXPECT_FALSE(manager().deleteNoteCompelete(kept->noteID() + 1));
    EXPECT_TRUE(manager().deleteNoteCompelete(kept->noteID()));
    EXPECT_EQ(noteRows(), 0);
}

TEST_F(RXDBManagerNoteRows, BatchDeleteAndSyncMarks) {
    auto local = newNote(30, 1, 1);
    auto uploaded = newNote(30, 1, 2);
    auto changed = newNote(30, 1, 3);
    for (auto* note : {&local, &uploaded, &changed}) {
        manager().saveNoteToDatabase(**note);
    }
    manager().saveNoteServerIDToDatabase(uploaded->noteID(), 11);
    manager().saveNoteServerIDToDatabase(changed->noteID(), 12);
    // Sets the flag directly, so that the note with server id 12 looks edited since its upload.
    ASSERT_TRUE(exec(QStringLiteral("UPDATE ebooknote SET modified=1 WHERE server_id=12")));

    // An empty batch counts as success.
    EXPECT_TRUE(manager().batchDeleteNoteFromDB({}));
    ASSERT_TRUE(manager().batchDeleteNoteFromDB({local->noteID(), uploaded->noteID()}));
    // Three rows were stored. The local one is removed and the uploaded one is just marked, as
    // with single deletes, so 2 remain.
    EXPECT_EQ(noteRows(), 2);
    EXPECT_EQ(noteRows(QStringLiteral("server_id=11 AND deleted=1")), 1);

    // On a live row the same call that removes a deleted one merely clears modified and keeps the
    // note.
    ASSERT_TRUE(manager().markNoteSyncWithRemote(changed->noteID()));
    EXPECT_EQ(noteRows(QStringLiteral("server_id=12 AND modified=0")), 1);
    ASSERT_TRUE(manager().deleteNoteCompeleteWithServerID(11));
    EXPECT_EQ(noteRows(), 1);
}

// The notes are saved out of reading order on purpose, so the lists must sort by chapter and then
// paragraph: chapter 1 paragraph 3, chapter 1 paragraph 9, then chapter 2 paragraph 1.
TEST_F(RXDBManagerNoteRows, ListsByAuthorEntityChapterAndTitle) {
    auto later = newNote(30, 2, 1, QStringLiteral("第二章"));
    auto earlier = newNote(30, 1, 9);
    auto first = newNote(30, 1, 3);
    auto untitled = newNote(30, 3, 0, QString());
    auto ofDocument = newNote(-7, 1, 1);
    auto imported = serverNote(30, 44, 1234);
    for (auto* note : {&later, &earlier, &first, &untitled, &ofDocument, &imported}) {
        ASSERT_TRUE(manager().saveNoteToDatabase(**note));
    }
    const auto own = manager().allNotesWithEbookID(30, kPin);
    // Book 30 has five rows, but the imported one belongs to another pin and author, which leaves
    // 4.
    ASSERT_EQ(own.size(), 4u);
    EXPECT_EQ(own[0]->noteID(), first->noteID());
    EXPECT_EQ(own[1]->noteID(), earlier->noteID());
    EXPECT_EQ(own[2]->noteID(), later->noteID());

    EXPECT_EQ(manager().allNotesWithEbookID(-7, kPin).size(), 1u);
    // Document 7 has a note, but a positive 7 means store book 7, which has none.
    EXPECT_EQ(manager().allNotesWithEbookID(7, kPin).size(), 0u);
    // The author argument also accepts an author id written as a decimal string; it matches the
    // imported note although its pin is "someone".
    EXPECT_EQ(manager().allNotesWithEbookID(30, QStringLiteral("1234")).size(), 1u);
    // An empty author counts the reader's own notes, so the imported one is left out here too.
    EXPECT_EQ(manager().allLocalNotesCountWithEbookID(30, QString()), 4);
    EXPECT_EQ(manager().allLocalNotesCountWithEbookID(30, QStringLiteral("1234")), 1);
    EXPECT_EQ(manager().allLocalNotesCountWithEbookID(-7, QString()), 1);

    EXPECT_EQ(manager().notesWithEbookID(30, QStringLiteral("ch1"), kPin).size(), 2u);
    EXPECT_EQ(manager().notesWithEbookID(-7, QStringLiteral("ch1"), kPin).size(), 1u);

    const auto titled = manager().notesWithNavititle(QStringLiteral("第一章"), 30, kPin);
    ASSERT_EQ(titled.size(), 2u);
    EXPECT_EQ(titled[0]->startParaIdx(), 3u);
    // A null title finds the note saved without one, so untitled notes can be listed as a group.
    EXPECT_EQ(manager().notesWithNavititle(QString(), 30, kPin).size(), 1u);

    // Titles are ordered by the playorder of the chapter their notes refer to, not by when the
    // notes were saved. The two notes titled 第一章 give one entry, and the untitled note of ch3
    // gives an empty string at the end.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO chapterinfo (book_id, playorder, itemref) "
                                    "VALUES (30, 0, 'ch1'), (30, 1, 'ch2'), (30, 2, 'ch3')")));
    EXPECT_EQ(
        manager().noteBookNaviTitles(30, kPin),
        QStringList({QStringLiteral("第一章"), QStringLiteral("第二章"), QStringLiteral("")}));
}

TEST_F(RXDBManagerNoteRows, EntitiesWithNotesToPush) {
    // The document must have its own row, because the result is expected to carry a document
    // object with id 7.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO document (id, file_path) VALUES (7, 'a.pdf')")));
    auto ofDocument = newNote(-7, 1, 1);
    auto ofBook = newNote(30, 1, 1);
    auto synced = newNote(31, 1, 1);
    for (auto* note : {&ofDocument, &ofBook, &synced}) {
        manager().saveNoteToDatabase(**note);
    }
    // With a server id and no later edit this note has nothing to push, so book 31 drops out of
    // the list.
    manager().saveNoteServerIDToDatabase(synced->noteID(), 3);
    const auto books = manager().allNeedSyncNotesEbooks(kPin);
    ASSERT_EQ(books.size(), 2u);
    ASSERT_TRUE(books[0]->doc());
    EXPECT_EQ(books[0]->doc()->documentID(), 7);
    EXPECT_EQ(books[1]->bookID(), 30);
}

TEST_F(RXDBManagerNoteRows, SyncTimesPerAuthor) {
    const QDateTime zero = KQDatabase::dateFromSeconds(0);
    // With no stored time the answer is the zero date, not an invalid one.
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, kPin, 30), zero);
    const QDateTime first = KQDatabase::dateFromSeconds(1500000000);
    const QDateTime second = KQDatabase::dateFromSeconds(1600000000);
    ASSERT_TRUE(manager().saveEbookNoteSyncUpdateDt(kPin, kPin, 30, first));
    ASSERT_TRUE(manager().saveEbookNoteSyncUpdateDt(kPin, kPin, 30, second));
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, kPin, 30), second);
    // The second save overwrote the first time, so the account has one row for this book.
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM notesync")), 1);
    // Document 30 and store book 30 share the number but have separate sync times.
    ASSERT_TRUE(manager().saveEbookNoteSyncUpdateDt(kPin, kPin, -30, first));
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, kPin, -30), first);

    // Another author's time is kept only on his import row.
    ASSERT_TRUE(manager().saveEbookNoteSyncUpdateDt(kPin, QStringLiteral("77"), 30, first));
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, QStringLiteral("77"), 30), zero);
    ASSERT_TRUE(manager().saveImportNoteWithUserPin(kPin, author(77), 30));
    ASSERT_TRUE(manager().saveEbookNoteSyncUpdateDt(kPin, QStringLiteral("77"), 30, first));
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, QStringLiteral("77"), 30), first);
}

TEST_F(RXDBManagerNoteRows, ImportingAnAuthorTwiceWritesOneRowAndPostsOnce) {
    int added = 0;
    QVariantMap info;
    // Registered before the first import, so both calls are observed and a second posting would
    // raise the count to 2.
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RXDBManager::kReadImportBooknoteDidAddUserNotification), nullptr,
        [&](const platform::Notification& notification) {
            ++added;
            info = notification.userInfo;
        });
    ASSERT_TRUE(manager().saveImportNoteWithUserPin(kPin, author(77), -30));
    // Importing again is a success that changes nothing and posts nothing.
    EXPECT_TRUE(manager().saveImportNoteWithUserPin(kPin, author(77), -30));
    EXPECT_EQ(added, 1);
    // The notification carries the signed entity id, while the table stores the document's number
    // as a positive doc_id.
    EXPECT_EQ(info.value(QStringLiteral("ebookID")).toLongLong(), -30);
    const auto posted = platform::Codable::unwrap<RXUser>(info.value(QStringLiteral("author")));
    ASSERT_TRUE(posted);
    EXPECT_EQ(posted->userID(), 77);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM notesync WHERE doc_id=30")), 1);
    EXPECT_TRUE(manager().hasImportedNoteWithUserPin(kPin, 77, -30));
    // The import was for document 30, so store book 30 must not appear as imported.
    EXPECT_FALSE(manager().hasImportedNoteWithUserPin(kPin, 77, 30));

    const auto authors = manager().importedNoteAuthors(kPin, -30);
    ASSERT_EQ(authors.size(), 1u);
    EXPECT_EQ(authors[0]->userID(), 77);
    EXPECT_EQ(authors[0]->nickName(), QStringLiteral("作者77"));
    EXPECT_EQ(authors[0]->avatarURL(), QUrl(QStringLiteral("http://img.example/77.png")));

    const auto found = manager().userWithImportNotes(77);
    ASSERT_TRUE(found);
    EXPECT_EQ(found->userPin(), QStringLiteral("author77"));
    EXPECT_FALSE(manager().userWithImportNotes(78));
}

TEST_F(RXDBManagerNoteRows, RemovingAnImportedAuthorKeepsNotesOthersStillImport) {
    ASSERT_TRUE(manager().saveImportNoteWithUserPin(kPin, author(77), 30));
    // A second account imports the same author for the same book, so both depend on the one stored
    // copy of his notes.
    ASSERT_TRUE(manager().saveImportNoteWithUserPin(QStringLiteral("other"), author(77), 30));
    auto note = serverNote(30, 600, 77);
    ASSERT_TRUE(manager().saveNoteToDatabase(*note));

    int removed = 0;
    const auto token = platform::NotificationCenter::defaultCenter().addObserver(
        QString::fromLatin1(RXDBManager::kReadImportBooknoteDidRemoveUserNotification), nullptr,
        [&](const platform::Notification&) { ++removed; });
    ASSERT_TRUE(manager().deleteImportNoteWithUserPin(kPin, author(77), 30));
    EXPECT_EQ(removed, 1);
    EXPECT_EQ(noteRows(), 1) << "the other account still imports him";

    // With the last import gone nobody needs the author's notes, so they are deleted along with
    // it.
    ASSERT_TRUE(manager().deleteImportNoteWithUserPin(QStringLiteral("other"), author(77), 30));
    EXPECT_EQ(noteRows(), 0);
}

TEST_F(RXDBManagerNoteRows, OnlineNotesSwitchLivesOnTheProgressRow) {
    EXPECT_FALSE(manager().viewAllOnlineNotes(kPin, 0));
    EXPECT_FALSE(manager().saveViewAllOnlineNotes(kPin, 0, true));
    // The switch is a column of the progress row, so the rows are made first: one for store book
    // 30, and one with book id 0 that becomes the row of document 9.
    ASSERT_TRUE(exec(QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin) VALUES (30, "
                                    "?), (0, ?)"),
                     {kPin, kPin}));
    ASSERT_TRUE(exec(QStringLiteral("UPDATE ebookprogress SET document_id=9 WHERE book_id=0")));
    EXPECT_FALSE(manager().viewAllOnlineNotes(kPin, 30));
    ASSERT_TRUE(manager().saveViewAllOnlineNotes(kPin, 30, true));
    EXPECT_TRUE(manager().viewAllOnlineNotes(kPin, 30));
    // Switching it on for the book must not reach the document's row of the same account.
    EXPECT_FALSE(manager().viewAllOnlineNotes(kPin, -9));
    ASSERT_TRUE(manager().saveViewAllOnlineNotes(kPin, -9, true));
    EXPECT_TRUE(manager().viewAllOnlineNotes(kPin, -9));
    // An account without a progress row reads as switched off.
    EXPECT_FALSE(manager().viewAllOnlineNotes(QStringLiteral("other"), 30));
}

TEST_F(RXDBManagerNoteRows, SavingManyNotesAtOnceFollowsTheSameRules) {
    auto stored = serverNote(30, 700, 77);
    ASSERT_TRUE(manager().saveNoteToDatabase(*stored));
    auto serverVersion = serverNote(30, 700, 77);
    serverVersion->setNoteContent(QStringLiteral("newer"));
    // The batch mixes a new book note, a null to be skipped, a newer version of the stored server
    // note and a new document note.
    const RXDBManager::BookNoteItems notes = {newNote(30, 1, 1), nullptr, serverVersion,
                                              newNote(-4, 2, 2)};
    ASSERT_TRUE(manager().saveNotesToDatabase(notes));
    // One row was there, the server version updates it and two notes are inserted, which makes 3.
    EXPECT_EQ(noteRows(), 3);
    // As with single saves, an inserted note receives its local id and one updated by server id
    // keeps -1.
    EXPECT_GT(notes[0]->noteID(), 0);
    EXPECT_EQ(notes[2]->noteID(), -1);
    EXPECT_EQ(manager().noteWithServerID(700)->noteContent(), QStringLiteral("newer"));
    EXPECT_EQ(manager().allNotesWithEbookID(-4, kPin).size(), 1u);
    EXPECT_TRUE(manager().saveNotesToDatabase({}));
}

TEST_F(RXDBManagerNoteRows, EntityZeroNamesNothing) {
    // Store-book rows carry document id 0 and document rows book id 0: entity 0 must match
    // neither, above all when removing an author's notes.
    auto ofBook = serverNote(30, 801, 77, kPin);
    ASSERT_TRUE(manager().saveNoteToDatabase(*ofBook));
    ASSERT_TRUE(manager().saveImportNoteWithUserPin(kPin, author(77), 30));
    // Adds the second notesync row beside the import row, so the closing count shows that neither
    // was touched or joined by a third.
    ASSERT_TRUE(
        manager().saveEbookNoteSyncUpdateDt(kPin, kPin, 30, KQDatabase::dateFromSeconds(100)));

    EXPECT_TRUE(manager().allNotesWithEbookID(0, kPin).empty());
    EXPECT_TRUE(manager().allNotUploadedNotesWithEbookID(0, kPin).empty());
    EXPECT_TRUE(manager().allLocalDeletedNotesWithEbookID(0, kPin).empty());
    EXPECT_TRUE(manager().importedNoteAuthors(kPin, 0).empty());
    EXPECT_FALSE(manager().hasImportedNoteWithUserPin(kPin, 77, 0));
    // Writes for entity 0 must report failure rather than store a row that belongs to nothing.
    EXPECT_FALSE(manager().saveImportNoteWithUserPin(kPin, author(77), 0));
    EXPECT_FALSE(manager().deleteImportNoteWithUserPin(kPin, author(77), 0));
    EXPECT_EQ(manager().lastEbookNoteUpdateDt(kPin, kPin, 0), KQDatabase::dateFromSeconds(0));
    EXPECT_FALSE(
        manager().saveEbookNoteSyncUpdateDt(kPin, kPin, 0, KQDatabase::dateFromSeconds(5)));
    // Bookmark sync times follow the same rule for entity 0.
    EXPECT_EQ(manager().lastEbookBookmarkUpdateDt(kPin, 0), KQDatabase::dateFromSeconds(0));
    EXPECT_FALSE(manager().saveEbookBookmarkSyncUpdateDt(kPin, 0, KQDatabase::dateFromSeconds(5)));
    EXPECT_EQ(noteRows(), 1);
    EXPECT_EQ(number(QStringLiteral("SELECT COUNT(*) FROM notesync")), 2);
}

} // namespace rxdbmanagernoterowstest
