// The borrowed-books screen against the store server on loopback and the real database: each
// segment loads only when shown, the loan texts of the rows, the empty state and its way to the
// store, what a download tap does for each way the reader may hold the book, download events
// and failure messages, a login, a closed detail page, a row tap, and the shelf menu's factory.

#include "tests/library/BorrowYunPanSupport.h"

#include "tests/data/DataTestSupport.h"

#include "src/account/AccountScreenFactory.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/controller/bookshelf/LocalBooksVC.h"
#include "src/data/RXDBManager.h"
#include "src/download/DownloadAssistant.h"
#include "src/download/DownloadEvents.h"
#include "src/download/DownloadMessageHandler.h"
#include "src/download/ZODOdevDownloadTask.h"
#include "src/library/BorrowBooksVC.h"
#include "src/library/BoughtBookOneColCell.h"
#include "src/library/YunPanVC.h"
#include "src/util/QEBConstants.h"

#include "platform/components/PullToRefresh.h"
#include "platform/views/BarButtonItem.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/TableView.h"

namespace borrowbooksvctest {

namespace {

using librarytest::settle;
using librarytest::text;
using librarytest::until;
using platform::IndexPath;
using ShownBorrow = librarytest::Shown<BorrowBooksVC>;

// These names are used both to count the screen's requests through calls() and to pick the request
// a queued fault applies to, so they must match the function names the screen sends.
const QString kBuyBorrow = QStringLiteral("getBuyBorrowEbooks");
const QString kStoreBorrow = QStringLiteral("myBorrowBookList");

// The waits are kept apart per segment because each list has its own request and its own end flag.
// Loans are set up through the server's test hooks, not through the screen, so a test controls
// exactly what each reader holds.
class BorrowBooksVCTest : public librarytest::ScreenTest {
protected:
    // Returns what until() reports, so callers assert it; otherwise a test would go on to look at
    // rows that never arrived.
    static bool userAnswered(ShownBorrow& shown) {
        return until([&] { return shown.screen->isBuyBorrowRequestEnd(); });
    }
    static bool storeAnswered(ShownBorrow& shown) {
        return until([&] { return shown.screen->isStoreBorrowRequestEnd(); });
    }
    // Sets the index and then calls the change handler directly, so the switch does not depend on
    // the control reporting a change made in code. The settle() lets the work this starts run
    // before the caller looks at the tables.
    static void select(ShownBorrow& shown, qint64 index) {
        shown.screen->segmentControl()->setSelectedIndex(index);
        shown.screen->onSegmentValueChanged(shown.screen->segmentControl());
        settle();
    }
    // The table is laid out first so that cells exist for the current rows. The result is null
    // when there is no cell at the index or it is of another class, so callers that expect a row
    // must check it.
    static BoughtBookOneColCell* row(platform::TableView* table, int index) {
        table->layoutIfNeeded();
        return qobject_cast<BoughtBookOneColCell*>(table->cellForRow(IndexPath(0, index)));
    }
    // A missing cell adds an empty string instead of being skipped. The list keeps one entry per
    // row, and a comparison fails at the row that is wrong.
    static QStringList detailTexts(platform::TableView* table) {
        QStringList texts;
        for (int index = 0; index < table->numberOfRows(0); ++index) {
            BoughtBookOneColCell* cell = row(table, index);
            texts << (cell ? cell->detailLbl()->text() : QString());
        }
        return texts;
    }
    // `endsIn` is in seconds from now, and a negative value makes a loan that has already ended. A
    // failed ASSERT leaves only this helper, not the test that called it.
    void lendFromStore(const QString& user, qint64 bookID, qint64 endsIn) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/store"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("book_ids"), QString::number(bookID)},
                               {QStringLiteral("ends_in"), QString::number(endsIn)}})
                        .ok());
    }
    // Unlike the store hook, this one takes a single book and counts the time left in hours.
    void lendFromReader(const QString& user, qint64 bookID, int hoursLeft) {
        ASSERT_TRUE(server_
                        .hook("POST", QStringLiteral("/borrow/user"),
                              {{QStringLiteral("user_name"), user},
                               {QStringLiteral("book_id"), QString::number(bookID)},
                               {QStringLiteral("hours_left"), QString::number(hoursLeft)}})
                        .ok());
    }
};

