// The reading journey of one book against the store server on loopback: the header from the
// reader's data, notes grouped into sections by chapter and item reference over several
// pages, the duration texts, and the taps: one's own note offers its sheet (view, delete,
// make private or public, each with its request), another reader's note opens as a post; a
// deleted post never makes a private note public; the server's refusals of note changes.

#include "community/experience/ReadJourneyBriefTopCell.h"
#include "community/experience/SingleBookReadJourneyVC.h"
#include "data/BookModel.h"
#include "data/BookNoteItem.h"
#include "notes/PublicNoteCell.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/StarRatingView.h"
#include "platform/views/AlertAction.h"
#include "tests/community/books/CommunityBooksSupport.h"
#include "util/QEBConstants.h"

namespace readjourneytest {

namespace {

using communitybooks::Shown;
using communitybooks::utf8;
using platform::IndexPath;

// Lists single notes of one book, unlike "/users/books_notes", which lists books with their note
// counts.
const QString kNotesPath = QStringLiteral("/notes/user_book_notes");
// The sheet's dismissal and a frame more.
constexpr qint64 kSheetDismissalMs =
    qint64(platform::ViewController::kPresentDuration * 1000) + 100;

// Adds the steps the journey tests repeat: showing a page until its notes are in, choosing from
// the sheet, waiting for a request, and reading the notes back from the server as the current
// user.
class ReadJourneyTest : public communitybooks::CommunityBooksTest {
protected:
    // A journey page shown, with its reading data and first notes page answered.
    std::unique_ptr<Shown<SingleBookReadJourneyVC>> show(qint64 bookID, qint64 userID) {
        auto shown = std::make_unique<Shown<SingleBookReadJourneyVC>>(
            new SingleBookReadJourneyVC(bookID, userID));
        // Waiting for the request alone is not enough, since it can be null between the reading
        // data and the notes. The chapter check closes that gap, but it means the book needs at
        // least one note the signed-in user may see, or the wait fails.
        EXPECT_TRUE(testsupport::waitUntil(
            [&] { return !shown->page->request() && !shown->page->chaptersInOrder().isEmpty(); }));
        return shown;
    }
    // Taps the action titled `title` on the page's sheet (which goes, then acts: the action
    // runs once the sheet's dismissal has run its course).
    static void choose(SingleBookReadJourneyVC& page, const char* title) {
        // A fatal assertion needs a function that returns void and leaves only this helper, so the
        // calling test goes on after a failure here.
        ASSERT_NE(page.actionSheet(), nullptr);
        for (platform::AlertAction* action : page.actionSheet()->actions()) {
            if (action->title() == utf8(title)) {
                page.actionSheet()->performAction(action);
                communitybooks::settle(kSheetDismissalMs);
                // Leaving at once matters: the sheet has been dismissed by now, and the loop must
                // not go on through its actions.
                return;
            }
        }
        ADD_FAILURE() << title;
    }
    // Unlike the book lists, the journey drops its request when it is done, so null means
    // finished. If no request was sent, this returns true right away.
    bool answered(Shown<SingleBookReadJourneyVC>& shown) {
        return testsupport::waitUntil([&] { return !shown.page->request(); });
    }
    // Asks the server directly, not the page, so the result depends on who is signed in. It covers
    // book 1 only.
    QVariantList notesSeenBy(qint64 author) {
        return call(RXRequest::GET, kNotesPath,
                    {{QStringLiteral("user_id"), author}, {QStringLiteral("book_id"), 1}})
            .fields.value(QStringLiteral("notes"))
            .toList();
    }
};

TEST_F(ReadJourneyTest, NotesGroupByChapterAndItemRefAcrossPages) {
    const QString author = QStringLiteral("author");
    const qint64 authorId = markBook(author, 1, 2);
    const int firstPage = int(QEBConstants::pageCount());
    const Note c1{.chapterId = 1, .itemRef = QStringLiteral("c1"), .chapterName = utf8("第一章")};
    // In chapter order the first page takes these notes, the c1b note and the next c1 note. With a
    // page size of 10, that is 8 + 1 + 1, so section c1 starts with 9 rows and gets its tenth from
    // the second page.
    for (int i = 0; i < firstPage - 2; ++i) {
        addNote(author, c1);
    }
    // The same chapter title under another item reference: a section of its own.
    addNote(author,
            {.chapterId = 1, .itemRef = QStringLiteral("c1b"), .chapterName = utf8("第一章")});
    // Returns to c1 after the c1b note. It has to join the first section, so notes are grouped by
    // identifier and not by runs of equal neighbours.
    addNote(author, c1);
    addNote(author,
            {.chapterId = 2, .itemRef = QStringLiteral("c2"), .chapterName = utf8("第二章")});
    addNote(author, c1); // sorts into the second page before chapter 2
    // Private, so the signed-in reader must never see a third chapter. It has no item reference.
    addNote(author, {.chapterId = 3, .chapterName = utf8("第三章"), .isPrivate = true});

    auto shown = show(1, authorId);
    SingleBookReadJourneyVC& page = *shown->page;
    const QVariantMap asked = lastRequestTo(kNotesPath);
    EXPECT_EQ(asked.value(QStringLiteral("order")).toString(), QStringLiteral("chapter"));
    EXPECT_EQ(asked.value(QStringLiteral("page")).toString(), QStringLiteral("1"));
    EXPECT_EQ(asked.value(QStringLiteral("count")).toInt(), firstPage);
    EXPECT_EQ(asked.value(QStringLiteral("user_id")).toLongLong(), authorId);
    ASSERT_EQ(page.chaptersInOrder().size(), 2);
    // The identifier is the chapter's name, a hyphen and the item reference, which keeps two
    // chapters with the same name apart.
    EXPECT_EQ(page.chaptersInOrder().at(0).identifier, utf8("第一章-c1"));
    EXPECT_EQ(page.chaptersInOrder().at(1).identifier, utf8("第一章-c1b"));
    // Section 0 holds the header row, so chapter n of the list is section n + 1. Both headers show
    // the same text although the identifiers differ.
    EXPECT_EQ(page.titleForHeader(shown->table(), 1), page.titleForHeader(shown->table(), 2));
    EXPECT_EQ(shown->table()->numberOfRows(1), firstPage - 1);
    EXPECT_EQ(shown->table()->numberOfSections(), 3);

    auto* more = platform::InfiniteScroll::of(shown->table());
    more->triggerInfiniteScrolling();
    ASSERT_TRUE(answered(*shown));
    EXPECT_EQ(page.curPageInNotes(), 2u);
    ASSERT_EQ(page.chaptersInOrder().size(), 3) << "the private note is not another's to see";
    EXPECT_EQ(page.chaptersInOrder().at(2).identifier, utf8("第二章-c2"));
    // The c1 note of the second page is added to the existing section, and only chapter 2 opens a
    // new one.
    EXPECT_EQ(shown->table()->numberOfRows(1), firstPage) << "chapter 1 goes on";
    EXPECT_EQ(shown->table()->numberOfSections(), 4);

    // An empty page leaves the counter, so the same page is asked again.
    more->triggerInfiniteScrolling();
    ASSERT_TRUE(answered(*shown));
    EXPECT_EQ(page.curPageInNotes(), 2u);
    more->triggerInfiniteScrolling();
    // Read right after the trigger, because the request is gone once it is answered. The page
    // asked for is the counter plus one, here 2 + 1.
    EXPECT_EQ(page.request()->parameters().value(QStringLiteral("page")).toULongLong(), 3u);
    ASSERT_TRUE(answered(*shown));
    EXPECT_EQ(page.idxOfChapter(QStringLiteral("nothing")), -1);
}

TEST_F(ReadJourneyTest, TheHeaderShowsTheReadersDataOfTheBook) {
    const qint64 authorId = markBook(QStringLiteral("author"), 1, 2);
    // Needed even though this test is about the header: show() waits until the journey has a
    // chapter.
    addNote(QStringLiteral("author"), {.chapterId = 1, .chapterName = utf8("第一章")});
    struct Case {
        qint64 seconds;
        const char* rating;
        QString detail;
        bool starsShown;
    };
    // 5400 seconds are 5400 / 3600 = 1.5 hours, while 59 seconds stay below a minute and are shown
    // as seconds. A rating of 0 hides the stars.
    for (const Case& c : {Case{5400, "4", utf8("阅读 1.5 小时，笔记 1 条"), true},
                          Case{59, "0", utf8("阅读 59 秒，笔记 1 条"), false}}) {
        ASSERT_TRUE(
            server_
                .hook("POST", QStringLiteral("/reading-data"),
                      {{QStringLiteral("user_name"), QStringLiteral("author")},
                       {QStringLiteral("book_id"), QStringLiteral("1")},
                       {QStringLiteral("total_time_in_seconds"), QString::number(c.seconds)},
                       {QStringLiteral("notes_count"), QStringLiteral("1")},
                       {QStringLiteral("rating"), QString::fromLatin1(c.rating)},
                       {QStringLiteral("content"), QStringLiteral("好书")}})
                .ok());
        // A new page is made in each round, after the hook has stored the new values, so that the
        // header is loaded from them.
        auto shown = show(1, authorId);
        SingleBookReadJourneyVC& page = *shown->page;
        EXPECT_TRUE(page.title().endsWith(utf8("的阅历"))) << page.title().toStdString();
        EXPECT_EQ(page.totalReadSec(), double(c.seconds));
        auto* top =
            qobject_cast<ReadJourneyBriefTopCell*>(shown->table()->cellForRow(IndexPath(0, 0)));
        ASSERT_NE(top, nullptr);
        EXPECT_EQ(top->detailLbl()->text(), c.detail);
        EXPECT_FALSE(top->titleLbl()->text().isEmpty());
        EXPECT_EQ(top->ratingView()->isHidden(), !c.starsShown) << c.seconds;
        EXPECT_EQ(page.heightForRow(shown->table(), IndexPath(0, 0)).value_or(0),
                  QEBConstants::bookHeightInShelf() + 64);
    }
}

TEST_F(ReadJourneyTest, DurationsReadAsHoursMinutesOrSeconds) {
    struct Case {
        double seconds;
        const char* text;
    };
    // Whole hours drop the decimal: 7200 / 3600 gives 2. Minutes are rounded with halves going up:
    // 90 / 60 = 1.5 becomes 2, and 150 / 60 = 2.5 becomes 3.
    for (const Case& c :
         {Case{5400, "1.5 小时"}, Case{7200, "2 小时"}, Case{90, "2 分钟"}, Case{120, "2 分钟"},
          Case{150, "3 分钟"}, Case{59, "59 秒"}, Case{0, "0 秒"}}) {
        EXPECT_EQ(SingleBookReadJourneyVC::stringFromTimeInterval(c.seconds), utf8(c.text))
            << c.seconds;
    }
}

// Swaps the visibility of one public and one private note, looks at the result through another
// reader's eyes, then deletes the first note.
TEST_F(ReadJourneyTest, OwnNotesOfferTheSheetAndChangeOnTheServer) {
    const qint64 shared = addNote(kReader, {.chapterId = 1, .chapterName = utf8("第一章")});
    const qint64 hidden =
        addNote(kReader, {.chapterId = 1, .chapterName = utf8("第一章"), .isPrivate = true});
    // addNote returns 0 when the server refuses the note, so this stops the test before it
    // compares against a note that does not exist.
    ASSERT_GT(hidden, 0);
    auto shown = show(1, readerId_);
    SingleBookReadJourneyVC& page = *shown->page;
    // Both notes are listed because the reader is looking at their own journey; the private one is
    // hidden from other people only.
    ASSERT_EQ(shown->table()->numberOfRows(1), 2);

    struct Case {
        int row;
        const char* visibility;
        const char* action;
        bool sharedAfter;
    };
    // The third action depends on the note's present state: the public note offers to go private
    // and sends "off", the private one offers to be shared and sends "on".
    for (const Case& c :
         {Case{0, "设为不公开", "off", false}, Case{1, "设为公开并分享到社区", "on", true}}) {
        page.didSelectRow(shown->table(), IndexPath(1, c.row));
        ASSERT_NE(page.actionSheet(), nullptr);
        EXPECT_EQ(page.actionSheet()->title(), utf8("操作"));
        QStringList titles;
        for (platform::AlertAction* action : page.actionSheet()->actions()) {
            titles << action->title();
        }
        EXPECT_EQ(titles,
                  (QStringList{utf8("删除"), utf8("查看"), utf8(c.visibility), utf8("取消")}));
        choose(page, c.visibility);
        // Changing the visibility forgets the selected note as soon as the action has run, before
        // the server has answered.
        EXPECT_EQ(page.currentSelectedNote(), nullptr);
        ASSERT_TRUE(answered(*shown));
        EXPECT_EQ(lastRequestTo(QStringLiteral("/notes/update_public"))
                      .value(QStringLiteral("note_action"))
                      .toString(),
                  QString::fromLatin1(c.action));
        // Checked after the answer: the note held by the page must have changed too, not only the
        // one on the server.
        EXPECT_EQ(page.noteAt(IndexPath(1, c.row))->allowedToShare(), c.sharedAfter);
    }
    // Now only the second note is public for other readers.
    logIn(QStringLiteral("other"), markBook(QStringLiteral("other"), 1, 1));
    const QVariantList seen = notesSeenBy(readerId_);
    ASSERT_EQ(seen.size(), 1);
    EXPECT_EQ(seen.at(0).toMap().value(QStringLiteral("id")).toLongLong(), hidden);
    logIn(kReader, readerId_);

    // Deleting asks first; the row goes, the section stays, the lists hear of it.
    noteauthors::Posts removed(SingleBookReadJourneyVC::kNeedRefreshNoteMineNotification);
    page.didSelectRow(shown->table(), IndexPath(1, 0));
    choose(page, "删除");
    QVOptionalToastView* dialog = noteauthors::shownDialog(*shown->window);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->title(), utf8("确认删除"));
    dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    ASSERT_TRUE(answered(*shown));
    EXPECT_EQ(removed.received.size(), 1u);
    EXPECT_EQ(shown->table()->numberOfRows(1), 1);
    // With the first row gone, the second note moves up to row 0.
    EXPECT_EQ(page.noteAt(IndexPath(1, 0))->noteServerID(), hidden);
    EXPECT_EQ(requestsTo(QStringLiteral("/notes/%1").arg(shared)), 1);
    EXPECT_EQ(notesSeenBy(readerId_).size(), 1) << "the deleted note is gone for its author too";
}

TEST_F(ReadJourneyTest, ADeletedPostOnlyEverMakesANotePrivate) {
    // Stored first, so the private note is row 0 and the public one row 1.
    const qint64 hidden =
        addNote(kReader, {.chapterId = 1, .chapterName = utf8("第一章"), .isPrivate = true});
    addNote(kReader, {.chapterId = 1, .chapterName = utf8("第一章")});
    auto shown = show(1, readerId_);
    SingleBookReadJourneyVC& page = *shown->page;
    const QString updatePath = QStringLiteral("/notes/update_public");

    struct Case {
        int row;
        int requests; // update requests the notification sends
    };
    // For the private note the notification must send nothing, because there is nothing left to
    // hide. For the public one it sends a single update.
    for (const Case& c : {Case{0, 0}, Case{1, 1}}) {
        const int before = requestsTo(updatePath);
        page.didSelectRow(shown->table(), IndexPath(1, c.row));
        choose(page, "查看"); // the note stays remembered
        // Viewing, unlike changing the visibility, keeps the selected note. The notification sent
        // below names no note, so this is how the page knows which one it concerns.
        EXPECT_NE(page.currentSelectedNote(), nullptr);
        EXPECT_EQ(shown->top()->objectName(), QStringLiteral("DynamicDetailsVC"));
        shown->navigation->popViewControllerAnimated(false);
        communitybooks::settle();
        platform::NotificationCenter::defaultCenter().post(
            QString::fromLatin1(SingleBookReadJourneyVC::kDidDeleteSingleTweetNotification));
        EXPECT_EQ(page.currentSelectedNote(), nullptr);
        // In the first round there is no request to wait for and this returns at once; in the
        // second it waits for the update.
        ASSERT_TRUE(answered(*shown));
        EXPECT_EQ(requestsTo(updatePath), before + c.requests) << c.row;
    }
    EXPECT_EQ(lastRequestTo(updatePath).value(QStringLiteral("note_action")).toString(),
              QStringLiteral("off"));
    EXPECT_FALSE(page.noteAt(IndexPath(1, 0))->allowedToShare()) << hidden;
    EXPECT_FALSE(page.noteAt(IndexPath(1, 1))->allowedToShare());
}

TEST_F(ReadJourneyTest, AnotherReadersNoteOpensAsAPost) {
    const qint64 authorId = markBook(QStringLiteral("author"), 1, 2);
    addNote(QStringLiteral("author"), {.chapterId = 1, .chapterName = utf8("第一章")});
    auto shown = show(1, authorId);
    shown->page->didSelectRow(shown->table(), IndexPath(1, 0));
    // The same tap on one's own note opens the sheet; here the post must open directly, without
    // one.
    EXPECT_EQ(shown->page->actionSheet(), nullptr);
    EXPECT_EQ(shown->top()->objectName(), QStringLiteral("DynamicDetailsVC"));
}

TEST_F(ReadJourneyTest, TheServerRefusesNoteChangesThatAreNotTheCallers) {
    // No mark is made for this author. The note's id alone is needed, to try changes as somebody
    // else.
    const qint64 others = addNote(QStringLiteral("author"), {.chapterId = 1});
    const qint64 own = addNote(kReader, {.chapterId = 1});
    struct Case {
        qint32 method;
        QString path;
        QVariantMap params;
        qint64 code;
    };
    // The codes are 21 for another person's note, 20 for a note that does not exist, 1 for bad
    // parameters and 0 for success. The order counts: the own note is deleted near the end, and
    // deleting it again must give 20.
    const Case cases[] = {
        {RXRequest::DELETE, QStringLiteral("/notes/%1").arg(others), {}, 21},
        {RXRequest::POST,
         QStringLiteral("/notes/update_public"),
         {{QStringLiteral("id"), others}, {QStringLiteral("note_action"), QStringLiteral("on")}},
         21},
        {RXRequest::POST,
         QStringLiteral("/notes/update_public"),
         {{QStringLiteral("id"), own}, {QStringLiteral("note_action"), QStringLiteral("maybe")}},
         1},
        {RXRequest::DELETE, QStringLiteral("/notes/99999"), {}, 20},
        {RXRequest::DELETE, QStringLiteral("/notes/abc"), {}, 1},
        {RXRequest::GET,
         kNotesPath,
         {{QStringLiteral("book_id"), 1}, {QStringLiteral("document_id"), 2}},
         1},
        {RXRequest::GET,
         kNotesPath,
         {{QStringLiteral("book_id"), 1}, {QStringLiteral("page"), 0}},
         1},
        {RXRequest::GET,
         kNotesPath,
         {{QStringLiteral("book_id"), 1}, {QStringLiteral("user_id"), 987654}},
         1},
        {RXRequest::DELETE, QStringLiteral("/notes/%1").arg(own), {}, 0},
        {RXRequest::DELETE, QStringLiteral("/notes/%1").arg(own), {}, 20},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(call(c.method, c.path, c.params).code, c.code) << c.path.toStdString();
    }
    logOut();
    // Signed in, the same call gave 21. Without a login the answer is 3, so the login is checked
    // before the owner.
    EXPECT_EQ(call(RXRequest::DELETE, QStringLiteral("/notes/%1").arg(others), {}).code, 3);
}

} // namespace

} // namespace readjourneytest
