// The community search page against the store server: its three states, suggestions while
// typing, committed searches and their paging, the empty-result view, the search log, the
// history per user, and the hot-word header's bands.

#include "src/community/search/SearchResultViewController.h"
#include "src/data/RXDBManager.h"
#include "src/data/RXTweetInfo.h"
#include "src/store/KeyWordDAO.h"

#include "platform/components/InfiniteScroll.h"

#include "tests/community/lists/ListsTestSupport.h"

namespace searchpagetest {

using liststest::settle;
using State = SearchResultViewController::State;

// Puts the search page on a real window for the length of one case. The page is watched through a
// QPointer, which doesn't own it and turns null once the page is deleted, so idle() can test it
// before use. Members are built in declaration order, so the window exists when the constructor
// body wraps the page in its navigation controller.
struct ShownSearch {
    std::unique_ptr<platform::Window> window = std::make_unique<platform::Window>();
    QPointer<SearchResultViewController> page = new SearchResultViewController();
    ShownSearch() {
        window->setRootViewController(new NKNavigationController(page, window.get()));
        window->makeKeyAndVisible();
        window->layoutIfNeeded();
        settle();
    }
    // The body runs before the members are destroyed, so the progress HUD is taken down and
    // pending work gets its time while the window still stands.
    ~ShownSearch() {
        platform::ProgressHud::dismiss();
        settle(1000);
    }
    // Waits until none of the page's four request slots is in use: users and posts, for committed
    // and for realtime searches. False means the page has gone or the time ran out, so callers
    // assert on it. It is also true at once when nothing has started, so start the search first.
    bool idle() {
        return testsupport::waitUntil(
            [this] {
                return page && !page->usersRequest() && !page->tweetsRequest() &&
                       !page->usersRealtimeRequest() && !page->tweetsRealtimeRequest();
            },
            15000);
    }
    // Fills the field first and then makes the delegate call by hand with the same text, so the
    // page sees the bar and the argument agree.
    void type(const QString& text) {
        page->searchBar()->setText(text);
        page->searchBarTextDidChange(page->searchBar(), text);
    }
};

class SearchPageTest : public liststest::ListsTest {
protected:
    // Empties the hot words and the stored keywords before a page is built, since both change the
    // header's height. The cases sign in after this.
    void SetUp() override {
        ListsTest::SetUp();
        server().setHotWords(QStringLiteral("communityHotword"), QStringList{});
        RXDBManager::sharedInstance().deleteAllTimelineSearchKeywords();
    }
};

TEST_F(SearchPageTest, OpensOnTheHistoryWithTheKeyboardAndNoBandsWithoutWords) {
    signIn(name(QStringLiteral("me")));
    ShownSearch shown;
    // Nothing signals that bands are not coming, so a fixed pause gives a late hot-word reply time
    // to arrive before the height is checked.
    settle(500);
    EXPECT_EQ(shown.page->state(), State::History);
    EXPECT_TRUE(shown.page->searchBar()->isEditing());
    // Zero means neither band is shown: stored keywords alone would make the header 44 high. The
    // table footer too goes with a history that has entries.
    EXPECT_EQ(shown.page->tableViewOne()->tableHeaderView()->frame().height(), 0);
    EXPECT_EQ(shown.page->tableViewOne()->tableFooterView(), nullptr);
}

TEST_F(SearchPageTest, TypingSuggestsFiveUsersThenFivePostsAndClearingGoesBack) {
    signIn(name(QStringLiteral("me")));
    addFollowers(name(QStringLiteral("owner")), 7, QStringLiteral("pal"));
    ShownSearch shown;
    // "删除了" matches four entries, all but one of them deleted: those never show.
    shown.type(QString::fromUtf8("删除了"));
    EXPECT_EQ(shown.page->state(), State::Suggestions);
    ASSERT_TRUE(shown.idle());
    const auto& rows = shown.page->realtimeSearchData();
    ASSERT_EQ(rows.size(), 1u);
    // No user matches this text, so the single row must carry a post.
    for (const auto& row : rows) {
        ASSERT_TRUE(row.tweet);
        EXPECT_FALSE(row.tweet->isDeleted());
    }
    const QVariantMap asked = requestsTo(QStringLiteral("/entities/search")).last();
    EXPECT_EQ(asked.value(QStringLiteral("count")).toString(), u"5");

    // Seven followers match and five rows come back, so the limit on users is what cuts the list.
    shown.type(name(QStringLiteral("pal")));
    ASSERT_TRUE(shown.idle());
    ASSERT_EQ(shown.page->realtimeSearchData().size(), 5u);
    EXPECT_TRUE(shown.page->realtimeSearchData().front().user);

    // The text is cleared right after a letter, with no wait between. The checks below follow at
    // once, so the call itself must change the state, let go of the users request and empty the
    // rows.
    shown.type(QStringLiteral("x"));
    shown.type(QString());
    EXPECT_EQ(shown.page->state(), State::History);
    EXPECT_FALSE(shown.page->usersRealtimeRequest());
    EXPECT_TRUE(shown.page->realtimeSearchData().empty());
}

TEST_F(SearchPageTest, ANothingFoundViewComesOnlyAfterBothSearchesAndTheLogGoesOut) {
    signIn(name(QStringLiteral("me")));
    server().clearSearchLogs();
    ShownSearch shown;
    // Queued before the search so that the post search is the one caught. Users can then be
    // answered while posts are still open, which is the moment the hidden footer is checked.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/entities/search")},
                                     {QStringLiteral("kind"), QStringLiteral("hold")}}));
    const QString nothing = QStringLiteral("zzqq") + prefix_;
    shown.page->searchResultWithKeyWord(nothing);
    EXPECT_EQ(shown.page->state(), State::Results);
    // The post request need not exist yet when the search call returns, so its start is waited
    // for.
    ASSERT_TRUE(
        testsupport::waitUntil([&] { return shown.page->tweetsRequest() != nullptr; }, 15000));
    EXPECT_TRUE(shown.page->searchResultFooterView()->isHidden());
    // The held search reaches the server in its own time.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().releaseHeld() == 1; }, 15000));
    ASSERT_TRUE(shown.idle());
    EXPECT_FALSE(shown.page->searchResultFooterView()->isHidden());
    EXPECT_EQ(shown.page->tableViewTwo()->tableFooterView(), shown.page->searchResultFooterView());
    // idle() doesn't cover the log request, so the log is polled for on its own. The logs were
    // cleared at the start, so the last one belongs to this search.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !server().searchLogs().isEmpty(); }, 15000));
    const QVariantMap log = server().searchLogs().last().toMap();
    EXPECT_EQ(log.value(QStringLiteral("keyword")).toString(), nothing);
    EXPECT_EQ(log.value(QStringLiteral("type")).toString(), u"2");
}

