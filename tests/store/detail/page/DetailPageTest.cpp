// The detail page against the store server: its sections and rows (no summary texts, "佚名",
// two authors with roles, 3 and 4 reviews, 2 e-book with 5 paper reviews), the source a list
// gave kept over reloads, the title and bars per idiom, the hand-off activity, a book the store
// does not have, and the login, purchase and cart events it follows.

#include "src/commerce/cart/BookCartManager.h"
#include "src/commerce/cart/CartNaviItem.h"
#include "src/commerce/payment/CartPayConfirmDao.h"
#include "src/commerce/payment/PayOrderViewController.h"
#include "src/store/BookCommentCellFrameModel.h"
#include "src/store/BookCommentInfo.h"
#include "src/store/BookDetailDao.h"
#include "src/store/SearchAuthorBooksDao.h"
#include "src/store/detail/BookDetailBothReadCell.h"
#include "src/store/detail/BookDetailCombinationBtn.h"
#include "src/store/detail/BookDetailHeadView.h"
#include "src/store/detail/BookLikeBtn.h"
#include "src/ui/DuoStateButton.h"
#include "src/ui/FakeSectionTitleView.h"
#include "src/ui/QVOptionalToastView.h"
#include "src/ui/RXSimpleListCell.h"

#include "platform/core/NotificationCenter.h"
#include "platform/core/UserActivity.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

#include "tests/store/detail/page/DetailPageSupport.h"

#include <gtest/gtest.h>

