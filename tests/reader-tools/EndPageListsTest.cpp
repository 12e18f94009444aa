// The lists of the end-of-book page against the store server: the author's other books (names
// from the author text, two, three and ten books), the recommendations, the first reviews of
// the e-book and of its paper edition, "写书评" for buyers and card readers, a document
// without lists, a failed detail, and the pages the rows open.

#include "src/data/RXUser.h"
#include "src/store/BSBookListTableCell.h"
#include "src/store/BookCommentCell.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookCommentListDao.h"
#include "src/store/BookDetailDao.h"
#include "src/store/BookDetailRecommendCell.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/views/NavigationController.h"
#include "platform/views/TableView.h"

#include "tests/reader-tools/EndPageSupport.h"
#include "tests/store/StoreTestSupport.h"

#include <gtest/gtest.h>

namespace endpageliststest {

using storetest::text;

namespace {

// Section numbers of the page's table. In the author and review sections row 0 is the title and
// entries start at row 1; the recommendations have no title, and their single strip is row 0.
constexpr int kOtherBooks = 0;
constexpr int kRecommend = 1;
constexpr int kComments = 2;

// Runs the page against the store server. A test fills the catalogue first, then shows the page,
// waits for the rows it expects, and reads cells and heights by asking the page directly.
class EndPageLists : public storetest::StoreServerTest {
protected:
    // A store book of the catalogue by `author`, the page's own book.
    std::shared_ptr<BookModel> storeBook(const QString& author,
                                         const QString& category = QString()) {
        // makeBook() gives a fixed id that the server does not know, so it is replaced by the id
        // of the new catalogue entry. The author goes into both the catalogue and the model.
        auto book = endpage::makeBook(endpage::Kind::Store);
        book->setBookID(addBook(text("本书"), author, category));
        book->setAuthor(author);
        return book;
    }
    // Shows the page and waits until the detail arrived and the review rows stopped changing.
    void show(const std::shared_ptr<BookModel>& book) {
        // The new page is built before the old one is destroyed, so a second call in one test has
        // both alive for a moment. The old one's destructor then advances the test clock and
        // processes events.
        shown_ = std::make_unique<endpage::Shown>(book);
        // ASSERT_TRUE returns without a value, so this helper has to be void. A failure leaves
        // show() alone; the calling test carries on.
        ASSERT_TRUE(testsupport::waitUntil(
            [&] { return page().bookDetailModel() != nullptr || failedDetail_; }, 15000));
    }
    // Valid once shown_ is set, by show() or by the test itself.
    ReadBookEndVC& page() { return *shown_->page; }
    platform::TableView* table() { return page().tableView(); }
    int rows(int section) { return page().numberOfRows(table(), section); }
    // Asks the page for a cell as the table would, whether or not that row is on screen. A test
    // that needs the cell in the table must ask the table instead.
    platform::TableViewCell* cell(int section, int row) {
        return page().cellForRow(table(), platform::IndexPath(section, row));
    }
    // The cast is unchecked, so this is for the author and review sections, whose row 0 is a title
    // view. Row 0 of the recommendations is another kind of cell.
    QString titleOf(int section) {
        return static_cast<FakeSectionTitleView*>(cell(section, 0))->textLabel()->text();
    }
    // The title row's button text, "" when it is hidden.
    QString buttonOf(int section) {
        platform::Button* button =
            static_cast<FakeSectionTitleView*>(cell(section, 0))->additionalBtn();
        return button->isHidden() ? QString()
                                  : button->titleForState(platform::Control::StateNormal);
    }
    // Returns at the first moment the count matches. Replies still under way may change it again,
    // which is why several tests call settle() and compare once more.
    bool waitForRows(int section, int count) {
        return testsupport::waitUntil([&] { return rows(section) == count; }, 15000);
    }
    // Waits for every list request and lets the replies settle.
    void settle() {
        // A missing request object counts as finished, because the page creates some of them only
        // when there is something to ask. The recommendations are not watched here, so tests about
        // them wait on their own. A timeout is not reported either; the checks that follow have to
        // show it.
        testsupport::waitUntil(
            [&] {
                const auto& ebook = page().ebookCommentListDao();
                const auto& paper = page().paperBookCommentListDao();
                return (!ebook || !ebook->loadingData()) && (!paper || !paper->loadingData()) &&
                       (!page().otherBooksDao() || !page().otherBooksDao()->loadingData());
            },
            15000);
        testsupport::processEvents();
    }
    QString topPage() {
        platform::ViewController* top = shown_->navigation->topViewController();
        return top ? top->objectName() : QString();
    }

