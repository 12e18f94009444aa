// The 《book》 picker: the recent mentions and the books being read (pages from the local
// database, the empty state and its spinner), the store search against the store server (pages,
// a new word from page 1, blanks, a late answer after clearing, nothing found and the
// missing-book form filled with the search), picks (the delegate, what is remembered, the pop),
// the close item of a picker that cannot go back, and the failures by code.

#include "tests/community/mention/MentionPickerTestSupport.h"

#include "src/app/ScreenFactory.h"
#include "src/community/posts/InsertMentionBookViewController.h"
#include "src/data/KQDatabase.h"
#include "src/data/KQDatabaseQueue.h"
#include "src/data/RXDBManager.h"
#include "src/store/LackBookRegistrationVC.h"
#include "src/store/SearchResultDAO.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

#include <algorithm>
#include <string>

namespace mentionbookpickertest {

namespace {

using liststest::Device;
using liststest::hudText;
using liststest::settle;
using liststest::utf8;
using mentionpickertest::Picks;
using mentionpickertest::Stage;
using mentionpickertest::type;
using platform::IndexPath;
using Picker = InsertMentionBookViewController;

// Sets an id and a title and nothing else. That is enough for the recent list, which the tests
// compare by id.
std::shared_ptr<BookModel> mentionedBook(qint64 id) {
    auto book = std::make_shared<BookModel>();
    book->setBookID(id);
    book->setTitle(QStringLiteral("Mentioned %1").arg(id));
    return book;
}

// Comparing ids instead of shared pointers checks both membership and order, so {102, 101} and
// {101, 102} count as different lists.
QList<qint64> idsOf(const Picker::Books& books) {
    return mentionpickertest::idsOf(books, &BookModel::bookID);
}

class BookPicker : public mentionpickertest::PickerTest {
protected:
    // The sign-in has to come before reading(), because reading() files its rows under whatever
    // UserPinProvider::current() returns at that moment.
    void SetUp() override {
        mentionpickertest::PickerTest::SetUp();
        signIn(name(QStringLiteral("reader")));
    }
    // A picker made through the app's factory entry, telling `picks`.
    Picker* make(bool canGoBack = true) {
        return mentionpickertest::picker<Picker>(
            ScreenFactory::shared().makeInsertMentionBookViewController(canGoBack, &picks_));
    }
    // `count` e-books the reader has been reading, ids 1…count, the highest read last.
    void reading(int count) {
        // One pin goes into both the book and its progress row, so the two belong to the same
        // reader.
        const QString pin = UserPinProvider::current();
        for (qint64 id = 1; id <= count; ++id) {
            auto book = std::make_shared<BookModel>();
            book->setBookID(id);
            book->setUserPin(pin);
            book->setTitle(QStringLiteral("Reading %1").arg(id));
            book->setBookFormat(BookModel::FormatEPUB);
            RXDBManager::sharedInstance().saveBook(book, false);
            // The progress row is inserted by hand to control update_time. It is 1000 + id, so
            // with 25 books id 25 gets 1025 and counts as read last, while id 1 gets 1001 and is
            // the oldest.
            RXDBManager::sharedInstance().dbQueue()->inDatabase([&](KQDatabase& db) {
                // An ASSERT inside a lambda returns from the lambda alone. A failed insert marks
                // the test as failed, but the loop goes on with the next book.
                ASSERT_TRUE(db.executeUpdate(
                    QStringLiteral("INSERT INTO ebookprogress (book_id, user_pin, update_time) "
                                   "VALUES (?, ?, ?)"),
                    {id, pin, 1000.0 + id}));
            });
        }
    }
    // Books "<word> 1…" in the store.
    void addStoreBooks(const QString& word, int count) {
        // Numbering starts at 1 with no padding, and the search test depends on it: of 45 titles,
        // "<word> 4" is contained in number 4 and in 40 to 45.
        for (int at = 1; at <= count; ++at) {
            const auto reply =
                server().hook("POST", QStringLiteral("/catalogue/books"),
                              {{QStringLiteral("title"), QStringLiteral("%1 %2").arg(word).arg(at)},
                               {QStringLiteral("author"), QStringLiteral("A")}});
            // Leaves this helper on the first refusal, with the server's reply in the message. The
            // calling test still runs on.
            ASSERT_TRUE(reply.ok()) << reply.body.toStdString();
        }
    }
    // Waits for the running search to end. A picker without a search DAO counts as idle, so the
    // call is also usable in browse mode. The result is taken before the extra settle(), and false
    // means the wait ran out.
    bool idle(Picker* picker) {
        const bool done = testsupport::waitUntil(
            [picker] {
                return !picker->searchResultDAO() || !picker->searchResultDAO()->loadingData();
            },
            15000);
        settle();
        return done;
    }
    // The replies the server holds now.
    int held() const {
        // Asks the server itself, so a test can tell that a request has arrived there and not
        // merely been sent. An absent field reads as 0.
        return server()
            .hook("GET", QStringLiteral("/held"))
            .json.value(QStringLiteral("held"))
            .toInt();
    }
    // Starts the load that reaching the end of the table would start, then waits. The result of
    // idle() is not passed on, so a load that hangs shows up in the caller's next expectation.
    void scrollOn(Picker* picker) {
        platform::InfiniteScroll::of(picker->tableView())->triggerInfiniteScrolling();
        idle(picker);
    }
    // Collects one field from each logged search request, in log order. Values are compared as
    // text, so page 1 reads "1", and a request without the field gives an empty string.
    QStringList asked(const char* key) {
        QStringList found;
        for (const QVariantMap& body : gatewayCalls(SearchResultDAO::kSearchFunctionId)) {
            found << body.value(QString::fromLatin1(key)).toString();
        }
        return found;
    }

