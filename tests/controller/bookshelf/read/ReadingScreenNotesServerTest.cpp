// The reading screen's notes against the store server on loopback: everyone's public notes
// fetched author list first and then chapter by chapter, and a public highlight that goes to
// the server as soon as it is stored.

#include "tests/controller/bookshelf/read/ReadingScreenNotesSupport.h"

#include "tests/reader-tools/EndPageSupport.h"
#include "tests/support/StoreServer.h"

#include <gtest/gtest.h>

namespace readingscreennotesservertest {

using namespace readernotes;

namespace {

constexpr qint64 kBookID = 4444;

// Members are built in declaration order, so the server exists before the account, the book and
// the screen, and it is destroyed after them. registerNoteNotificationsAndLoadNotes() does the
// loading, so a test puts its rows on the server and in the database before it makes that call.
class ScreenNotesOnServer : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.isRunning()) << server_.startError().toStdString();
        ASSERT_TRUE(endpage::signIn(server_, kPin));
    }

    // A note of another reader (or of the reader) stored on the server; answers its author's
    // user id.
    qint64 serverNote(const QString& user, const QString& itemRef, int para, bool isPrivate) {
        // The quoted text has to agree with the offsets: characters 0 up to 6 of "Chapter0 para1
        // holds..." are "Chapte". Since every chapter body starts its paragraphs with "Chapter",
        // the same quote fits whatever item ref and paragraph a test passes.
        const auto reply =
            server_.hook("POST", QStringLiteral("/notes/note"),
                         {{QStringLiteral("user_name"), user},
                          {QStringLiteral("book_id"), QString::number(kBookID)},
                          {QStringLiteral("chapter_itemref"), itemRef},
                          {QStringLiteral("from_para_index"), QString::number(para)},
                          {QStringLiteral("from_offset_in_para"), QStringLiteral("0")},
                          {QStringLiteral("to_para_index"), QString::number(para)},
                          {QStringLiteral("to_offset_in_para"), QStringLiteral("6")},
                          {QStringLiteral("quote_text"), QStringLiteral("Chapte")},
                          {QStringLiteral("is_private"),
                           isPrivate ? QStringLiteral("1") : QStringLiteral("0")}});
        // This is EXPECT rather than ASSERT because a gtest ASSERT can only be used in a function
        // that returns void. After a failed request the test goes on, and a reply without a user
        // id yields 0.
        EXPECT_EQ(reply.status, 200);
        return reply.json.value(QStringLiteral("user_id")).toLongLong();
    }

    // The "chapter_itemref" of every request to that path, in order.
    QStringList asked(const QString& path) const {
        QStringList refs;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            // Matching the end of the path lets the log hold a longer path in front of it. A
            // request without a "chapter_itemref" field still adds an empty string, so the size of
            // the list counts requests even for the author list, which has no chapter.
            if (map.value(QStringLiteral("path")).toString().endsWith(path)) {
                refs << map.value(QStringLiteral("fields"))
                            .toMap()
                            .value(QStringLiteral("chapter_itemref"))
                            .toString();
            }
        }
        return refs;
    }

    testsupport::StoreServer server_;
    Account account_;
    std::shared_ptr<EPub> book_ =
        paginationtest::makeBook(kBookID, {chapterBody(0), chapterBody(1), chapterBody(2)});
    NoteScreen screen_{book_};
};

const QString kUsersList = QStringLiteral("/notes/users_list");
const QString kNotesByChapter = QStringLiteral("/notes/notes_by_chapter");

} // namespace

TEST_F(ScreenNotesOnServer, EveryonesNotesAskForTheAuthorsOnceAndFileTheChaptersNotes) {
    // Bob has two public notes and carol one private note in the same chapter, so a correct answer
    // names one author with two notes. The local rows below add the reader's own note and an
    // imported author, 2001, who must stay out while everyone's notes are on.
    const qint64 bob = serverNote(QStringLiteral("bob"), QStringLiteral("c0"), 1, false);
    serverNote(QStringLiteral("bob"), QStringLiteral("c0"), 2, false);
    serverNote(QStringLiteral("carol"), QStringLiteral("c0"), 3, true);
    stored(noteAt(kBookID, 0, 0, 0, 8));
    RXDBManager& db = RXDBManager::sharedInstance();
    ASSERT_TRUE(db.saveImportNoteWithUserPin(kPin, author(2001, QStringLiteral("X")), kBookID));
    stored(noteAt(kBookID, 0, 2, 0, 8, 2001), 501);
    chooseEveryonesNotes(*book_->bookModel(), true);

    screen_.registerNoteNotificationsAndLoadNotes();
    const auto chapter = book_->chapterWithChapterID(0);
    EXPECT_EQ(chapter->notes().size(), 1u);
    // The reader's own note is already in the chapter when the call returns, while the public
    // notes still have to come from the server. The list being empty here also shows that author
    // 2001 was not read from the database.
    EXPECT_TRUE(chapter->importedNotes().empty());
    ASSERT_TRUE(testsupport::waitUntil([&] {
        // The optional is tested before it is read, because it holds no value until public notes
        // have been filed for some chapter.
        return screen_.loadedOnlineNoteChapterItemRefs() &&
               screen_.loadedOnlineNoteChapterItemRefs()->count(QStringLiteral("c0"));
    }));

    ASSERT_EQ(screen_.allNoteAuthors().size(), 1u);
    EXPECT_EQ(screen_.allNoteAuthors().front()->userID(), bob);
    // Both notes are filed under one key, the author's user id written as text. Carol and author
    // 2001 have no key at all, not even one with an empty list.
    EXPECT_EQ(importedSizes(*chapter), (std::map<QString, size_t>{{QString::number(bob), 2}}));
    EXPECT_EQ(screen_.loadedOnlineNoteChapterItemRefs()->at(QStringLiteral("c0")), 2);
    // A chapter that brought notes is not asked again.
    screen_.fetchCurrentChapterOnlineNotesIfNeeded();
    // A request sent by mistake gets a turn to reach the server's log here; without it the two
    // counts below could pass too early.
    testsupport::processEvents();
    EXPECT_EQ(asked(kUsersList).size(), 1);
    EXPECT_EQ(asked(kNotesByChapter), QStringList{QStringLiteral("c0")});
}