    // Members are destroyed in reverse order, so shown_ goes first and the page is torn down while
    // the account and the sync manager are still installed.
    endpage::Account account_;
    bool failedDetail_ = false;
    std::unique_ptr<endpage::Shown> shown_;
};

TEST_F(EndPageLists, AFullWidthParenthesisedPartIsNoAuthorAndEachNameIsSearched) {
    // The text comes apart into 张三 and 李四: the bracketed 美 is dropped and the full-width comma
    // separates the names. The later book by 美 is a decoy that would add a row if the bracketed
    // part were searched.
    const auto book = storeBook(text("（美）张三，李四"));
    const qint64 his = addBook(text("张三的书"), text("张三"));
    const qint64 hers = addBook(text("李四的书"), text("李四"));
    addBook(text("别人的书"), text("美"));
    // Cleared just before the page appears, so the two searches counted below are the page's own.
    ASSERT_TRUE(server_.clearRequestLog());
    show(book);
    // The title and one book for each of the two names.
    ASSERT_TRUE(waitForRows(kOtherBooks, 3));
    EXPECT_EQ(page().otherBooksDao()->keyWordArray(), (QStringList{text("张三"), text("李四")}));
    EXPECT_EQ(sent(SearchAuthorBooksDao::kSearchFunctionId).size(), 2);
    QList<qint64> shown;
    for (int row = 1; row < 3; ++row) {
        shown << static_cast<BSBookListTableCell*>(cell(kOtherBooks, row))->book()->bookID();
    }
    // The page's own book, written by both, is left out.
    EXPECT_EQ(shown, (QList<qint64>{his, hers}));
}

// The number of other books by the author, not counting the page's own, and what the section shows
// for it. The rows include the title: 2 books give 1 + 2 = 3 rows, while 3 and 10 books both give
// 1 + 3 = 4.
struct AuthorCase {
    int books;
    int rows;
    bool more;
};

class AuthorBooks : public EndPageLists, public ::testing::WithParamInterface<AuthorCase> {};

TEST_P(AuthorBooks, AtMostThreeRowsAndMoreFromThreeBooksOn) {
    const auto book = storeBook(text("王五"));
    for (int at = 0; at < GetParam().books; ++at) {
        addBook(text("王五的书%1").arg(at), text("王五"));
    }
    show(book);
    ASSERT_TRUE(waitForRows(kOtherBooks, GetParam().rows));
    settle();
    // Checked again after the replies have settled, so a row added late is caught as well.
    EXPECT_EQ(rows(kOtherBooks), GetParam().rows);
    EXPECT_EQ(titleOf(kOtherBooks), text("作者的其他图书"));
    EXPECT_EQ(buttonOf(kOtherBooks), GetParam().more ? text("更多") : QString());
    for (int row = 1; row < GetParam().rows; ++row) {
        auto* bookRow = static_cast<BSBookListTableCell*>(cell(kOtherBooks, row));
        // The line above belongs to the first book alone. The separator is indented by 16 except
        // under the last book, where it runs the full width: with 4 rows, rows 1 and 2 have 16 and
        // row 3 has 0.
        EXPECT_EQ(bookRow->drawHeadLine(), row == 1);
        EXPECT_EQ(bookRow->separatorLineInset(), row == GetParam().rows - 1 ? 0 : 16) << row;
    }
    // 28 and 24 are the title row and header of the phone case in ListSizes below; no device is
    // set here.
    EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(kOtherBooks, 0)), 28);
    EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(kOtherBooks, 1)),
              BSBookListTableCell::cellHeight());
    EXPECT_EQ(*page().heightForHeader(table(), kOtherBooks), 24);
}

// Below, at and well above the three books from which "更多" appears.
INSTANTIATE_TEST_SUITE_P(Counts, AuthorBooks,
                         ::testing::Values(AuthorCase{2, 3, false}, AuthorCase{3, 4, true},
                                           AuthorCase{10, 4, true}));