    // Belongs to the fixture, so it outlives the pickers and stages made in a test body, and it
    // gathers the picks of several pickers in one test.
    Picks picks_;
};

} // namespace

TEST_F(BookPicker, ListsRecentMentionsAndTheBooksBeingReadAPageAtATime) {
    // Five more than a page of 20, so the first page holds ids 6 to 25 and the second ids 1 to 5.
    reading(25);
    for (qint64 id : {101, 102}) {
        // 101 is stored first and 102 second. The list shows the newest mention first, hence 102,
        // 101 below.
        RXDBManager::sharedInstance().addRecentMentionZOZuru(mentionedBook(id));
    }
    Picker* picker = make();
    Stage stage(picker);
    EXPECT_EQ(picker->title(), QStringLiteral("Select a book"));
    platform::TableView* table = picker->tableView();
    EXPECT_EQ(idsOf(picker->recentMentionedBooks()), (QList<qint64>{102, 101}));
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(picker->titleForHeader(table, 0), QStringLiteral("Recent mentions:"));
    EXPECT_EQ(picker->titleForHeader(table, 1), utf8("最近在读图书："));
    EXPECT_EQ(table->numberOfRows(1), 20);
    // Sorted so that the check does not depend on the display order. Twenty different ids out of 1
    // to 25 whose lowest is 6 can be no others than 6 to 25.
    QList<qint64> firstPage = idsOf(picker->candidateBooks());
    std::sort(firstPage.begin(), firstPage.end());
    EXPECT_EQ(firstPage.front(), 6) << "the twenty read last: 6 to 25";
    EXPECT_EQ(picker->emptyStateView(), nullptr);
    EXPECT_NE(picker->navigationItem()->leftBarButtonItem(), nullptr) << "pushed: a back item";

    // The second page brings the remaining five, 20 + 5 = 25, and moves the page to 2. The scroll
    // after it finds nothing and must leave both numbers alone.
    scrollOn(picker);
    EXPECT_EQ(table->numberOfRows(1), 25);
    EXPECT_EQ(picker->curPageInCurrReading(), 2);
    scrollOn(picker);
    EXPECT_EQ(table->numberOfRows(1), 25);
    EXPECT_EQ(picker->curPageInCurrReading(), 2) << "an empty page keeps the page";
    // Browsing reads the local database, so scrolling through it must not reach the search
    // function on the server.
    EXPECT_TRUE(gatewayCalls(SearchResultDAO::kSearchFunctionId).isEmpty());
}

TEST_F(BookPicker, WithoutReadingTheEmptyStateShowsAndTheSpinnerStopsHalfASecondLater) {
    Picker* picker = make();
    Stage stage(picker);
    platform::TableView* table = picker->tableView();
    EXPECT_EQ(table->numberOfRows(0), 0);
    EXPECT_EQ(picker->titleForHeader(table, 0), QString()) << "no recent mentions, no header";
    EXPECT_EQ(picker->titleForHeader(table, 1), utf8("最近在读图书："));
    // Layout is forced before the empty state is read, so the checks do not depend on when the
    // next layout pass would have run.
    table->layoutIfNeeded();
    ResultSectionView* empty = picker->emptyStateView();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), utf8("\n您目前还没有阅读过任何图书"));
    // With nothing read there is no search to register, so the button stays hidden. The search
    // that finds nothing shows it.
    EXPECT_TRUE(empty->redBtn()->isHidden());
    // The footer height follows the table: one 600 high would give 536.
    EXPECT_EQ(picker->heightForFooter(table, 1), table->bounds().height() - 64);

    // The state is looked at after 450 and again after 550 in all, on either side of the half
    // second for which the spinner keeps turning even though there is nothing to load.
    auto* more = platform::InfiniteScroll::of(table);
    more->triggerInfiniteScrolling();
    settle(450);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Loading);
    settle(100);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Stopped);
}

