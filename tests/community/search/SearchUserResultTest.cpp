// The full list of users a community search found, against the store server: the handed-over
// first page, numbered further pages of "/users/search" for the same text, a refresh starting
// the numbering again, pages that fail or bring nothing, and a text of blanks.

#include "src/community/search/SearchUserResultVC.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"

#include "tests/community/lists/ListsTestSupport.h"

namespace searchuserresulttest {

using liststest::settle;
using liststest::Shown;

class SearchUserResultTest : public liststest::ListsTest {
protected:
    // `count` users whose nick names hold this case's prefix, as the search page hands them.
    RXUsersListVC::Users found(const QString& owner, int count) {
        const QList<qint64> ids = addFollowers(name(owner), count, QStringLiteral("u"));
        RXUsersListVC::Users users;
        for (qint64 id : ids) {
            users.push_back(RXUser::initWithUserID(id));
        }
        return users;
    }
    static void scrollToEnd(SearchUserResultVC* list) {
        platform::InfiniteScroll::of(list->tableView())->triggerInfiniteScrolling();
    }
    QString text() const { return prefix_ + QStringLiteral("u"); }
};

TEST_F(SearchUserResultTest, PagesOnFromTheHandedOverUsersWithTheSameText) {
    signIn(name(QStringLiteral("me")));
    // 20 users a page (the server's default): 25 matching users make a second page of 5.
    RXUsersListVC::Users first = found(QStringLiteral("owner"), 25);
    first.resize(7);
    auto* list =
        new SearchUserResultVC(QStringLiteral("  ") + text() + QStringLiteral("\n"), first);
    Shown shown(list);
    settle(500);
    EXPECT_TRUE(requestsTo(QStringLiteral("/users/search")).isEmpty());
    EXPECT_EQ(list->tableView()->numberOfRows(0), 7);
    EXPECT_EQ(list->keyword(), text());
    EXPECT_EQ(list->curPage(), 1);

    scrollToEnd(list);
    ASSERT_TRUE(shown.answered());
    QList<QVariantMap> asked = requestsTo(QStringLiteral("/users/search"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("nick_name")).toString(), text());
    EXPECT_EQ(asked[0].value(QStringLiteral("page")).toString(), u"2");
    EXPECT_FALSE(asked[0].contains(QStringLiteral("count")));
    // Page 2 holds users 21–25; nothing is filtered out.
    EXPECT_EQ(list->allUsers().size(), 12u);
    EXPECT_EQ(list->curPage(), 2);

    // A third page is empty: nothing added, the page number stays.
    scrollToEnd(list);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(list->allUsers().size(), 12u);
    EXPECT_EQ(list->curPage(), 2);
    EXPECT_EQ(
        requestsTo(QStringLiteral("/users/search")).last().value(QStringLiteral("page")).toString(),
        u"3");

    // A refresh takes the first page and starts the numbering again.
    platform::PullToRefresh::of(list->tableView())->triggerRefresh();
    ASSERT_TRUE(shown.answered());
    asked = requestsTo(QStringLiteral("/users/search"));
    EXPECT_FALSE(asked.last().contains(QStringLiteral("page")));
    EXPECT_EQ(list->allUsers().size(), 20u);
    EXPECT_EQ(list->curPage(), 1);
    scrollToEnd(list);
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(
        requestsTo(QStringLiteral("/users/search")).last().value(QStringLiteral("page")).toString(),
        u"2");
    EXPECT_EQ(list->curPage(), 2);
}

TEST_F(SearchUserResultTest, APageThatRepeatsUsersAppendsThemAgain) {
    signIn(name(QStringLiteral("me")));
    RXUsersListVC::Users all = found(QStringLiteral("owner"), 25);
    // The list holds the second page's users already; the next page brings them again.
    RXUsersListVC::Users shownUsers(all.begin() + 20, all.end());
    auto* list = new SearchUserResultVC(text(), shownUsers);
    Shown shown(list);
    scrollToEnd(list);
    ASSERT_TRUE(shown.answered());
    ASSERT_EQ(list->allUsers().size(), 10u);
    EXPECT_EQ(list->allUsers()[0]->userID(), list->allUsers()[5]->userID());
}

TEST_F(SearchUserResultTest, AFailedOrUnreadablePageAddsNothingAndIsAskedForAgain) {
    signIn(name(QStringLiteral("me")));
    RXUsersListVC::Users first = found(QStringLiteral("owner"), 3);
    auto* list = new SearchUserResultVC(text(), first);
    Shown shown(list);
    for (const char* kind : {"drop", "nonjson", "status"}) {
        SCOPED_TRACE(kind);
        ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/users/search")},
                                         {QStringLiteral("kind"), QString::fromLatin1(kind)},
                                         {QStringLiteral("status"), QStringLiteral("500")}}));
        scrollToEnd(list);
        ASSERT_TRUE(shown.answered());
        EXPECT_EQ(list->allUsers().size(), 3u);
        EXPECT_EQ(list->curPage(), 1);
        EXPECT_EQ(liststest::hudText(), QString());
        EXPECT_EQ(platform::InfiniteScroll::of(list->tableView())->state(),
                  platform::InfiniteScroll::State::Stopped);
    }
    for (const QVariantMap& asked : requestsTo(QStringLiteral("/users/search"))) {
        EXPECT_EQ(asked.value(QStringLiteral("page")).toString(), u"2");
    }
}