TEST_F(BorrowBooksVCTest, EachSegmentLoadsWhenShownAndItsRowsTellTheTimeLeft) {
    const QString reader = QStringLiteral("loanreader");
    logIn(reader);
    // The loans cover each text the rows can show here: 10 * 3600 seconds reads as 10 hours left,
    // -60 as ended, 1800 (half an hour) as about to end, and the reader's loan of 72 hours as 3
    // days.
    lendFromStore(reader, 1, 10 * 3600);
    lendFromStore(reader, 2, -60);
    lendFromReader(reader, 3, 72);
    lendFromStore(reader, 4, 1800);
    // Cleared after the login and the loans but before the screen is made, so calls() counts only
    // what the screen itself asks for.
    ASSERT_TRUE(server_.clearRequestLog());

    ShownBorrow shown;
    BorrowBooksVC& screen = *shown.screen;
    EXPECT_EQ(screen.title(), text("借阅"));
    EXPECT_EQ(screen.navigationItem()->titleView(), screen.segmentControl());
    EXPECT_EQ(screen.segmentControl()->frame().size(), QSizeF(200, 44));
    ASSERT_TRUE(userAnswered(shown));
    EXPECT_EQ(calls(kBuyBorrow), 1);
    EXPECT_EQ(calls(kStoreBorrow), 0) << "a segment never shown is never loaded";
    EXPECT_FALSE(screen.userBuyBorrowTableView()->isHidden());
    EXPECT_TRUE(screen.userStoreBorrowTableView()->isHidden());
    EXPECT_GE(screen.userBuyBorrowTableView()->contentInset().bottom, 52);
    ASSERT_EQ(screen.allUserBuyBorrowBooks().size(), 1);
    EXPECT_EQ(screen.allUserBuyBorrowBooks()[0]->bookSource(), BookModel::SourceBuyBorrow);
    EXPECT_EQ(detailTexts(screen.userBuyBorrowTableView()), QStringList{text("还可借阅3 天")});

    // This is the first time the store segment is shown, so this step must send its one request;
    // the tables then swap their hidden flags.
    select(shown, BorrowBooksVC::UserStoreBorrowSegment);
    ASSERT_TRUE(storeAnswered(shown));
    EXPECT_TRUE(screen.userBuyBorrowTableView()->isHidden());
    EXPECT_FALSE(screen.userStoreBorrowTableView()->isHidden());
    EXPECT_EQ(calls(kStoreBorrow), 1);
    // The rows come in the order 1, 2, 4. Book 3 is missing because it was lent by a reader and
    // belongs to the other segment.
    EXPECT_EQ(detailTexts(screen.userStoreBorrowTableView()),
              (QStringList{text("还剩10 小时"), text("到期"), text("马上到期")}));
    BoughtBookOneColCell* first = row(screen.userStoreBorrowTableView(), 0);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(first->reuseIdentifier(), QStringLiteral("bookOneColCell+1"));
    EXPECT_EQ(first->frame().height(), BookOneColCell::cellHeight());
    EXPECT_FALSE(first->downloadBtn()->isHidden());
    // The download state is keyed by book id and keeps the indexes of the rows showing that book:
    // book 1 sits in row 0, so the set is {0}.
    EXPECT_EQ(screen.userStoreBorrowDownloadDic().at(1).nonSearchIndexes(), std::set<int>{0});

    // Back to a segment with rows: nothing is asked again; another index changes nothing.
    select(shown, BorrowBooksVC::UserBuyBorrowSegment);
    // 5 matches neither segment. The buyer's table selected just before must stay visible, and the
    // request count must still be the 1 from the first load.
    select(shown, 5);
    EXPECT_EQ(calls(kBuyBorrow), 1);
    EXPECT_FALSE(screen.userBuyBorrowTableView()->isHidden());
}