TEST_F(BookPicker, SearchPagesOnAndANewWordAsksForItsFirstPage) {
    const QString word = name("Mention");
    // 45 books make pages of 20, 20 and 5, so the last page is a short one.
    addStoreBooks(word, 45);
    Picker* picker = make();
    Stage stage(picker);
    // Adding the books and opening the picker may have left entries in the log. Clearing it here
    // lets asked() list the searches below from the first one.
    server().clearRequestLog();

    type(picker, word);
    EXPECT_FALSE(picker->isDisplayingSearchResults()) << "the browse lists stay until the answer";
    ASSERT_TRUE(idle(picker));
    ASSERT_TRUE(picker->isDisplayingSearchResults());
    platform::TableView* table = picker->tableView();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 20);
    EXPECT_EQ(picker->titleForHeader(table, 0), QStringLiteral("Search %1 results:").arg(word));
    // Two scrolls take the rows from 20 to 40 and then to 45. The third one sends no request, as
    // the page list checked further down shows 1, 2, 3 and then the new word's 1.
    scrollOn(picker);
    scrollOn(picker);
    EXPECT_EQ(table->numberOfRows(0), 45);
    scrollOn(picker);
    EXPECT_EQ(picker->searchResultDAO()->currentPage(), 3) << "no page after the last";

    // The longer word matches as part of a title, and its seven hits fit on one page.
    const QString other = word + QStringLiteral(" 4");
    type(picker, other);
    ASSERT_TRUE(idle(picker));
    // The last "1" is the point of this check: a new word must not go on from page 3 of the word
    // before it.
    EXPECT_EQ(asked("currentPage"), (QStringList{"1", "2", "3", "1"}));
    EXPECT_EQ(asked("searchPaperBook").last(), QStringLiteral("0"));
    EXPECT_EQ(idsOf(picker->searchResults()).size(), 7) << "4 and 40–45";

    // Blanks go back to the browse lists without a request.
    const int sent = gatewayCalls(SearchResultDAO::kSearchFunctionId).size();
    // The first blank leaves the search results and the others arrive when the browse lists are
    // already back. Both must end with two sections.
    for (const char* blank : {" ", "\n\t", ""}) {
        type(picker, QString::fromLatin1(blank));
        EXPECT_FALSE(picker->isDisplayingSearchResults());
        EXPECT_EQ(table->numberOfSections(), 2);
    }
    // The search button is a second way into a search besides typing, so it needs its own blank
    // check. The pause gives an unwanted request time to reach the log before the count is
    // compared.
    picker->searchBar()->setText(QStringLiteral("  "));
    picker->searchBarSearchButtonClicked(picker->searchBar());
    settle(100);
    EXPECT_EQ(gatewayCalls(SearchResultDAO::kSearchFunctionId).size(), sent);
}

