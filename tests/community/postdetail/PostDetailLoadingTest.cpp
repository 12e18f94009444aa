// The post detail page's loading against the store server: titles, the missing post, notes by
// id and local notes, comments with paging and merging, the likers row and the body's height.

#include "tests/community/postdetail/PostDetailTestSupport.h"

#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/feed/HomeTimelineViewController.h"
#include "src/community/feed/TimelineNotifications.h"
#include "src/community/people/RXUserCell.h"
#include "src/community/people/TimeLineDynamicLikeBtnCell.h"
#include "src/community/posts/MoreRecommendVC.h"
#include "src/community/posts/SlideTweetCommentCell.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXUser.h"
#include "src/ui/ErrorView.h"
#include "src/ui/ResultSectionView.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"

namespace postdetailloadingtest {
namespace {

using namespace postdetailtest;

// Opens pages from a guid, a note id, a local note or a ready post; where a request is involved,
// it waits for the load to end before reading the result. Faults and recorders are set up ahead of
// the page, because its first load is the one under test, and the request log is cleared before a
// part whose requests are counted. Rules that need no server are checked on static functions or on
// a page that is only constructed. The last two tests also wait for the body to be measured, since
// the head row's height depends on it.
class PostDetailLoadingTest : public PostDetailTest {};

// Makes a post that carries only what the title depends on; nothing loads it, so its guid is a
// filler.
std::shared_ptr<RXTweetInfo> postOfKind(qint32 type, bool comment) {
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("g"));
    tweet->setType(type);
    tweet->setIsCommentTweet(comment);
    return tweet;
}

TEST_F(PostDetailLoadingTest, TitlesFollowTheKindAndAGuidPageKeepsItsTitle) {
    // The reply flag beats the type: a note gives 笔记详情, the same type with the flag gives 回复详情. An
    // unknown type reads like a plain post, and so does no post at all.
    struct Case {
        qint32 type;
        bool comment;
        const char* title;
    } cases[] = {
        {RXTweetInfo::TypeUserTweet, false, "动态详情"},
        {RXTweetInfo::TypeBookShare, false, "书籍详情"},
        {RXTweetInfo::TypeBookReview, false, "书评详情"},
        {RXTweetInfo::TypeNote, false, "笔记详情"},
        {RXTweetInfo::TypeUnderline, false, "划线详情"},
        {RXTweetInfo::TypeUnknown, false, "动态详情"},
        {RXTweetInfo::TypeNote, true, "回复详情"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(DynamicDetailsVC::getVCTitle(postOfKind(c.type, c.comment)), utf8(c.title))
            << c.type << c.comment;
    }
    EXPECT_EQ(DynamicDetailsVC::getVCTitle(nullptr), utf8("动态详情"));

    signIn(name(QStringLiteral("r")));
    // The true asks for the title of a reply before the post is known. The loaded post is a plain
    // one whose own title would be 动态详情, yet the page's title stays.
    ShownPage shown(
        new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("long-post"), true));
    ASSERT_TRUE(shown.loaded());
    ASSERT_TRUE(shown.page->tweet());
    EXPECT_EQ(shown.page->tweet()->type(), RXTweetInfo::TypeUserTweet);
    EXPECT_FALSE(shown.page->tweet()->isCommentTweet());
    EXPECT_EQ(shown.page->title(), utf8("回复详情"));
}

// Code 1 shows its error view with a way back; lists hear of the deletion only from a page
// that has a guid.
TEST_F(PostDetailLoadingTest, AMissingPostShowsItsErrorViewAndTellsListsWhenItHasAGuid) {
    signIn(name(QStringLiteral("r")));
    struct Case {
        const char* name;
        bool byNote;
        bool notified;
    } cases[] = {{"by guid", false, true}, {"a note by id", true, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Has to listen before the page is shown, as the notice comes out of the load.
        Posts deleted(kDidDeleteSingleTweetNotification);
        ShownPage shown(c.byNote ? new DynamicDetailsVC(qint64(99999999))
                                 : new DynamicDetailsVC(DynamicDetailsVC::ByGuid{},
                                                        QStringLiteral("tw28"), false));
        // Loaded means here that the request is over; a failure counts as well.
        ASSERT_TRUE(shown.loaded());
        ErrorView* error = shown.page->errView();
        ASSERT_TRUE(error);
        EXPECT_FALSE(error->isHidden());
        EXPECT_EQ(error->descriptionLb()->text(), utf8("该动态不存在或已被删除"));
        EXPECT_EQ(error->redBtn()->titleForState(platform::Button::StateNormal), utf8("返回"));
        // Asserted and not just expected, because the next block reads the first entry.
        ASSERT_EQ(deleted.received.size(), c.notified ? 1u : 0u);
        if (c.notified) {
            EXPECT_EQ(deleted.received[0]
                          .userInfo.value(QString::fromLatin1(kDidDeleteSingleTweetGuidKey))
                          .toString(),
                      QStringLiteral("tw28"));
        }
        // "返回" closes the page.
        error->redBtn()->sendActionsForControlEvents(platform::Control::TouchUpInside);
        // Gives the closing page time to leave before the stack is read.
        settle(1000);
        EXPECT_NE(shown.top(), shown.page.data());
    }
}

// The placeholder is marked as a reply, while the loaded long-post is not, as the title test
// shows, so the flag read at the end of each round tells the two apart.
TEST_F(PostDetailLoadingTest, OtherFailuresAndRepliesThatAreNoPostShowTheirTexts) {
    signIn(name(QStringLiteral("r")));
    // Code 1 has its own text in the test before; code 7 asks to try again later, while an answer
    // that is not JSON says the post cannot be shown.
    struct Case {
        const char* kind;
        const char* value;
        const char* text;
    } cases[] = {
        {"code", "7", "动态加载失败，请稍后重试"},
        {"nonjson", "", "该动态无法显示"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.kind);
        fault(QStringLiteral("/entities/long-post"), QString::fromLatin1(c.kind),
              QString::fromLatin1(c.value));
        ShownPage shown(
            new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("long-post"), false));
        ASSERT_TRUE(shown.loaded());
        ASSERT_TRUE(shown.page->errView());
        EXPECT_EQ(shown.page->errView()->descriptionLb()->text(), utf8(c.text));
        // The post shown stays the placeholder: nothing replaced it.
        EXPECT_TRUE(shown.page->tweet()->isCommentTweet());
    }
}

TEST_F(PostDetailLoadingTest, ANoteByIdIsPostedForThenRefreshedByItsGuid) {
    signIn(name(QStringLiteral("r")));
    const qint64 note = publicNoteId();
    ASSERT_GT(note, 0);
    // Drops what the setup above sent, so the count of one belongs to the page.
    server().clearRequestLog();
    ShownPage shown(new DynamicDetailsVC(note));
    EXPECT_FALSE(shown.page->detailToolBar()->forwardBtn()->titleForState(0).size());
    ASSERT_TRUE(shown.loaded());
    const auto shows = requestsTo(QStringLiteral("/notes/show_as_entity"));
    ASSERT_EQ(shows.size(), 1);
    EXPECT_EQ(shows[0].value(QStringLiteral("id")).toLongLong(), note);
    // The page takes its guid from the answer, and the refresh further down depends on it.
    EXPECT_EQ(shown.page->tweetGuid(), QStringLiteral("note-%1").arg(note));
    EXPECT_EQ(shown.page->tweet()->type(), RXTweetInfo::TypeNote);

    server().clearRequestLog();
    platform::PullToRefresh::of(shown.page->tableView())->triggerRefresh();
    ASSERT_TRUE(shown.loaded());
    // With the guid known the note request is not repeated; the refresh goes the way of a page
    // opened by guid.
    EXPECT_EQ(countOf(QStringLiteral("/notes/show_as_entity")), 0);
    EXPECT_EQ(countOf(QStringLiteral("/entities/note-%1").arg(note)), 1);
}

TEST_F(PostDetailLoadingTest, ALocalNoteSendsNothingAndHidesTheBarAndTheLikeRow) {
    signIn(name(QStringLiteral("r")));
    auto note = std::make_shared<BookNoteItem>();
    note->setNoteContent(QStringLiteral("mine"));
    auto user = RXUser::initWithUserName(name(QStringLiteral("r")));
    auto book = std::make_shared<BookModel>();
    book->setBookID(1);
    ShownPage shown(new DynamicDetailsVC(note, user, book));
    // There is no load to wait for, so the clock runs a while to give an unwanted request the
    // chance to appear.
    settle(500);
    EXPECT_TRUE(server().requestLog().isEmpty());
    EXPECT_TRUE(shown.page->detailToolBar()->isHidden());
    EXPECT_TRUE(shown.page->likeBtnCell()->isHidden());
    EXPECT_FALSE(platform::PullToRefresh::of(shown.page->tableView()));
    EXPECT_EQ(shown.page->pageCount(), 0);
    ASSERT_TRUE(shown.page->tweet());
    EXPECT_EQ(shown.page->tweet()->book(), book);
    EXPECT_EQ(shown.page->tableView()->numberOfRows(DynamicDetailsVC::CommentSection), 0);
    EXPECT_EQ(
        *shown.page->heightForHeader(shown.page->tableView(), DynamicDetailsVC::LikersSection), 0);
}

// Ten comments and more page on below the oldest, again and again; fewer only stop the
// indicator.
TEST_F(PostDetailLoadingTest, CommentsPageFromTenOnAndFewerOnlyStopTheIndicator) {
    signIn(name(QStringLiteral("r")));
    // A post of its own with nine comments, and the seeded one with two hundred.
    const QString nine = addPosts(name(QStringLiteral("a")), 1).first();
    // Nine is one short of the ten that make the page look for more.
    for (int n = 0; n < 9; ++n) {
        addComment(nine, QStringLiteral("c%1").arg(n));
    }
    for (const auto& [guid, count, pages] :
         {std::tuple{nine, 9, false}, std::tuple{QStringLiteral("busy-post"), 10, true}}) {
        SCOPED_TRACE(guid.toStdString());
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        ASSERT_EQ(int(shown.page->allComments().size()), count);
        // The bar shows the server's total and not the number of rows loaded, which differ for
        // busy-post.
        EXPECT_EQ(shown.page->detailToolBar()->commentsBtn()->titleForState(0),
                  QStringLiteral(" %1").arg(
                      entity(guid).value(QStringLiteral("comments_count")).toInt()));
        // Leaves out the first load, so the requests found below number round + 1.
        server().clearRequestLog();
        auto* more = platform::InfiniteScroll::of(shown.page->tableView());
        for (int round = 0; round < 2; ++round) {
            // Read before the trigger, because the list grows and its last comment changes.
            const qint64 oldest = shown.page->allComments().back()->commentID();
            more->triggerInfiniteScrolling();
            ASSERT_TRUE(shown.loaded());
            settle(400);
            // Holds for both posts: the indicator must stop even when nothing was asked.
            EXPECT_NE(more->state(), platform::InfiniteScroll::State::Loading);
            const auto asked = requestsTo(QStringLiteral("/entity_comments"));
            // A first load of fewer than ten already tells that nothing older exists, so no
            // request goes out.
            if (!pages) {
                EXPECT_TRUE(asked.isEmpty());
                continue;
            }
            ASSERT_EQ(asked.size(), round + 1);
            EXPECT_EQ(asked.back().value(QStringLiteral("before_id")).toLongLong(), oldest);
            // Round 0 ends with 20 comments, round 1 with 30.
            EXPECT_EQ(int(shown.page->allComments().size()), 10 * (round + 2));
        }
    }
}

TEST_F(PostDetailLoadingTest, ANewCommentJoinsAtItsPlaceByTime) {
    // The merge on its own: the first older comment gives the place.
    auto at = [](qint64 seconds) {
        // The id repeats the seconds, so the same list serves the search by time and the one by
        // id.
        auto comment = std::make_shared<RXCommentInfo>();
        comment->setCreateDt(QDateTime::fromSecsSinceEpoch(seconds));
        comment->setCommentID(qint32(seconds));
        return comment;
    };
    // Newest first, the order the search for a place relies on.
    const DynamicDetailsVC::Comments list{at(50), at(40), at(30)};
    // 45 goes before 40, the first older one, at 1. An equal 40 is not older, so the new comment
    // goes behind it and before 30, at 2. With nothing older, 10 goes to the end at 3, and 60
    // leads at 0.
    struct Case {
        qint64 seconds;
        qsizetype place;
    } cases[] = {{60, 0}, {45, 1}, {40, 2}, {10, 3}};
    for (const Case& c : cases) {
        EXPECT_EQ(DynamicDetailsVC::idxToInsertCommentListWithDate(
                      QDateTime::fromSecsSinceEpoch(c.seconds), list),
                  c.place)
            << c.seconds;
    }
    EXPECT_EQ(DynamicDetailsVC::idxOfCommentList(40, list), 1);
    EXPECT_EQ(DynamicDetailsVC::idxOfCommentList(41, list), platform::TextRange::kNotFound);

    // On the page: the shown comments stay the same objects and the new one, newer than every
    // seeded comment, comes first.
    signIn(name(QStringLiteral("r")));
    const QString guid = QStringLiteral("busy-post");
    ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
    ASSERT_TRUE(shown.loaded());
    // A copy, so it still holds the old objects after the page's list has changed.
    const DynamicDetailsVC::Comments kept = shown.page->allComments();
    ASSERT_EQ(kept.size(), 10u);
    const qint64 added = addComment(guid, QStringLiteral("newest"));
    shown.page->updateComments();
    ASSERT_TRUE(shown.loaded());
    // Eleven rules out doubles of the ten shown, and it keeps the comparison below inside the
    // list.
    ASSERT_EQ(shown.page->allComments().size(), 11u);
    EXPECT_EQ(shown.page->allComments()[0]->commentID(), added);
    // Shared pointers compare by address, so comments rebuilt with equal content would fail here.
    EXPECT_TRUE(std::equal(kept.begin(), kept.end(), shown.page->allComments().begin() + 1));
}

TEST_F(PostDetailLoadingTest, TheLikersRowShowsOnlyWithLikes) {
    signIn(name(QStringLiteral("r")));
    // One flag serves two checks: busy-post has likes and comments, long-post has neither, so
    // liked also decides whether the footer is hidden.
    for (const auto& [guid, liked] : {std::pair{QStringLiteral("busy-post"), true},
                                      std::pair{QStringLiteral("long-post"), false}}) {
        SCOPED_TRACE(guid.toStdString());
        ShownPage shown(new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, guid, false));
        ASSERT_TRUE(shown.loaded());
        platform::TableView* table = shown.page->tableView();
        EXPECT_EQ(*shown.page->heightForHeader(table, DynamicDetailsVC::LikersSection),
                  liked ? RXUserCell::cellHeight() : 0);
        EXPECT_EQ(shown.page->viewForHeader(table, DynamicDetailsVC::LikersSection) != nullptr,
                  liked);
        if (liked) {
            // The total covers all likes of the post, while only the first ten are loaded.
            EXPECT_EQ(shown.page->totalRecommentsCount(), 40);
            EXPECT_EQ(shown.page->allRecommends().size(), 10);
            // The row's "more" opens the full list with the likes loaded.
            shown.page->onMoreRecommendBtnPressed();
            settle(600);
            auto* more = qobject_cast<MoreRecommendVC*>(shown.top());
            ASSERT_TRUE(more);
            EXPECT_EQ(more->recommendArr().size(), 10);
            shown.navigation->popViewControllerAnimated(false);
            settle();
        }
        // The no-comments footer shows exactly when there are none.
        EXPECT_EQ(shown.page->noCommentsFooterView()->isHidden(), liked);
    }
}

