// The favourites list of the profile against the store server: the deleted favourite's
// dialog, the reload after a favourite changed elsewhere and the empty state.

#include "src/app/MainTabBarVCForiPhone.h"
#include "src/app/ScreenFactory.h"
#include "src/community/posts/MineFavVC.h"
#include "src/ui/ResultSectionView.h"

#include "platform/views/NavigationController.h"

#include "tests/community/cards/PostCardsSupport.h"

#include <gtest/gtest.h>

namespace favouritestest {
namespace {

using postcardstest::hudText;
using postcardstest::Posts;
using postcardstest::ShownPage;
using postcardstest::utf8;

// Shows the real favourites page from the factory and compares its list with what the server was
// asked and what it still stores. makePage builds the page, ShownPage shows it, and loaded waits
// for the list. Favourites are added through favour, which talks to the server directly, so the
// page learns of them by loading or by a notification.
class FavouritesTest : public postcardstest::PostCardsTest {
protected:
    // The profile's favourites page, shown; it loads itself once it has appeared.
    static MineFavVC* makePage() {
        auto page = ScreenFactory::shared().makeMineFavVC(
            QString::fromLatin1(MineFavVC::kFavouritesPath),
            QString::fromLatin1(MineFavVC::kFavouritesPath), utf8(MineFavVC::kPageTitle),
            QStringLiteral("entities"));
        auto* favourites = qobject_cast<MineFavVC*>(page.get());
        EXPECT_NE(favourites, nullptr) << "the profile's row opens the favourites list";
        // Gives up the factory's ownership, so the raw pointer returned here has to be taken over
        // by the caller. The cases pass it straight to ShownPage.
        page.release();
        return favourites;
    }
    // Waits for the row count and for the end of the request together, as the count alone can be
    // right while an answer is still on its way. It does not suit a count of 0, which a page that
    // has not asked yet also meets; the empty-list case waits for the logged request for that
    // reason.
    static bool loaded(ShownPage<MineFavVC>& shown, size_t count) {
        return testsupport::waitUntil(
            [&] {
                return shown.page && shown.page->allTweets().size() == count &&
                       !shown.page->request();
            },
            15000);
    }
    void favour(const QString& guid) {
        const Answer answer = ask(RXRequest::POST, QStringLiteral("/favourites"),
                                  {{QStringLiteral("entity_guid"), guid}});
        // An ASSERT in a helper returns from the helper only. The case goes on after a refused
        // favourite and then fails at its next wait for the list.
        ASSERT_EQ(answer.code, 0) << answer.message.toStdString();
    }
};

// The seeded account keeps a favourite whose post was deleted; only this case changes it.
TEST_F(FavouritesTest, ADeletedFavouriteIsDroppedOnlyWhenAsked) {
    signIn(QStringLiteral("zozuru"));
    ShownPage<MineFavVC> shown(makePage());
    MineFavVC* page = shown.page;
    EXPECT_EQ(page->title(), utf8("我的收藏"));
    ASSERT_TRUE(loaded(shown, 3));
    EXPECT_EQ(
        timelinetest::guidsOf(page->allTweets()),
        QStringList({QStringLiteral("tw16"), QStringLiteral("tw09"), QStringLiteral("tw30")}));
    ASSERT_TRUE(page->allTweets().back()->isDeleted());
    platform::TableView* table = page->tableViewTwo();
    // Section 0, row 2: the third entry, tw30, which is the deleted post checked above.
    const platform::IndexPath deleted(0, 2);

    // The order matters. Closing and a refusal both leave three rows, so the same index path can
    // be tapped again; the removal has to be last, since row 2 is gone after it.
    struct Step {
        const char* name;
        bool close;   // "关闭" rather than "取消收藏"
        bool refused; // the server refuses the removal
        int rowsAfter;
    } steps[] = {
        {"closed", true, false, 3},
        {"refused", false, true, 3},
        {"removed", false, false, 2},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.name);
        server().clearRequestLog();
        if (step.refused) {
            fault(QStringLiteral("/favourites/delete"), QStringLiteral("code"),
                  QStringLiteral("5"));
        }
        // Calling didSelectRow directly does not select the row, so the selection is made by hand.
        // Without it the check for deselection at the end of the pass would prove nothing.
        table->selectRow(deleted, false, platform::TableView::ScrollPosition::None);
        page->didSelectRow(table, deleted);
        QVOptionalToastView* dialog = postcardstest::shownDialog(*shown.window);
        ASSERT_NE(dialog, nullptr);
        EXPECT_EQ(dialog->title(), utf8("取消收藏"));
        EXPECT_EQ(dialog->subTitle(), utf8("该动态已被删除，是否取消收藏?"));
        EXPECT_EQ(page->tweetToUnFav(), page->allTweets().back());
        postcardstest::tap(step.close ? dialog->cancelButton() : dialog->doneButton());
        if (step.close) {
            // Time for a wrongly sent removal to show up in the log before it is checked for
            // emptiness.
            postcardstest::settle(100);
            EXPECT_NE(page->tweetToUnFav(), nullptr) << "kept until the next tap or removal";
            EXPECT_TRUE(requestsTo(QStringLiteral("/favourites/delete")).isEmpty());
        } else {
            // The remembered post is let go after a refusal as well as after a success, so it
            // marks the end of the request in both steps. The rows below then tell the two apart:
            // 3 after the refusal, 2 after the removal.
            ASSERT_TRUE(testsupport::waitUntil([page] { return !page->tweetToUnFav(); }, 15000));
            const auto sent = requestsTo(QStringLiteral("/favourites/delete"));
            ASSERT_EQ(sent.size(), 1);
            EXPECT_EQ(sent.front().value(QStringLiteral("entity_guid")).toString(),
                      QStringLiteral("tw30"));
        }
        if (step.refused) {
            EXPECT_EQ(hudText(), utf8("取消收藏失败，请稍后重试"));
        }
        EXPECT_EQ(int(page->allTweets().size()), step.rowsAfter);
        // Passes the half second after which the row is deselected.
        postcardstest::settle(600);
        EXPECT_FALSE(table->indexPathForSelectedRow().isValid()) << "deselected 0.5 s later";
        postcardstest::settle(1000);
    }
    // Asks the server itself, because a row missing from the page would not prove that the
    // favourite is gone there too.
    const Answer left = ask(RXRequest::GET, QStringLiteral("/favourites"), {});
    EXPECT_FALSE(left.body.contains(QStringLiteral("tw30")));

