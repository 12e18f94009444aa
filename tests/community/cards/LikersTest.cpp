// The likes row of a post's page and the full list of likers against the store server.

#include "src/community/people/RXUserCell.h"
#include "src/community/posts/MoreRecommendVC.h"
#include "src/community/posts/RecommendSectionCell.h"
#include "src/data/RXUser.h"
#include "src/util/DateUtil.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/views/ImageView.h"

#include "tests/community/cards/PostCardsSupport.h"

#include <QtGui/QFontMetricsF>

#include <gtest/gtest.h>

namespace likerstest {
namespace {

using postcardstest::ShownPage;
using postcardstest::utf8;
using Likes = QList<std::shared_ptr<RXRecommendInfo>>;

// `count` likes by users "liker<k>" with ids counting down from `count`.
Likes madeLikes(int count) {
    // The list runs from newest to oldest, like the server's. For a count of 4 the like ids are 4,
    // 3, 2, 1 and the users are 500 to 503, named liker0 to liker3, so a position in the list can
    // be read off the name.
    Likes likes;
    for (int k = 0; k < count; ++k) {
        const QVariantMap user{{QStringLiteral("id"), 500 + k},
                               {QStringLiteral("name"), QStringLiteral("liker%1").arg(k)}};
        likes.append(std::make_shared<RXRecommendInfo>(
            QVariantMap{{QStringLiteral("user"), user}, {QStringLiteral("id"), count - k}},
            QStringLiteral("tw16")));
    }
    return likes;
}

// Hears which user an avatar named.
struct AvatarListener : TweetCellActionDelegate {
    // Shared pointers keep the users alive after the row has rebuilt its avatars.
    std::vector<std::shared_ptr<RXUser>> users;
    void onUserBtnPressed(platform::Control*, const std::shared_ptr<RXUser>& user) override {
        users.push_back(user);
    }
};

// How many avatars fit beside a count text, from the row's own measures: the icon at the
// margin, avatars after it, the count label with a margin of its own and two more at the end.
int fittingFor(qreal width, const QString& countText, const QFont& font) {
    const qreal m = QEBConstants::cellMargin();
    const qreal i = QEBConstants::cellInterval();
    const qreal a = QEBConstants::avatarWidthInList();
    const qreal t = QFontMetricsF(font).horizontalAdvance(countText);
    const qreal x0 = m + 18 + i;
    // An avatar is charged together with the interval after it, and the cast drops the fraction:
    // room for 6.9 avatars gives 6. The width of the count text enters through t, so the font has
    // to be the label's own.
    return int((width - x0 - (t + m) - 2 * m) / (a + i));
}

TEST(LikesRow, CountTextAndWhatFits) {
    for (const char* device : {"phone", "tablet"}) {
        // Set up before the width is read, because the current device profile decides between 768
        // and 375.
        liststest::Device shown(device);
        const qreal width = platform::DeviceProfile::current().isPad() ? 768 : 375;
        // The rows around 1000 pin the switch from the exact number to "1k+". 25000 shows the same
        // text, so the label does not count the thousands.
        struct Case {
            qint64 total;
            const char* countText;
        } cases[] = {{1, "1"}, {999, "999"}, {1000, "1k+"}, {25000, "1k+"}};
        for (const Case& c : cases) {
            RecommendSectionCell row(width, QStringLiteral("likes"));
            EXPECT_EQ(row.frame().height(), RXUserCell::cellHeight()) << device;
            EXPECT_TRUE(row.accessoryView()->isHidden()) << "no arrow before the likes";
            EXPECT_TRUE(row.recommends().isEmpty());
            // Worked out per total, since "999" takes more room than "1" and may leave space for
            // fewer avatars.
            const int fit = fittingFor(width, utf8(c.countText), row.moreLabel()->font());
            ASSERT_GT(fit, 1) << device;
            // With a fit of 6, seven likes are drawn as seven avatars without a count, because the
            // place kept for the label can take one more. Eight likes fall back to six avatars
            // plus the count. A single like shows no count even when the total is 25000, so it is
            // the length of the list and not the total that brings the label out.
            struct Shown {
                int likes;
                int avatars;
                bool countShown;
            } rows[] = {{fit + 1, fit + 1, false}, {fit + 2, fit, true}, {1, 1, false}};
            for (const Shown& r : rows) {
                // The three lists go into the same row one after the other, so the last one also
                // checks that the count, the arrow and the extra avatars of the list before it
                // disappear.
                row.setRecommends(madeLikes(r.likes), c.total);
                postcardstest::settle();
                const auto avatars = row.avatarButtons();
                EXPECT_EQ(avatars.size(), r.avatars) << device << " " << c.total << " " << r.likes;
                EXPECT_EQ(!row.moreLabel()->isHidden(), r.countShown) << r.likes;
                EXPECT_EQ(!row.moreBtn()->isHidden(), r.countShown) << r.likes;
                EXPECT_EQ(!row.accessoryView()->isHidden(), r.countShown) << r.likes;
                EXPECT_EQ(row.moreLabel()->text(), r.countShown ? utf8(c.countText) : QString());
                const qreal a = QEBConstants::avatarWidthInList();
                for (int k = 0; k < int(avatars.size()); ++k) {
                    // The tag is the link from a button back to its like: 200 plus the position in
                    // the list.
                    EXPECT_EQ(avatars.at(k)->tag(), 200 + k);
                    EXPECT_EQ(avatars.at(k)->frame().left(),
                              row.leftImageView()->frame().right() + QEBConstants::cellInterval() +
                                  k * (a + QEBConstants::cellInterval()));
                }
                if (!avatars.isEmpty()) {
                    // Matters most for fit + 1 avatars, which reach into the space otherwise kept
                    // for the count.
                    EXPECT_LE(avatars.last()->frame().right(), width) << "drawn inside the row";
                }
            }
        }
    }
}

TEST(LikesRow, EmptyLikesKeepTheAvatarsAndTapsNameTheirUser) {
    RecommendSectionCell row(375, QStringLiteral("likes"));
    AvatarListener listener;
    row.setDelegate(&listener);
    row.setRecommends(madeLikes(4), 4);
    // The total of 7 differs from the 4 before it, so the call is not a plain repetition; the
    // empty list alone makes the row ignore it.
    row.setRecommends({}, 7);
    ASSERT_EQ(row.avatarButtons().size(), 4) << "an empty list changes nothing";
    EXPECT_EQ(row.recommends().size(), 4);
    // The button at position 2 has tag 202, which leads to the third like and so to liker2.
    postcardstest::tap(row.avatarButtons().at(2));
    ASSERT_EQ(listener.users.size(), 1u);
    EXPECT_EQ(listener.users.front()->nickName(), QStringLiteral("liker2"));
    // A later list rebuilds the avatars; a tag beyond the list names nobody.
    row.setRecommends(madeLikes(2), 2);
    postcardstest::settle();
    EXPECT_EQ(row.avatarButtons().size(), 2);
    platform::Button stray(platform::Button::Type::Custom);
    // Tag 205 points to position 5, while the list now has positions 0 and 1.
    stray.setTag(205);
    row.onUserBtnPressed(&stray);
    // A tap without a delegate must pass quietly, hence the unchanged count of 1. It also leaves
    // the row without a pointer to the listener, which is declared later and therefore destroyed
    // first.
    row.setDelegate(nullptr);
    postcardstest::tap(row.avatarButtons().at(0));
    EXPECT_EQ(listener.users.size(), 1u);
}

class LikersListTest : public postcardstest::PostCardsTest {
protected:
    // A page without an error view counts as showing no error, and the null check keeps the call
    // valid in that state.
    static bool errorShown(const MoreRecommendVC& page) {
        return page.errView() && !page.errView()->isHidden();
    }
};

TEST_F(LikersListTest, PagesBackwardsFromTheLikesItWasGiven) {
    signIn(name(QStringLiteral("reader")));
    const Likes first = likesOf(QStringLiteral("tw16"), 10);
    ASSERT_EQ(first.size(), 10);
    // likesOf asks the server itself. Clearing the log afterwards makes the empty likerPages below
    // say something about the page alone.
    server().clearRequestLog();
    // Asks for the Grouped style on purpose: the table checked below must come out Plain all the
    // same.
    ShownPage<MoreRecommendVC> shown(
        new MoreRecommendVC(platform::TableView::Style::Grouped, first, QStringLiteral("tw16")));
    MoreRecommendVC* page = shown.page;
    EXPECT_EQ(page->title(), utf8("点赞列表"));
    EXPECT_EQ(page->tableView()->style(), platform::TableView::Style::Plain);
    EXPECT_EQ(page->tableView()->numberOfRows(0), 10);
    EXPECT_TRUE(likerPages().isEmpty()) << "it starts with what it was given";

    // Each row: the liker and when the like was made, never a follow button.
    page->tableView()->layoutIfNeeded();
    auto* row = dynamic_cast<RXUserCell*>(page->tableView()->cellForRow(platform::IndexPath(0, 3)));
    ASSERT_NE(row, nullptr);
    EXPECT_EQ(row->summaryLbl()->text(), DateUtil::getFommatedDateString(first.at(3)->creatDt()));
    EXPECT_EQ(row->user(), first.at(3)->user());
    EXPECT_TRUE(row->followBtn()->isHidden());

    platform::InfiniteScroll::of(page->tableView())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown.answered());
    // One request, which names the oldest like the page holds as the point to go on from. The ten
    // likes that come back are appended, making 20.
    EXPECT_EQ(likerPages(), QStringList({QString::number(first.at(9)->recommendID())}));
    ASSERT_EQ(page->recommendArr().size(), 20);
    // Strictly falling ids across all 20 also rule out a like repeated where the two pages meet,
    // at positions 9 and 10.
    for (int k = 1; k < 20; ++k) {
        EXPECT_GT(page->recommendArr().at(k - 1)->recommendID(),
                  page->recommendArr().at(k)->recommendID());
    }

