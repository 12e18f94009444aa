// The store server's entry search and one user's entries, asked as the app asks them: what
// matches, what is left out, whose entries, paging keys, and the refusals with their codes.

#include "platform/core/Json.h"

#include "tests/community/lists/ListsTestSupport.h"

namespace searchservertest {

// Sends requests straight to the server with no page in between, so the cases pin down the replies
// the app's lists rely on.
class SearchServerTest : public liststest::ListsTest {
protected:
    // The guids of the "entities" of a reply, and whether each came deleted.
    static QStringList guids(const Answer& answer, QStringList* deleted = nullptr) {
        // Keeps the reply's order, which the cases compare exactly. A reply without "entities"
        // also gives an empty list, so a case that must tell a refusal from an empty result checks
        // the code as well.
        QStringList found;
        const QVariantList entities = platform::Json::parse(answer.body.toUtf8())
                                          .value.toMap()
                                          .value(QStringLiteral("entities"))
                                          .toList();
        for (const QVariant& entity : entities) {
            const QVariantMap map = entity.toMap();
            found << map.value(QStringLiteral("guid")).toString();
            // A deleted entry goes into both lists. A missing "deleted" key reads as false, and
            // callers that don't care pass no list.
            if (deleted && map.value(QStringLiteral("deleted")).toBool()) {
                *deleted << found.last();
            }
        }
        return found;
    }
};

TEST_F(SearchServerTest, EntitySearchMatchesTextNewestFirstWithDeletedOnesMarked) {
    signIn(name(QStringLiteral("me")));
    QStringList deleted;
    const Answer answer =
        ask(RXRequest::GET, QStringLiteral("/entities/search"),
            {{QStringLiteral("query"), QString::fromUtf8("删除了")}, {QStringLiteral("page"), 1}});
    ASSERT_EQ(answer.code, 0) << answer.message.toStdString();
    const QStringList found = guids(answer, &deleted);
    // Deleted entries stay in the reply and carry a mark; hiding them is left to the app, whose
    // page shows a single row for this same text.
    EXPECT_EQ(found, (QStringList{QStringLiteral("tw31"), QStringLiteral("tw30"),
                                  QStringLiteral("tw28"), QStringLiteral("tw27")}));
    EXPECT_TRUE(deleted.contains(QStringLiteral("tw28")));
    EXPECT_TRUE(deleted.contains(QStringLiteral("tw30")));

    // Pages of a given size, and the text matched in any letter case; "%" is a character (only
    // the post with an escaped link holds one).
    const Answer second = ask(RXRequest::GET, QStringLiteral("/entities/search"),
                              {{QStringLiteral("query"), QString::fromUtf8("删除了")},
                               {QStringLiteral("page"), 2},
                               {QStringLiteral("count"), 2}});
    // Pages count from 1, so page 2 at two a page skips tw31 and tw30 and holds the third and
    // fourth matches.
    EXPECT_EQ(guids(second), (QStringList{QStringLiteral("tw28"), QStringLiteral("tw27")}));
    const Answer anyCase = ask(RXRequest::GET, QStringLiteral("/entities/search"),
                               {{QStringLiteral("query"), QStringLiteral("WWW.EXAMPLE")}});
    EXPECT_EQ(guids(anyCase), QStringList{QStringLiteral("tw17")});
    // Taken as an SQL LIKE wildcard, "%" would match every text, so a single hit shows that it is
    // compared literally.
    const Answer percent = ask(RXRequest::GET, QStringLiteral("/entities/search"),
                               {{QStringLiteral("query"), QStringLiteral("%")}});
    EXPECT_EQ(guids(percent), QStringList{QStringLiteral("tw19")});
}

TEST_F(SearchServerTest, EntitySearchRefusesAMissingOrOverlongQueryWithACode) {
    // An empty name leaves nobody signed in. The search still answers a visitor, as the accepted
    // row with code 0 shows.
    signIn(QString());
    // The limit is tested on both sides, 100 and 101. The character used takes three bytes in
    // UTF-8, so 100 of them are 300 bytes and still pass: characters are counted, not bytes. Page
    // 0 is refused because pages start at 1.
    const struct {
        const char* label;
        QVariantMap fields;
        qint64 code;
        bool message;
    } cases[] = {
        {"no query", {}, 1, false},
        {"100 characters", {{QStringLiteral("query"), QString(100, u'读')}}, 0, false},
        {"101 characters", {{QStringLiteral("query"), QString(101, u'读')}}, 1, true},
        {"page 0",
         {{QStringLiteral("query"), QStringLiteral("a")}, {QStringLiteral("page"), 0}},
         1,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        const Answer answer = ask(RXRequest::GET, QStringLiteral("/entities/search"), c.fields);
        EXPECT_EQ(answer.code, c.code);
        // The wording is checked just for the overlong text; the other rows settle for the code.
        if (c.message) {
            EXPECT_EQ(answer.message, QString::fromUtf8("搜索内容不能超过100个字"));
        }
    }
}

TEST_F(SearchServerTest, OneUsersEntriesAndReviewsByIdOrNameWithTheRequesterAsViewer) {
    const QString me = name(QStringLiteral("me"));
    signIn(me);
    // The requester likes one of the entries; the like shows in the owner's list.
    ASSERT_EQ(ask(RXRequest::POST, QStringLiteral("/recommends/like"),
                  {{QStringLiteral("entity_guid"), QStringLiteral("tw01")}})
                  .code,
              0);
    // The count is large enough for the list to reach back to tw01, so first() and last() are the
    // user's newest and oldest entries.
    const Answer byId = ask(RXRequest::GET, QStringLiteral("/users/user_tweets"),
                            {{QStringLiteral("user_id"), 2001}, {QStringLiteral("count"), 30}});
    ASSERT_EQ(byId.code, 0) << byId.message.toStdString();
    const QStringList all = guids(byId);
    EXPECT_EQ(all.first(), QStringLiteral("tw53"));
    EXPECT_EQ(all.last(), QStringLiteral("tw01"));
    EXPECT_TRUE(all.contains(QStringLiteral("tw08")));
    EXPECT_TRUE(all.contains(QStringLiteral("tw37")));
    // An entry numbered between the user's own is missing, so the list is not simply a range of
    // guids.
    EXPECT_FALSE(all.contains(QStringLiteral("tw02")));
    const QVariantList entities = platform::Json::parse(byId.body.toUtf8())
                                      .value.toMap()
                                      .value(QStringLiteral("entities"))
                                      .toList();
    // The last entry is tw01, liked above. The flag follows the signed-in requester, not the user
    // whose list is asked for.
    EXPECT_TRUE(entities.last().toMap().value(QStringLiteral("viewer_recommended")).toBool());

    // Older than a guid, newer than one, a page of one.
    const Answer older = ask(RXRequest::GET, QStringLiteral("/users/user_tweets"),
                             {{QStringLiteral("user_id"), 2001},
                              {QStringLiteral("before_guid"), QStringLiteral("tw20")}});
    // The bound itself is left out: tw20 is not in the reply, just what is older.
    EXPECT_EQ(guids(older), (QStringList{QStringLiteral("tw08"), QStringLiteral("tw01")}));
    const Answer newer = ask(RXRequest::GET, QStringLiteral("/users/user_tweets"),
                             {{QStringLiteral("user_id"), 2001},
                              {QStringLiteral("since_guid"), QStringLiteral("tw45")},
                              {QStringLiteral("count"), 1}});
    // With a count of 1 the reply holds the newest entry of the whole list, so a page after
    // since_guid is cut from the newest end, not from the entry next to tw45.
    EXPECT_EQ(guids(newer), QStringList{QStringLiteral("tw53")});

    // Reviews only, without deleted ones; by account name too.
    const Answer reviews = ask(RXRequest::GET, QStringLiteral("/users/public_bookcomments"),
                               {{QStringLiteral("user_id"), 2004}});
    EXPECT_TRUE(guids(reviews).isEmpty());
    // The account name stands in for user_id here, so either one is enough to pick the user.
    const Answer own = ask(RXRequest::GET, QStringLiteral("/users/public_bookcomments"),
                           {{QStringLiteral("name"), QStringLiteral("zozuru")}});
    EXPECT_EQ(guids(own), QStringList{QStringLiteral("tw34")});
}

TEST_F(SearchServerTest, OneUsersEntriesRefuseAnUnknownUserAndAVisitorNamingNobody) {
    signIn(name(QStringLiteral("me")));
    const Answer unknown = ask(RXRequest::GET, QStringLiteral("/users/user_tweets"),
                               {{QStringLiteral("user_id"), 999999}});
    EXPECT_EQ(unknown.code, 1);
    EXPECT_EQ(unknown.message, QString::fromUtf8("不存在此用户"));
    // The caller's own: none yet.
    const Answer mine = ask(RXRequest::GET, QStringLiteral("/users/user_tweets"), {});
    EXPECT_EQ(mine.code, 0);
    EXPECT_TRUE(guids(mine).isEmpty());
    // A visitor who names nobody leaves no user to fall back on. The refusal has its own code, 3,
    // apart from the 1 for an unknown id.
    signIn(QString());
    EXPECT_EQ(ask(RXRequest::GET, QStringLiteral("/users/public_bookcomments"), {}).code, 3);
}

} // namespace searchservertest
