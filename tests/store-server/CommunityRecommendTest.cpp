/*
 * Checks liking and unliking community posts on a test store server, by the code and the running
 * like count in each answer. Both tests send their forms through one helper that puts the device
 * fields in front. The counting test is a sequence on a single post in which each expected number
 * rests on the steps before it, while the refusal test tries each bad request on both routes.
 */
#include "tests/store-server/StoreServerFixture.h"

#include <gtest/gtest.h>

namespace storeservertest {
namespace {

class CommunityRecommendTest : public StoreServerTest {
protected:
    static Answer call(const char* path, const Fields& fields, const QByteArray& cookie) {
        return post(QByteArray("/community") + path, encodeForm(deviceFields() + fields), cookie);
    }
    // Names the user in the form only; the matching cookie has to be passed to call() separately.
    static Fields forUser(const QString& user, const QString& guid) {
        return {{QStringLiteral("qv_user_name"), user}, {QStringLiteral("entity_guid"), guid}};
    }
};

TEST_F(CommunityRecommendTest, LikesCountOncePerUserAndUnlikeTakesThemBack) {
    const QByteArray alice = signIn(QStringLiteral("alice"));
    const QByteArray bob = signIn(QStringLiteral("bob"));
    // A seeded post nobody has liked.
    const QString guid = QStringLiteral("tw01");
    // Two users share one post, so the count goes 1, 1, 2, 1, 1, 0. The second like by alice adds
    // nothing, and her second unlike must not take away the like that bob still has.
    struct Step {
        const char* path;
        const QByteArray* cookie;
        QString user;
        int count;
    } steps[] = {
        {"/recommends/like", &alice, QStringLiteral("alice"), 1},
        {"/recommends/like", &alice, QStringLiteral("alice"), 1},
        {"/recommends/like", &bob, QStringLiteral("bob"), 2},
        {"/recommends/unlike", &alice, QStringLiteral("alice"), 1},
        {"/recommends/unlike", &alice, QStringLiteral("alice"), 1},
        {"/recommends/unlike", &bob, QStringLiteral("bob"), 0},
    };
    // The rows cannot be reordered or run alone, since the server keeps the likes from one step to
    // the next.
    for (const Step& step : steps) {
        const Answer answer = call(step.path, forUser(step.user, guid), *step.cookie);
        EXPECT_EQ(answer.code(), QStringLiteral("0")) << step.path << answer.body.toStdString();
        EXPECT_EQ(answer.json.value(QStringLiteral("recommend_num")).toInt(), step.count)
            << step.path << " by " << step.user.toStdString();
    }
}

TEST_F(CommunityRecommendTest, RefusesVisitorsAndBadGuids) {
    const QByteArray cookie = signIn(QStringLiteral("carol"));
    // The visitor is the only row with an empty cookie and gets code 3. The others are signed in,
    // so their code 1 comes from the guid: absent, 65 characters long, unknown, or of a deleted
    // post.
    struct Case {
        const char* name;
        Fields fields;
        QByteArray cookie;
        const char* code;
    } cases[] = {
        {"visitor",
         {{QStringLiteral("device_id"), QStringLiteral("d1")},
          {QStringLiteral("entity_guid"), QStringLiteral("p")}},
         {},
         "3"},
        {"no guid", {{QStringLiteral("qv_user_name"), QStringLiteral("carol")}}, cookie, "1"},
        {"long guid", forUser(QStringLiteral("carol"), QString(65, QLatin1Char('g'))), cookie, "1"},
        {"unknown guid", forUser(QStringLiteral("carol"), QStringLiteral("post-nowhere")), cookie,
         "1"},
        {"deleted post", forUser(QStringLiteral("carol"), QStringLiteral("tw28")), cookie, "1"},
    };
    for (const Case& c : cases) {
        for (const char* path : {"/recommends/like", "/recommends/unlike"}) {
            EXPECT_EQ(call(path, c.fields, c.cookie).code(), QLatin1String(c.code))
                << c.name << " " << path;
        }
    }
}

} // namespace
} // namespace storeservertest