// An anonymous author, a bare "等" and a lone separator leave no name to search. The page then
// creates no search object at all, and the section loses its title row and its header height too.
TEST_F(EndPageLists, AnAnonymousOrNamelessAuthorIsNotSearched) {
    for (const char* author : {"佚名", "等", "，"}) {
        ASSERT_TRUE(server_.clearRequestLog());
        show(storeBook(text(author)));
        settle();
        EXPECT_FALSE(page().otherBooksDao()) << author;
        EXPECT_EQ(rows(kOtherBooks), 0);
        EXPECT_EQ(*page().heightForHeader(table(), kOtherBooks), 0);
        EXPECT_TRUE(sent(SearchAuthorBooksDao::kSearchFunctionId).isEmpty());
    }
}

// Rows count the title, up to three reviews and, if there are more to read, a closing "更多书评" row.
// With 2 e-book and 4 paper reviews, one paper review fills the third place: 1 + 3 + 1 = 5. With 3
// e-book reviews and no paper edition nothing is left over: 1 + 3 = 4.
struct ReviewCase {
    int ebookReviews;
    int paperReviews; // -1: no paper edition
    int rows;
    int paperRequests;
    int paperRowsShown;
};

class Reviews : public EndPageLists, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(Reviews, TheEbooksFirstThenThePaperEditionsUpToThree) {
    const auto book = storeBook(text("赵六"));
    addReviews(book->bookID(), GetParam().ebookReviews, false, text("电子"));
    if (GetParam().paperReviews >= 0) {
        // The paper edition gets an id of its own, derived from the e-book's, so the reviews of
        // the two editions stay apart on the server.
        setPaperBook(book->bookID(), 880000 + book->bookID());
        addReviews(880000 + book->bookID(), GetParam().paperReviews, true, text("纸"));
    }
    ASSERT_TRUE(server_.clearRequestLog());
    show(book);
    ASSERT_TRUE(waitForRows(kComments, GetParam().rows));
    settle();
    EXPECT_EQ(rows(kComments), GetParam().rows);
    EXPECT_EQ(titleOf(kComments), GetParam().rows > 1 ? text("书评") : text("暂无书评"));
    int paperRows = 0;
    QStringList names;
    for (const auto& row : page().bookComments()) {
        names << row->commentInfo()->nickName();
        // The prefix given to addReviews() comes back in the nickname and tells which edition a
        // review belongs to.
        paperRows += row->commentInfo()->nickName().startsWith(text("纸")) ? 1 : 0;
    }
    EXPECT_EQ(paperRows, GetParam().paperRowsShown) << names.join(u',').toStdString();
    // The e-book's reviews come first.
    for (int at = 0; at < names.size() - paperRows; ++at) {
        EXPECT_TRUE(names[at].startsWith(text("电子"))) << names.join(u',').toStdString();
    }
    int paperRequests = 0;
    for (const QVariantMap& call : sent(BookCommentListDao::kReviewFunctionId)) {
        // Both editions are asked for through the same function, so the paperBookId parameter
        // tells the requests apart. Four e-book reviews fill the three places, and then no paper
        // request may go out.
        paperRequests += call.contains(QStringLiteral("paperBookId")) ? 1 : 0;
    }
    EXPECT_EQ(paperRequests, GetParam().paperRequests);
    // Five rows are the title, three reviews and the closing row, which puts "更多书评" at row 4.
    const bool more = GetParam().rows == 5;
    if (more) {
        EXPECT_EQ(static_cast<RXSimpleListCell*>(cell(kComments, 4))->textLabel()->text(),
                  text("更多书评"));
    }
    if (GetParam().rows > 1) {
        // The last review, not the last row: with the closing row present that is row 3.
        const int last = more ? 3 : GetParam().rows - 1;
        for (int row = 1; row <= last; ++row) {
            auto* review = static_cast<BookCommentCell*>(cell(kComments, row));
            // The full-width separator marks the end of the section. When "更多书评" follows, the
            // third review keeps the 16 like those above it.
            const qreal inset = row == last && !more ? 0 : 16;
            EXPECT_EQ(review->separatorLineInset(), inset) << row;
            EXPECT_EQ(review->separatorLineTailInset(), inset) << row;
            // Review rows start after the title, so row 1 belongs to the first comment.
            EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(kComments, row)),
                      page().bookComments()[row - 1]->rowHeight());
        }
    }
}

// In turn: paper reviews fill up, the e-book has enough, exactly three, too few in both editions,
// and none at all.
INSTANTIATE_TEST_SUITE_P(Counts, Reviews,
                         ::testing::Values(ReviewCase{2, 4, 5, 1, 1}, ReviewCase{4, 4, 5, 0, 0},
                                           ReviewCase{3, -1, 4, 0, 0}, ReviewCase{1, 1, 3, 1, 1},
                                           ReviewCase{0, -1, 1, 0, 0}));