namespace detailpagetest {

namespace {

using detailpage::text;
using Section = BookSlideVC2::Section;

// Adds shortcuts for reading the page through its table. The two text helpers dereference the cell
// without a check, so the row has to exist when they are called. An ASSERT on the row count ahead
// of them ends a test before a missing cell is touched.
class DetailPage : public detailpage::DetailPageTest {
protected:
    // Counts the logged detail requests. Opening a page asks for the detail too, so a test
    // compares this with an earlier count and does not expect a fixed number.
    int detailRequests() { return int(sent(BookDetailDao::kDetailFunctionId).size()); }
    QString rowTitle(int section, int row) { return cell(section, row)->textLabel()->text(); }
    QString rowDetail(int section, int row) {
        return cell(section, row)->detailTextLabel()->text();
    }
};

TEST_F(DetailPage, ABookWithoutSummaryTextsHasNoPaperBookRowEither) {
    const qint64 id = addBook(text("无简介"), text("某人"));
    setPaperBook(id, 880001);
    show(new BookSlideVC2(id));
    settle();
    // Proves that the paper edition reached the model, so the empty section below comes from the
    // missing summary texts and not from a missing paper id.
    EXPECT_EQ(page().bookModel()->paperBookId(), 880001);
    EXPECT_EQ(rows(Section::SummarySection), 0);
    // The information rows: author, then "更多".
    ASSERT_EQ(rows(Section::InfoSection), 3);
    // Row 0 is the section's first row and is not looked at here; with three rows that leaves 1
    // for the author and 2 for the last row.
    EXPECT_EQ(rowTitle(Section::InfoSection, 1), text("作者"));
    EXPECT_EQ(rowDetail(Section::InfoSection, 1), text("某人"));
    EXPECT_EQ(rowTitle(Section::InfoSection, 2), text("更多"));
}

// The paper-book row exists only in the table. The page's own summary list holds the three texts,
// and the table puts one more row above them.
TEST_F(DetailPage, TheSummaryRowsInOrderWithThePaperBookRowOnTop) {
    const qint64 id = addBook(text("有简介"), text("某人"));
    setPaperBook(id, 880002);
    setDetails(id, {{QStringLiteral("ad_words"), text("好书")},
                    {QStringLiteral("promotion"), text("满10元减2元")},
                    {QStringLiteral("catalog"), text("第一章")}});
    show(new BookSlideVC2(id));
    settle();
    QStringList titles;
    for (const QVariantMap& row : page().basicSummary()) {
        titles << row.value(QStringLiteral("title")).toString();
    }
    // The list is compared as a whole, so a missing text, an extra one or a changed order fails
    // here before the table rows are looked at.
    EXPECT_EQ(titles, (QStringList{text("推荐语"), text("促销信息"), text("查看目录")}));
    // The model does not keep the promotion as sent: both "元" in "满10元减2元" come out as "Kora币",
    // while the numbers stay.
    EXPECT_EQ(page().bookModel()->promotion(), text("满10Kora币减2Kora币"));
    // Three texts plus the paper-book row make four, so each text sits one row lower than its list
    // index: the catalogue is index 2 in the list and row 3 in the table.
    ASSERT_EQ(rows(Section::SummarySection), 4);
    EXPECT_EQ(rowTitle(Section::SummarySection, 0), text("购买纸质版"));
    // The result is dereferenced, so the page must give a height of its own for this row.
    EXPECT_EQ(*page().heightForRow(table(), platform::IndexPath(Section::SummarySection, 0)), 44);
    EXPECT_EQ(rowTitle(Section::SummarySection, 3), text("查看目录"));
}

TEST_F(DetailPage, AnAnonymousAuthorStartsNoSearch) {
    // The second book carries the same placeholder author, so a search for it would have something
    // to find. An empty section then means that no search was made.
    const qint64 id = addBook(text("无名之书"), text("佚名"));
    addBook(text("另一本"), text("佚名"));
    // Cleared after the books are added and before the page opens, so the log checked below holds
    // only what the page itself sent.
    ASSERT_TRUE(server_.clearRequestLog());
    show(new BookSlideVC2(id));
    settle();
    EXPECT_TRUE(sent(SearchAuthorBooksDao::kSearchFunctionId).isEmpty());
    EXPECT_EQ(rows(Section::AuthorBooksSection), 0);
}

// The splitting of the author text is checked on its own first, then again through the page, where
// the names become search words and the answers become rows.
TEST_F(DetailPage, TwoAuthorsWithRolesAreSearchedWithoutTheRoles) {
    // "、" separates the names and the full-width brackets are dropped with the role inside them,
    // so "张三（著）" leaves "张三".
    EXPECT_EQ(BookSlideVC2::authorSearchNames(text("张三（著）、李四（译）")),
              (QStringList{text("张三"), text("李四")}));
    // "，" separates names as well. An "等" joined to a name stays part of it, so the second search
    // word is "赵六等".
    EXPECT_EQ(BookSlideVC2::authorSearchNames(text("王五，赵六等")),
              (QStringList{text("王五"), text("赵六等")}));
    // Here "等" stands alone after the comma. It is not a name, so it is dropped and only "王五" is
    // left.
    EXPECT_EQ(BookSlideVC2::authorSearchNames(text("王五，等")), (QStringList{text("王五")}));

    const qint64 id = addBook(text("合著"), text("张三（著）、李四（译）"));
    const qint64 his = addBook(text("张三之书"), text("张三"));
    const qint64 hers = addBook(text("李四之书"), text("李四"));
    show(new BookSlideVC2(id));
    // The search needs the author names first, so its rows come after the detail. Two books give
    // four rows, with the section's heading in row 1.
    ASSERT_TRUE(waitForRows(Section::AuthorBooksSection, 4));
    EXPECT_EQ(page().searchAuthorBooksDao()->keyWordArray(),
              (QStringList{text("张三"), text("李四")}));
    QList<qint64> shown;
    for (const auto& book : page().authorBooksList()) {
        shown << book->bookID();
    }
    // The books come in the order of the names in the author text, not by search speed or title.
    // The open book is absent, although both names occur in its own author text.
    EXPECT_EQ(shown, (QList<qint64>{his, hers}));
    // Fewer than four books: "作者其他作品" without "更多".
    EXPECT_EQ(rowTitle(Section::AuthorBooksSection, 1), text("作者其他作品"));
    // An empty detail text is how the heading shows that there is nothing more to open.
    EXPECT_EQ(rowDetail(Section::AuthorBooksSection, 1), QString());
}

struct ReviewCase {
    const char* name;
    int ebookReviews;
    int paperReviews;
    // One title row, at most three reviews, and a "more" row from four reviews on. Three reviews
    // give 1 + 3 = 4 rows, four reviews give 1 + 3 + 1 = 5.
    int rows;
    int paperShown; // reviews of the paper edition among the three shown
};

// Joins the page helpers with the parameter interface, so that one test body can run over several
// review counts and still use the row readers.
class DetailReviews : public DetailPage, public ::testing::WithParamInterface<ReviewCase> {};

TEST_P(DetailReviews, AtMostThreeAndMoreFromFourOn) {
    const ReviewCase& c = GetParam();
    const qint64 id = addBook(text("书评之书"), text("评者"));
    // The tag given here begins the reviewers' nicknames. It is what later tells e-book reviews
    // from paper ones.
    addReviews(id, c.ebookReviews, false, text("电子"));
    if (c.paperReviews > 0) {
        // The paper id is derived from the e-book id, so it differs for each book. Both calls must
        // use the same number, because the paper reviews are stored under the paper id.
        setPaperBook(id, 890000 + id);
        addReviews(890000 + id, c.paperReviews, true, text("纸书"));
    }
    show(new BookSlideVC2(id));
    ASSERT_TRUE(waitForRows(Section::ReviewSection, c.rows));
    // The wait ends as soon as the count is reached. Settling lets later answers arrive, and the
    // second count then catches a row too many.
    settle();
    EXPECT_EQ(rows(Section::ReviewSection), c.rows);
    EXPECT_EQ(rowTitle(Section::ReviewSection, 0), text("书评"));
    int paper = 0;
    for (const auto& frame : page().cellFrames()) {
        // The comparison gives true or false, which adds 1 for a paper review and 0 for any other.
        paper += frame->commentInfo()->nickName().startsWith(text("纸书"));
    }
    EXPECT_EQ(paper, c.paperShown);
    // Row 4 exists only when there are five rows, so the "more" row is read only in those cases.
    if (c.rows == 5) {
        EXPECT_EQ(rowDetail(Section::ReviewSection, 4), text("更多书评"));
    }
}

// In the last case the two e-book reviews take the first places and one of the five paper reviews
// fills the third, so one paper review is shown. Seven reviews in all still give five rows. The
// case name becomes part of the test name, so it may hold only letters, digits and underscores.
INSTANTIATE_TEST_SUITE_P(Counts, DetailReviews,
                         ::testing::Values(ReviewCase{"Three", 3, 0, 4, 0},
                                           ReviewCase{"Four", 4, 0, 5, 0},
                                           ReviewCase{"TwoAndFivePaper", 2, 5, 5, 1}),
                         [](const auto& info) { return std::string(info.param.name); });

TEST_F(DetailPage, TheReadersRowShowsTheRecentReadersAndTheirTotal) {
    show(new BookSlideVC2(1));
    // The cell cast below is not checked at run time. It relies on row 1 of this section being the
    // readers' cell, so both rows must be there first.
    ASSERT_TRUE(waitForRows(Section::ReadersSection, 2));
    EXPECT_EQ(page().userListAmount(), 8);
    auto* readers = static_cast<BookDetailBothReadCell*>(cell(Section::ReadersSection, 1));
    // The number in the title is the server's total, not the count of buttons, for which the test
    // only asks that there are some.
    EXPECT_EQ(readers->titleLb()->text(), text("TA们都读过（共8人读过）"));
    EXPECT_FALSE(readers->allUserBtns().isEmpty());
}

TEST_F(DetailPage, NoReviewsShowsTheEmptyTitle) {
    const qint64 id = addBook(text("无书评"), text("某"));
    show(new BookSlideVC2(id));
    settle();
    // The section does not vanish without reviews. Its title row stays and changes its text, so
    // one row is expected and not zero.
    EXPECT_EQ(rows(Section::ReviewSection), 1);
    EXPECT_EQ(rowTitle(Section::ReviewSection, 0), text("暂无书评"));
}

TEST_F(DetailPage, TheSourceOfTheListIsKeptOverReloads) {
    const qint64 id = addBook(text("已购"), text("某"));
    // The source comes from the list that opened the page. A reload brings a new detail answer,
    // and that answer must not replace the 13.
    show(BookSlideVC2::initWithBookIDFromBookSource(id, 13));
    EXPECT_EQ(page().bookModel()->bookSource(), 13);
    // Taken after opening, so the wait below needs one more request. A logged request does not
    // mean that its answer was handled, hence the settling before the last check.
    const int before = detailRequests();
    page().triggerPullToRefresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return detailRequests() > before; }, 15000));
    settle();
    EXPECT_EQ(page().bookModel()->bookSource(), 13);
}

