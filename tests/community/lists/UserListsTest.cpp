// The user lists against the store server on loopback: a list without a path, the end of an
// empty list, pages that repeat users, one's own row, following and unfollowing from a row
// (two open lists reload), a visitor's tap, a failed follow, the empty views of the following
// and fans lists, follow-all, the recommended count, and the server's refusals.

#include "tests/community/lists/ListsTestSupport.h"

#include "src/account/AccountServices.h"
#include "src/account/MeTabNotifications.h"
#include "src/app/MainTabBarVCForiPhone.h"
#include "src/community/people/RXFansUserListVC.h"
#include "src/community/people/RXFollowingUsersListVC.h"
#include "src/community/people/RXUserCell.h"
#include "src/community/people/RecommendUsersDao.h"
#include "src/community/people/UserRecommendsVC.h"

#include "platform/components/InfiniteScroll.h"
#include "platform/components/PullToRefresh.h"
#include "platform/core/Json.h"
#include "platform/views/EventInjector.h"

#include <algorithm>

namespace userliststest {

namespace {

using liststest::Posts;
using liststest::settle;
using liststest::Shown;
using liststest::utf8;
using platform::IndexPath;

// requestsTo() compares the end of the logged path. The leading "/follows/" keeps these apart:
// "/follows/follow" matches neither "/follows/followers" nor "/follows/unfollow".
const QString kFollowers = QStringLiteral("/follows/followers");
const QString kFollowings = QStringLiteral("/follows/followings");
const QString kFollow = QStringLiteral("/follows/follow");
const QString kUnfollow = QStringLiteral("/follows/unfollow");

// Gives null when the table has no cell at that row or the cell is of another class. A reload may
// put a different cell in place, so the cases fetch the row again after one instead of keeping the
// old pointer.
RXUserCell* rowOf(RXUsersListVC& list, int row) {
    return qobject_cast<RXUserCell*>(list.tableView()->cellForRow(IndexPath(0, row)));
}

// Counters instead of flags let a case wait for one particular answer: the second fetch of the
// same object is awaited as finished == 2.
struct DaoOutcome : DAODelegate {
    int finished = 0;
    int failed = 0;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>&) override { ++finished; }
    void didFailDAO(QVBaseDAO&, const QVariantMap&) override { ++failed; }
};

// Overrides just the timeline update, so the other services keep the behaviour of AccountServices
// while this one is installed.
class CountingServices : public AccountServices {
public:
    int timelineUpdates = 0;
    void updateTimelineNotification() override { ++timelineUpdates; }
};

// The fixture adds nothing of its own; it gives these cases their own suite name over the shared
// server, sign-in and request log.
class UserLists : public liststest::ListsTest {};

} // namespace

TEST_F(UserLists, AListWithoutAPathNeverAsksAndAnEmptyListNeverPagesOn) {
    // name() puts the first 20 letters of the case's name, in lower case, before the suffix, here
    // "alistwithoutapathnevme". That keeps the accounts of different cases apart on the one
    // server.
    signIn(name("me"));
    Shown shown(new RXUsersListVC({}, QString(), QString()));
    auto* refresh = platform::PullToRefresh::of(shown.page->tableView());
    ASSERT_NE(refresh, nullptr);
    // The control is pulled by hand because a list without an update path must stay quiet even
    // when asked to refresh: the control remains visible, yet no request is made.
    refresh->triggerRefresh();
    EXPECT_FALSE(refresh->isHidden());
    EXPECT_EQ(shown.page->request(), nullptr);
    EXPECT_EQ(platform::InfiniteScroll::of(shown.page->tableView()), nullptr)
        << "no load-more path, no load-more control";

    // An empty list with a load-more path: the control stops 0.3 s later and nothing is sent.
    auto* empty = new RXUsersListVC({}, kFollowers, kFollowers);
    // Has to come before Shown, whose constructor puts the page on screen. Otherwise the
    // first-page load would reach the server, and the check for an empty request log at the end
    // would fail.
    empty->setLoadingWhenDidAppear(false);
    Shown other(empty);
    auto* more = platform::InfiniteScroll::of(empty->tableView());
    ASSERT_NE(more, nullptr);
    more->triggerInfiniteScrolling();
    EXPECT_EQ(empty->request(), nullptr);
    // settle() moves the test clock in steps of 50 ms. After 250 ms the 0.3 s delay is still
    // running; the next 100 ms bring the total to 350 and pass it.
    settle(250);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Loading);
    settle(100);
    EXPECT_EQ(more->state(), platform::InfiniteScroll::State::Stopped);
    EXPECT_TRUE(requestsTo(kFollowers).isEmpty());
}

