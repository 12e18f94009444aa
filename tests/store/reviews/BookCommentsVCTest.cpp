// The full review list against the store server: e-book pages, the hint, the printed edition's
// reviews appended and replaced, a refresh, lists of a printed edition alone, failed pages, the
// rows' text lines per idiom, the write-review item and a tap on a reviewer.

#include "src/store/reviews/BookCommentsVC.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookCommentsVCDelegate.h"

#include "src/app/ScreenFactory.h"
#include "src/data/RXUser.h"

#include "platform/components/ProgressHud.h"
#include "platform/views/NavigationController.h"
#include "platform/views/NavigationItem.h"
#include "platform/views/Window.h"

#include "tests/store/StoreCellsTestSupport.h"
#include "tests/store/StoreTestSupport.h"
#include "tests/support/TestEnvironment.h"

namespace reviewlisttest {

using storetest::text;

// A window with the list pushed on a navigation stack.
class ListStage {
public:
    explicit ListStage(BookCommentsVC* list)
        : list(list) {
        // An empty controller takes the bottom of the stack, so the list is shown as a pushed
        // screen and not as the root.
        auto* root = new platform::ViewController();
        navigation = new platform::NavigationController(root);
        window->setRootViewController(navigation);
        window->makeKeyAndVisible();
        navigation->pushViewController(list, false);
        window->layoutIfNeeded();
        testsupport::processEvents();
    }
    ~ListStage() {
        platform::ProgressHud::dismiss();
        testsupport::testClock().advance(3000);
        testsupport::processEvents();
    }

    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<platform::NavigationController> navigation;
    QPointer<BookCommentsVC> list;
};

// Fixture whose helpers drive the list as a reader would, by loading page after page, and read the
// result from the table's row count and from the cell models.
class ReviewList : public storetest::StoreServerTest {
protected:
    void TearDown() override {
        // The HUD's offset is shared by the whole process, so it is put back before the next test
        // shows a message.
        platform::ProgressHud::resetDefaultOffsetFromCenter();
        storetest::StoreServerTest::TearDown();
    }
    // Waits until the list's data-access objects are idle.
    static bool settle(BookCommentsVC& list) {
        // Either object may be null, since a list can have only one kind of review, so each is
        // checked before use. With nothing loading this returns true at once; it therefore has to
        // follow the call that starts a load.
        return testsupport::waitUntil(
            [&list] {
                for (const auto& dao :
                     {list.ebookCommentListDao(), list.paperBookCommentListDao()}) {
                    if (dao && dao->loadingData()) {
                        return false;
                    }
                }
                return true;
            },
            15000);
    }
    static int rows(BookCommentsVC& list) { return list.numberOfRows(list.tableView(), 0); }
    // The text is compared as well as the visibility, so another message on the HUD does not pass
    // for the hint.
    static bool hintShown() {
        return platform::ProgressHud::isVisible() &&
               platform::ProgressHud::sharedView()->status() == text(BookCommentsVC::kPaperHint);
    }
    // Scrolls on and waits for the page.
    static void more(BookCommentsVC& list) {
        // Taking the HUD down first means that a hint seen afterwards was raised by this page. A
        // fatal failure below leaves only this helper; the test that called it goes on.
        platform::ProgressHud::dismiss();
        list.loadMore();
        ASSERT_TRUE(settle(list));
    }
    // Nick names of rows `from` on.
    static QStringList names(BookCommentsVC& list, int from = 0) {
        // Reads the cell models, not the table, so rows that are not on screen are covered too.
        QStringList found;
        for (int at = from; at < list.cellFrames().size(); ++at) {
            found << list.cellFrames()[at]->commentInfo()->nickName();
        }
        return found;
    }
};

TEST_F(ReviewList, EbookPagesThenTheHintThenThePrintedReviewsAndARefreshStartsAgain) {
    const qint64 id = addBook(text("长书"), text("作者"));
    setPaperBook(id, id + 900000);
    // Pages hold 20 reviews, so 45 arrive as 20, 40 and 45 rows. The third page completes the
    // e-book's reviews and raises the hint; only the scroll after that fetches the 3 printed ones,
    // which makes 48.
    addReviews(id, 45, false, text("电子书评者"));
    addReviews(id + 900000, 3, true, text("纸书评者"));
    ListStage stage(new BookCommentsVC(id, id + 900000));
    BookCommentsVC& list = *stage.list;
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(rows(list), 20);
    EXPECT_FALSE(hintShown());
    more(list);
    EXPECT_EQ(rows(list), 40);
    EXPECT_FALSE(hintShown());
    list.loadMore();
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(rows(list), 45);
    EXPECT_TRUE(hintShown());
    EXPECT_EQ(list.ebookCommentTotalCount(), 45);
    EXPECT_EQ(list.isHasLaodpaperBookComment(), 0);
    more(list);
    EXPECT_EQ(rows(list), 48);
    EXPECT_EQ(list.isHasLaodpaperBookComment(), 1);
    // Indexes 45 to 47 are the printed reviews, which must follow the e-book's and not mix with
    // them.
    for (const QString& name : names(list, 45)) {
        EXPECT_TRUE(name.startsWith(text("纸书评者"))) << name.toStdString();
    }
    // Searches all 48 rows, so a printed review that had also slipped in among the first 45 would
    // raise the number above 3.
    EXPECT_EQ(names(list, 0).filter(text("纸书评者")).size(), 3) << "no printed row duplicated";
    more(list);
    EXPECT_EQ(rows(list), 48) << "a further scroll only stops the spinner";

    list.refresh();
    // Checked before settle(), while the new first page is still to come.
    EXPECT_EQ(rows(list), 0) << "every row is dropped at once";
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(rows(list), 20);
    // The total is known only once the last e-book page is in. After the refresh 20 of 45 are
    // loaded, so it is back at 0 and the printed reviews wait for their turn again.
    EXPECT_EQ(list.ebookCommentTotalCount(), 0);
    EXPECT_EQ(list.isHasLaodpaperBookComment(), 0);
    EXPECT_TRUE(names(list).filter(text("纸书评者")).isEmpty());
}

TEST_F(ReviewList, CompleteEbookReviewsWithoutAPrintedEditionShowNoHint) {
    const qint64 id = addBook(text("短书"), text("作者"));
    // Three reviews fit on the first page, so the e-book's list is complete at once. With a
    // printed id of 0 there is no second list to announce or to load, and the further scroll adds
    // nothing.
    addReviews(id, 3);
    ListStage stage(new BookCommentsVC(id, 0));
    ASSERT_TRUE(settle(*stage.list));
    EXPECT_EQ(rows(*stage.list), 3);
    EXPECT_FALSE(hintShown());
    EXPECT_EQ(stage.list->paperBookCommentListDao(), nullptr);
    more(*stage.list);
    EXPECT_EQ(rows(*stage.list), 3);
}

// The two ways to ask for a printed edition alone: the printed id given in both places, or 0 in
// place of the e-book id.
struct PaperOnlyCase {
    const char* name;
    bool sameId; // else no e-book id
};

class PrintedOnly : public ReviewList, public ::testing::WithParamInterface<PaperOnlyCase> {};

TEST_P(PrintedOnly, PagesThroughThePrintedReviewsOnly) {
    const qint64 id = addBook(text("纸书"), text("作者"));
    const qint64 paper = id + 800000;
    setPaperBook(id, paper);
    // These five must never appear. They show that the list leaves the e-book's reviews alone and
    // does not merely find none.
    addReviews(id, 5, false, text("电子书评者"));
    addReviews(paper, 23, true, text("纸书评者"));
    ListStage stage(new BookCommentsVC(GetParam().sameId ? paper : 0, paper));
    BookCommentsVC& list = *stage.list;
    // Holds before any page arrives: the list decides from the two ids alone that there is no
    // e-book part. The 23 printed reviews then come as 20 and 3, without a hint.
    EXPECT_EQ(list.ebookCommentListDao(), nullptr);
    ASSERT_TRUE(settle(list));
    EXPECT_EQ(rows(list), 20);
    more(list);
    EXPECT_EQ(rows(list), 23);
    EXPECT_TRUE(names(list).filter(text("电子书评者")).isEmpty());
    EXPECT_FALSE(hintShown());
    more(list);
    EXPECT_EQ(rows(list), 23);
}

// The last argument names the cases in the test output; GoogleTest wants such names unique and
// free of blanks and punctuation.
INSTANTIATE_TEST_SUITE_P(Ids, PrintedOnly,
                         ::testing::Values(PaperOnlyCase{"SameIdTwice", true},
                                           PaperOnlyCase{"NoEbookId", false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(ReviewList, NoIdsGiveAnEmptyListAndNoRequest) {
    // Clears what the fixture itself may have sent, so the check for review requests below
    // concerns only this list.
    ASSERT_TRUE(server_.clearRequestLog());
    ListStage stage(new BookCommentsVC(0, 0));
    EXPECT_EQ(stage.list->ebookCommentListDao(), nullptr);
    EXPECT_EQ(stage.list->paperBookCommentListDao(), nullptr);
    EXPECT_EQ(rows(*stage.list), 0);
    EXPECT_TRUE(sent(BookCommentListDao::kReviewFunctionId).isEmpty());
    // A row without a model would take the idiom's plain height.
    EXPECT_EQ(stage.list->heightForRow(stage.list->tableView(), platform::IndexPath(0, 0)), 44);
}

TEST_F(ReviewList, AFailedPageKeepsTheRowsAndTheNextScrollTriesAgain) {
    const qint64 id = addBook(text("书"), text("作者"));
    addReviews(id, 25);
    ListStage stage(new BookCommentsVC(id, 0));
    BookCommentsVC& list = *stage.list;
    ASSERT_TRUE(settle(list));
    // Queued after the first page has settled, so it strikes the second one. It is used up by that
    // request, and the next scroll gets a normal answer.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("newBookReview")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    more(list);
    EXPECT_EQ(rows(list), 20);
    more(list);
    // The retry must ask for the page that failed. Had the failure moved the list on to the next
    // page, the last five reviews would be missing.
    EXPECT_EQ(rows(list), 25);
}

// One idiom and the height of a single line of review text on it.
struct LineCase {
    const char* device;
    double line;
};

class ReviewLines : public ReviewList, public ::testing::WithParamInterface<LineCase> {};

// The server's one-line reviews take one line of the idiom; longer ones whole lines.
TEST_P(ReviewLines, RowsHoldWholeLinesOfTheIdiom) {
    // Set before the list is built, because the row heights are worked out for the current idiom,
    // and kept until the end of the test.
    storecells::Device device(GetParam().device);
    const qint64 id = addBook(text("书"), text("作者"));
    addReviews(id, 2);
    ListStage stage(new BookCommentsVC(id, 0));
    BookCommentsVC& list = *stage.list;
    ASSERT_TRUE(settle(list));
    ASSERT_EQ(rows(list), 2);
    for (const auto& frame : list.cellFrames()) {
        EXPECT_EQ(frame->contentFrame().height(), GetParam().line);
        // The model's width must match the view's, since the text is broken into lines for that
        // width and the row height follows from them.
        EXPECT_EQ(frame->cellWidth(), list.view()->bounds().width());
        EXPECT_EQ(list.heightForRow(list.tableView(), platform::IndexPath(0, 0)),
                  list.cellFrames().front()->rowHeight());
    }
    auto* cell =
        static_cast<BookCommentCell*>(list.cellForRow(list.tableView(), platform::IndexPath(0, 0)));
    ASSERT_NE(cell, nullptr);
    EXPECT_EQ(cell->cellFarmeModel(), list.cellFrames().front());
    EXPECT_TRUE(cell->drawHeadLine());
    // The line height tells the idioms apart: 22 is the phone with an inset of 16, 28 the tablet
    // with 24.
    EXPECT_EQ(cell->separatorLineInset(), GetParam().line == 22 ? 16 : 24);
    auto* last =
        static_cast<BookCommentCell*>(list.cellForRow(list.tableView(), platform::IndexPath(0, 1)));
    // Under the last row the separator has no inset at either end, unlike the row above it.
    EXPECT_EQ(last->separatorLineInset(), 0);
    EXPECT_EQ(last->separatorLineTailInset(), 0);
}

INSTANTIATE_TEST_SUITE_P(Idioms, ReviewLines,
                         ::testing::Values(LineCase{"phone", 22}, LineCase{"tablet", 28}));

struct Opener : QObject, BookCommentsVCDelegate {
    int taps = 0;
    void bookCommentsTapCommentBtn(platform::Control*) override { ++taps; }
};

// Records the profile pages asked for.
class ProfileScreens : public ScreenFactory {
public:
    // Notes the user and then lets the base class build the page, so the list still gets a real
    // screen to open.
    std::unique_ptr<platform::ViewController>
    makeUserProfileSlideVC(const std::shared_ptr<RXUser>& user) override {
        users.append(user);
        return ScreenFactory::makeUserProfileSlideVC(user);
    }
    QList<std::shared_ptr<RXUser>> users;
};

TEST_F(ReviewList, TheWriteItemTellsTheOpenerAndAReviewerOpensTheProfile) {
    const qint64 id = addBook(text("书"), text("作者"));
    addReviews(id, 1, false, text("评者"));
    auto screens = std::make_shared<ProfileScreens>();
    ScreenFactory::install(screens);
    // Outlives the list, which ends with the stage in the block below and holds this object's
    // address until then.
    Opener opener;
    auto* list = new BookCommentsVC(id, 0);
    // The flag and the delegate are set before the stage puts the list on screen, so the write
    // item is there when the navigation item is checked.
    list->setIsShowCommentBtn(true);
    list->setDelegate(&opener);
    {
        ListStage stage(list);
        ASSERT_TRUE(settle(*list));
        EXPECT_EQ(list->title(), text("书评"));
        platform::BarButtonItem* write = list->navigationItem()->rightBarButtonItem();
        ASSERT_NE(write, nullptr);
        // Calls the item's handler directly. Null will do as the sender, because the opener only
        // counts the call.
        list->onTapCommentBtn(nullptr);
        EXPECT_EQ(opener.taps, 1);
        auto* cell = static_cast<BookCommentCell*>(
            list->cellForRow(list->tableView(), platform::IndexPath(0, 0)));
        cell->onUserBtnPressed(cell->nameBtn());
        ASSERT_EQ(screens->users.size(), 1);
        // The helper numbers the reviewers after the given name, so the first is 评者1. Finding it
        // shows that the tapped row's own user was passed on.
        EXPECT_EQ(screens->users.front()->nickName(), text("评者1"));
    }
    // Taken out only after the stage has ended, so the list keeps the recording factory for as
    // long as it is on screen.
    ScreenFactory::install(nullptr);

    // Without the flag there is no write item.
    auto* plain = new BookCommentsVC(id, 0);
    ListStage stage(plain);
    EXPECT_EQ(plain->navigationItem()->rightBarButtonItem(), nullptr);
}

} // namespace reviewlisttest