TEST_F(PostDetailLoadingTest, OnlyANoteWhosePassageOrTextChangedRendersAgain) {
    // Each call makes new objects, so the "same note" case shows that values and not addresses are
    // compared.
    auto note = [](const char* text, const char* digest) {
        auto item = std::make_shared<BookNoteItem>();
        item->setNoteContent(QString::fromUtf8(text));
        item->setDigest(QString::fromUtf8(digest));
        auto tweet =
            RXTweetInfo::initWithNoteItem(item, RXUser::initWithUserName(QStringLiteral("u")));
        // The same guid as the plain posts below, so a difference in it cannot decide a case.
        tweet->setGuid(QStringLiteral("n"));
        return tweet;
    };
    auto post = [](const char* text) {
        auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("n"));
        tweet->setType(RXTweetInfo::TypeUserTweet);
        tweet->setContent(QString::fromUtf8(text));
        return tweet;
    };
    // The text counts for a note only: x to y in a plain post is no change, a to b in a note is. A
    // plain post turning into a note is a change too.
    struct Case {
        const char* name;
        std::shared_ptr<RXTweetInfo> shown;
        std::shared_ptr<RXTweetInfo> fresh;
        bool changed;
    } cases[] = {
        {"same note", note("a", "p"), note("a", "p"), false},
        {"passage changed", note("a", "p"), note("a", "q"), true},
        {"text changed", note("a", "p"), note("b", "p"), true},
        {"post text changed", post("x"), post("y"), false},
        {"kind changed", post("x"), note("a", "p"), true},
    };
    for (const Case& c : cases) {
        DynamicDetailsVC page(c.shown, false);
        EXPECT_EQ(page.isTweetContentChanged(c.fresh), c.changed) << c.name;
    }
}