TEST_F(UserLists, FurtherPagesAddOnlyUsersNotShownInServerOrder) {
    const QString star = name("star");
    // The ids come back lowest first while the list shows the highest first, so the user at row i
    // is fans.at(29 - i).
    const QList<qint64> fans = addFollowers(star, 30, QStringLiteral("fan"));
    ASSERT_EQ(fans.size(), 30);
    signIn(name("me"));
    auto* list = new RXFansUserListVC();
    // Set before the list is shown, because appearing sends the first request and that request
    // must already name whose fans are wanted.
    list->setExtraParams({{QStringLiteral("user_id"), userID(star)}});
    Shown shown(list);
    ASSERT_TRUE(shown.answered());
    // The first page holds 21 of the 30 fans, fans.at(29) down to fans.at(9), which leaves nine
    // for later pages.
    ASSERT_EQ(list->allUsers().size(), 21u);
    EXPECT_EQ(list->allUsers().front()->userID(), fans.back()) << "highest id first";
    EXPECT_EQ(list->tableView()->numberOfRows(0), 21);
    EXPECT_TRUE(list->hasInitUpdate());
    QVariantMap first = requestsTo(kFollowers).value(0);
    EXPECT_FALSE(first.contains(QStringLiteral("before_user_id")));

    // A page that starts below the 10th user repeats eleven shown users: nine are added.
    list->loadMoreUsers(list->allUsers().at(9)->userID());
    ASSERT_TRUE(shown.answered());
    const QVariantMap asked = requestsTo(kFollowers).last();
    EXPECT_EQ(asked.value(QStringLiteral("before_user_id")).toString(),
              QString::number(fans.at(20)));
    // The extra parameters must go out with further pages too; without user_id the server could
    // not tell that the page belongs to the star's list.
    EXPECT_EQ(asked.value(QStringLiteral("user_id")).toString(), QString::number(userID(star)));
    ASSERT_EQ(list->allUsers().size(), 30u);
    // Checks every position, so a repeated user, a gap or new users put in the wrong place would
    // all show up here.
    for (int i = 0; i < 30; ++i) {
        EXPECT_EQ(list->allUsers().at(i)->userID(), fans.at(29 - i)) << i;
    }
    EXPECT_EQ(list->tableView()->numberOfRows(0), 30);
    EXPECT_EQ(RXUsersListVC::idxOfUserByUID(fans.at(0), list->allUsers()), 29);
    EXPECT_EQ(RXUsersListVC::idxOfUserByUID(-4, list->allUsers()), RXUsersListVC::kNotFound);

    // The end of the list: an empty page adds nothing.
    list->loadMoreUsers(fans.at(0));
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(list->allUsers().size(), 30u);
}

