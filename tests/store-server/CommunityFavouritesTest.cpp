/*
 * Signs readers in, keeps, lists and drops favourites for them, and pages through the people who
 * liked a post, checking the codes and lists the server returns. A Reader joins a user's name with
 * the session cookie, and the helpers add the device fields before sending; visitors carry a
 * device id and no cookie. Writes go out as form posts and are then read back through the list or
 * the post itself. The exact lists expected here depend on the seeded entries and on each new
 * reader starting without favourites.
 */
#include "tests/store-server/StoreServerFixture.h"

#include <gtest/gtest.h>

namespace communityfavouritestest {
namespace {

using storeservertest::Answer;
using storeservertest::Fields;

QString text(const char* value) {
    return QString::fromUtf8(value);
}

class CommunityFavouritesTest : public storeservertest::StoreServerTest {
protected:
    // Posts a form under /community. The identity is not added here: callers pass it in the
    // fields, together with the cookie that matches it.
    static Answer postCommunity(const char* path, const Fields& fields, const QByteArray& cookie) {
        return post(QByteArray("/community") + path,
                    storeservertest::encodeForm(storeservertest::deviceFields() + fields), cookie);
    }
    static Answer favourites(const Fields& fields, const QByteArray& cookie) {
        return getCommunity(text("/favourites"), storeservertest::deviceFields() + fields, cookie);
    }
    // Takes the guids in the order of the reply, so comparing them with a list checks the order
    // too.
    static QStringList guids(const Answer& answer, const char* listKey = "entities") {
        QStringList result;
        for (const QVariant& item : answer.json.value(text(listKey)).toList()) {
            result.append(item.toMap().value(text("guid")).toString());
        }
        return result;
    }
    static Fields guidField(const QString& guid) { return {{text("entity_guid"), guid}}; }
    // A signed-in reader's session and the name every call of theirs carries.
    struct Reader {
        QString name;
        QByteArray cookie;
        // Puts the user's name before the extra fields, so a test can't forget it when it adds a
        // guid or a count.
        Fields fields(const Fields& more = {}) const {
            return Fields{{text("qv_user_name"), name}} + more;
        }
    };
    static Reader reader(const char* name) { return {text(name), signIn(text(name))}; }
    // The fields of a caller who is not signed in. They have to go with an empty cookie, as a
    // session would make the call a user's.
    static Fields visitor(const Fields& more = {}) {
        return Fields{{text("device_id"), text("d1")}} + more;
    }
};

TEST_F(CommunityFavouritesTest, SeededListHasTheDeletedFavouriteLast) {
    const Reader zozuru = reader("zozuru");
    const Answer answer = favourites(zozuru.fields(), zozuru.cookie);
    ASSERT_EQ(answer.code(), text("0")) << answer.body.toStdString();
    // The list does not follow the guids, as tw16 comes before tw09 and tw30 comes last. A
    // favourite whose post was deleted stays in the list and is marked, instead of vanishing.
    EXPECT_EQ(guids(answer), QStringList({text("tw16"), text("tw09"), text("tw30")}));
    const QVariantList entities = answer.json.value(text("entities")).toList();
    ASSERT_EQ(entities.size(), 3);
    EXPECT_TRUE(entities.at(2).toMap().value(text("deleted")).toBool());
    EXPECT_FALSE(entities.at(0).toMap().value(text("deleted")).toBool());
    EXPECT_TRUE(entities.at(0).toMap().value(text("viewer_favourited")).toBool());
}

TEST_F(CommunityFavouritesTest, AddListPageAndDropAreTheSessionUsersOwn) {
    const Reader dora = reader("dora");
    const Reader eve = reader("eve");
    // tw02 is sent twice on purpose. The second call succeeds as well, but adds no second
    // favourite and does not move the first: the list below is still tw03, tw02, tw01.
    for (const char* guid : {"tw01", "tw02", "tw03", "tw02"}) {
        const Answer added =
            postCommunity("/favourites", dora.fields(guidField(text(guid))), dora.cookie);
        EXPECT_EQ(added.code(), text("0")) << guid << added.body.toStdString();
        EXPECT_TRUE(added.json.value(text("viewer_favourited")).toBool()) << guid;
    }
    // Another user named in the call changes nothing: the session decides whose list it is.
    const Fields otherUser = {{text("user_id"), text("1")}, {text("user_name"), text("eve")}};
    EXPECT_EQ(guids(favourites(dora.fields(otherUser), dora.cookie)),
              QStringList({text("tw03"), text("tw02"), text("tw01")}));
    // Eve has kept nothing, so an empty list here shows that Dora's favourites don't leak into
    // another session.
    EXPECT_TRUE(guids(favourites(eve.fields(otherUser), eve.cookie)).isEmpty());
    // Eve's drop of the same post leaves Dora's favourite alone.
    EXPECT_EQ(postCommunity("/favourites/delete", eve.fields(guidField(text("tw02")) + otherUser),
                            eve.cookie)
                  .code(),
              text("0"));

    // Paging runs over the reader's own list, newest favourite first, and leaves out the entry
    // named as the bound. With count 2 the first page is tw03 and tw02, and before_guid tw02 then
    // gives tw01. tw40 is not in the list, so nothing counts as older than it.
    struct Page {
        Fields fields;
        QStringList expected;
    } pages[] = {
        {{{text("count"), text("2")}}, {text("tw03"), text("tw02")}},
        {{{text("count"), text("2")}, {text("before_guid"), text("tw02")}}, {text("tw01")}},
        {{{text("since_guid"), text("tw01")}}, {text("tw03"), text("tw02")}},
        {{{text("before_guid"), text("tw01")}}, {}},
        {{{text("before_guid"), text("tw40")}}, {}},
    };
    for (const Page& page : pages) {
        EXPECT_EQ(guids(favourites(dora.fields(page.fields), dora.cookie)), page.expected);
    }

    // The second round drops a favourite that is already gone and still has to succeed, so a
    // client may safely repeat the call.
    for (int round = 0; round < 2; ++round) {
        const Answer dropped =
            postCommunity("/favourites/delete", dora.fields(guidField(text("tw02"))), dora.cookie);
        EXPECT_EQ(dropped.code(), text("0")) << round;
        EXPECT_FALSE(dropped.json.value(text("viewer_favourited")).toBool()) << round;
    }
    EXPECT_EQ(guids(favourites(dora.fields(), dora.cookie)),
              QStringList({text("tw03"), text("tw01")}));
    // The flag on a single post has to agree with the list: off for the dropped tw02, and still on
    // for tw03, which the drop must not touch.
    const Answer post = getCommunity(text("/entities/tw02"),
                                     storeservertest::deviceFields() + dora.fields(), dora.cookie);
    EXPECT_FALSE(post.json.value(text("viewer_favourited")).toBool());
    const Answer kept = getCommunity(text("/entities/tw03"),
                                     storeservertest::deviceFields() + dora.fields(), dora.cookie);
    EXPECT_TRUE(kept.json.value(text("viewer_favourited")).toBool());
}

TEST_F(CommunityFavouritesTest, RefusesVisitorsMissingAndDeletedPosts) {
    const Reader frank = reader("frank");
    const QByteArray& cookie = frank.cookie;
    const Fields tw01 = guidField(text("tw01"));
    struct Case {
        const char* name;
        const char* path;
        Fields fields;
        QByteArray cookie;
        // The codes used are "0" for success, "1" for a bad or unknown post or field, and "3" for
        // a call that needs a signed-in user.
        const char* code;
    } cases[] = {
        {"visitor adds", "/favourites", visitor(tw01), {}, "3"},
        {"visitor drops", "/favourites/delete", visitor(tw01), {}, "3"},
        {"no guid", "/favourites", frank.fields(), cookie, "1"},
        {"long guid", "/favourites", frank.fields(guidField(QString(65, QLatin1Char('g')))), cookie,
         "1"},
        {"unknown post", "/favourites", frank.fields(guidField(text("post-nowhere"))), cookie, "1"},
        {"deleted post", "/favourites", frank.fields(guidField(text("tw28"))), cookie, "1"},
        {"dropping what was never kept", "/favourites/delete",
         frank.fields(guidField(text("tw28"))), cookie, "0"},
    };
    // Adding and dropping treat the deleted tw28 differently: it can't be added, but dropping it
    // succeeds though Frank never kept it. A reader can therefore still clear away a favourite
    // whose post has since been deleted.
    for (const Case& c : cases) {
        EXPECT_EQ(postCommunity(c.path, c.fields, c.cookie).code(), text(c.code)) << c.name;
    }
    EXPECT_EQ(favourites(visitor(), {}).code(), text("3"));
    EXPECT_EQ(favourites(frank.fields({{text("count"), text("0")}}), cookie).code(), text("1"));
    // None of the calls above may leave anything behind, so Frank's list has to be empty in the
    // end.
    EXPECT_TRUE(guids(favourites(frank.fields(), cookie)).isEmpty());
}

TEST_F(CommunityFavouritesTest, LikersPageBackwardsByIdWithTheTotal) {
    // A visitor may read the likers, so no cookie is sent here, unlike with favourites.
    const Fields first =
        visitor({{text("entity_guid"), text("tw16")}, {text("count"), text("10")}});
    const Answer page =
        getCommunity(text("/entities/recommends"), storeservertest::deviceFields() + first);
    ASSERT_EQ(page.code(), text("0")) << page.body.toStdString();
    const qint64 total = page.json.value(text("total_recommends_count")).toLongLong();
    // With at least 30 likes and 10 on a page, the loop has to fetch several pages.
    EXPECT_GE(total, 30);
    QVariantList likes = page.json.value(text("recommends")).toList();
    ASSERT_EQ(likes.size(), 10);
    QList<qint64> ids;
    qint64 seen = 0;
    Fields next = first;
    // The second condition ends the loop if the server ignores before_id. With 30 likes, a first
    // page repeated for ever would stop once seen reaches 40, and the comparison with the total
    // would then fail.
    while (!likes.isEmpty() && seen <= total) {
        for (const QVariant& item : likes) {
            const QVariantMap like = item.toMap();
            ids.append(like.value(text("id")).toLongLong());
            EXPECT_FALSE(like.value(text("user")).toMap().value(text("id")).isNull());
            EXPECT_GT(like.value(text("created_at_timestamp")).toLongLong(), 0);
        }
        seen += likes.size();
        // Built from the first request each time, so the query carries a single before_id: the
        // last and lowest id seen so far.
        next = first + Fields{{text("before_id"), QString::number(ids.back())}};
        likes = getCommunity(text("/entities/recommends"), storeservertest::deviceFields() + next)
                    .json.value(text("recommends"))
                    .toList();
    }
    EXPECT_EQ(seen, total);
    // Ids that strictly fall across page borders prove both the order and that no like came twice.
    // Together with the matching total, this means none was missed.
    for (int i = 1; i < ids.size(); ++i) {
        EXPECT_GT(ids.at(i - 1), ids.at(i)) << "newest first, no like twice";
    }
}

TEST_F(CommunityFavouritesTest, ANewLikeComesFirstWithItsTime) {
    const Reader gina = reader("gina");
    const Fields tw01 = guidField(text("tw01"));
    ASSERT_EQ(postCommunity("/recommends/like", gina.fields(tw01), gina.cookie).code(), text("0"));
    const Answer answer =
        getCommunity(text("/entities/recommends"),
                     storeservertest::deviceFields() + gina.fields(tw01), gina.cookie);
    const QVariantList likes = answer.json.value(text("recommends")).toList();
    ASSERT_FALSE(likes.isEmpty());
    // Gina's like was made last, so it has to lead the list, ahead of likes seeded earlier.
    const QVariantMap newest = likes.front().toMap();
    EXPECT_EQ(newest.value(text("user")).toMap().value(text("qv_user_name")).toString(),
              text("gina"));
    EXPECT_GT(newest.value(text("created_at_timestamp")).toLongLong(), 1700000000);
    // No count was sent, so this also expects the likes of tw01 to fit on one default page.
    // Seeding many more likes for that post would break it.
    EXPECT_EQ(answer.json.value(text("total_recommends_count")).toLongLong(), likes.size());

    struct Case {
        const char* name;
        Fields fields;
    } cases[] = {
        {"no guid", visitor()},
        {"deleted post", visitor(guidField(text("tw28")))},
        {"unknown post", visitor(guidField(text("nowhere")))},
        {"bad count", visitor(tw01 + Fields{{text("count"), text("0")}})},
        {"bad before", visitor(tw01 + Fields{{text("before_id"), text("x")}})},
    };
    // Visitors are let in here, so the code has to be "1" for the faulty field and not the "3" of
    // a missing session.
    for (const Case& c : cases) {
        EXPECT_EQ(
            getCommunity(text("/entities/recommends"), storeservertest::deviceFields() + c.fields)
                .code(),
            text("1"))
            << c.name;
    }
}

} // namespace
} // namespace communityfavouritestest
