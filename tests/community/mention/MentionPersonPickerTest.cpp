// The @-user picker against the store server: recent mentions and followings with their
// headers, further pages of followings, the search and its pages, blanks that send nothing, a
// late page after the field was cleared, picks (the delegate, the recent list of four, the
// pop), the close item of a presented picker, and the failures by request.

#include "tests/community/mention/MentionPickerTestSupport.h"

#include "src/app/PortraitNavigationController.h"
#include "src/app/ScreenFactory.h"
#include "src/community/posts/InsertMentionPersonViewController.h"
#include "src/data/RXDBManager.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/views/Label.h"
#include "platform/views/NavigationItem.h"

namespace mentionpersonpickertest {

namespace {

using liststest::hudText;
using liststest::settle;
using liststest::utf8;
using mentionpickertest::Picks;
using mentionpickertest::Stage;
using mentionpickertest::type;
using platform::IndexPath;
using Picker = InsertMentionPersonViewController;

// Shared by the log lookups and by the fault that holds a search page, so both speak of the same
// request.
const QString kFollowings = QStringLiteral("/follows/followings");
const QString kSearch = QStringLiteral("/users/search");

// Makes a user for the local recent list without adding one to the server, so small fixed ids such
// as 11 or 77 will do.
std::shared_ptr<RXUser> cachedUser(qint64 id, const QString& nick) {
    std::shared_ptr<RXUser> user = RXUser::initWithUserID(id);
    user->setNickName(nick);
    return user;
}

// Lets the tests compare whole lists by id and order, whichever user objects they hold.
QList<qint64> idsOf(const Picker::Users& users) {
    return mentionpickertest::idsOf(users, &RXUser::userID);
}

class PersonPicker : public mentionpickertest::PickerTest {
protected:
    // A picker made through the app's factory entry, telling `picks`.
    Picker* make(bool showRecent) {
        // The delegate is the fixture's own record, so it is still there when a picker reports its
        // pick.
        return mentionpickertest::picker<Picker>(
            ScreenFactory::shared().makeInsertMentionPersonViewController(showRecent, &picks_));
    }
    // A picker holds its request until the answer has been handled, so a null one means idle. This
    // is also true when nothing was sent; tests that care whether a request went out look at
    // requestsTo().
    bool answered(Picker* picker) {
        return testsupport::waitUntil([picker] { return !picker->request(); }, 15000);
    }
    // Gives the text a reader would see under a section. A missing view, a last subview that is
    // not a label, and a hidden label all read as an empty string, so cases can use "" for
    // "nothing shown".
    QString footerText(Picker* picker, int section) {
        platform::TableView* table = picker->tableView();
        // The views are looked up after a forced layout, so the result reflects the lists as they
        // stand now.
        table->layoutIfNeeded();
        const auto found = picker->zeroRstViews().find(section);
        if (found == picker->zeroRstViews().end() || !found->second) {
            return QString();
        }
        // Relies on the text label being the last subview, so a stored view must have at least
        // one, and a view added after the label would break this lookup.
        auto* label = qobject_cast<platform::Label*>(found->second->subviews().back());
        return label && !label->isHidden() ? label->text() : QString();
    }