TEST_F(DetailPage, TheTitleAndBarsFollowTheIdiom) {
    const qint64 id = addBook(text("设备"), text("某"));
    // Both idioms run in one test, and the trace names the device in a failure message.
    for (const char* device : {detailpage::phone(), detailpage::tablet()}) {
        SCOPED_TRACE(device);
        detailpage::Device shown{QString::fromLatin1(device)};
        const bool pad = QString::fromLatin1(device) == QLatin1String("tablet");
        show(new BookSlideVC2(id));
        settle();
        // The expectations are opposites: the phone has a title and a tool bar but no bar in the
        // head view, the tablet has only the bar in the head view. The button group and the bottom
        // inset of 74 are the same on both.
        EXPECT_EQ(page().title(), pad ? QString() : text("图书主页"));
        EXPECT_EQ(page().toolBar() != nullptr, !pad);
        EXPECT_EQ(page().headView()->headBar() != nullptr, pad);
        ASSERT_NE(page().combinationBtn(), nullptr);
        EXPECT_EQ(page().tableView()->contentInset().bottom, 74);
        // Releases the page before the device setting leaves scope at the end of the pass, so that
        // it is torn down under the idiom it was built for.
        shown_.reset();
    }
}

TEST_F(DetailPage, TheHandOffActivityIsTheBooksWebPage) {
    const qint64 id = addBook(text("接力"), text("某"));
    show(new BookSlideVC2(id));
    const auto activity = platform::UserActivity::current();
    ASSERT_NE(activity, nullptr);
    // The current activity must be the very one the page holds, not just one with equal contents.
    EXPECT_EQ(activity, page().activity());
    EXPECT_EQ(activity->activityType(), QStringLiteral("NSUserActivityTypeBrowsingWeb"));
    EXPECT_EQ(activity->title(), text("接力"));
    // Only the end of the address is compared, so the test does not depend on the host. The full
    // address is printed on failure.
    EXPECT_TRUE(
        activity->webpageURL().toString().endsWith(QStringLiteral("/ebook/%1.html").arg(id)))
        << activity->webpageURL().toString().toStdString();
    shown_.reset();
    // Asked again instead of reusing the local value, which still holds the activity from before
    // the page was released.
    EXPECT_EQ(platform::UserActivity::current(), nullptr);
}

