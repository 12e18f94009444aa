// A user's read, wished and note-book lists against the store server on loopback: what a page
// asks, the rows (stars and note counts, the wished words, documents), paging to the end and
// back, the pages never asked twice, the empty views, the taps and the reloads after their
// notifications; and the server's refusals of those lists.

#include "account/MeTabNotifications.h"
#include "app/MainTabBarVCForiPhone.h"
#include "community/experience/SingleBookReadJourneyVC.h"
#include "community/people/BookListStarCell.h"
#include "community/people/HadReadBookListVC.h"
#include "community/people/NotesSortedByBookVC.h"
#include "community/people/WisthReadBookListVC.h"
#include "data/BookModel.h"
#include "data/Document.h"
#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "store/detail/BookDetailHeadView.h"
#include "tests/community/books/CommunityBooksSupport.h"
#include "ui/RXDisabledRateView.h"
#include "ui/ResultSectionView.h"

#include "platform/views/Label.h"
#include "store/BSBookListCellView.h"

#include <cmath>

namespace booklisttest {

namespace {

using communitybooks::Shown;
using communitybooks::utf8;
using platform::IndexPath;

// Route the read and wished pages ask. The hook that writes marks is spelled with a hyphen,
// "/mark-books", so the marks a test makes do not go under this path when requests are counted.
const QString kMarkPath = QStringLiteral("/mark_books");
const QString kNotesPath = QStringLiteral("/users/books_notes");

// Adds nothing to the shared fixture except a suite name of its own. googletest builds a new
// fixture object for each test, so marks and notes made in one test are not there in the next.
class BookListsTest : public communitybooks::CommunityBooksTest {};

TEST_F(BookListsTest, TheReadListAsksForTheUsersReadBooksAndShowsStarsAndNoteCounts) {
    // Book 1 gets mark 2 (read) and four stars, then book 2 is marked without a rating. The later
    // mark leads the list, so book 1 is expected in row 1 below.
    const qint64 author = markBook(QStringLiteral("author"), 1, 2, 4);
    markBook(QStringLiteral("author"), 2, 2, 0);
    addNote(QStringLiteral("author"), {.bookId = 1});
    addNote(QStringLiteral("author"), {.bookId = 1});
    addNote(QStringLiteral("author"), {.bookId = 1, .isPrivate = true});
    Shown<HadReadBookListVC> shown(new HadReadBookListVC(user(author, QStringLiteral("author"))));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->title(), utf8("已读"));
    const QVariantMap asked = lastRequestTo(kMarkPath);
    EXPECT_EQ(asked.value(QStringLiteral("mark")).toString(), QStringLiteral("2"));
    EXPECT_EQ(asked.value(QStringLiteral("page")).toString(), QStringLiteral("1"));
    // This test never calls setPageCount, so 21 is the page size the controller uses by itself.
    EXPECT_EQ(asked.value(QStringLiteral("count")).toString(), QStringLiteral("21"));
    EXPECT_EQ(asked.value(QStringLiteral("user_id")).toLongLong(), author);
    EXPECT_EQ(asked.value(QStringLiteral("name")).toString(), QStringLiteral("author"));