    // Keeps adding up over a whole test: three pickers that each report one pick leave three users
    // here.
    Picks picks_;
};

} // namespace

TEST_F(PersonPicker, ListsRecentMentionsAndFollowingsAndPagesOnBelowTheLastOne) {
    const QString me = name("me");
    // The ids come back in ascending order, so back() is the highest and comes first on screen,
    // and front() is the last one to be paged in.
    const QList<qint64> followed = follow(me, 25);
    RXDBManager::sharedInstance().addRecentMentionUser(cachedUser(11, QStringLiteral("older")));
    RXDBManager::sharedInstance().addRecentMentionUser(cachedUser(12, QStringLiteral("newer")));
    // Setting up the followings must not count, since the check on before_user_id takes the first
    // entry of the log as the picker's own first request.
    server().clearRequestLog();
    Picker* picker = make(true);
    Stage stage(picker);
    // The recent mentions are local but the followings come from the server, so the lists are
    // complete once the request is gone.
    ASSERT_TRUE(answered(picker));
    EXPECT_EQ(picker->title(), utf8("选一位书友"));
    EXPECT_EQ(idsOf(picker->recentMentionedFriends()), (QList<qint64>{12, 11}));
    // The first page holds 21 of the 25, which leaves four for the next.
    ASSERT_EQ(picker->allFriends().size(), 21u);
    EXPECT_EQ(picker->allFriends().front()->userID(), followed.back()) << "highest id first";
    platform::TableView* table = picker->tableView();
    EXPECT_EQ(table->numberOfSections(), 2);
    EXPECT_EQ(table->numberOfRows(0), 2);
    EXPECT_EQ(table->numberOfRows(1), 21);
    EXPECT_EQ(picker->titleForHeader(table, 0), QStringLiteral("Recent mentions:"));
    EXPECT_EQ(picker->titleForHeader(table, 1), QStringLiteral("Mine followings:"));
    EXPECT_EQ(picker->heightForRow(table, IndexPath(0, 0)), 44.0);
    // The first request names no user to start below, which asks for the top of the list.
    EXPECT_TRUE(requestsTo(kFollowings).value(0).value(QStringLiteral("before_user_id")).isNull());
    EXPECT_NE(stage.navigation()->topViewController()->navigationItem()->leftBarButtonItem(),
              nullptr)
        << "pushed: a back item";

    // Scrolling on asks below the last following and appends the rest.
    const qint64 last = picker->allFriends().back()->userID();
    platform::InfiniteScroll::of(table)->triggerInfiniteScrolling();
    ASSERT_TRUE(answered(picker));
    EXPECT_EQ(requestsTo(kFollowings).last().value(QStringLiteral("before_user_id")).toString(),
              QString::number(last));
    ASSERT_EQ(picker->allFriends().size(), 25u);
    EXPECT_EQ(table->numberOfRows(1), 25);
    EXPECT_EQ(picker->allFriends().back()->userID(), followed.front());

    // An empty page adds nothing; the next scroll asks again below the same user.
    for (int pass = 0; pass < 2; ++pass) {
        platform::InfiniteScroll::of(table)->triggerInfiniteScrolling();
        ASSERT_TRUE(answered(picker));
        EXPECT_EQ(requestsTo(kFollowings).last().value(QStringLiteral("before_user_id")).toString(),
                  QString::number(followed.front()));
        EXPECT_EQ(picker->allFriends().size(), 25u);
        EXPECT_EQ(platform::InfiniteScroll::of(table)->state(),
                  platform::InfiniteScroll::State::Stopped);
    }
}

TEST_F(PersonPicker, HeadersAndTheEmptyTextFollowTheRecentMentionsAndTheFollowings) {
    // In the text fields "" means that no header or no empty text is shown.
    struct Case {
        bool showRecent;
        int followings;
        const char* recentHeader;
        const char* followingsHeader;
        const char* emptyText;
    };
    // The header over the followings appears when there are followings or when the recent section
    // is shown. The third case has it above an empty list, the first case has neither.
    const Case cases[] = {
        {false, 0, "", "", "目前还没有关注任何人"},
        {false, 2, "", "Mine followings:", ""},
        {true, 0, "Recent mentions:", "Mine followings:", "目前还没有关注任何人"},
    };
    int round = 0;
    for (const Case& c : cases) {
        SCOPED_TRACE(round);
        // Each round uses its own name, me0 to me2, so followings made in an earlier round do not
        // count. The trace above is taken before the increment and shows the same number.
        const QString me = name(QStringLiteral("me%1").arg(round++));
        follow(me, c.followings);
        // A mention is stored even when the section is off, so zero rows there come from the flag
        // and not from an empty list.
        RXDBManager::sharedInstance().addRecentMentionUser(cachedUser(77, QStringLiteral("kept")));
        Picker* picker = make(c.showRecent);
        Stage stage(picker);
        ASSERT_TRUE(answered(picker));
        platform::TableView* table = picker->tableView();
        EXPECT_EQ(table->numberOfRows(0), c.showRecent ? 1 : 0);
        EXPECT_EQ(picker->titleForHeader(table, 0), utf8(c.recentHeader));
        EXPECT_EQ(picker->heightForHeader(table, 0), c.showRecent ? 24.0 : 0.0);
        EXPECT_EQ(picker->titleForHeader(table, 1), utf8(c.followingsHeader));
        EXPECT_EQ(table->numberOfRows(1), c.followings);
        EXPECT_EQ(footerText(picker, 1), utf8(c.emptyText));
    }
}

TEST_F(PersonPicker, BlankTextStaysInBrowseModeAndSendsNothing) {
    follow(name("me"), 1);
    Picker* picker = make(true);
    Stage stage(picker);
    ASSERT_TRUE(answered(picker));
    // Covers an empty text, single blanks and a mix of tab, newline and spaces, since each of them
    // has to be treated as no search.
    for (const char* blank : {"", " ", "\n", " \t\n "}) {
        SCOPED_TRACE(blank);
        type(picker, QString::fromLatin1(blank));
        EXPECT_FALSE(picker->isDisplayingSearchResults());
        // Checked straight after typing, before an answer could have cleared the request, so a
        // request that was sent and quickly answered would not slip through.
        EXPECT_EQ(picker->request(), nullptr);
        EXPECT_EQ(picker->tableView()->numberOfSections(), 2);
    }
    // The pause gives a delayed request time to reach the log before it is read.
    settle(100);
    EXPECT_TRUE(requestsTo(kSearch).isEmpty());
}

TEST_F(PersonPicker, SearchPagesOnAndANewWordStartsAgainAtPageOne) {
    const QString word = name("hit");
    // The 25 followers carry numbered nicknames that start with the searched word, enough for one
    // full page of 20 and a second of five.
    addFollowers(name("star"), 25, QStringLiteral("hit"));
    follow(name("me"), 0);
    Picker* picker = make(true);
    Stage stage(picker);
    ASSERT_TRUE(answered(picker));
    server().clearRequestLog();

    type(picker, word);
    // This picker changes to the results as soon as a word is typed, while the book picker waits
    // for the answer.
    EXPECT_TRUE(picker->isDisplayingSearchResults());
    ASSERT_TRUE(answered(picker));
    ASSERT_EQ(picker->searchResults().size(), 20u);
    platform::TableView* table = picker->tableView();
    EXPECT_EQ(table->numberOfSections(), 1);
    EXPECT_EQ(table->numberOfRows(0), 20);
    EXPECT_EQ(picker->titleForHeader(table, 0), QStringLiteral("Search %1 results:").arg(word));
    platform::InfiniteScroll::of(table)->triggerInfiniteScrolling();
    ASSERT_TRUE(answered(picker));
    EXPECT_EQ(picker->searchResults().size(), 25u);
    EXPECT_EQ(table->numberOfRows(0), 25);
    EXPECT_EQ(picker->curPageInSearch(), 2);
    // The end of the results: the page stays where it was.
    platform::InfiniteScroll::of(table)->triggerInfiniteScrolling();
    // Here a third request does go out, as the "@3" below shows. It comes back empty, and the page
    // must stay at 2 so that a further scroll would ask for page 3 again.
    ASSERT_TRUE(answered(picker));
    EXPECT_EQ(picker->curPageInSearch(), 2);

    // One more digit narrows the hits to numbers that begin with 1, and they fit on a single page.
    const QString other = word + QStringLiteral("1");
    type(picker, other);
    ASSERT_TRUE(answered(picker));
    EXPECT_EQ(picker->curPageInSearch(), 1);
    QStringList asked;
    // Each entry joins the word and the page. A request without a page field is written as "-", so
    // the expected list also fixes that a first page is sent without a number.
    for (const QVariantMap& fields : requestsTo(kSearch)) {
        asked << fields.value(QStringLiteral("nick_name")).toString() + QLatin1Char('@') +
                     fields.value(QStringLiteral("page"), QStringLiteral("-")).toString();
    }
    EXPECT_EQ(asked, (QStringList{word + QStringLiteral("@-"), word + QStringLiteral("@2"),
                                  word + QStringLiteral("@3"), other + QStringLiteral("@-")}));
    EXPECT_EQ(picker->searchResults().size(), 11u) << "<word>1 and <word>10 to <word>19";

    // Nothing found: the empty text names the search, and scrolling only stops the spinner.
    const QString none = name("nobody-at-all");
    type(picker, none);
    ASSERT_TRUE(answered(picker));
    EXPECT_TRUE(picker->searchResults().empty());
    EXPECT_EQ(picker->titleForHeader(table, 0), QString());
    // The searched word is put into the expected text, so a message naming an earlier search would
    // fail here.
    EXPECT_EQ(
        footerText(picker, 0),
        utf8("“%1”没有搜到任何结果，请换其他搜索关键词试试").replace(QStringLiteral("%1"), none));
    const int sent = requestsTo(kSearch).size();
    platform::InfiniteScroll::of(table)->triggerInfiniteScrolling();
    // With no results there is no next page to ask for: no request starts, and the spinner has to
    // be stopped by the scroll itself. The count after the pause confirms that nothing went out
    // later.
    EXPECT_EQ(picker->request(), nullptr);
    EXPECT_EQ(platform::InfiniteScroll::of(table)->state(),
              platform::InfiniteScroll::State::Stopped);
    settle(100);
    EXPECT_EQ(requestsTo(kSearch).size(), sent);
}

TEST_F(PersonPicker, APageArrivingAfterTheFieldWasClearedIsNotAddedToTheFollowings) {
    const QString word = name("late");
    // 25 hits leave a second page to load, and that is the page that will arrive late.
    addFollowers(name("star"), 25, QStringLiteral("late"));
    follow(name("me"), 3);
    // Without recent mentions the followings are still section 1, which is why the row count below
    // looks there.
    Picker* picker = make(false);
    Stage stage(picker);
    ASSERT_TRUE(answered(picker));
    type(picker, word);
    ASSERT_TRUE(answered(picker));
    ASSERT_EQ(picker->searchResults().size(), 20u);

    // Queued once the first page is in, so the reply being held is the one for the second page.
    ASSERT_TRUE(server().queueFault(
        {{QStringLiteral("path"), kSearch}, {QStringLiteral("kind"), QStringLiteral("hold")}}));
    platform::InfiniteScroll::of(picker->tableView())->triggerInfiniteScrolling();
    // Makes sure a page is really on its way; without it, clearing the field would prove nothing.
    ASSERT_TRUE(picker->request() && picker->request()->isRunning());
    type(picker, QString());
    EXPECT_FALSE(picker->isDisplayingSearchResults());
    // Tried repeatedly, because the request may not have reached the server at the first attempt,
    // which then releases nothing.
    ASSERT_TRUE(testsupport::waitUntil([&] { return server().releaseHeld() == 1; }, 15000));
    ASSERT_TRUE(answered(picker));
    // Both lists are loaded page by page through the same picker, so a late search page must be
    // judged by the mode the picker is in now and not be appended to the followings.
    EXPECT_EQ(picker->allFriends().size(), 3u);
    EXPECT_EQ(picker->tableView()->numberOfRows(1), 3);
    EXPECT_EQ(picker->searchResults().size(), 20u) << "the late page joins no list on screen";
}

TEST_F(PersonPicker, PicksTellTheDelegateKeepFourRecentMentionsAndPop) {
    const QList<qint64> followed = follow(name("me"), 2);
    // Added in the order 1 to 4, so the list reads 4, 3, 2, 1 and row 2 is user 2. It is then
    // full, which the next pick needs.
    for (qint64 id = 1; id <= 4; ++id) {
        RXDBManager::sharedInstance().addRecentMentionUser(
            cachedUser(id, QStringLiteral("recent%1").arg(id)));
    }
    Picker* picker = make(true);
    {
        Stage stage(picker);
        ASSERT_TRUE(answered(picker));
        // A recent mention is handed on and the recent list stays as it was.
        picker->didSelectRow(picker->tableView(), IndexPath(0, 2));
        settle(500);
        ASSERT_EQ(picks_.users.size(), 1u);
        EXPECT_EQ(picks_.users.back()->userID(), 2);
        EXPECT_EQ(idsOf(RXDBManager::sharedInstance().cachedRecentMentions()),
                  (QList<qint64>{4, 3, 2, 1}));
        EXPECT_FALSE(stage.pickerOnTop()) << "popped";
    }
    // A fifth user, from the followings: first in the list, the oldest dropped.
    picker = make(true);
    {
        Stage stage(picker);
        ASSERT_TRUE(answered(picker));
        // Row 0 of the followings is the highest id, that is followed.back().
        picker->didSelectRow(picker->tableView(), IndexPath(1, 0));
        settle(500);
        ASSERT_EQ(picks_.users.size(), 2u);
        EXPECT_EQ(picks_.users.back()->userID(), followed.back());
        // The new user goes in front of 4, 3, 2, 1, which would make five, so user 1 is dropped.
        EXPECT_EQ(idsOf(RXDBManager::sharedInstance().cachedRecentMentions()),
                  (QList<qint64>{followed.back(), 4, 3, 2}));
    }
    // At the root of its navigation the pop does nothing: closing is the delegate's task.
    picker = make(false);
    // The flag puts the picker at the root, with no screen below it to return to.
    Stage root(picker, true);
    ASSERT_TRUE(answered(picker));
    picker->didSelectRow(picker->tableView(), IndexPath(1, 1));
    settle(500);
    // The pick is still reported although nothing is popped, which brings the total over the three
    // pickers to three.
    EXPECT_EQ(picks_.users.size(), 3u);
    EXPECT_TRUE(root.pickerOnTop());
    EXPECT_EQ(picker->navigationItem()->leftBarButtonItem(), nullptr)
        << "neither pushed nor presented: no left item";
}

TEST_F(PersonPicker, PresentedAtTheRootOfANavigationTheLeftItemCloses) {
    follow(name("me"), 0);
    // Built by hand because the picker has to be the root of a navigation that is itself
    // presented, a setup in which there is something to close but nothing to go back to.
    platform::Window window;
    auto* base = new platform::ViewController();
    window.setRootViewController(base);
    window.makeKeyAndVisible();
    Picker* picker = make(false);
    auto* navigation = new PortraitNavigationController(picker);
    base->presentViewController(navigation, false);
    // Gives the presentation time to finish, since the left item depends on the picker being
    // presented.
    settle(1000);
    ASSERT_TRUE(answered(picker));
    platform::BarButtonItem* item = picker->navigationItem()->leftBarButtonItem();
    ASSERT_NE(item, nullptr);
    // The picker takes the presented navigation away itself, so the base screen must end up
    // presenting nothing.
    picker->close();
    settle(1000);
    EXPECT_EQ(base->presentedViewController(), nullptr);
}

TEST_F(PersonPicker, FailuresShowTheirMessageAndKeepTheLists) {
    struct Case {
        const char* name;
        const char* path;
        const char* text; // the search field's text when the failing request goes out
        bool furtherPage;
        const char* shown; // %1: the search text
    };
    // A first page that fails shows the server's own message. A further page shows a fixed text
    // instead, with the searched word filled in where it has a %1.
    const Case cases[] = {
        {"followings", "/follows/followings", "", false, "tested refusal"},
        {"further followings", "/follows/followings", "", true, "Load more following failed."},
        {"search", "/users/search", "hit", false, "tested refusal"},
        {"further search page", "/users/search", "hit", true, "Search user with %1 failed"},
    };
    // 22 is enough for a second page in both lists, as a first page holds 20 search hits or 21
    // followings. Fewer would leave the further-page cases with nothing to load.
    addFollowers(name("star"), 22, QStringLiteral("hit"));
    follow(name("me"), 22);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Picker* picker = make(false);
        // This case differs in two ways: its refusal has to be queued earlier than the others, and
        // its list is expected to stay empty.
        const bool firstFollowings = !c.furtherPage && QByteArray(c.text).isEmpty();
        // Called at a different moment in each case, just ahead of the request that should fail.
        // Queued too early, it would hit the first page in the cases meant for a further one.
        const auto refuse = [&] {
            ASSERT_TRUE(server().queueFault(
                {{QStringLiteral("path"), QString::fromLatin1(c.path)},
                 {QStringLiteral("kind"), QStringLiteral("code")},
                 {QStringLiteral("code"), QStringLiteral("2")},
                 {QStringLiteral("message"), QStringLiteral("tested refusal")}}));
        };
        // Showing the picker on the stage already sends the first request for followings, so the
        // refusal has to be in place before that.
        if (firstFollowings) {
            refuse();
        }
        Stage stage(picker);
        ASSERT_TRUE(answered(picker));
        const QString text = c.text[0] ? name(QString::fromLatin1(c.text)) : QString();
        if (!text.isEmpty()) {
            // For a further page the first search has to succeed, so its refusal waits until the
            // results are there.
            if (!c.furtherPage) {
                refuse();
            }
            type(picker, text);
            ASSERT_TRUE(answered(picker));
        }
        // In the further-page cases these are the sizes before the failure, so the comparison at
        // the end shows that a refused page neither adds nor removes rows.
        const std::size_t friends = picker->allFriends().size();
        const std::size_t results = picker->searchResults().size();
        if (c.furtherPage) {
            refuse();
            platform::InfiniteScroll::of(picker->tableView())->triggerInfiniteScrolling();
            ASSERT_TRUE(answered(picker));
            EXPECT_EQ(platform::InfiniteScroll::of(picker->tableView())->state(),
                      platform::InfiniteScroll::State::Stopped);
        }
        // Texts without a %1 pass through the replacement unchanged, so one check serves all four
        // cases.
        EXPECT_EQ(hudText(), utf8(c.shown).replace(QStringLiteral("%1"), text));
        EXPECT_EQ(picker->allFriends().size(), firstFollowings ? 0u : friends);
        EXPECT_EQ(picker->searchResults().size(), results);
    }
}

} // namespace mentionpersonpickertest