TEST_F(UserLists, RowsFollowAndUnfollowAndEveryOpenListReloads) {
    const QString me = name("me");
    const QString friendName = name("friend");
    // A count of 0 adds no followers; the call is made for its side effect of creating the
    // account.
    addFollowers(me, 0, QString());
    signIn(friendName);
    // signIn() clears the cookies and replaces the reader, so the last call decides the session.
    // The earlier sign-in serves to make the other account.
    signIn(me);
    // The friend follows me; my fans list shows them with a follow button, my own row never.
    ASSERT_TRUE(server()
                    .hook("POST", QStringLiteral("/community/followers"),
                          {{QStringLiteral("user_name"), me},
                           {QStringLiteral("count"), QStringLiteral("1")},
                           {QStringLiteral("prefix"), friendName}})
                    .ok());
    auto* fans = new RXFansUserListVC();
    // Marks the list as the reader's own before it is shown. No user_id is set, so the server
    // answers for the signed-in account.
    fans->setIsMyFans(true);
    Shown fansShown(fans);
    auto* following = new RXFollowingUsersListVC();
    following->setIsMyFollowing(true);
    // A second window keeps this list open beside the first, so that one follow can be seen to
    // reach two pages at once.
    Shown followingShown(following);
    ASSERT_TRUE(fansShown.answered());
    ASSERT_TRUE(followingShown.answered());
    ASSERT_EQ(fans->allUsers().size(), 1u);
    EXPECT_TRUE(following->allUsers().empty());
    RXUserCell* row = rowOf(*fans, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_FALSE(row->followBtn()->isHidden());
    EXPECT_FALSE(row->followBtn()->isSelected());
    EXPECT_FALSE(row->showIndicatorView());

    // The observer must exist before the tap, as it records postings only while it lives.
    Posts followed(kDidFollowUserNotification);
    // Both pages have already loaded once, so the reloads are counted from these baselines.
    const int fansPages = requestsTo(kFollowers).size();
    const int followingPages = requestsTo(kFollowings).size();
    row->onTapFollowBtn(row->followBtn());
    // Runs pending events without moving the test clock, so the button is looked at while the
    // follow is still under way.
    settle();
    EXPECT_FALSE(row->followBtn()->isEnabled()) << "disabled while the follow runs";
    // The lists reload in answer to this notification, so it has to be awaited before answered().
    // Waiting on the pages at once could catch the moment before their reload has begun.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !followed.received.empty(); }, 15000));
    const qint64 friendID = fans->allUsers().front()->userID();
    // Following takes the field "ids", even for one user; unfollowing, further down, takes a
    // single "id".
    EXPECT_EQ(requestsTo(kFollow).last().value(QStringLiteral("ids")).toString(),
              QString::number(friendID));
    EXPECT_EQ(followed.received.front()
                  .userInfo.value(QString::fromLatin1(RXUsersListVC::kFollowingChangedUserIDKey))
                  .toLongLong(),
              friendID);
    // Both open lists load their first page again; the fans row now shows the mutual face.
    ASSERT_TRUE(fansShown.answered());
    ASSERT_TRUE(followingShown.answered());
    // Exactly one more request per list: a missing reload fails this, and so does a doubled one.
    EXPECT_EQ(requestsTo(kFollowers).size(), fansPages + 1);
    EXPECT_EQ(requestsTo(kFollowings).size(), followingPages + 1);
    ASSERT_EQ(following->allUsers().size(), 1u);
    // The reload may have replaced the cell, so the row is fetched again before its button is
    // read.
    row = rowOf(*fans, 0);
    ASSERT_NE(row, nullptr);
    EXPECT_TRUE(row->followBtn()->isSelected());
    EXPECT_TRUE(row->followBtn()->isEnabled());
    // Selected plus isFollowed() is what makes the relation mutual; the picture that belongs to it
    // is checked in the cell tests.
    EXPECT_TRUE(fans->allUsers().front()->isFollowed());

    // Unfollowing from the following list: it reloads empty and shows its own empty view.
    Posts unfollowed(kDidUnfollowUserNotification);
    RXUserCell* followingRow = rowOf(*following, 0);
    ASSERT_NE(followingRow, nullptr);
    // The button is selected here because the reader follows this user, so the same tap handler
    // now sends the unfollow.
    followingRow->onTapFollowBtn(followingRow->followBtn());
    ASSERT_TRUE(testsupport::waitUntil([&] { return !unfollowed.received.empty(); }, 15000));
    EXPECT_EQ(requestsTo(kUnfollow).last().value(QStringLiteral("id")).toString(),
              QString::number(friendID));
    ASSERT_TRUE(followingShown.answered());
    ASSERT_TRUE(fansShown.answered());
    EXPECT_TRUE(following->allUsers().empty());
    // The change was made in the other list, yet this row loses its selection as well, since the
    // fans page reloads on the same notification.
    EXPECT_FALSE(rowOf(*fans, 0)->followBtn()->isSelected());
}

TEST_F(UserLists, AVisitorsTapSendsNothingAndAFailedFollowKeepsTheRow) {
    // An empty name still installs a reader, one with an empty pin that reports itself as not
    // logged in, and leaves the cookie store empty.
    signIn(QString());
    std::shared_ptr<RXUser> ghost = RXUser::initWithUserID(987654321);
    ghost->setNickName(QStringLiteral("ghost"));
    // The user is handed in directly and both paths are empty, so the page loads nothing by
    // itself. Any request seen on it must come from the row's button.
    auto* list = new RXUsersListVC({ghost}, QString(), QString());
    Shown shown(list);
    RXUserCell* row = rowOf(*list, 0);
    ASSERT_NE(row, nullptr);
    row->onTapFollowBtn(row->followBtn());
    settle();
    EXPECT_EQ(list->request(), nullptr);
    EXPECT_TRUE(row->followBtn()->isEnabled());

    // Signed in, following a user the server does not know fails; nothing changes.
    signIn(name("me"));
    // The same row is tapped again without being rebuilt, so the login state has to be read at the
    // time of the tap and not when the row was filled.
    row->onTapFollowBtn(row->followBtn());
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(liststest::hudText(), utf8(RXUsersListVC::kFollowFailedText));
    EXPECT_TRUE(row->followBtn()->isEnabled());
    EXPECT_FALSE(row->followBtn()->isSelected());
    // The user object changes on success alone; had it been marked at the tap, a failed follow
    // would leave it reading as followed.
    EXPECT_FALSE(ghost->isFollowing());
    // A selected button asks to unfollow; its failure names the unfollow.
    platform::ProgressHud::dismiss();
    // Selected by hand while ghost->isFollowing() is still false. The unfollow text that follows
    // shows that the button's state, not the user's relation, chooses the action. The HUD was
    // cleared first so the earlier message cannot be taken for this one.
    row->followBtn()->setSelected(true);
    row->onTapFollowBtn(row->followBtn());
    ASSERT_TRUE(shown.answered());
    EXPECT_EQ(liststest::hudText(), utf8(RXUsersListVC::kUnfollowFailedText));
    EXPECT_TRUE(row->followBtn()->isSelected());
}

TEST_F(UserLists, EmptyListsWordTheirViewForOnesOwnOrAnothersList) {
    const QString lonely = name("lonely");
    // userID() creates the account with a follower count of 0, so both of its lists are empty.
    const qint64 lonelyID = userID(lonely);
    signIn(name("me"));
    // One counting object serves all four cases, which is why each compares against the count it
    // started with.
    auto services = std::make_shared<CountingServices>();
    AccountServices::install(services);
    struct Case {
        bool fans;
        bool own;
        const char* text;
    };
    const Case cases[] = {
        {false, true, "您还没有关注任何人哦"},
        {false, false, "他/她还没有关注任何人"},
        {true, true, "您还没有粉丝哦"},
        {true, false, "他/她还没有粉丝"},
    };
    for (const Case& c : cases) {
        RXUsersListVC* list = nullptr;
        if (c.fans) {
            auto* fans = new RXFansUserListVC();
            fans->setIsMyFans(c.own);
            list = fans;
        } else {
            auto* following = new RXFollowingUsersListVC();
            following->setIsMyFollowing(c.own);
            list = following;
        }
        if (!c.own) {
            // The user id makes the server answer for the lonely account. One's own list goes
            // without it and is answered by session; "me" is new in this case, so those lists are
            // empty too.
            list->setExtraParams({{QStringLiteral("user_id"), lonelyID}});
        }
        const int updatesBefore = services->timelineUpdates;
        Shown shown(list);
        ASSERT_TRUE(shown.answered());
        settle();
        // The footer the table laid out when the answer came (the page forgets its request
        // afterwards, and its footer rule with it).
        platform::TableView* table = list->tableView();
        // The empty view is the section's footer, stretched to the whole height of the table
        // because there are no rows above it.
        EXPECT_EQ(table->rectForFooterInSection(0).height(), table->bounds().height()) << c.text;
        auto* footer = qobject_cast<ResultSectionView*>(table->footerViewForSection(0));
        ASSERT_NE(footer, nullptr);
        EXPECT_EQ(footer->descriptionLb()->text(), utf8(c.text));
        EXPECT_EQ(footer->redBtn()->currentTitle(), utf8("去社区逛逛吧"));
        // && binds before ?:, so 1 is expected just for one's own fans list; the other three
        // combinations must leave the timeline notification alone.
        EXPECT_EQ(services->timelineUpdates - updatesBefore, c.fans && c.own ? 1 : 0) << c.text;

        Posts toTimeline(RXWillOpenTimelineNotification);
        platform::EventInjector(shown.window.get()).tapView(footer->redBtn());
        // Checked straight after the tap with no events processed in between, so the posting has
        // to happen inside the button's handler.
        EXPECT_EQ(toTimeline.received.size(), 1u) << "the tab switches at once";
    }
    AccountServices::install(nullptr);
}

TEST_F(UserLists, FollowAllLeavesOneselfOutAndReportsAFailure) {
    const QString me = name("me");
    signIn(me);
    const qint64 myID = userID(me);
    std::shared_ptr<RXUser> self = RXUser::initWithUserID(myID);
    // Carries both the reader's id and pin, so it is recognisable as oneself by either of them.
    self->setUserPin(me);
    std::shared_ptr<RXUser> other = RXUser::initWithUserID(userID(name("other")));
    std::shared_ptr<RXUser> third = RXUser::initWithUserID(userID(name("third")));
    auto* list = new UserRecommendsVC();
    // With the first load off, a request on this page can come only from the follow-all calls,
    // which the null check after the empty batch relies on.
    list->setLoadingWhenDidAppear(false);
    Shown shown(list);
    EXPECT_EQ(list->title(), utf8("推荐列表"));

    Posts followed(kDidFollowUserNotification);
    list->batchFollowRecommendUsers({});
    EXPECT_EQ(list->request(), nullptr) << "an empty list does nothing";
    // The reader stands in the middle on purpose: leaving it out must still give "other,third",
    // without an empty place between the commas.
    list->batchFollowRecommendUsers({other, self, third});
    ASSERT_TRUE(testsupport::waitUntil([&] { return !followed.received.empty(); }, 15000));
    EXPECT_EQ(requestsTo(kFollow).last().value(QStringLiteral("ids")).toString(),
              QStringLiteral("%1,%2").arg(other->userID()).arg(third->userID()));
    // A batch has no single user to name, so the posting carries no user info, unlike the one sent
    // for a follow from a row.
    EXPECT_TRUE(followed.received.front().userInfo.isEmpty());
    EXPECT_TRUE(other->isFollowing());
    EXPECT_TRUE(self->isFollowing()) << "every user of the list reads as followed";
    // Waits until the page has no request open, so that the next batch does not start on top of
    // it.
    ASSERT_TRUE(shown.answered());

    // Only oneself: an empty "ids" goes out.
    list->batchFollowRecommendUsers({self});
    // Counts to 2 because the first posting is still in the vector; "not empty" would be true at
    // once.
    ASSERT_TRUE(testsupport::waitUntil([&] { return followed.received.size() == 2; }, 15000));
    EXPECT_EQ(requestsTo(kFollow).last().value(QStringLiteral("ids")).toString(), QString());
    ASSERT_TRUE(shown.answered());

    // Makes the server answer the next follow with code 1. The batch itself is valid, so the
    // failure can come only from this queued reply.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), kFollow},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("1")}}));
    list->batchFollowRecommendUsers({other});
    // The wait is on the HUD's text, as it is the failure message itself that the case is after.
    ASSERT_TRUE(testsupport::waitUntil(
        [&] { return liststest::hudText() == utf8(UserRecommendsVC::kFollowAllFailedText); },
        15000));
    EXPECT_EQ(list->request(), nullptr);
}

TEST_F(UserLists, TheRecommendedCountCountsUsersNotFollowedYet) {
    signIn(name("me"));
    RecommendUsersDao dao;
    DaoOutcome outcome;
    // The outcome must be set before the fetch, because the waits below depend on the delegate
    // being called.
    dao.setDelegate(&outcome);
    dao.fetchData();
    // Loading must read true as soon as fetchData() returns, before any event has been processed.
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.finished == 1; }, 15000));
    EXPECT_FALSE(dao.loadingData());
    // Only a lower bound: the number depends on the people the server holds, while this new reader
    // follows none of them yet.
    EXPECT_GT(dao.unFollowCount(), 0);
    EXPECT_EQ(requestsTo(QStringLiteral("/users/recommend_user"))
                  .last()
                  .value(QStringLiteral("count"))
                  .toString(),
              QStringLiteral("1"));
    // A reply without the count reads 0; a failure keeps it and tells the delegate.
    ASSERT_TRUE(
        server().queueFault({{QStringLiteral("path"), QStringLiteral("/users/recommend_user")},
                             {QStringLiteral("kind"), QStringLiteral("body")},
                             {QStringLiteral("body"), QStringLiteral("{\"code\":\"0\"}")}}));
    dao.fetchData();
    ASSERT_TRUE(testsupport::waitUntil([&] { return outcome.finished == 2; }, 15000));
    // The first fetch left a number above 0, so reading 0 now proves that a successful reply
    // without the count resets it instead of keeping the old value.
    EXPECT_EQ(dao.unFollowCount(), 0);
}