    ASSERT_EQ(shown.page->books().size(), 2);
    // Latest mark first; only the two public notes count for another reader.
    EXPECT_EQ(shown.page->books().at(0)->bookID(), 2);
    EXPECT_EQ(shown.page->books().at(1)->bookID(), 1);
    EXPECT_EQ(shown.page->books().at(1)->noteCount(), 2);
    EXPECT_EQ(shown.page->books().at(1)->starLevel(), 4);
    // Row 1 is book 1, the rated one with notes. The cast gives null for a cell of another class,
    // so the assertion below also checks which kind of row the read list builds.
    auto* row = qobject_cast<BookListStarCell*>(shown.table()->cellForRow(IndexPath(0, 1)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->descLb()->text(), utf8("笔记 2"));
    EXPECT_DOUBLE_EQ(row->rate()->rate(), 4.0);
    // The frames compared below are only meaningful after a layout pass, so it is forced here
    // rather than left to the next event round.
    row->layoutIfNeeded();
    EXPECT_EQ(row->rate()->frame().height(), BookListStarCell::kRateHeight);
    // The label's bottom minus kDescHeight is its top when it is kDescHeight tall, so the stars
    // must end kDescBottomGap below the label's top edge.
    EXPECT_EQ(row->descLb()->frame().bottom() + BookListStarCell::kDescBottomGap -
                  BookListStarCell::kDescHeight,
              row->rate()->frame().bottom());
    // Stars and note count stand in the text column, under the title, never on the cover.
    const platform::Label* title = row->bookView()->title();
    // The title lies inside the book view, so its bounds are converted to the content view's
    // coordinates before the two left edges can be compared. The converted edge is rounded because
    // it may be fractional.
    EXPECT_EQ(row->rate()->frame().left(),
              std::round(title->convertRectToView(title->bounds(), row->contentView()).left()));
    // Without this check the equality above would also hold if both edges were still 0.
    EXPECT_GT(row->rate()->frame().left(), 0);

    // A user without a pin sends no "name"; the tap opens the journey of that user.
    Shown<HadReadBookListVC> byId(new HadReadBookListVC(user(author)));
    // The wait has to come before the next line: lastRequestTo reads the latest request, which
    // would otherwise still be the one from the page with a pin.
    ASSERT_TRUE(byId.answered());
    EXPECT_FALSE(lastRequestTo(kMarkPath).contains(QStringLiteral("name")));
    byId.page->didSelectRow(byId.table(), IndexPath(0, 1));
    auto* journey = qobject_cast<SingleBookReadJourneyVC*>(byId.top());
    ASSERT_NE(journey, nullptr);
    EXPECT_EQ(journey->bookID(), 1);
    EXPECT_EQ(journey->userID(), author);
}

// Three books at two to a page give pages of 2, 1 and 0 books. The test walks through them, checks
// that the end is remembered, and then checks that a pull forgets it.
TEST_F(BookListsTest, PagesRunToAnEmptyPageAndAPullStartsAgain) {
    const qint64 author = markBook(QStringLiteral("author"), 1, 2);
    markBook(QStringLiteral("author"), 2, 2);
    markBook(QStringLiteral("author"), 3, 2);
    auto* page = new HadReadBookListVC(user(author));
    // Set before the page is put into Shown, because showing it sends the first request and that
    // request must already carry the small page size.
    page->setPageCount(2);
    Shown<HadReadBookListVC> shown(page);
    ASSERT_TRUE(shown.answered());
    ASSERT_EQ(shown.page->books().size(), 2);
    auto* more = platform::InfiniteScroll::of(shown.table());

    // What one scroll to the bottom must lead to. A short page does not end the list: page 2
    // brings one book of a possible two and noMore stays false. Only the empty page 3 sets it, and
    // curPage then stays at 2, the last page that had books.
    struct Step {
        qint64 askedPage;
        qsizetype books;
        qint64 curPage;
        bool noMore;
    };
    // The third page is empty: nothing more is asked until a pull.
    for (const Step& step : {Step{2, 3, 2, false}, Step{3, 3, 2, true}}) {
        more->triggerInfiniteScrolling();
        EXPECT_EQ(shown.page->request()->parameters().value(QStringLiteral("page")).toLongLong(),
                  step.askedPage);
        ASSERT_TRUE(shown.answered());
        EXPECT_EQ(shown.page->books().size(), step.books) << step.askedPage;
        EXPECT_EQ(shown.page->curPage(), step.curPage) << step.askedPage;
        EXPECT_EQ(shown.page->noMoreToLoad(), step.noMore) << step.askedPage;
    }
    EXPECT_EQ(shown.table()->numberOfRows(0), 3);
    // Taken after the end was reached, so any further request would raise the count above this
    // number.
    const int asked = requestsTo(kMarkPath);
    more->triggerInfiniteScrolling();
    // The test clock moves in steps of 50 ms. After 200 ms the spinner must still run, after 400
    // ms it must have stopped; the 0.3 s stop lies between the two checks.
    communitybooks::settle(200);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Loading);
    communitybooks::settle(200);
    EXPECT_NE(more->state(), platform::InfiniteScroll::State::Loading) << "stopped after 0.3 s";
    EXPECT_EQ(requestsTo(kMarkPath), asked);