TEST_F(ScreenNotesOnServer, AChapterAnsweredWithoutNotesIsAskedAgain) {
    serverNote(QStringLiteral("bob"), QStringLiteral("c0"), 1, false);
    chooseEveryonesNotes(*book_->bookModel(), true);
    screen_.registerNoteNotificationsAndLoadNotes();
    ASSERT_TRUE(testsupport::waitUntil([&] { return asked(kNotesByChapter).size() == 1; }));

    // The fetch works on the current chapter, so the screen is moved to c1, which has no notes on
    // the server.
    screen_.setCurChapterID(1);
    // One request for c0 is already in the log, so turn 1 waits for 2 requests and turn 2 for 3.
    // The second turn is the real check: it only gets its request if the empty reply of the first
    // did not mark c1 as loaded.
    for (int turn = 1; turn <= 2; ++turn) {
        screen_.fetchCurrentChapterOnlineNotesIfNeeded();
        ASSERT_TRUE(
            testsupport::waitUntil([&] { return asked(kNotesByChapter).size() == 1 + turn; }));
        // The log shows that the request arrived, not that the screen has handled the reply, so
        // pending events are run before looking at the loaded chapters.
        testsupport::processEvents();
        EXPECT_EQ(screen_.loadedOnlineNoteChapterItemRefs()->count(QStringLiteral("c1")), 0u);
    }
    EXPECT_EQ(asked(kNotesByChapter),
              (QStringList{QStringLiteral("c0"), QStringLiteral("c1"), QStringLiteral("c1")}));
}

TEST_F(ScreenNotesOnServer, APublicHighlightIsStoredMergedAndPushed) {
    screen_.registerNoteNotificationsAndLoadNotes();
    auto shared = noteAt(kBookID, 1, 0, 2, 8);
    shared->setAllowedToShare(true);
    ASSERT_TRUE(screen_.readerNote_saveNoteToLocalListAndDatabase(shared));

    auto highlight = screen_.generateNote();
    highlight->setChapterID(1);
    highlight->setChapterItemRef(QStringLiteral("c1"));
    // Characters 6 to 30 overlap the stored note at 2 to 8, so the two merge into 2 to 30. The
    // highlight is not marked as shared itself; the merged note takes that from the stored one.
    highlight->setStartOffsetInPara(6);
    highlight->setEndOffsetInPara(30);
    screen_.willAddQuote(nullptr, highlight);

    const auto chapter = book_->chapterWithChapterID(1);
    ASSERT_EQ(chapter->notes().size(), 1u);
    EXPECT_TRUE(chapter->notes().front()->allowedToShare());
    // The push's reply gives the note its server id, and the screen reads its notes again.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // The size is checked first because the chapter's list is read again after the push,
            // and front() on an empty list is undefined.
            return chapter->notes().size() == 1 && chapter->notes().front()->noteServerID() > 0;
        },
        15000));
    const QVariantList rows =
        server_.hook("GET", QStringLiteral("/notes"), {{QStringLiteral("user_name"), kPin}})
            .json.value(QStringLiteral("notes"))
            .toList();
    // One row means the merged note reached the server as a single note, with the joined range 2
    // to 30 and not the two ranges it came from.
    ASSERT_EQ(rows.size(), 1);
    const QVariantMap row = rows.front().toMap();
    EXPECT_EQ(row.value(QStringLiteral("chapter_itemref")).toString(), QStringLiteral("c1"));
    EXPECT_EQ(row.value(QStringLiteral("from_offset_in_para")).toInt(), 2);
    EXPECT_EQ(row.value(QStringLiteral("to_offset_in_para")).toInt(), 30);
    EXPECT_EQ(row.value(QStringLiteral("is_private")).toInt(), 0);
}

} // namespace readingscreennotesservertest