// What the reader holds and whether "写书评" is shown. The name becomes part of the test's name, so
// it may contain only letters, digits and underscores.
struct WriteCase {
    const char* name;
    bool bought;
    bool cardReader;
    bool cardAdded;
    bool shown;
};

class WriteReview : public EndPageLists, public ::testing::WithParamInterface<WriteCase> {};

TEST_P(WriteReview, OnlyForABuyerOrACardReaderWhoAddedTheBook) {
    const auto book = storeBook(text("孙七"));
    // Four reviews, so that the closing row exists; the end of the test selects it at row 4.
    addReviews(book->bookID(), 4);
    // The holding and the sign-in come before show(), because the page asks for its detail as soon
    // as it appears.
    setHolding(QStringLiteral("reader"), book->bookID(), GetParam().bought, GetParam().cardReader,
               GetParam().cardAdded);
    signIn(QStringLiteral("reader"));
    show(book);
    ASSERT_TRUE(waitForRows(kComments, 5));
    EXPECT_EQ(buttonOf(kComments), GetParam().shown ? text("写书评") : QString());
    if (GetParam().shown) {
        // The row the table shows, handed out again by a reload, still opens one composer.
        table()->reloadData();
        table()->layoutIfNeeded();
        table()->reloadData();
        table()->layoutIfNeeded();
        // Taken from the table, not from cell(), because the button of the row in use is what
        // counts after the reloads. The table may have no cell for the row, hence the checked
        // cast.
        auto* title = dynamic_cast<FakeSectionTitleView*>(
            table()->cellForRow(platform::IndexPath(kComments, 0)));
        ASSERT_TRUE(title);
        title->additionalBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        EXPECT_EQ(topPage(), QStringLiteral("AddBookReviewVC"));
        // The end page and one composer. If the reloads had connected the button more than once, a
        // second composer would be on the stack.
        EXPECT_EQ(shown_->navigation->viewControllers().size(), 2u);
        // Back to the end page, so that the next page is again opened from there.
        shown_->navigation->popToRootViewControllerAnimated(false);
    }
    // The full list offers its write button by the same rule.
    page().didSelectRow(table(), platform::IndexPath(kComments, 4));
    ASSERT_EQ(topPage(), QStringLiteral("BookCommentsVC"));
    EXPECT_EQ(shown_->navigation->topViewController()->property("isShowCommentBtn").toBool(),
              GetParam().shown);
}

// The two card cases differ only in whether the book was added, and that alone decides about the
// button.
INSTANTIATE_TEST_SUITE_P(Holdings, WriteReview,
                         ::testing::Values(WriteCase{"buyer", true, false, false, true},
                                           WriteCase{"cardNotAdded", false, true, false, false},
                                           WriteCase{"cardAdded", false, true, true, true},
                                           WriteCase{"visitor", false, false, false, false}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(EndPageLists, UntilTheDetailArrivesThereIsNoReviewAndNoWriteButton) {
    const auto book = storeBook(text("周八"));
    addReviews(book->bookID(), 2);
    // The reader bought the book and there are two reviews, so the detail is the one thing that
    // keeps the button and the reviews away.
    setHolding(QStringLiteral("reader"), book->bookID(), true, false, false);
    signIn(QStringLiteral("reader"));
    // Queued before the page exists, so that its detail request meets the fault.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("newBookDetail")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("80")}}));
    ASSERT_TRUE(server_.clearRequestLog());
    // Built directly, because show() would wait for a detail that does not come.
    shown_ = std::make_unique<endpage::Shown>(book);
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !page().recommendBooksDao()->loadingData(); }, 15000));
    settle();
    EXPECT_FALSE(page().bookDetailModel());
    EXPECT_EQ(rows(kComments), 1);
    EXPECT_EQ(titleOf(kComments), text("暂无书评"));
    EXPECT_EQ(buttonOf(kComments), QString());
    // The review request object is not created before the detail is there, so no review request
    // reaches the server either.
    EXPECT_FALSE(page().ebookCommentListDao());
    EXPECT_TRUE(sent(BookCommentListDao::kReviewFunctionId).isEmpty());
}