TEST_F(UserLists, TheServerRefusesWhatItCannotDo) {
    const QString me = name("me");
    const qint64 myID = userID(me);
    const qint64 otherID = userID(name("other"));
    const QString search = QStringLiteral("/users/search");
    struct Case {
        const char* what;
        qint32 method;
        QString path;
        QVariantMap fields;
        bool signedIn;
        qint64 code;
    };
    // Code 3 is expected in the two cases without a session and code 1 in those where a signed-in
    // reader sends something that cannot be carried out.
    const Case cases[] = {
        {"a visitor follows", RXRequest::POST, kFollow, {{"ids", otherID}}, false, 3},
        {"an unknown id", RXRequest::POST, kFollow, {{"ids", 987654321}}, true, 1},
        {"an id that is no number", RXRequest::POST, kFollow, {{"ids", "1;2"}}, true, 1},
        {"unfollowing someone not followed",
         RXRequest::POST,
         kUnfollow,
         {{"id", otherID}},
         true,
         1},
        {"unfollowing an unknown user", RXRequest::POST, kUnfollow, {{"id", 987654321}}, true, 1},
        {"the list of an unknown user",
         RXRequest::GET,
         kFollowers,
         {{"user_id", 987654321}},
         true,
         1},
        {"a page before id 0", RXRequest::GET, kFollowings, {{"before_user_id", 0}}, true, 1},
        {"a visitor's own list", RXRequest::GET, kFollowings, {}, false, 3},
        {"a search page 0", RXRequest::GET, search, {{"nick_name", "a"}, {"page", 0}}, true, 1},
        {"a search without text", RXRequest::GET, search, {}, true, 1},
    };
    for (const Case& c : cases) {
        // Every case signs in anew, or out, because the session lives in the shared cookie store
        // and would otherwise carry over from the case before.
        signIn(c.signedIn ? me : QString());
        const Answer answer = ask(c.method, c.path, c.fields);
        EXPECT_EQ(answer.code, c.code) << c.what << ": " << answer.body.toStdString();
        // ask() fills the message only in its fail block, so a text here also confirms that the
        // request ended as a failure and not as a reply or a time-out.
        EXPECT_FALSE(answer.message.isEmpty()) << c.what;
    }
    // Signs in again so the checks below do not depend on which case happens to stand last in the
    // table.
    signIn(me);
    // One's own id in a list is left out; an id given twice is followed once.
    Answer answer =
        ask(RXRequest::POST, kFollow, {{"ids", QStringLiteral("%1,%2,%2").arg(myID).arg(otherID)}});
    // Asserted because the list read next is meaningful only if this follow went through.
    ASSERT_EQ(answer.code, 0) << answer.message.toStdString();
    answer = ask(RXRequest::GET, kFollowings, {});
    const QVariantList users = platform::Json::parseObject(answer.body.toUtf8())
                                   .value.value(QStringLiteral("users"))
                                   .toList();
    // Three ids were sent, one's own and the other user's twice, and one user is listed.
    ASSERT_EQ(users.size(), 1);
    // Parsed with the app's own reader of user dictionaries, so the server's field names are
    // checked against what the app understands.
    const std::shared_ptr<RXUser> listed = RXUser::initWithUserInfoDict(users.front().toMap());
    EXPECT_EQ(listed->userID(), otherID);
    EXPECT_TRUE(listed->isFollowing());
    EXPECT_FALSE(listed->isFollowed());
    // The search answers a bare array of the users whose nick name holds the text.
    answer = ask(RXRequest::GET, search, {{"nick_name", name("OTHER")}});
    ASSERT_EQ(answer.code, 0);
    EXPECT_TRUE(answer.body.trimmed().startsWith(u'[')) << answer.body.toStdString();
    // The search was made with "OTHER" in capitals and still finds the lower-case name, so letter
    // case does not matter.
    EXPECT_TRUE(answer.body.contains(name("other")));
}

