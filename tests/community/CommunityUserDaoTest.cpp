// The community user lookups against the store server: the profile by id, account name or
// nick name (the keys each call sends), a reply without a user, a failure, and the current
// user's community id.

#include "src/community/people/RXUserIDDao.h"
#include "src/community/people/RXUserPublicDao.h"
#include "src/data/RXUser.h"

#include "tests/account/AccountTestSupport.h"

#include <gtest/gtest.h>

namespace communityuserdaotest {

namespace {

// Checks what the two community user lookups send, report and keep, using a test store server.
// Outcomes records each callback, and its waitFor holds a test until the running total of
// successes and failures reaches a given number. lastLookup then reads the server's own log to
// show the fields of the request just made. The steps of a test share one dao, so a later step
// depends on the keys and the user an earlier one left behind.
struct Outcomes : DAODelegate {
    std::vector<std::optional<QVariantMap>> finished;
    std::vector<QVariantMap> failed;
    void didFinishDAO(QVBaseDAO&, const std::optional<QVariantMap>& userInfo) override {
        finished.push_back(userInfo);
    }
    void didFailDAO(QVBaseDAO&, const QVariantMap& userInfo) override {
        failed.push_back(userInfo);
    }
    int count() const { return int(finished.size() + failed.size()); }
    // n is the total since this object was made, not the number of new callbacks, so the second
    // request of a test waits for 2. Failures count as well, so the caller still has to check
    // which list grew.
    bool waitFor(int n) {
        return testsupport::waitUntil([&] { return count() >= n; }, 15000);
    }
};

class CommunityUserDao : public accounttest::AccountServerTest {
protected:
    // The fields of the last "/users/public" the server saw.
    QVariantMap lastLookup() {
        QVariantMap found;
        for (const QVariant& entry : server_.requestLog()) {
            const QVariantMap map = entry.toMap();
            // A later match overwrites an earlier one, so the result relies on the log being in
            // order of arrival. Without a match the map stays empty.
            if (map.value(QStringLiteral("path")).toString().endsWith(u"/users/public")) {
                found = map.value(QStringLiteral("fields")).toMap();
            }
        }
        return found;
    }
};

} // namespace

TEST_F(CommunityUserDao, EachLookupSendsItsKeysAndKeepsTheEarlierOnes) {
    RXUserPublicDao dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestWithNickName(QString::fromUtf8("手机读者"));
    EXPECT_TRUE(dao.loadingData());
    ASSERT_TRUE(outcomes.waitFor(1));
    EXPECT_FALSE(dao.loadingData());
    QVariantMap sent = lastLookup();
    EXPECT_EQ(sent.value(QStringLiteral("nick_name")).toString(), QString::fromUtf8("手机读者"));
    // front() on an empty vector is undefined, so the size has to be asserted before the reply is
    // read.
    ASSERT_EQ(outcomes.finished.size(), 1u);
    const QVariantMap rxuser =
        outcomes.finished.front()->value(QString::fromLatin1(RXUserPublicDao::kUserKey)).toMap();
    EXPECT_EQ(rxuser.value(QStringLiteral("qv_user_name")).toString(), QStringLiteral("phoneuser"));
    // The same reply arrives in two forms: as a dictionary handed to the delegate and as an RXUser
    // kept by the dao.
    ASSERT_NE(dao.user(), nullptr);
    EXPECT_EQ(dao.user()->nickName(), QString::fromUtf8("手机读者"));
    EXPECT_EQ(dao.user()->sex(), 1);

    // The account name is sent with the nick name left out; an id travels with it.
    dao.requestWithUserPin(QStringLiteral("plainuser"));
    ASSERT_TRUE(outcomes.waitFor(2));
    sent = lastLookup();
    EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("plainuser"));
    EXPECT_FALSE(sent.contains(QStringLiteral("nick_name")));
    // The first user had sex 1, so a 2 here shows that the second reply replaced the kept user.
    EXPECT_EQ(dao.user()->sex(), 2);