TEST_F(DetailPage, LeavingTwiceTellsTheListsTwice) {
    const qint64 id = addBook(text("离开"), text("某"));
    show(new BookSlideVC2(id));
    // The observer writes into this list by reference, so it is declared before the owner object
    // and outlives it.
    QList<qint64> told;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        text(BookSlideVC2::kDownloadRefreshNotification), nullptr,
        [&](const platform::Notification& n) {
            told << n.userInfo.value(text(BookSlideVC2::kDownloadRefreshBookKey)).toLongLong();
        },
        &owner);
    // Pushing a page covers the detail page and popping brings it back. Events run after each step
    // so that the page notices both changes.
    for (int at = 0; at < 2; ++at) {
        auto* next = new platform::ViewController();
        shown_->navigation->pushViewController(next, false);
        testsupport::processEvents();
        shown_->navigation->popViewControllerAnimated(false);
        testsupport::processEvents();
    }
    // Two rounds give exactly two entries. This rules out a page that tells the lists only the
    // first time, and one that tells them again on coming back.
    EXPECT_EQ(told, (QList<qint64>{id, id}));
}

TEST_F(DetailPage, AnUnknownOrWithdrawnBookSaysSoAndPullingRetries) {
    const qint64 id = addBook(text("下柜"), text("某"));
    setDetails(id, {{QStringLiteral("withdrawn"), QStringLiteral("1")}});
    show(new BookSlideVC2(id), true);
    // Waits for the end of loading and not for a model, because a withdrawn book never brings one.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !page().bookDao().loadingData(); }, 15000));
    settle();
    EXPECT_EQ(page().bookModel(), nullptr);
    for (int section = 0; section < BookSlideVC2::kSectionCount; ++section) {
        EXPECT_EQ(rows(section), 0);
    }
    // Puts the book back on sale. The pull must work on a page that has no model yet, using only
    // the id it was opened with.
    setDetails(id, {{QStringLiteral("withdrawn"), QStringLiteral("0")}});
    page().triggerPullToRefresh();
    ASSERT_TRUE(testsupport::waitUntil([&] { return page().bookModel() != nullptr; }, 15000));
    EXPECT_EQ(page().bookModel()->title(), text("下柜"));
}