    // The pull starts over at page 1: the three books are replaced by the first two, not extended
    // to five, and the next scroll asks for page 2 again.
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    EXPECT_FALSE(shown.page->noMoreToLoad());
    EXPECT_EQ(shown.page->books().size(), 2);
    more->triggerInfiniteScrolling();
    EXPECT_EQ(shown.page->request()->parameters().value(QStringLiteral("page")).toLongLong(), 2);
    ASSERT_TRUE(shown.answered());
}

// Compares request pointers: if the page had sent a new request, request() would return a
// different object. Both a repeated page and an earlier page are tried while another one is
// loading.
TEST_F(BookListsTest, APageOnItsWayIsNotAskedAgainNorAnEarlierOne) {
    const qint64 author = markBook(QStringLiteral("author"), 1, 2);
    // The first page's reply waits until released, so it is surely still on its way.
    ASSERT_TRUE(server_.queueFault(
        {{QStringLiteral("path"), kMarkPath}, {QStringLiteral("kind"), QStringLiteral("hold")}}));
    Shown<HadReadBookListVC> shown(new HadReadBookListVC(user(author)));
    ASSERT_NE(shown.page->request(), nullptr);
    // Holding a shared_ptr keeps the first request alive, so a new request cannot turn up at the
    // same address and make the comparison below pass by accident.
    const std::shared_ptr<RXRequest> first = shown.page->request();
    ASSERT_TRUE(first->isRunning());
    platform::PullToRefresh::of(shown.table())->triggerRefresh();
    EXPECT_EQ(shown.page->request(), first) << "page 1 while page 1 loads";
    // Releasing is tried again until at least one reply was let go, because the request may not
    // have reached the server on the first attempt.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server_.releaseHeld() > 0; }, 10000));
    ASSERT_TRUE(shown.answered());
    // The argument is the number of the page to ask for, not a count of pages. Page 3 is asked
    // directly here although the list holds only one book.
    shown.page->updatePageCount(3);
    const std::shared_ptr<RXRequest> third = shown.page->request();
    shown.page->updatePageCount(2);
    EXPECT_EQ(shown.page->request(), third) << "page 2 while page 3 loads";
    ASSERT_TRUE(shown.answered());
}

TEST_F(BookListsTest, EmptyListsShowTheirViews) {
    const qint64 nobody = markBook(QStringLiteral("nobody"), 1, 2);
    // Takes the mark away again, which markBook cannot do. Marking first is what makes the user
    // exist: the lists of an unknown user are refused with code 1, while this test needs a known
    // user with nothing in the lists.
    server_.hook("POST", QStringLiteral("/mark-books"),
                 {{QStringLiteral("user_name"), QStringLiteral("nobody")},
                  {QStringLiteral("book_id"), QStringLiteral("1")},
                  {QStringLiteral("mark"), QStringLiteral("2")},
                  {QStringLiteral("unmark"), QStringLiteral("1")}});
    // The common base class lets one loop run all three lists. An empty title means the title is
    // not checked; an empty button text means the button must be hidden.
    struct Case {
        BookListViewVC* page;
        QString title;
        QString text;
        QString button;
    };
    const Case cases[] = {
        {new HadReadBookListVC(user(nobody)), QString(), utf8("\n还没有阅读记录"), QString()},
        {new WisthReadBookListVC(user(nobody)), QString(), utf8("还没有喜欢的书籍"),
         utf8("去书城逛逛吧")},
        {new NotesSortedByBookVC(user(nobody)), utf8("暂无笔记"),
         utf8("阅读时长按以选中文字可添加笔记"), utf8("去社区逛逛吧")},
    };
    for (const Case& c : cases) {
        Shown<BookListViewVC> shown(c.page);
        ASSERT_TRUE(shown.answered());
        EXPECT_TRUE(shown.page->books().isEmpty());
        // The empty view is the footer of section 0 and fills the whole table. A missing height
        // counts as 0 and so does not match a table that has a height.
        EXPECT_EQ(shown.page->heightForFooter(shown.table(), 0).value_or(0),
                  shown.table()->bounds().height());
        auto* empty = qobject_cast<ResultSectionView*>(shown.page->viewForFooter(shown.table(), 0));
        ASSERT_NE(empty, nullptr) << c.text.toStdString();
        EXPECT_EQ(empty->descriptionLb()->text(), c.text);
        if (!c.title.isEmpty()) {
            EXPECT_EQ(empty->titleLb()->text(), c.title);
        }
        EXPECT_EQ(empty->redBtn()->isHidden(), c.button.isEmpty());
        if (!c.button.isEmpty()) {
            EXPECT_EQ(empty->redBtn()->currentTitle(), c.button);
        }
    }
}

// Follows one wished book from its row to the detail page, then changes the wishes behind the
// hidden list and checks when the reload is sent.
TEST_F(BookListsTest, TheWishedListShowsTheBooksWordsAndReloadsAfterAWishChanged) {
    const qint64 author = markBook(QStringLiteral("author"), 5, 1);
    Shown<WisthReadBookListVC> shown(new WisthReadBookListVC(user(author)));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->title(), utf8("喜欢"));
    EXPECT_EQ(lastRequestTo(kMarkPath).value(QStringLiteral("mark")).toString(),
              QStringLiteral("1"));
    ASSERT_EQ(shown.page->books().size(), 1);
    EXPECT_FALSE(shown.page->books().at(0)->bookDescription().isEmpty());
    // The wished list uses the plain book cell. The second cast rules out the star cell of the
    // read list, however the two classes may be related.
    EXPECT_NE(qobject_cast<BSBookListTableCell*>(shown.table()->cellForRow(IndexPath(0, 0))),
              nullptr);
    EXPECT_EQ(qobject_cast<BookListStarCell*>(shown.table()->cellForRow(IndexPath(0, 0))), nullptr);
    shown.page->didSelectRow(shown.table(), IndexPath(0, 0));
    EXPECT_EQ(shown.top()->objectName(), QStringLiteral("BookSlideVC2"));
    // Lets the push run its course, so the list is really covered when the notification arrives.
    communitybooks::settle();