    // An id of another user with the same name: the server finds nobody, the user stays.
    dao.requestWithUserID(987654);
    ASSERT_TRUE(outcomes.waitFor(3));
    sent = lastLookup();
    EXPECT_EQ(sent.value(QStringLiteral("user_id")).toString(), QStringLiteral("987654"));
    EXPECT_EQ(sent.value(QStringLiteral("name")).toString(), QStringLiteral("plainuser"));
    // Two successes and one failure make up the total of 3 that was waited for.
    ASSERT_EQ(outcomes.failed.size(), 1u);
    EXPECT_TRUE(outcomes.failed.front().isEmpty());
    EXPECT_EQ(dao.user()->userPin(), QStringLiteral("plainuser"));
}

TEST_F(CommunityUserDao, AReplyWithoutAUserIsASuccessThatKeepsTheUser) {
    RXUserPublicDao dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestWithUserPin(QStringLiteral("phoneuser"));
    ASSERT_TRUE(outcomes.waitFor(1));
    const std::shared_ptr<RXUser> loaded = dao.user();
    ASSERT_NE(loaded, nullptr);
    // The fault must be queued before the request goes out. Its body has the success code "0" but
    // no user.
    ASSERT_TRUE(server_.queueFault({{QStringLiteral("path"), QStringLiteral("/users/public")},
                                    {QStringLiteral("kind"), QStringLiteral("body")},
                                    {QStringLiteral("body"), QStringLiteral("{\"code\":\"0\"}")}}));
    // No key is set here: the fetch runs with the account name left by the request above.
    dao.fetchData();
    ASSERT_TRUE(outcomes.waitFor(2));
    ASSERT_EQ(outcomes.finished.size(), 2u);
    // The optional holds a map that is empty, which differs from the id lookup below, where a
    // success passes no map at all.
    EXPECT_TRUE(outcomes.finished.back()->isEmpty());
    // This compares pointers, so it proves that the very same object was kept, not an equal copy.
    EXPECT_EQ(dao.user(), loaded);
}

TEST_F(CommunityUserDao, TheCommunityIdComesOnlyForALoggedInAccount) {
    RXUserIDDao dao;
    Outcomes outcomes;
    dao.setDelegate(&outcomes);
    dao.requestRXUserID(); // a visitor: id 0, nothing is reported
    // No callback comes for a visitor, so waitFor(1) would run into its timeout. The loading flag
    // is the sign that the request has ended.
    ASSERT_TRUE(testsupport::waitUntil([&] { return !dao.loadingData(); }, 15000));
    EXPECT_EQ(outcomes.count(), 0);
    EXPECT_EQ(dao.userID(), 0);

    useJointLogin(false);
    manager().loginWithUser(account(accounttest::kPlainUser, accounttest::kPlainPassword));
    // The login has to be complete before the next request, or that request would again be a
    // visitor's.
    ASSERT_TRUE(testsupport::waitUntil([] { return manager().isLoggedIn(); }, 15000));
    dao.requestRXUserID();
    ASSERT_TRUE(outcomes.waitFor(1));
    ASSERT_EQ(outcomes.finished.size(), 1u);
    // Success is only a signal here; the id itself is read from userID().
    EXPECT_FALSE(outcomes.finished.front().has_value());
    EXPECT_GT(dao.userID(), 0);

    ASSERT_TRUE(
        server_.queueFault({{QStringLiteral("path"), QStringLiteral("/follows/follow_number")},
                            {QStringLiteral("kind"), QStringLiteral("code")},
                            {QStringLiteral("code"), QStringLiteral("5")}}));
    // Taken before the failing request, so that the last check can show that a failure leaves the
    // known id alone.
    const qint64 learned = dao.userID();
    dao.requestRXUserID();
    ASSERT_TRUE(outcomes.waitFor(2));
    ASSERT_EQ(outcomes.failed.size(), 1u);
    EXPECT_EQ(outcomes.failed.front().value(QStringLiteral("code")).toLongLong(), 5);
    EXPECT_TRUE(outcomes.failed.front().contains(QStringLiteral("messgae")));
    EXPECT_EQ(dao.userID(), learned);
}

} // namespace communityuserdaotest