    // Pull-to-refresh: the newest ten again, in place of the list.
    server().clearRequestLog();
    platform::PullToRefresh::of(page->tableView())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    // A refresh sends no starting like, and that is how it differs from a request for older ones.
    EXPECT_EQ(likerPages(), QStringList({QString()}));
    // Back from 20 to 10: a refresh replaces the list and does not merge into it.
    ASSERT_EQ(page->recommendArr().size(), 10);
    EXPECT_EQ(page->recommendArr().front()->recommendID(), first.front()->recommendID());
    EXPECT_EQ(requestsTo(QStringLiteral("/entities/recommends"))
                  .first()
                  .value(QStringLiteral("count"))
                  .toString(),
              QStringLiteral("10"));
}

TEST_F(LikersListTest, FewerThanAPageAsksForNothingMore) {
    signIn(name(QStringLiteral("reader")));
    // One like short of a page of ten, which the list takes as the end of the likes.
    const Likes nine = likesOf(QStringLiteral("tw16"), 9);
    server().clearRequestLog();
    ShownPage<MoreRecommendVC> shown(
        new MoreRecommendVC(platform::TableView::Style::Plain, nine, QStringLiteral("tw16")));
    platform::InfiniteScroll* more = platform::InfiniteScroll::of(shown.page->tableView());
    more->triggerInfiniteScrolling();
    // No request is expected, so there is no answer to wait for; the pause lets a wrongly sent one
    // appear in the log.
    postcardstest::settle(400);
    EXPECT_TRUE(likerPages().isEmpty());
    EXPECT_EQ(shown.page->recommendArr().size(), 9);
}

TEST_F(LikersListTest, FailuresKeepTheLikesAndShowTheErrorView) {
    signIn(name(QStringLiteral("reader")));
    const Likes first = likesOf(QStringLiteral("tw16"), 10);
    ShownPage<MoreRecommendVC> shown(
        new MoreRecommendVC(platform::TableView::Style::Plain, first, QStringLiteral("tw16")));
    MoreRecommendVC* page = shown.page;
    // A reply that is not JSON, a refusal.
    const testsupport::StoreServer::Fields faults[] = {
        {{QStringLiteral("kind"), QStringLiteral("nonjson")}},
        {{QStringLiteral("kind"), QStringLiteral("code")},
         {QStringLiteral("code"), QStringLiteral("5")}},
    };
    for (const auto& fields : faults) {
        // Reads the first pair of the entry, so kind has to stay in front in the table above.
        const QString kind = fields.front().second;
        // Puts the path in front of the fields and queues one fault. It is called twice per pass,
        // once for the refresh and once for the older page, so both requests fail.
        const auto queue = [&] {
            return server().queueFault(
                testsupport::StoreServer::Fields{
                    {QStringLiteral("path"), QStringLiteral("/entities/recommends")}} +
                fields);
        };
        ASSERT_TRUE(queue());
        platform::PullToRefresh::of(page->tableView())->triggerRefresh();
        ASSERT_TRUE(shown.answered()) << kind.toStdString();
        // A failed refresh must not empty the list, although a successful one replaces it.
        EXPECT_EQ(page->recommendArr().size(), 10) << kind.toStdString();
        EXPECT_TRUE(errorShown(*page)) << kind.toStdString();
        ASSERT_TRUE(queue());
        platform::InfiniteScroll::of(page->tableView())->triggerInfiniteScrolling();
        ASSERT_TRUE(shown.answered()) << kind.toStdString();
        EXPECT_EQ(page->recommendArr().size(), 10) << "a failed older page appends nothing";
    }
    // A later page that arrives hides the error view again.
    platform::InfiniteScroll::of(page->tableView())->triggerInfiniteScrolling();
    ASSERT_TRUE(shown.answered());
    EXPECT_FALSE(errorShown(*page));
    EXPECT_EQ(page->recommendArr().size(), 20);
}

TEST_F(LikersListTest, ARefreshInFlightIsNotAskedTwiceAndALoadMoreReplacesIt) {
    signIn(name(QStringLiteral("reader")));
    const Likes first = likesOf(QStringLiteral("tw16"), 10);
    ShownPage<MoreRecommendVC> shown(
        new MoreRecommendVC(platform::TableView::Style::Plain, first, QStringLiteral("tw16")));
    MoreRecommendVC* page = shown.page;
    server().clearRequestLog();
    // The held request stays unanswered, which guarantees that the first refresh is still running
    // when the second call is made.
    fault(QStringLiteral("/entities/recommends"), QStringLiteral("hold"));
    page->updateRecommends();
    page->updateRecommends();
    // The release is done inside the condition and repeated, because the request may not have
    // reached the server at the first try. It counts as done once something was actually let go.
    ASSERT_TRUE(testsupport::waitUntil([this] { return server().releaseHeld() > 0; }, 15000));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(likerPages().size(), 1);
    EXPECT_EQ(page->recommendArr().size(), 10);

    server().clearRequestLog();
    fault(QStringLiteral("/entities/recommends"), QStringLiteral("hold"));
    page->updateRecommends();
    // Unlike a second refresh, a request for older likes is not dropped while a refresh runs; it
    // takes the refresh's place.
    page->loadMoreRecomments(first.last()->recommendID());
    ASSERT_TRUE(testsupport::waitUntil([this] { return server().releaseHeld() > 0; }, 15000));
    ASSERT_TRUE(shown.answered());
    // Leaves time for a late answer to the replaced refresh. Had it been applied after the older
    // likes, the list would be down to ten again instead of 10 + 10.
    postcardstest::settle();
    EXPECT_EQ(page->recommendArr().size(), 20) << "only the older likes came in";
}

} // namespace
} // namespace likerstest