    // A favourite that still exists opens its page.
    platform::NavigationController* navigation = page->navigationController();
    // Row 0 is tw16, whose post still exists. The stack must grow from the list alone to two
    // pages, and no dialog may appear.
    page->didSelectRow(table, platform::IndexPath(0, 0));
    postcardstest::settle(600);
    EXPECT_EQ(navigation->viewControllers().size(), 2u);
    EXPECT_EQ(postcardstest::shownDialog(*shown.window), nullptr);
}

TEST_F(FavouritesTest, AChangeElsewhereFetchesTheListAgainWhenItShows) {
    signIn(name(QStringLiteral("reader")));
    // Added before the page is made, so that the first load brings exactly one row.
    favour(QStringLiteral("tw01"));
    ShownPage<MineFavVC> shown(makePage());
    MineFavVC* page = shown.page;
    ASSERT_TRUE(loaded(shown, 1));

    // Favoured on a post's page while the list is covered by it.
    auto* cover = new platform::ViewController();
    page->navigationController()->pushViewController(cover, false);
    postcardstest::settle(100);
    favour(QStringLiteral("tw02"));
    // The favourite was sent around the app's own pages, so nothing has announced it yet; the test
    // posts the notification itself. A hidden list just notes that it needs a refresh.
    platform::NotificationCenter::defaultCenter().post(
        QString::fromLatin1(MineFavVC::kTweetFavouredNotification));
    EXPECT_TRUE(page->isNeedRefresh());
    EXPECT_EQ(page->allTweets().size(), 1u) << "nothing changes while hidden";
    // Also removes the POST to the same path made by favour above, so the count of 1 below covers
    // the reload alone.
    server().clearRequestLog();
    page->navigationController()->popViewControllerAnimated(false);
    postcardstest::settle(100);
    // The mark is taken back when the list shows again, not when the answer has been handled;
    // otherwise another appearance in between could ask twice.
    EXPECT_FALSE(page->isNeedRefresh());
    ASSERT_TRUE(loaded(shown, 2));
    EXPECT_EQ(requestsTo(QStringLiteral("/favourites")).size(), 1);
    // The latest favourite comes first: tw02 was added after tw01.
    EXPECT_EQ(timelinetest::guidsOf(page->allTweets()),
              QStringList({QStringLiteral("tw02"), QStringLiteral("tw01")}));

    // Without a change, showing again fetches nothing.
    server().clearRequestLog();
    page->navigationController()->pushViewController(new platform::ViewController(), false);
    postcardstest::settle(100);
    page->navigationController()->popViewControllerAnimated(false);
    // With the mark cleared, reappearing must stay silent. The pause gives an unwanted request
    // time to be logged.
    postcardstest::settle(300);
    EXPECT_TRUE(requestsTo(QStringLiteral("/favourites")).isEmpty());
}

TEST_F(FavouritesTest, AnEmptyListLeadsToTheTimeline) {
    signIn(name(QStringLiteral("empty")));
    ShownPage<MineFavVC> shown(makePage());
    MineFavVC* page = shown.page;
    // An empty list looks the same before and after loading, so the case first waits until the
    // request is on record and then until it is answered.
    ASSERT_TRUE(testsupport::waitUntil(
        [this] { return !requestsTo(QStringLiteral("/favourites")).isEmpty(); }, 15000));
    ASSERT_TRUE(shown.answered());
    platform::TableView* table = page->tableViewTwo();
    table->layoutIfNeeded();
    // The footer the table took while the empty answer came in.
    auto* empty = qobject_cast<ResultSectionView*>(table->footerViewForSection(0));
    ASSERT_NE(empty, nullptr);
    // The footer is as high as the table, so the empty state fills the page.
    EXPECT_EQ(empty->frame().height(), table->bounds().height());
    EXPECT_EQ(empty->descriptionLb()->text(), utf8("暂无收藏的社区动态"));
    EXPECT_FALSE(empty->redBtn()->isHidden());
    EXPECT_EQ(empty->redBtn()->currentTitle(), utf8("去社区逛逛吧"));
    // Has to listen before the tap, or the notification would be missed.
    Posts timeline(RXWillOpenTimelineNotification);
    postcardstest::tap(empty->redBtn());
    EXPECT_EQ(timeline.received.size(), 1u);
}

} // namespace
} // namespace favouritestest