TEST_F(BorrowBooksVCTest, AnEmptySegmentShowsItsEmptyStateAfterItsAnswerAndLeadsToTheStore) {
    logIn(QStringLiteral("phoneuser"));
    // Queued before the screen is made, because the screen asks for this list as soon as it is
    // shown. The held reply gives the test a stable moment in which the request is out but
    // unanswered.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), kBuyBorrow},
                                    {QStringLiteral("kind"), QStringLiteral("hold")}}));
    ShownBorrow shown;
    BorrowBooksVC& screen = *shown.screen;
    platform::TableView* table = screen.userBuyBorrowTableView();
    // Waits until the server really holds the request. Without this, releaseHeld() could run
    // before the request arrived and would not return 1.
    ASSERT_TRUE(until([&] {
        return server_.hook("GET", QStringLiteral("/held"))
                   .json.value(QStringLiteral("held"))
                   .toInt() == 1;
    }));
    EXPECT_EQ(screen.heightForFooter(table, 0), 0.0) << "nothing before the first answer";
    EXPECT_EQ(server_.releaseHeld(), 1);
    ASSERT_TRUE(userAnswered(shown));
    // With no rows, the footer takes the full height of the view, so the empty state fills the
    // screen. Before the answer it was 0, which keeps "nothing borrowed" from showing while the
    // list is still loading.
    EXPECT_EQ(screen.heightForFooter(table, 0), screen.view()->bounds().height());
    auto* empty = qobject_cast<ResultSectionView*>(screen.viewForFooter(table, 0));
    ASSERT_NE(empty, nullptr);
    EXPECT_FALSE(empty->isHidden());
    EXPECT_EQ(empty->descriptionLb()->text(), text("\n您还没借阅过书籍，快去书城挑选借书吧～"));
    EXPECT_EQ(empty->redBtn()->currentTitle(), text("去书城"));

    // A failed first answer of the other segment shows its empty state too, without a message.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), kStoreBorrow},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("-1")}}));
    select(shown, BorrowBooksVC::UserStoreBorrowSegment);
    ASSERT_TRUE(storeAnswered(shown));
    EXPECT_GT(screen.heightForFooter(screen.userStoreBorrowTableView(), 0), 0.0);
    // The failure is told by the empty state alone; a text here would mean the screen had also
    // raised a message.
    EXPECT_EQ(librarytest::hudText(), QString());

    // "去书城": back to the root at once, the store tab 0.3 s later.
    platform::ViewController* pushed = new platform::ViewController();
    // The stack becomes the shown screen, a plain controller, then this second borrow screen. With
    // something in between, going back to the root differs from going back one step.
    auto* top = new BorrowBooksVC();
    shown.navigation->pushViewController(pushed, false);
    shown.navigation->pushViewController(top, false);
    settle(500);
    // The counter must exist before the tap, or it could miss the post.
    librarytest::Posts store(RXWillOpenBookStoreNotification);
    top->OnTabGoBookStore();
    EXPECT_EQ(shown.navigation->topViewController(), shown.screen);
    // The two waits bracket the delay: after 299 ms nothing may have been posted, and 1 ms later,
    // at 300, exactly one post must have been.
    settle(299);
    EXPECT_EQ(store.count, 0);
    settle(1);
    EXPECT_EQ(store.count, 1);
}