// The rendered body's height reaches the head row.
TEST_F(PostDetailLoadingTest, TheBodysHeightReachesTheRow) {
    signIn(name(QStringLiteral("r")));
    ShownPage shown(
        new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("long-post"), false));
    ASSERT_TRUE(shown.loaded());
    // The end of the request does not give the body's height; it has to be measured before the
    // lines below read it.
    ASSERT_TRUE(shown.measured());
    const double body = shown.page->tweetContentHeight();
    EXPECT_GT(body, 200);
    platform::TableView* table = shown.page->tableView();
    // The head cell's height without the body, then the body, then two intervals; the page must
    // arrive at the same sum.
    const double expected = HomeTimelineViewController::generateCellHeightWith(
                                shown.page->tweet(), table, HomeTimelineCell::CellTypeDetailHead) +
                            body + 2 * QEBConstants::cellInterval();
    EXPECT_DOUBLE_EQ(*shown.page->heightForRow(table, platform::IndexPath(0, 0)), expected);
    EXPECT_EQ(shown.page->topDetialCell()->webViewHeight(), body);
}

// On a phone the page fills the screen's width; on a tablet it opens in the slide-in panel and
// every part of it is as wide as the panel: the table, the bar under it, the rows and the body.
TEST_F(PostDetailLoadingTest, ThePageFillsItsWidthOnPhoneAndTablet) {
    signIn(name(QStringLiteral("r")));
    // likeRow is likeSide with likeGap above and below: 9 + 54 + 9 = 72 on the phone, 11.25 + 67.5
    // + 11.25 = 90 on the tablet.
    struct Case {
        const char* device;
        double width;
        double likeRow;
        double likeGap;
        double likeSide;
        double footer;
    } cases[] = {{"phone", 375, 72, 9, 54, 300}, {"tablet", 512, 90, 11.25, 67.5, 600}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.device);
        // Chosen before the page is made, as the page's sizes follow the device.
        Device device(c.device);
        ShownPage shown(
            new DynamicDetailsVC(DynamicDetailsVC::ByGuid{}, QStringLiteral("busy-post"), false));
        ASSERT_TRUE(shown.loaded());
        ASSERT_TRUE(shown.measured());
        shown.window->layoutIfNeeded();
        settle();
        DynamicDetailsVC& page = *shown.page;
        EXPECT_EQ(shown.top(), &page);
        const QRectF bounds = page.view()->bounds();
        EXPECT_DOUBLE_EQ(bounds.width(), c.width);
        platform::TableView* table = page.tableView();
        EXPECT_DOUBLE_EQ(table->frame().width(), c.width);
        // The bar lies under the table, full width, 44 high, inside the page.
        const QRectF bar = page.detailToolBar()->frame();
        EXPECT_EQ(bar, QRectF(0, bounds.height() - 44, c.width, 44));
        // The table ends where the bar begins, so the bar covers no row.
        EXPECT_DOUBLE_EQ(table->frame().bottom(), bar.top());
        EXPECT_FALSE(page.detailToolBar()->isHidden());

        // The like row: one big button in its middle, whole inside the row.
        EXPECT_DOUBLE_EQ(*page.heightForRow(table, platform::IndexPath(1, 0)), c.likeRow);
        // Centred: x is (375 - 54) / 2 = 160.5 on the phone and (512 - 67.5) / 2 = 222.25 on the
        // tablet.
        EXPECT_EQ(page.likeBtnCell()->recommendBtn()->frame(),
                  QRectF((c.width - c.likeSide) / 2, c.likeGap, c.likeSide, c.likeSide));
        // Each row is scrolled to the top and laid out before its cell is asked for, as a row out
        // of view may have none.
        table->scrollToRow(platform::IndexPath(1, 0), platform::TableView::ScrollPosition::Top,
                           false);
        shown.window->layoutIfNeeded();
        platform::TableViewCell* likeRow = table->cellForRow(platform::IndexPath(1, 0));
        ASSERT_EQ(likeRow, page.likeBtnCell());
        EXPECT_DOUBLE_EQ(likeRow->frame().width(), c.width);
        EXPECT_DOUBLE_EQ(likeRow->frame().height(), c.likeRow);
        // The button's bottom is at 63 of 72 on the phone and at 78.75 of 90 on the tablet, so it
        // is not cut off.
        EXPECT_LE(page.likeBtnCell()->recommendBtn()->frame().bottom(),
                  likeRow->contentView()->bounds().height());

        // The likers row and the comments are as wide as the panel.
        EXPECT_DOUBLE_EQ(*page.heightForHeader(table, DynamicDetailsVC::LikersSection), c.likeRow);
        platform::View* likers = page.viewForHeader(table, DynamicDetailsVC::LikersSection);
        ASSERT_TRUE(likers);
        EXPECT_DOUBLE_EQ(likers->frame().width(), c.width);
        const platform::IndexPath first(DynamicDetailsVC::CommentSection, 0);
        // The height check below reads the first comment, so the list must not be empty.
        ASSERT_FALSE(page.allComments().empty());
        // The expected height comes from the cell's own rule at the panel's width; a page
        // measuring with another width could wrap the text differently.
        EXPECT_DOUBLE_EQ(*page.heightForRow(table, first),
                         SlideTweetCommentCell::requiredRowHeightInTableView(
                             page.allComments().front(), c.width));
        table->scrollToRow(first, platform::TableView::ScrollPosition::Top, false);
        shown.window->layoutIfNeeded();
        platform::TableViewCell* comment = table->cellForRow(first);
        ASSERT_TRUE(comment);
        EXPECT_DOUBLE_EQ(comment->frame().width(), c.width);

        // The head row and its body.
        table->scrollToRow(platform::IndexPath(0, 0), platform::TableView::ScrollPosition::Top,
                           false);
        shown.window->layoutIfNeeded();
        HomeTimelineCell* head = page.topDetialCell();
        ASSERT_TRUE(head);
        EXPECT_DOUBLE_EQ(head->frame().width(), c.width);
        const QRectF body = head->commentContentWebView()->frame();
        // Bounds on both sides: the body must neither collapse to a narrow strip nor, by the next
        // line, reach past the panel.
        EXPECT_GT(body.width(), c.width / 2);
        EXPECT_LE(body.right(), c.width);
        EXPECT_DOUBLE_EQ(body.height(), page.tweetContentHeight());
        // Checked although the footer is hidden here, as busy-post has comments; its height does
        // not depend on being shown.
        EXPECT_DOUBLE_EQ(page.noCommentsFooterView()->frame().height(), c.footer);
    }
}

} // namespace
} // namespace postdetailloadingtest