TEST_F(BookPicker, AnAnswerArrivingAfterTheFieldWasClearedIsDropped) {
    const QString word = name("Late");
    addStoreBooks(word, 3);
    reading(2);
    Picker* picker = make();
    Stage stage(picker);
    // Queued before typing, since the fault has to be waiting when the search reaches the server.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                     {QStringLiteral("kind"), QStringLiteral("hold")}}));
    type(picker, word);
    // Clearing the field before the request has reached the server would test a different case, so
    // the test waits until the reply is really being held.
    ASSERT_TRUE(testsupport::waitUntil([&] { return held() == 1; }, 15000));
    type(picker, QString());
    // A count of 1 confirms that the answer was still outstanding when the field was cleared.
    EXPECT_EQ(server().releaseHeld(), 1);
    // A dropped answer changes nothing that could be waited for, so a fixed pause gives it time to
    // arrive.
    settle(500);
    EXPECT_FALSE(picker->isDisplayingSearchResults());
    EXPECT_TRUE(picker->searchResults().empty());
    EXPECT_EQ(picker->tableView()->numberOfRows(1), 2);
}

class BookPickerOnDevices : public BookPicker, public ::testing::WithParamInterface<const char*> {};

// The parameter doubles as the test name's suffix, so a failure tells which device it happened on.
INSTANTIATE_TEST_SUITE_P(Devices, BookPickerOnDevices, ::testing::Values("phone", "tablet"),
                         [](const auto& info) { return std::string(info.param); });

TEST_P(BookPickerOnDevices, NothingFoundOffersTheMissingBookFormFilledWithTheSearch) {
    // Declared ahead of the picker and the stage, so the device is chosen before any screen is
    // built, and the stage is destroyed before it.
    Device device(GetParam());
    const QString word = name("Nowhere");
    Picker* picker = make();
    Stage stage(picker);
    type(picker, word);
    ASSERT_TRUE(idle(picker));
    ASSERT_TRUE(picker->isDisplayingSearchResults());
    EXPECT_EQ(picker->tableView()->numberOfRows(0), 0);
    EXPECT_EQ(picker->titleForHeader(picker->tableView(), 0), QString());
    picker->tableView()->layoutIfNeeded();
    ResultSectionView* empty = picker->emptyStateView();
    ASSERT_NE(empty, nullptr);
    EXPECT_EQ(empty->descriptionLb()->text(), utf8("\n书城暂无您搜索的书籍\n试试缺书登记吧～"));
    ASSERT_FALSE(empty->redBtn()->isHidden());
    EXPECT_EQ(empty->redBtn()->titleForState(platform::Control::StateNormal), utf8("缺书登记"));

    // Fires the button's own action, so the link from the button to the form is tested as well as
    // the form.
    empty->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    settle(1000);
    // Wrapped in a QByteArray to compare the text; a plain == on the parameter would compare
    // pointers.
    const bool tablet = QByteArray(GetParam()) == "tablet";
    platform::ViewController* form = nullptr;
    // On a tablet the form is the stage's top screen. On a phone it comes inside a navigation
    // controller presented over the picker as a form sheet, so it has to be unwrapped first.
    if (tablet) {
        form = stage.top();
    } else {
        auto* presented =
            qobject_cast<platform::NavigationController*>(picker->presentedViewController());
        ASSERT_NE(presented, nullptr);
        EXPECT_EQ(presented->modalPresentationStyle(),
                  platform::ViewController::ModalPresentationStyle::FormSheet);
        form = presented->topViewController();
    }
    // The cast gives null for any other class, so the assertion below also proves which screen
    // opened.
    auto* registration = qobject_cast<LackBookRegistrationVC*>(form);
    ASSERT_NE(registration, nullptr);
    EXPECT_EQ(registration->keyword(), word);
    EXPECT_EQ(registration->bookName(), word.trimmed());
}