TEST_F(UserLists, TheSeededAccountsShareFollowsWithThePeople) {
    // A fixed account instead of name(), because this case reads the follows the server is seeded
    // with. It adds none, so the exact lists below hold as long as other cases leave this account
    // alone.
    signIn(QStringLiteral("phoneuser"));
    const auto idsOf = [](const Answer& answer) {
        QList<qint64> ids;
        for (const QVariant& entry : platform::Json::parseObject(answer.body.toUtf8())
                                         .value.value(QStringLiteral("users"))
                                         .toList()) {
            ids.append(entry.toMap().value(QStringLiteral("id")).toLongLong());
        }
        // Sorted so that the comparisons test who is in a list and not the order in which the
        // server sends them.
        std::sort(ids.begin(), ids.end());
        return ids;
    };
    // Ids 2001 to 2004 appear here and among the followings below, so those four are mutual; 2005
    // to 2008 only follow the account.
    EXPECT_EQ(idsOf(ask(RXRequest::GET, kFollowers, {})),
              (QList<qint64>{2001, 2002, 2003, 2004, 2005, 2006, 2007, 2008}));
    EXPECT_EQ(idsOf(ask(RXRequest::GET, kFollowings, {})),
              (QList<qint64>{2001, 2002, 2003, 2004, 2009, 2010, 2011}));
    // A person follows the next two and is followed by the two before.
    EXPECT_EQ(idsOf(ask(RXRequest::GET, kFollowings, {{"user_id", 2030}})),
              (QList<qint64>{2001, 2002}));
    // 2010 has more fans than the two before it: the seeded account follows it as well, as its
    // followings show. Hence the test for membership instead of an exact list. In the check above,
    // 2030 wraps round to 2001 and 2002.
    const QList<qint64> fans = idsOf(ask(RXRequest::GET, kFollowers, {{"user_id", 2010}}));
    EXPECT_TRUE(fans.contains(2008) && fans.contains(2009)) << fans.size();
}