TEST_F(DetailPage, AServerOutOfReachIsSaid) {
    const qint64 id = addBook(text("断线"), text("某"));
    // Clears a message left by earlier code, which could otherwise end the wait below at once.
    platform::ProgressHud::dismiss();
    // The server stops only after the book was added, as adding it needs the server.
    ASSERT_TRUE(server_.stop());
    show(new BookSlideVC2(id), true);
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            // A visible indicator alone is not enough, since it can be shown without words while
            // loading. The wait asks for a status text too.
            return platform::ProgressHud::isVisible() &&
                   !platform::ProgressHud::sharedView()->status().isEmpty();
        },
        15000));
    EXPECT_EQ(page().bookModel(), nullptr);
}

TEST_F(DetailPage, ALoginReloadsForTheNewReader) {
    const qint64 id = addBook(text("登录"), text("某"));
    // The holding is stored for the reader before anyone signs in, so the page first shows the
    // same book as not bought.
    setHolding(QStringLiteral("reader"), id, true, false, false);
    show(new BookSlideVC2(id));
    settle();
    EXPECT_FALSE(page().bookModel()->isAlreadyBuy());
    logIn(QStringLiteral("reader"));
    // Signing in and announcing it are separate steps here. The page follows the notification, so
    // the sign-in has to be complete before it is posted.
    platform::NotificationCenter::defaultCenter().post(QString::fromLatin1(QVMsgUserLoginSuccess));
    // The condition dereferences the model on each try, so the reload must keep the earlier model
    // in place until the new one arrives.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page().bookModel()->isAlreadyBuy(); }, 15000));
    EXPECT_EQ(page().bookModel()->bookSource(), BookModel::SourceBought);
}