// However many books are recommended, they share a single row; without any, both the row and the
// header height disappear.
TEST_F(EndPageLists, TheRecommendationsFillOneRowOnlyWhenThereAreAny) {
    const auto book = storeBook(text("吴九"));
    const qint64 first = addBook(text("甲"), text("作者甲"));
    const qint64 second = addBook(text("乙"), text("作者乙"));
    setRecommends(book->bookID(), {first, second});
    show(book);
    ASSERT_TRUE(waitForRows(kRecommend, 1));
    auto* strip = static_cast<BookDetailRecommendCell*>(cell(kRecommend, 0));
    ASSERT_EQ(strip->allBooks().size(), 2);
    // The strip keeps the order in which the recommendations were set.
    EXPECT_EQ(strip->allBooks()[0]->bookID(), first);
    EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(kRecommend, 0)),
              BookDetailRecommendCell::cellHeight());
    EXPECT_EQ(*page().heightForHeader(table(), kRecommend), 32);

    // Alone in its category, with none set: nothing is recommended.
    const auto lone = storeBook(text("郑十"), text("独类"));
    show(lone);
    settle();
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            return page().recommendBooksDao()->recommendBooks().isEmpty() && rows(kRecommend) == 0;
        },
        15000));
    EXPECT_EQ(*page().heightForHeader(table(), kRecommend), 0);
}

TEST_F(EndPageLists, AFailedSearchLeavesTheAuthorsSectionEmpty) {
    const auto book = storeBook(text("冯二"));
    // The author does have another book, so the empty section below results from the failed search
    // and not from an empty result.
    addBook(text("冯二的书"), text("冯二"));
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("function"), QStringLiteral("searchBookV2")},
                                    {QStringLiteral("kind"), QStringLiteral("code")},
                                    {QStringLiteral("code"), QStringLiteral("5")}}));
    show(book);
    settle();
    // Unlike with an anonymous author, the search object exists here, since a search was started;
    // it just ends without books.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !page().otherBooksDao()->loadingData(); }, 15000));
    EXPECT_EQ(rows(kOtherBooks), 0);
    EXPECT_EQ(*page().heightForHeader(table(), kOtherBooks), 0);
}

// Expected measures for one device. bookInset also applies to the separators of the reviews, and
// header to both the author and the review section.
struct SizeCase {
    const char* device;
    double bottomInset;
    double titleRow;
    double bookInset;
    double moreRow;
    double header;
    double recommendHeader;
};

class ListSizes : public EndPageLists, public ::testing::WithParamInterface<SizeCase> {};

TEST_P(ListSizes, FollowTheDevice) {
    // Must come before show(), so that the page is built for this device. Its constructor also
    // drops the remembered device type, without which an earlier test's device could still apply.
    endpage::Device device(QString::fromLatin1(GetParam().device));
    const auto book = storeBook(text("陈三"));
    for (int at = 0; at < 3; ++at) {
        addBook(text("陈三的书%1").arg(at), text("陈三"));
    }
    // By another author, so that it fills the recommendations without adding a row to the author's
    // section.
    const qint64 other = addBook(text("荐"), text("某"));
    setRecommends(book->bookID(), {other});
    addReviews(book->bookID(), 4);
    show(book);
    // The three sections are filled by separate replies, so each is waited for before anything is
    // measured.
    ASSERT_TRUE(waitForRows(kOtherBooks, 4));
    ASSERT_TRUE(waitForRows(kRecommend, 1));
    ASSERT_TRUE(waitForRows(kComments, 5));
    EXPECT_EQ(table()->contentInset().bottom, GetParam().bottomInset);
    // The recommendations are left out: their first row is the strip, and their header has its own
    // height, checked below.
    for (const int section : {kOtherBooks, kComments}) {
        EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(section, 0)),
                  GetParam().titleRow);
        EXPECT_EQ(*page().heightForHeader(table(), section), GetParam().header);
        EXPECT_EQ(*page().heightForFooter(table(), section), 0);
        // The title sits low in its row yet clear of the first row below it.
        platform::TableViewCell* title = cell(section, 0);
        // A cell fetched from the page has not been placed by the table, so it needs a frame
        // before its layout means anything.
        title->setFrame(QRectF(0, 0, table()->bounds().width(), GetParam().titleRow));
        title->layoutIfNeeded();
        // This local hides the text() helper until the end of the loop body.
        const QRectF text = title->textLabel()->frame();
        EXPECT_GT(text.top(), 0);
        // Leaves more than 4 free under the title: its lower edge must stay above 24 in the
        // phone's row of 28 and above 42 in the tablet's row of 46.
        EXPECT_LT(text.bottom(), GetParam().titleRow - 4);
    }
    EXPECT_EQ(*page().heightForHeader(table(), kRecommend), GetParam().recommendHeader);
    EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(kComments, 4)), GetParam().moreRow);
    // Book row 1 is not the last one, and review row 3 is followed by the closing row, so both
    // have the indented separator.
    EXPECT_EQ(static_cast<BSBookListTableCell*>(cell(kOtherBooks, 1))->separatorLineInset(),
              GetParam().bookInset);
    EXPECT_EQ(static_cast<BookCommentCell*>(cell(kComments, 3))->separatorLineInset(),
              GetParam().bookInset);
    // The page is asked directly, so the view belongs to the caller, who deletes it below. It must
    // not take touches.
    platform::View* header = page().viewForHeader(table(), kOtherBooks);
    EXPECT_FALSE(header->isUserInteractionEnabled());
    delete header;
}