TEST_F(SearchPageTest, PagingAsksUsersAgainThenTheNextPageAndANewSearchStartsAtOne) {
    signIn(name(QStringLiteral("me")));
    ShownSearch shown;
    shown.page->searchResultWithKeyWord(QString::fromUtf8("。"));
    ASSERT_TRUE(shown.idle());
    const std::size_t first = shown.page->allTweets().size();
    ASSERT_GT(first, 0u);
    // Going round twice shows that the post page moves on, 2 and then 3, while the users search
    // sent with it stays at page 1.
    for (int page = 2; page <= 3; ++page) {
        platform::InfiniteScroll::of(shown.page->tableViewTwo())->triggerInfiniteScrolling();
        ASSERT_TRUE(shown.idle());
        EXPECT_EQ(shown.page->page(), page);
        EXPECT_EQ(requestsTo(QStringLiteral("/entities/search"))
                      .last()
                      .value(QStringLiteral("page"))
                      .toString(),
                  QString::number(page));
        EXPECT_EQ(requestsTo(QStringLiteral("/users/search"))
                      .last()
                      .value(QStringLiteral("page"))
                      .toString(),
                  u"1");
    }
    EXPECT_GT(shown.page->allTweets().size(), first);
    // The same text is searched again on purpose: a count equal to the first page's shows that the
    // posts of pages 2 and 3 were dropped and the new ones not appended to them.
    shown.page->searchResultWithKeyWord(QString::fromUtf8("。"));
    ASSERT_TRUE(shown.idle());
    EXPECT_EQ(requestsTo(QStringLiteral("/entities/search"))
                  .last()
                  .value(QStringLiteral("page"))
                  .toString(),
              u"1");
    EXPECT_EQ(shown.page->allTweets().size(), first);
}