TEST_F(DetailPage, APaidOrderReloadsThePageAsBoughtWithItsOrder) {
    const qint64 id = addBook(text("付款"), text("某"));
    setPrice(id, QStringLiteral("7.5"));
    logIn(QStringLiteral("reader"));
    // The balance of 8 covers the price of 7.5, so the payment can go through.
    ASSERT_TRUE(server_
                    .hook("POST", QStringLiteral("/account/balance"),
                          {{QStringLiteral("user_name"), QStringLiteral("reader")},
                           {QStringLiteral("balance"), QStringLiteral("8")}})
                    .ok());
    show(new BookSlideVC2(id));
    settle();
    EXPECT_FALSE(page().bookModel()->isAlreadyBuy());

    storetest::Reports reports;
    // The order is made directly with the confirm request. Its answer supplies the id, the total
    // and the books from which the payment screen is then built.
    CartPayConfirmDao confirm;
    confirm.setDelegate(&reports);
    confirm.requestPayConfirmWithBookIDs({id});
    ASSERT_TRUE(reports.waitFor(1));
    ASSERT_TRUE(reports.reports[0].success);
    const QVariantMap order = reports.reports[0].userInfo;
    const QString orderId = CartPayConfirmDao::orderID(order);
    auto* pay = new PayOrderViewController(orderId, CartPayConfirmDao::totalPrice(order),
                                           CartPayConfirmDao::orderedBooks(order), QString());
    // Pushed on the same navigation, so the detail page stays beneath it and can react to the
    // purchase.
    shown_->navigation->pushViewController(pay, false);
    testsupport::processEvents();
    pay->OnTapConfrim(nullptr);
    testsupport::processEvents();
    // The payment asks once more; the reader says yes.
    QVOptionalToastView* dialog = nullptr;
    // The dialog is looked for among the window's direct subviews, not inside the payment page,
    // and is polled because it may come up later.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] {
            for (platform::View* view : shown_->window->subviews()) {
                if (auto* toast = qobject_cast<QVOptionalToastView*>(view)) {
                    dialog = toast;
                }
            }
            return dialog != nullptr;
        },
        15000));
    dialog->doneButton()->sendActionsForControlEvents(platform::Control::TouchUpInside);
    // The success page says the book was bought; the detail page asks again.
    ASSERT_TRUE(testsupport::waitUntil([&] { return page().bookModel()->isAlreadyBuy(); }, 15000));
    // The reloaded detail must carry the id of the order just paid, which ties the bought state to
    // this payment.
    EXPECT_EQ(page().bookModel()->orderID(), orderId);
    EXPECT_EQ(page().bookModel()->bookSource(), BookModel::SourceBought);
}

TEST_F(DetailPage, TheWishIsMarkedOnTheServerAndReadBack) {
    const qint64 id = addBook(text("想读"), text("某"));
    logIn(QStringLiteral("reader"));
    show(new BookSlideVC2(id));
    settle();
    BookLikeBtn* like = page().headView()->likeBtn();
    ASSERT_FALSE(like->isHidden());
    EXPECT_FALSE(like->isLike());
    int refreshes = 0;
    QObject owner;
    platform::NotificationCenter::defaultCenter().addObserver(
        text(BookDetailHeadView::kNeedRefreshFocusedNotification), nullptr,
        [&](const platform::Notification&) { ++refreshes; }, &owner);
    page().headView()->OnTabLike();
    // Checked straight after the tap without running events, so the notification is posted within
    // the tap. The mark itself waits for the server.
    EXPECT_EQ(refreshes, 1);
    ASSERT_TRUE(testsupport::waitUntil([&] { return like->isLike(); }, 15000));
    // A new page reads the mark back with the reader's state of the book.
    show(new BookSlideVC2(id));
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return page().headView() && page().headView()->likeBtn()->isLike(); }, 15000));
    // A second tap takes the mark off again.
    page().headView()->OnTabLike();
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return !page().headView()->likeBtn()->isLike(); }, 15000));
}

TEST_F(DetailPage, CartEventsFromElsewhereRefreshTheCartButton) {
    const qint64 id = addBook(text("购物车"), text("某"));
    setPrice(id, QStringLiteral("6.5"));
    show(new BookSlideVC2(id));
    settle();
    DuoStateButton* cart = page().combinationBtn()->cartBtn();
    ASSERT_FALSE(cart->isHidden());
    EXPECT_FALSE(page().isInCart());
    // The cart is changed behind the page's back, and a posted notification makes the page look
    // again. The checks follow without running events, so the page must update within the
    // notification.
    BookCartManager::sharedInstance().addCartItemWithBookID(id);
    platform::NotificationCenter::defaultCenter().post(
        text(CartNaviItem::kNeedShowCartVCNotification));
    EXPECT_TRUE(page().isInCart());
    EXPECT_TRUE(cart->isOnState());
    // The way back uses another notification, the one for refreshing the book info, so both paths
    // to the cart button are covered.
    BookCartManager::sharedInstance().deleteCartItemWithBookIDs({id}, false);
    platform::NotificationCenter::defaultCenter().post(
        text(BookSlideVC2::kNeedRefreshBookInfoNotification));
    EXPECT_FALSE(page().isInCart());
    EXPECT_FALSE(cart->isOnState());
}

} // namespace

} // namespace detailpagetest