// Book 1 is lent to the same reader both by the store and by another reader, so it is row 0 of
// both segments and each case can choose which loan is tapped.
TEST_F(BorrowBooksVCTest, ADownloadTapDependsOnHowTheReaderHoldsTheBook) {
    const QString reader = QStringLiteral("holder");
    logIn(reader);
    lendFromStore(reader, 1, 86400);
    lendFromReader(reader, 1, 48);
    ShownBorrow shown;
    BorrowBooksVC& screen = *shown.screen;
    ASSERT_TRUE(userAnswered(shown));
    // Both lists are loaded before the loop, because the cases read row 0 from either one without
    // waiting again.
    select(shown, BorrowBooksVC::UserStoreBorrowSegment);
    ASSERT_TRUE(storeAnswered(shown));
    // One row of the table below: which loan is tapped, which copy is already stored, and what
    // must follow. An empty `held` means no copy is stored at all.
    struct Case {
        const char* what;
        bool store;                 // the row of the store segment, else the reader's
        std::optional<qint32> held; // the stored copy's source
        bool asksShelfToDelete;
        bool downloads;
        qint32 storedAfter; // the stored copy's source afterwards (0: not checked)
    };
    // Only a trial copy asks the shelf to delete it first. A copy held by card is not downloaded
    // again; its stored source just changes to the kind of loan that was tapped, which is why
    // those two cases name a different source each.
    const Case cases[] = {
        {"not held", true, std::nullopt, false, true, 0},
        {"bought", true, BookModel::SourceBought, false, true, 0},
        {"trial", false, BookModel::SourceTrial, true, true, 0},
        {"card copy, store loan", true, BookModel::SourceSubscription, false, false,
         BookModel::SourceStoreBorrow},
        {"card copy, reader's loan", false, BookModel::SourceSubscription, false, false,
         BookModel::SourceBuyBorrow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        RXDBManager& db = RXDBManager::sharedInstance();
        // Each case starts without a stored copy. Otherwise the copy left by one case would decide
        // the outcome of the next, and "not held" would not be true.
        ASSERT_TRUE(datatest::exec(QStringLiteral("DELETE FROM ebook WHERE book_id = ?"), {1}));
        const std::shared_ptr<BookModel> listed =
            c.store ? screen.allUserStoreBorrowBooks().at(0) : screen.allUserBuyBorrowBooks().at(0);
        // The copy gets the same book id and the same user as the listed loan, since the stored
        // book is looked up by that pair.
        if (c.held) {
            auto copy = std::make_shared<BookModel>();
            copy->setBookID(1);
            copy->setTitle(listed->title());
            copy->setUserPin(reader);
            copy->setBookSource(*c.held);
            copy->setBookFormat(BookModel::FormatEPUB);
            db.saveBook(copy, true);
        }
        librarytest::Posts deletes(LocalBooksVC::kDeleteWithBookModelNotification);
        platform::TableView* table =
            c.store ? screen.userStoreBorrowTableView() : screen.userBuyBorrowTableView();
        // Shows the segment whose table is used next, so that the row's cell and its download
        // button belong to the visible list.
        select(shown, c.store ? 1 : 0);
        screen.OnTabDownload(row(table, 0)->downloadBtn(), listed, DownloadBtn::EventDownload);
        EXPECT_EQ(deletes.count, c.asksShelfToDelete ? 1 : 0);
        if (c.asksShelfToDelete) {
            // The post must carry the listed book object, not the stored trial copy, which is a
            // separate object with the same id.
            EXPECT_EQ(deletes.last, listed);
            // Splits the delay into all but its last millisecond and then that millisecond, so a
            // download that starts early fails as surely as one that starts late.
            settle(BorrowBooksVC::kDownloadAfterTrialMs - 1);
            EXPECT_EQ(taskFor(1), nullptr) << "not before half a second";
            settle(1);
        }
        // Apart from the trial case there is no wait before this line, so a download has to be
        // started within the tap call itself.
        const std::shared_ptr<ZODOdevDownloadTask> task = taskFor(1);
        EXPECT_EQ(task != nullptr, c.downloads);
        if (task) {
            // The download takes the source of the tapped loan even when a bought or trial copy
            // was stored before.
            EXPECT_EQ(task->ebook()->bookSource(), listed->bookSource());
        }
        // Reads the book back from the database, so the check covers what was saved and not just
        // an object in memory.
        if (c.storedAfter) {
            const auto stored = db.bookModelWithBookID(1, reader);
            ASSERT_NE(stored, nullptr);
            EXPECT_EQ(stored->bookSource(), c.storedAfter);
        }
        // A task left over from this case would be found by taskFor(1) in the next one, and the
        // card cases expect none.
        dropDownloads();
    }
}

// Book 2 is on loan both ways, so a single posted event has to update the state kept for each of
// the two segments.
TEST_F(BorrowBooksVCTest, DownloadEventsReachBothSegmentsAndFailuresNameTheBook) {
    const QString reader = QStringLiteral("eventreader");
    logIn(reader);
    lendFromStore(reader, 2, 86400);
    lendFromReader(reader, 2, 48);
    ShownBorrow shown;
    BorrowBooksVC& screen = *shown.screen;
    ASSERT_TRUE(userAnswered(shown));
    select(shown, BorrowBooksVC::UserStoreBorrowSegment);
    ASSERT_TRUE(storeAnswered(shown));
    // The handler is what takes in the events posted below; without it the following checks would
    // fail for an unclear reason.
    ASSERT_NE(screen.downloadMsgHandler(), nullptr);

    platform::NotificationCenter& center = platform::NotificationCenter::defaultCenter();
    const QString bookKey = QString::fromLatin1(DownloadEvents::kBookIDKey);
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
                {{bookKey, 2}, {QString::fromLatin1(DownloadEvents::kProgressKey), 45}});
    EXPECT_EQ(screen.userBuyBorrowDownloadDic().at(2).progress(), 45);
    EXPECT_EQ(screen.userStoreBorrowDownloadDic().at(2).progress(), 45);
    // This event carries only the book id, yet the progress must go from 45 to 100. The waiting
    // event after it carries no number either and must set it back to 0.
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownlaodBookFinished), {},
                {{bookKey, 2}});
    EXPECT_EQ(screen.userStoreBorrowDownloadDic().at(2).progress(), 100);
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookWaiting), {}, {{bookKey, 2}});
    EXPECT_EQ(screen.userBuyBorrowDownloadDic().at(2).progress(), 0);

    // Takes down the previous message and waits before posting, so the returned text can only come
    // from this event. The last call expects no text and would fail on a leftover message.
    const auto fail = [&](const QVariantMap& info) {
        platform::ProgressHud::dismiss();
        settle(500);
        center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookFailed), {}, info);
        return librarytest::hudText();
    };
    const QString titleKey = QString::fromLatin1(DownloadEvents::kTitleKey);
    const QString messageKey = QString::fromLatin1(DownloadEvents::kMessageKey);
    // The title is set in book marks and the reason follows in brackets; in the next call the
    // reason is empty, and the brackets must go with it.
    EXPECT_EQ(fail({{bookKey, 2}, {titleKey, text("道德经")}, {messageKey, text("空间不足")}}),
              text("《道德经》下载失败(空间不足)"));
    EXPECT_EQ(fail({{bookKey, 99}, {titleKey, text("别的书")}, {messageKey, QString()}}),
              text("《别的书》下载失败"))
        << "also for a book of neither list";
    EXPECT_EQ(
        fail({{QString::fromLatin1(DownloadEvents::kServerIDKey), 5}, {titleKey, text("文档")}}),
        QString())
        << "a cloud document's event is not this screen's";

    // Rows show the download store's state again when a detail page closes.
    DownloadAssistant::setDownloadState(DownloadAssistant::StateRunning,
                                        *screen.allUserStoreBorrowBooks()[0]);
    DownloadAssistant::setDownloadProgress(30, *screen.allUserStoreBorrowBooks()[0]);
    // The post names only the book. The 30 has to be read from the download store, where it was
    // set just before.
    center.post(text(BorrowBooksVC::kDidDownloadFromBookDetailNotification), {},
                {{text(BorrowBooksVC::kBookInfoNeedUpdateKey), 2}});
    EXPECT_EQ(row(screen.userStoreBorrowTableView(), 0)->downloadBtn()->currentTitle(),
              QStringLiteral("30%"));

    // Away and back, the screen hears the events again.
    shown.navigation->pushViewController(new platform::ViewController(), false);
    // The wait lets the push finish, since the handler is dropped only once the screen has been
    // covered.
    settle(500);
    EXPECT_EQ(screen.downloadMsgHandler(), nullptr);
    shown.navigation->popViewControllerAnimated(false);
    settle(500);
    ASSERT_NE(screen.downloadMsgHandler(), nullptr);
    // 70 differs from the values used before, so seeing it proves that the new handler received
    // this event.
    center.post(QString::fromLatin1(DownloadEvents::kQVMsgDownloadBookProgress), {},
                {{bookKey, 2}, {QString::fromLatin1(DownloadEvents::kProgressKey), 70}});
    EXPECT_EQ(screen.userStoreBorrowDownloadDic().at(2).progress(), 70);
}