TEST_F(SearchUserResultTest, ScrollingToTheEndWhileARefreshRunsDoesNothing) {
    signIn(name(QStringLiteral("me")));
    auto* list = new SearchUserResultVC(text(), found(QStringLiteral("owner"), 3));
    Shown shown(list);
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/users/search")},
                                     {QStringLiteral("kind"), QStringLiteral("hold")}}));
    platform::PullToRefresh::of(list->tableView())->triggerRefresh();
    const std::shared_ptr<RXRequest> refresh = list->request();
    ASSERT_TRUE(refresh && refresh->isRunning());
    list->loadMoreSearchResult();
    EXPECT_EQ(list->request(), refresh);
    // The held refresh reaches the server in its own time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().releaseHeld() == 1; }, 15000));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(requestsTo(QStringLiteral("/users/search")).size(), 1);
    EXPECT_EQ(list->allUsers().size(), 3u);
}

TEST_F(SearchUserResultTest, ATextOfBlanksHasNoPathAndNeverLoads) {
    signIn(name(QStringLiteral("me")));
    auto* list = new SearchUserResultVC(QStringLiteral(" \n\t "), {});
    Shown shown(list);
    EXPECT_TRUE(list->updateURI().isEmpty());
    EXPECT_TRUE(list->keyword().isEmpty());
    platform::PullToRefresh::of(list->tableView())->triggerRefresh();
    settle(500);
    EXPECT_EQ(platform::PullToRefresh::of(list->tableView())->state(),
              platform::PullToRefresh::State::Stopped);
    EXPECT_TRUE(requestsTo(QStringLiteral("/users/search")).isEmpty());
    EXPECT_EQ(list->emptyResultsText(),
              QString::fromUtf8("“”没有搜到任何用户，请换其他搜索关键词试试"));
}

TEST_F(SearchUserResultTest, ANewTextLoadsItsFirstPageAndAnEmptyOneShowsTheNoUsersView) {
    signIn(name(QStringLiteral("me")));
    auto* list = new SearchUserResultVC(text(), found(QStringLiteral("owner"), 2));
    Shown shown(list);
    list->resetKeyword(QStringLiteral(" nobodyhas") + prefix_);
    ASSERT_TRUE(shown.answered());
    const QList<QVariantMap> asked = requestsTo(QStringLiteral("/users/search"));
    ASSERT_EQ(asked.size(), 1);
    EXPECT_EQ(asked[0].value(QStringLiteral("nick_name")).toString(),
              QStringLiteral("nobodyhas") + prefix_);
    EXPECT_TRUE(list->allUsers().empty());
    EXPECT_TRUE(list->hasInitUpdate());
    platform::TableView* table = list->tableView();
    // The footer was laid out while the finished request was still the list's.
    EXPECT_EQ(table->rectForFooterInSection(0).height(), table->bounds().height());
    auto* footer = qobject_cast<ResultSectionView*>(table->footerViewForSection(0));
    ASSERT_NE(footer, nullptr);
    EXPECT_EQ(footer->descriptionLb()->text(), QString::fromUtf8("\n社区中暂无您搜索的用户"));
}

} // namespace searchuserresulttest