    // Another book wished while the detail page hides the list: the profile reloads at once,
    // the list when it shows again.
    markBook(QStringLiteral("author"), 6, 1);
    // Created before the post below, since it can only record what is sent while it exists.
    noteauthors::Posts profile(QVMsgListNeedRefershProfile);
    const int asked = requestsTo(kMarkPath);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(BookDetailHeadView::kNeedRefreshFocusedNotification));
    // While hidden, the list only notes that it is out of date. No request goes out, as the
    // unchanged count two lines further down shows.
    EXPECT_TRUE(shown.page->isNeedRefresh());
    EXPECT_EQ(profile.received.size(), 1u);
    EXPECT_EQ(requestsTo(kMarkPath), asked);
    // Showing the list again starts the reload and clears the flag at once, before the answer is
    // in. The second book is there only after the wait.
    shown.navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(shown.page->isNeedRefresh());
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->books().size(), 2);
}

TEST_F(BookListsTest, TheNotesListShowsBooksAndDocumentsAndOpensTheirJourneys) {
    // The mark is made only to get the author's id. Book 1 has no note, so it must not appear in
    // the notes list, which is expected to hold two entries: book 2 and the document.
    const qint64 author = markBook(QStringLiteral("author"), 1, 1);
    addNote(QStringLiteral("author"), {.bookId = 2});
    addNote(QStringLiteral("author"), {.bookId = 2});
    // A documentId above 0 makes addNote send the document's sign and id in place of a book id.
    // This note is stored last, so the document comes first in the list.
    addNote(QStringLiteral("author"), {.documentSign = QStringLiteral("sign-a"), .documentId = 77});
    Shown<NotesSortedByBookVC> shown(new NotesSortedByBookVC(user(author)));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(shown.page->title(), utf8("笔记"));
    ASSERT_EQ(shown.page->books().size(), 2);
    const std::shared_ptr<BookModel> document = shown.page->books().at(0);
    ASSERT_NE(document->doc(), nullptr);
    EXPECT_EQ(document->doc()->serverID(), 77);
    EXPECT_EQ(document->doc()->userID(), author);
    EXPECT_EQ(document->doc()->opfMD5(), QStringLiteral("sign-a"));
    // In this list the description holds the number of notes: one for the document, two for book
    // 2.
    EXPECT_EQ(document->bookDescription(), utf8("笔记 1"));
    EXPECT_EQ(shown.page->books().at(1)->bookID(), 2);
    EXPECT_EQ(shown.page->books().at(1)->bookDescription(), utf8("笔记 2"));

    shown.page->didSelectRow(shown.table(), IndexPath(0, 0));
    auto* journey = qobject_cast<SingleBookReadJourneyVC*>(shown.top());
    ASSERT_NE(journey, nullptr);
    EXPECT_EQ(journey->docID(), 77);
    EXPECT_EQ(journey->userID(), author);
    communitybooks::settle();

    // A note removed on the journey: the list reloads when it shows again.
    const int asked = requestsTo(kNotesPath);
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(SingleBookReadJourneyVC::kNeedRefreshNoteMineNotification));
    EXPECT_TRUE(shown.page->isNeedRefresh());
    EXPECT_EQ(requestsTo(kNotesPath), asked);
    shown.navigation->popViewControllerAnimated(false);
    EXPECT_FALSE(shown.page->isNeedRefresh());
    ASSERT_TRUE(shown.answered());
    // Exactly one more request: the notification itself sent none, and coming back to the list
    // sent one.
    EXPECT_EQ(requestsTo(kNotesPath), asked + 1);
}