INSTANTIATE_TEST_SUITE_P(Devices, ListSizes,
                         ::testing::Values(SizeCase{"phone", 32, 28, 16, 44, 24, 32},
                                           SizeCase{"tablet", 48, 46, 24, 48, 32, 48}));

// An imported document has no store entry to ask about: the table has no sections, and none of the
// four kinds of request is sent.
TEST_F(EndPageLists, ADocumentHasNoListsAndAsksNothing) {
    ASSERT_TRUE(server_.clearRequestLog());
    // show() would wait for a detail, which is not requested for a document.
    shown_ = std::make_unique<endpage::Shown>(endpage::makeBook(endpage::Kind::Document));
    testsupport::processEvents();
    EXPECT_EQ(page().numberOfSections(table()), 0);
    EXPECT_FALSE(page().otherBooksDao());
    EXPECT_FALSE(page().recommendBooksDao());
    for (const char* function : {SearchAuthorBooksDao::kSearchFunctionId, "newBookDetail",
                                 "bookDetailRecommendListV2", "newBookReview"}) {
        EXPECT_TRUE(sent(function).isEmpty()) << function;
    }
}

TEST_F(EndPageLists, TheRowsOpenTheirPages) {
    const auto book = storeBook(text("钱一"));
    QList<qint64> his;
    for (int at = 0; at < 3; ++at) {
        // Keeps the ids in the order of the rows: with the title at row 0, row 2 below is his[1].
        his << addBook(text("钱一的书%1").arg(at), text("钱一"));
    }
    addReviews(book->bookID(), 4);
    show(book);
    ASSERT_TRUE(waitForRows(kOtherBooks, 4));
    ASSERT_TRUE(waitForRows(kComments, 5));

    page().didSelectRow(table(), platform::IndexPath(kOtherBooks, 2));
    ASSERT_EQ(topPage(), QStringLiteral("BookSlideVC2"));
    EXPECT_EQ(shown_->navigation->topViewController()->property("bookId").toLongLong(), his[1]);
    // Without animation, so the end page is on top again before the next step.
    shown_->navigation->popToRootViewControllerAnimated(false);

    // Called directly instead of through the title's button. The new page gets the names to search
    // for and the id of the current book, which it has to leave out.
    page().onTapMoreAuthorBooks();
    ASSERT_EQ(topPage(), QStringLiteral("AuthorMoreBooksVC"));
    platform::ViewController* more = shown_->navigation->topViewController();
    EXPECT_EQ(more->property("keyWordArray").toStringList(), QStringList{text("钱一")});
    EXPECT_EQ(more->property("needFilterBookIDs").value<QList<qint64>>(),
              QList<qint64>{book->bookID()});
    EXPECT_EQ(more->title(), text("钱一"));
    shown_->navigation->popToRootViewControllerAnimated(false);

    page().didSelectRow(table(), platform::IndexPath(kComments, 4));
    ASSERT_EQ(topPage(), QStringLiteral("BookCommentsVC"));
    EXPECT_EQ(shown_->navigation->topViewController()->property("bookID").toLongLong(),
              book->bookID());
    shown_->navigation->popToRootViewControllerAnimated(false);

    // Title and review rows act through their buttons only.
    page().didSelectRow(table(), platform::IndexPath(kComments, 1));
    EXPECT_EQ(topPage(), page().objectName());
    auto* review = static_cast<BookCommentCell*>(cell(kComments, 1));
    review->onUserBtnPressed(review->userAvatarBtn());
    EXPECT_EQ(topPage(), QStringLiteral("UserProfileSlideVC"));
}

} // namespace

} // namespace endpageliststest