TEST_F(SearchPageTest, HistoryKeepsEightNewestFirstWithoutRepeatsForEachUser) {
    signIn(name(QStringLiteral("me")));
    {
        // The inner block ends the page before another user signs in.
        ShownSearch shown;
        for (int n = 1; n <= 9; ++n) {
            shown.page->saveSearchHistoryWithKeyWord(QStringLiteral("k%1").arg(n));
        }
        // After nine saves the list is k9 to k2, k1 having fallen off the end. Saving k5 again
        // moves it to the front and pushes nothing out, so k2 is still there.
        shown.page->saveSearchHistoryWithKeyWord(QStringLiteral("k5"));
        const QStringList words = RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords();
        EXPECT_EQ(words,
                  (QStringList{QStringLiteral("k5"), QStringLiteral("k9"), QStringLiteral("k8"),
                               QStringLiteral("k7"), QStringLiteral("k6"), QStringLiteral("k4"),
                               QStringLiteral("k3"), QStringLiteral("k2")}));
        EXPECT_EQ(shown.page->tableViewOne()->numberOfRows(0), 8);
        EXPECT_NE(shown.page->tableViewOne()->tableFooterView(), nullptr);
    }
    // The stored words belong to the signed-in user: another one sees none, and the first finds
    // all eight on return.
    signIn(name(QStringLiteral("other")));
    EXPECT_TRUE(RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().isEmpty());
    signIn(name(QStringLiteral("me")));
    EXPECT_EQ(RXDBManager::sharedInstance().cachedAllTimelineSearchKeywords().size(), 8);
    // The words outlast a change of user, so they are deleted while their owner is signed in.
    RXDBManager::sharedInstance().deleteAllTimelineSearchKeywords();
}

TEST_F(SearchPageTest, HotWordBandsFollowTheWordsAndTheStoredKeywords) {
    // Made before the page and kept to the end of the case, because the sizes below are those of
    // this device.
    liststest::Device phone("phone");
    signIn(name(QStringLiteral("me")));
    server().setHotWords(QStringLiteral("communityHotword"),
                         QStringList{QStringLiteral("a"), QStringLiteral("b"), QStringLiteral("c"),
                                     QStringLiteral("d")});
    ShownSearch shown;
    SearchHistoryHeaderView* header = shown.page->searchHistoryHeaderView();
    ASSERT_TRUE(testsupport::waitUntil([&] { return header->titleArray().size() == 4; }, 15000));
    // Two rows of three: L = 44, H = 36, M = 16; the last row's top is 44 + 44 = 88.
    EXPECT_EQ(header->wordButtons().size(), 4);
    // Comes to 168. This full height counts the 44 of the history band even while that band is
    // hidden, so the frame is 168 - 44 = 124 until a keyword is stored.
    EXPECT_DOUBLE_EQ(header->searchHistoryHeaderViewHeight(), 2 * 44 + 88 - 8);
    EXPECT_FALSE(header->topContainer()->isHidden());
    EXPECT_TRUE(header->bottomContainer()->isHidden());
    EXPECT_DOUBLE_EQ(header->frame().height(), header->searchHistoryHeaderViewHeight() - 44);

    // The first stored keyword brings the history band in: the frame grows from 124 to 168 and the
    // band takes its last 44, starting at 124.
    shown.page->saveSearchHistoryWithKeyWord(QStringLiteral("k"));
    EXPECT_FALSE(header->bottomContainer()->isHidden());
    EXPECT_DOUBLE_EQ(header->frame().height(), header->searchHistoryHeaderViewHeight());
    EXPECT_DOUBLE_EQ(header->bottomContainer()->frame().top(),
                     header->searchHistoryHeaderViewHeight() - 44);

    // A tapped word is searched.
    header->clickButton(header->wordButtons().at(1));
    EXPECT_EQ(shown.page->keyword(), u"b");
    EXPECT_EQ(shown.page->state(), State::Results);
    // The tapped search has to finish before the header is changed, so that its replies don't
    // arrive in the middle of the checks.
    ASSERT_TRUE(shown.idle());

    // No words: the band and its buttons go.
    header->setSearchButtonTitleWithArray({});
    shown.page->tableViewOneReloadData();
    EXPECT_TRUE(header->wordButtons().isEmpty() || header->titleArray().isEmpty());
    EXPECT_TRUE(header->topContainer()->isHidden());
    // The 44 left is the history band alone, as the keyword saved above is still stored.
    EXPECT_DOUBLE_EQ(header->frame().height(), 44);
    RXDBManager::sharedInstance().deleteAllTimelineSearchKeywords();
}

} // namespace searchpagetest