TEST_F(BookListsTest, ParsedItemsFollowTheirKeys) {
    // The parser is called directly on a controller that is never shown, so no window is set up
    // and no answer is awaited.
    NotesSortedByBookVC notes(user(1));
    // The first item has a count but nothing to count for, and the last is a plain string. Both
    // are dropped, which leaves the document as the only entry.
    const QVariantList items{
        QVariantMap{{QStringLiteral("note_count"), 3}},
        QVariantMap{
            {QStringLiteral("document"),
             QVariantMap{{QStringLiteral("id"), 9}, {QStringLiteral("name"), utf8("文档")}}}},
        QVariant(QStringLiteral("not an object")),
    };
    const BookListViewVC::Books parsed = notes.parseRemoteBooks(items);
    ASSERT_EQ(parsed.size(), 1) << "an item with neither a book nor a document is skipped";
    EXPECT_EQ(parsed.at(0)->title(), utf8("文档"));
    EXPECT_TRUE(parsed.at(0)->bookDescription().isEmpty()) << "no count, no description";

    HadReadBookListVC read(user(1));
    const BookListViewVC::Books books =
        read.parseRemoteBooks({QVariantMap{{QStringLiteral("bookId"), 4}}});
    ASSERT_EQ(books.size(), 1);
    // This item has a book id but no "note_count", and the count must then read 0.
    EXPECT_EQ(books.at(0)->noteCount(), 0) << "the model's own count without \"note_count\"";
}

TEST_F(BookListsTest, TheServerRefusesBadListCalls) {
    const qint64 author = markBook(QStringLiteral("author"), 1, 2);
    // A null message means only the code is compared.
    struct Case {
        const char* path;
        QVariantMap params;
        qint64 code;
        const char* message;
    };
    // Cases that name no user run as the signed-in reader; without a login such a call is answered
    // with 3, as checked after logOut below. Here each call has one bad value, such as mark 3,
    // page 0 or an unknown user, and must give 1.
    const Case cases[] = {
        {"/mark_books", {{QStringLiteral("mark"), 3}}, 1, nullptr},
        {"/mark_books", {{QStringLiteral("mark"), 2}, {QStringLiteral("page"), 0}}, 1, nullptr},
        {"/mark_books",
         {{QStringLiteral("mark"), 2}, {QStringLiteral("page"), 100001}},
         1,
         nullptr},
        {"/mark_books",
         {{QStringLiteral("mark"), 2}, {QStringLiteral("user_id"), 987654}},
         1,
         "不存在此用户"},
        {"/users/books_notes",
         {{QStringLiteral("name"), QStringLiteral("no-such-pin")}},
         1,
         "不存在此用户"},
        {"/users/books_notes", {{QStringLiteral("count"), 101}}, 1, nullptr},
    };
    for (const Case& c : cases) {
        const communitybooks::Reply reply =
            call(RXRequest::GET, QString::fromLatin1(c.path), c.params);
        // Reply starts with code -100, so a call that is never answered fails here and does not
        // pass for a success.
        EXPECT_EQ(reply.code, c.code) << c.path;
        if (c.message) {
            EXPECT_EQ(reply.message, utf8(c.message)) << c.path;
        }
    }
    // A visitor names somebody or is asked to log in.
    logOut();
    // The two visitor calls differ only in "user_id": without it the server answers 3, with it the
    // author's one read book comes back.
    EXPECT_EQ(call(RXRequest::GET, kMarkPath, {{QStringLiteral("mark"), 2}}).code, 3);
    const communitybooks::Reply visitor =
        call(RXRequest::GET, kMarkPath,
             {{QStringLiteral("mark"), 2}, {QStringLiteral("user_id"), author}});
    EXPECT_EQ(visitor.code, 0);
    EXPECT_EQ(visitor.fields.value(QStringLiteral("books")).toList().size(), 1);
}

TEST_F(BookListsTest, SeededPeopleHaveReadAndNotedBooks) {
    // 2001: the first seeded community person.
    const communitybooks::Reply read =
        call(RXRequest::GET, kMarkPath,
             {{QStringLiteral("mark"), 2}, {QStringLiteral("user_id"), 2001}});
    ASSERT_EQ(read.code, 0);
    // This number, like the two books and four notes below, comes from the server's seed data and
    // has to change along with it.
    EXPECT_EQ(read.fields.value(QStringLiteral("books")).toList().size(), 3);
    const communitybooks::Reply noted =
        call(RXRequest::GET, kNotesPath, {{QStringLiteral("user_id"), 2001}});
    ASSERT_EQ(noted.code, 0);
    const QVariantList books = noted.fields.value(QStringLiteral("book_notes")).toList();
    ASSERT_EQ(books.size(), 2);
    // The counts are added up over both books, so the check holds however the four notes are
    // spread between them.
    qint64 notes = 0;
    for (const QVariant& book : books) {
        notes += book.toMap().value(QStringLiteral("note_count")).toLongLong();
    }
    EXPECT_EQ(notes, 4) << "the private note is not counted for another reader";
}

} // namespace

} // namespace booklisttest