TEST_F(UserLists, TheMeTabOpensTheInstalledLists) {
    // With no services installed, shared() must still hand out an object that can build the lists;
    // the case tests that fallback.
    AccountServices::install(nullptr);
    auto fans = AccountServices::shared().makeRXFansUserListVC(true);
    // The factory returns a more general type, so the cast proves which list was made. The pointer
    // is borrowed: `fans` keeps the page alive.
    auto* fansList = dynamic_cast<RXFansUserListVC*>(fans.get());
    ASSERT_NE(fansList, nullptr);
    EXPECT_TRUE(fansList->isMyFans());
    // First and further pages share one path; what tells them apart on the server is the
    // before_user_id field.
    EXPECT_EQ(fansList->updateURI(), kFollowers);
    EXPECT_EQ(fansList->loadMoreURI(), kFollowers);
    EXPECT_EQ(fansList->title(), utf8("粉丝"));
    EXPECT_TRUE(fansList->hidesBottomBarWhenPushed());
    auto following = AccountServices::shared().makeRXFollowingUsersListVC(false);
    auto* followingList = dynamic_cast<RXFollowingUsersListVC*>(following.get());
    ASSERT_NE(followingList, nullptr);
    // The fans list was made with true and this one with false, so together they show that the
    // argument reaches the page and is not a constant.
    EXPECT_FALSE(followingList->isMyFollowing());
    EXPECT_EQ(followingList->updateURI(), kFollowings);
    EXPECT_EQ(followingList->title(), utf8("关注"));
}

} // namespace userliststest
