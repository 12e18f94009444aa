/*
 * Sets a user's notification counts through a test hook and reads them back over the community
 * path, checking that they belong to the session. The tests first see zeros, then store six
 * different values for one user and compare what two sessions get. They also check that the path,
 * which sits under /entities/, is not answered as an entry, and that visitors and bad values are
 * refused.
 */
#include "tests/store-server/StoreServerFixture.h"

#include <gtest/gtest.h>

namespace communitynotificationstest {
namespace {

using storeservertest::Answer;
using storeservertest::deviceFields;
using storeservertest::Fields;

// The order matters to the test below, which numbers the keys from 1 to 6 as it goes through them.
constexpr const char* kKeys[] = {"normal_count", "followers_count", "comments_count",
                                 "atme_count",   "messages_count",  "alert_count"};

class CommunityNotificationsTest : public storeservertest::StoreServerTest {
protected:
    // The name and the cookie are separate parameters so that a test can send one user's name with
    // another's session.
    static Answer counts(const QString& user, const QByteArray& cookie) {
        return getCommunity(QStringLiteral("/community/entities/notifications"),
                            deviceFields() + Fields{{QStringLiteral("qv_user_name"), user}},
                            cookie);
    }
};

TEST_F(CommunityNotificationsTest, EachSessionUserGetsTheirOwnSixCounts) {
    const QByteArray alice = signIn(QStringLiteral("alice"));
    const QByteArray bob = signIn(QStringLiteral("bob"));
    const Answer fresh = counts(QStringLiteral("alice"), alice);
    ASSERT_EQ(fresh.code(), u"0") << fresh.body.toStdString();
    for (const char* key : kKeys) {
        EXPECT_EQ(fresh.json.value(QString::fromLatin1(key)).toInt(), 0) << key;
    }
    Fields set{{QStringLiteral("user_name"), QStringLiteral("alice")}};
    // Each key gets a value of its own, from normal_count = 1 to alert_count = 6, so counts
    // swapped between keys would be noticed.
    int value = 1;
    for (const char* key : kKeys) {
        set.append({QString::fromLatin1(key), QString::number(value++)});
    }
    ASSERT_TRUE(server().hook("POST", QStringLiteral("/community/notifications"), set).ok());
    const Answer mine = counts(QStringLiteral("alice"), alice);
    value = 1;
    for (const char* key : kKeys) {
        EXPECT_EQ(mine.json.value(QString::fromLatin1(key)).toInt(), value++) << key;
    }
    // The session decides whose counts come, not the name sent.
    const Answer other = counts(QStringLiteral("alice"), bob);
    // Alice's atme_count was set to 4, so a 0 here shows that the counts came from Bob's session.
    EXPECT_EQ(other.json.value(QStringLiteral("atme_count")).toInt(), 0);
    // It is not taken for an entry's guid.
    EXPECT_FALSE(mine.json.contains(QStringLiteral("guid")));
}

TEST_F(CommunityNotificationsTest, RefusesVisitorsAndBadCounts) {
    const Answer visitor =
        getCommunity(QStringLiteral("/community/entities/notifications"),
                     deviceFields() + Fields{{QStringLiteral("device_id"), QStringLiteral("d1")}});
    EXPECT_EQ(visitor.code(), u"3");
    // One call names no user, one has a negative count and one a count that is not a number.
    for (const Fields& bad : {Fields{{QStringLiteral("normal_count"), QStringLiteral("1")}},
                              Fields{{QStringLiteral("user_name"), QStringLiteral("alice")},
                                     {QStringLiteral("atme_count"), QStringLiteral("-1")}},
                              Fields{{QStringLiteral("user_name"), QStringLiteral("alice")},
                                     {QStringLiteral("alert_count"), QStringLiteral("x")}}}) {
        EXPECT_FALSE(server().hook("POST", QStringLiteral("/community/notifications"), bad).ok());
    }
}

} // namespace
} // namespace communitynotificationstest