TEST_F(BookPicker, PicksTellTheDelegateRememberAndPop) {
    const QString word = name("Pick");
    addStoreBooks(word, 1);
    reading(1);
    for (qint64 id = 201; id <= 203; ++id) {
        RXDBManager::sharedInstance().addRecentMentionZOZuru(mentionedBook(id));
    }
    RXDBManager& db = RXDBManager::sharedInstance();
    {
        // A recent book: handed on, the recent list unchanged.
        Picker* picker = make();
        Stage stage(picker);
        // The list reads 203, 202, 201, so row 2 is the oldest mention. Picking it must not move
        // it to the front.
        picker->didSelectRow(picker->tableView(), IndexPath(0, 2));
        settle(500);
        ASSERT_EQ(picks_.books.size(), 1u);
        EXPECT_EQ(picks_.books.back()->bookID(), 201);
        EXPECT_EQ(idsOf(db.cachedRecentMentionBooks()), (QList<qint64>{203, 202, 201}));
        EXPECT_FALSE(stage.pickerOnTop()) << "popped";
    }
    {
        // A book being read: a copy goes first into the recent list.
        Picker* picker = make();
        Stage stage(picker);
        // Taken before the pick, because the picker is popped by it. Holding the pointer lets the
        // test check below that the delegate received this very object while the recent list
        // stored another one.
        const std::shared_ptr<BookModel> read = picker->candidateBooks().front();
        picker->didSelectRow(picker->tableView(), IndexPath(1, 0));
        settle(500);
        EXPECT_EQ(picks_.books.back(), read);
        const auto recent = db.cachedRecentMentionBooks();
        EXPECT_EQ(idsOf(recent), (QList<qint64>{1, 203, 202, 201}));
        EXPECT_NE(recent.front(), read) << "a copy";
    }
    {
        // A search result: first in the list, the oldest of four dropped.
        Picker* picker = make();
        Stage stage(picker);
        type(picker, word);
        ASSERT_TRUE(idle(picker));
        ASSERT_EQ(picker->searchResults().size(), 1u);
        // The server gives out this id, so the test has to read it from the result instead of
        // expecting a fixed number.
        const qint64 found = picker->searchResults().front()->bookID();
        picker->didSelectRow(picker->tableView(), IndexPath(0, 0));
        settle(500);
        EXPECT_EQ(picks_.books.back()->bookID(), found);
        // The list was 1, 203, 202, 201. The found book goes in front and 201 falls off the end,
        // which keeps four.
        EXPECT_EQ(idsOf(db.cachedRecentMentionBooks()), (QList<qint64>{found, 1, 203, 202}));
    }
}

TEST_F(BookPicker, APickerThatCannotGoBackLeavesClosingToTheDelegate) {
    Picker* picker = make(false);
    EXPECT_FALSE(picker->canGoBack());
    Stage stage(picker, true);
    ASSERT_NE(picker->navigationItem()->leftBarButtonItem(), nullptr) << "a close item";
    // Calls the closing step directly. One close request is counted and the picker stays on top,
    // so whoever opened it has to take it away.
    picker->dismiss();
    settle(500);
    EXPECT_EQ(picks_.closeRequests, 1);
    EXPECT_TRUE(stage.pickerOnTop());

    // At the root of its navigation a picker that can go back has no left item.
    Picker* root = make(true);
    Stage rootStage(root, true);
    // There is nothing below it to go back to, and the close item belongs to a picker made with
    // canGoBack false.
    EXPECT_EQ(root->navigationItem()->leftBarButtonItem(), nullptr);
}

TEST_F(BookPicker, FailedSearchesShowTheirMessageByCode) {
    struct Case {
        const char* code;
        const char* shown; // "" nothing
    };
    // Code 51 has a message of its own, while 7 stands for a code that fails silently. Everything
    // else checked below must be the same for both.
    const Case cases[] = {{"51", "搜索书籍失败"}, {"7", ""}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.code);
        Picker* picker = make();
        Stage stage(picker);
        ASSERT_TRUE(
            server().queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                 {QStringLiteral("kind"), QStringLiteral("code")},
                                 {QStringLiteral("code"), QString::fromLatin1(c.code)}}));
        // The field gets the focus first; otherwise the check that it has lost it would pass
        // without the picker doing anything.
        picker->searchBar()->becomeFirstResponder();
        type(picker, name("Failing"));
        ASSERT_TRUE(idle(picker));
        EXPECT_EQ(hudText(), utf8(c.shown));
        // The picker changes to the results when an answer comes, so a failed search leaves the
        // browse lists where they were.
        EXPECT_FALSE(picker->isDisplayingSearchResults());
        EXPECT_FALSE(picker->searchBar()->isFirstResponder()) << "the keyboard goes";
        EXPECT_EQ(platform::InfiniteScroll::of(picker->tableView())->state(),
                  platform::InfiniteScroll::State::Stopped);
    }
}

} // namespace mentionbookpickertest