TEST_F(BorrowBooksVCTest, ALoginReloadsTheShownSegmentAndARowTapOpensTheDetailPage) {
    logIn(QStringLiteral("plainuser"));
    ShownBorrow shown;
    BorrowBooksVC& screen = *shown.screen;
    select(shown, BorrowBooksVC::UserStoreBorrowSegment);
    ASSERT_TRUE(storeAnswered(shown));
    ASSERT_EQ(screen.allUserStoreBorrowBooks().size(), 2);

    // The session changes first and the test then posts the login event itself, so the reload is
    // made as the new reader. The log is cleared in between to count only that reload.
    logIn(QStringLiteral("boughtreader"));
    ASSERT_TRUE(server_.clearRequestLog());
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    EXPECT_TRUE(screen.allUserStoreBorrowBooks().isEmpty()) << "the old rows go at once";
    // Both readers have two store loans, so the count alone would not prove a reload. It does so
    // only together with the check above that the list was empty right after the post.
    ASSERT_TRUE(until([&] { return screen.allUserStoreBorrowBooks().size() == 2; }));
    EXPECT_EQ(calls(kStoreBorrow), 1);
    // The buyer's segment is hidden at this point, and a login must not make it load.
    EXPECT_EQ(calls(kBuyBorrow), 0);

    const qint64 firstID = screen.allUserStoreBorrowBooks()[0]->bookID();
    screen.didSelectRow(screen.userStoreBorrowTableView(), IndexPath(0, 0));
    settle(300);
    ASSERT_NE(shown.navigation->topViewController(), shown.screen);
    // The detail page is checked through its "bookId" property, so this test does not depend on
    // the page's class.
    EXPECT_EQ(shown.navigation->topViewController()->property("bookId").toLongLong(), firstID);
}

// Neither screen is shown and nobody logs in; what counts is the concrete class behind each
// returned pointer and that both hide the tab bar when pushed.
TEST_F(BorrowBooksVCTest, TheShelfMenuFactoryMakesBothLibraryScreens) {
    AccountScreenFactory factory;
    const auto borrowed = factory.makeBorrowBooksVC();
    const auto cloud = factory.makeYunPanVC();
    EXPECT_NE(qobject_cast<BorrowBooksVC*>(borrowed.get()), nullptr);
    EXPECT_NE(qobject_cast<YunPanVC*>(cloud.get()), nullptr);
    EXPECT_TRUE(borrowed->hidesBottomBarWhenPushed());
    EXPECT_TRUE(cloud->hidesBottomBarWhenPushed());
}

} // namespace

} // namespace borrowbooksvctest
