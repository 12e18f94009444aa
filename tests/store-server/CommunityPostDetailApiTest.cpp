/*
 * Drives a test store server over HTTP and checks the community's comment, post and note routes by
 * the codes and JSON they answer. Requests start from small field lists; the fixture's helpers add
 * the device fields, send the request with the caller's cookie and return a parsed Answer. A test
 * that acts for a user signs in first, because the cookie and the user name travel together. The
 * deletion tests also depend on the order of their steps, since each step acts on what the one
 * before it left on the server.
 */
#include "tests/store-server/StoreServerFixture.h"

#include "platform/core/Json.h"

#include <QtCore/QSet>

#include <httplib.h>

#include <gtest/gtest.h>

namespace communitypostdetailapitest {
namespace {

using storeservertest::Answer;
using storeservertest::deviceFields;
using storeservertest::encodeForm;
using storeservertest::Fields;
using storeservertest::StoreServerTest;

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

class CommunityPostDetailApiTest : public StoreServerTest {
protected:
    // The list is taken by value, so prepending the user name changes a copy and the caller's
    // fields stay as they were. An empty list is fine and gives a request that names only the
    // user.
    static Fields as(const QString& user, Fields fields) {
        fields.prepend({QStringLiteral("qv_user_name"), user});
        return fields;
    }
    // A community GET with the device fields, a visitor's device id when no user is named.
    static Answer read(const QString& path, const Fields& fields, const QByteArray& cookie = {}) {
        Fields all = fields + deviceFields();
        // The cookie decides here, not the fields: a call without a cookie is sent as visitor
        // "device-1" whatever else it carries.
        if (cookie.isEmpty()) {
            all.append({QStringLiteral("device_id"), QStringLiteral("device-1")});
        }
        return getCommunity(path, all, cookie);
    }
    static Answer comments(const Fields& fields, const QByteArray& cookie = {}) {
        return read(QStringLiteral("/entity_comments"), fields, cookie);
    }
    // Unlike read(), this adds no device id when the cookie is empty, so a visitor's post would
    // have to bring its own.
    static Answer postForm(const char* path, const Fields& fields, const QByteArray& cookie) {
        return post(QByteArray("/community") + path, encodeForm(deviceFields() + fields), cookie);
    }
    // DELETE of a community path with the fields in the query, as the app sends it.
    static Answer remove(const QString& path, const Fields& fields, const QByteArray& cookie);
    // The id of a new comment of `user` on `guid`.
    static qint64 comment(const QString& user, const QByteArray& cookie, const QString& guid,
                          const QString& text) {
        // A refused or unparsable answer ends as 0, because each missing key yields an empty
        // QVariant and toLongLong() turns that into 0. Callers therefore check for an id above 0
        // before they use it.
        const Answer answer =
            postForm("/entity_comments",
                     as(user, {{QStringLiteral("entity_comment[entity_guid]"), guid},
                               {QStringLiteral("entity_comment[content]"), text},
                               {QStringLiteral("entity_comment[repost]"), QStringLiteral("0")}}),
                     cookie);
        return answer.json.value(QStringLiteral("entity_comment"))
            .toMap()
            .value(QStringLiteral("id"))
            .toLongLong();
    }
    // Keeps the order the server sent, which the paging test relies on. An answer without the list
    // gives an empty result, the same as a page with no comments, so a test that must tell them
    // apart has to look at the code as well.
    static QList<qint64> idsOf(const Answer& answer) {
        QList<qint64> ids;
        for (const QVariant& entry :
             answer.json.value(QStringLiteral("entity_comments")).toList()) {
            ids << entry.toMap().value(QStringLiteral("id")).toLongLong();
        }
        return ids;
    }
};

// Builds the request with httplib directly and fills the Answer by hand. The fields go into the
// query string after the path, and the Cookie header is left out altogether for a visitor.
Answer CommunityPostDetailApiTest::remove(const QString& path, const Fields& fields,
                                          const QByteArray& cookie) {
    const QByteArray address =
        QByteArray("/community") + path.toUtf8() + '?' + encodeForm(deviceFields() + fields);
    const std::string target = address.toStdString();
    const QUrl base = server().httpUrl();
    httplib::Client client(base.host().toStdString(), base.port());
    httplib::Headers headers;
    if (!cookie.isEmpty()) {
        headers.emplace("Cookie", cookie.toStdString());
    }
    const auto reply = client.Delete(target, headers);
    Answer answer;
    // The result is empty when no reply arrived. It has to be tested before it is dereferenced,
    // and the Answer then keeps its initial values.
    if (reply) {
        answer.status = reply->status;
        answer.body = QByteArray::fromStdString(reply->body);
        answer.json = platform::Json::parseObject(answer.body).value;
        // An empty object counts as no JSON here, just like a body that yields no fields when
        // parsed.
        answer.isJson = !answer.json.isEmpty();
    }
    return answer;
}

// Takes the first page of ten, then asks for what lies below the last id shown until a page comes
// back empty. The seeded post has 200 comments, so the first page leaves 190, which are 19 further
// pages, and the 20th request in the loop finds nothing.
TEST_F(CommunityPostDetailApiTest, CommentsComeNewestFirstPagedBelowTheOldestShown) {
    const QString guid = QStringLiteral("busy-post");
    const Answer first = comments(
        {{QStringLiteral("entity_guid"), guid}, {QStringLiteral("count"), QStringLiteral("10")}});
    ASSERT_EQ(first.code(), QStringLiteral("0")) << first.body.toStdString();
    EXPECT_EQ(first.json.value(QStringLiteral("total_comments_count")).toInt(), 200);
    const QList<qint64> page = idsOf(first);
    // Must stop the test on failure, since first() and last() below need a list that is not empty.
    ASSERT_EQ(page.size(), 10);
    const QVariantMap newest =
        first.json.value(QStringLiteral("entity_comments")).toList().first().toMap();
    EXPECT_TRUE(newest.value(QStringLiteral("content")).toString().startsWith(utf8("第200条评论")));
    EXPECT_FALSE(newest.value(QStringLiteral("user")).toMap().isEmpty());
    EXPECT_EQ(newest.value(QStringLiteral("entity_guid")).toString(), guid);

    // Walking the pages sees every comment once, newest first, and then nothing.
    QList<qint64> all = page;
    // The last id of a page is its oldest comment, and before_id excludes that comment itself. If
    // it were included, it would turn up twice and the set below would be smaller than the list.
    qint64 before = page.last();
    // Twenty rounds are enough for 200 comments; the limit of 25 ends the walk even if the server
    // kept sending pages.
    for (int n = 0; n < 25; ++n) {
        const QList<qint64> more =
            idsOf(comments({{QStringLiteral("entity_guid"), guid},
                            {QStringLiteral("count"), QStringLiteral("10")},
                            {QStringLiteral("before_id"), QString::number(before)}}));
        if (more.isEmpty()) {
            break;
        }
        all += more;
        before = more.last();
    }
    EXPECT_EQ(all.size(), 200);
    // The two sizes work together: 200 in the list shows that the total is right, and 200 in the
    // set shows that no comment was repeated in place of a lost one.
    EXPECT_EQ(QSet<qint64>(all.begin(), all.end()).size(), 200);
}

TEST_F(CommunityPostDetailApiTest, CommentListRefusesMissingAndDeletedEntries) {
    // Each row is a full field list and the code expected for it. A deleted entry answers like an
    // unknown one, and a count of 0 is refused even though the post exists. The last row is the
    // counterexample: a valid guid without a count is accepted.
    struct Case {
        const char* name;
        Fields fields;
        const char* code;
    } cases[] = {
        {"no guid", {}, "1"},
        {"unknown entry", {{QStringLiteral("entity_guid"), QStringLiteral("nowhere")}}, "1"},
        {"deleted entry", {{QStringLiteral("entity_guid"), QStringLiteral("tw28")}}, "1"},
        {"count out of range",
         {{QStringLiteral("entity_guid"), QStringLiteral("busy-post")},
          {QStringLiteral("count"), QStringLiteral("0")}},
         "1"},
        {"long post", {{QStringLiteral("entity_guid"), QStringLiteral("long-post")}}, "0"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(comments(c.fields).code(), QLatin1String(c.code)) << c.name;
    }
}

// Four attempts on one comment, in an order that matters. The visitor and the other user must fail
// without removing it, or the author's attempt would not get code 0, and the repeat shows that a
// deleted comment is gone for its author too.
TEST_F(CommunityPostDetailApiTest, OnlyTheAuthorDeletesAComment) {
    const QByteArray ann = signIn(QStringLiteral("pdann"));
    const QByteArray bob = signIn(QStringLiteral("pdbob"));
    const QString guid = QStringLiteral("long-post");
    const qint64 id = comment(QStringLiteral("pdann"), ann, guid, utf8("我的评论"));
    ASSERT_GT(id, 0);
    const QString path = QStringLiteral("/entity_comments/%1").arg(id);
    struct Step {
        const char* name;
        QString user;
        // Null stands for no cookie at all, which makes the request a visitor's.
        const QByteArray* cookie;
        const char* code;
    } steps[] = {
        {"a visitor", QString(), nullptr, "3"},
        {"another user", QStringLiteral("pdbob"), &bob, "2"},
        {"the author", QStringLiteral("pdann"), &ann, "0"},
        {"again", QStringLiteral("pdann"), &ann, "1"},
    };
    for (const Step& step : steps) {
        // A visitor is identified by a device id in place of the user name, so the two kinds of
        // field list exclude each other.
        const Fields fields = step.user.isEmpty()
                                  ? Fields{{QStringLiteral("device_id"), QStringLiteral("d1")}}
                                  : as(step.user, {});
        const Answer answer = remove(path, fields, step.cookie ? *step.cookie : QByteArray());
        EXPECT_EQ(answer.code(), QLatin1String(step.code))
            << step.name << answer.body.toStdString();
        // A message is demanded only with the refusals 1 and 2. Success has none to show, and code
        // 3 is left unchecked.
        if (QLatin1String(step.code) != QLatin1String("0") &&
            QLatin1String(step.code) != QLatin1String("3")) {
            EXPECT_FALSE(answer.json.value(QStringLiteral("message")).toString().isEmpty())
                << step.name;
        }
    }
    // Comments come newest first, so the new one would stand near the front of this page if it
    // still existed.
    EXPECT_FALSE(idsOf(comments({{QStringLiteral("entity_guid"), guid},
                                 {QStringLiteral("count"), QStringLiteral("100")}}))
                     .contains(id));
    // The id is part of the path, so one that is not a number has to be answered with a code as
    // well, even for a signed-in user.
    EXPECT_EQ(
        remove(QStringLiteral("/entity_comments/abc"), as(QStringLiteral("pdann"), {}), ann).code(),
        QStringLiteral("1"));
}

// A hook creates the post for one user, a second user fails to delete it, and the author then
// succeeds. The reads in between show what each attempt did to the post.
TEST_F(CommunityPostDetailApiTest, OnlyTheAuthorDeletesAPostWhichThenAnswersCodeOne) {
    const QByteArray bob = signIn(QStringLiteral("pdbob2"));
    const auto hook = server().hook("POST", QStringLiteral("/community/entities"),
                                    {{QStringLiteral("user_name"), QStringLiteral("pdcarol")},
                                     {QStringLiteral("count"), QStringLiteral("1")},
                                     {QStringLiteral("photos"), QStringLiteral("0")}});
    // value(0) on an empty list gives an empty QVariant, so a failed hook ends as an empty guid
    // and stops at the assertion below.
    const QString guid = hook.json.value(QStringLiteral("guids")).toList().value(0).toString();
    ASSERT_FALSE(guid.isEmpty());
    const QByteArray carol = signIn(QStringLiteral("pdcarol"));
    const QString path = QStringLiteral("/entities/") + guid;
    EXPECT_EQ(remove(path, as(QStringLiteral("pdbob2"), {}), bob).code(), QStringLiteral("2"));
    // Reading the post after the refusal shows that code 2 left it in place.
    EXPECT_EQ(read(path, as(QStringLiteral("pdbob2"), {}), bob).code(), QStringLiteral("0"));
    EXPECT_EQ(remove(path, as(QStringLiteral("pdcarol"), {}), carol).code(), QStringLiteral("0"));
    // From here on the post answers code 1 to its own author, for reading and for a second
    // deletion alike.
    EXPECT_EQ(read(path, as(QStringLiteral("pdcarol"), {}), carol).code(), QStringLiteral("1"));
    EXPECT_EQ(remove(path, as(QStringLiteral("pdcarol"), {}), carol).code(), QStringLiteral("1"));
}

// The seeded readers' notes: "linqiu" keeps "只给自己看的一句。" private.
TEST_F(CommunityPostDetailApiTest, ANoteShowsAsAnEntryWhenPublicOrOwn) {
    const QByteArray owner = signIn(QStringLiteral("linqiu"));
    const QByteArray reader = signIn(QStringLiteral("pdreader"));
    const auto show = [](const QString& user, const QByteArray& cookie, const QString& id) {
        return postForm("/notes/show_as_entity", as(user, {{QStringLiteral("id"), id}}), cookie);
    };
    // The owner sees every note of its own: find the private one and a public one of others.
    qint64 hidden = 0;
    qint64 shared = 0;
    // The ids are not known in advance, so the first 40 are tried and the loop ends early once
    // both notes are found. Zero means not found yet.
    for (qint64 id = 1; id <= 40 && (!hidden || !shared); ++id) {
        const Answer mine = show(QStringLiteral("linqiu"), owner, QString::number(id));
        const QVariantMap body = mine.json.value(QStringLiteral("render_body")).toMap();
        // The private text is tested first. Its owner gets code 0 for it as well, so with the
        // branches swapped it could be taken for the shared note.
        if (body.value(QStringLiteral("content")).toString() == utf8("只给自己看的一句。")) {
            hidden = id;
        } else if (mine.code() == QLatin1String("0") && !shared) {
            shared = id;
        }
    }
    ASSERT_GT(hidden, 0);
    ASSERT_GT(shared, 0);
    struct Case {
        const char* name;
        QString id;
        const char* code;
    } cases[] = {
        {"public note", QString::number(shared), "0"},
        {"private note of another reader", QString::number(hidden), "1"},
        {"no such note", QStringLiteral("99999999"), "1"},
        {"not a number", QStringLiteral("x"), "1"},
    };
    for (const Case& c : cases) {
        const Answer answer = show(QStringLiteral("pdreader"), reader, c.id);
        EXPECT_EQ(answer.code(), QLatin1String(c.code)) << c.name << answer.body.toStdString();
        // The guid is derived from the note's id, so note 7 would be "note-7". The lookups by guid
        // below build it the same way.
        if (QLatin1String(c.code) == QLatin1String("0")) {
            EXPECT_EQ(answer.json.value(QStringLiteral("guid")).toString(),
                      QStringLiteral("note-") + c.id);
            EXPECT_EQ(answer.json.value(QStringLiteral("render_type")).toString(),
                      QStringLiteral("Note"));
            EXPECT_FALSE(answer.json.value(QStringLiteral("render_body"))
                             .toMap()
                             .value(QStringLiteral("quote_text"))
                             .toString()
                             .isEmpty());
        }
    }
    // The same entries by their guids: the public one for anybody, the private one only for
    // its owner.
    const auto byGuid = [](qint64 id, const QString& user, const QByteArray& cookie) {
        return read(QStringLiteral("/entities/note-%1").arg(id), as(user, {}), cookie).code();
    };
    EXPECT_EQ(byGuid(shared, QStringLiteral("pdreader"), reader), QStringLiteral("0"));
    EXPECT_EQ(byGuid(hidden, QStringLiteral("pdreader"), reader), QStringLiteral("1"));
    EXPECT_EQ(byGuid(hidden, QStringLiteral("linqiu"), owner), QStringLiteral("0"));
}

TEST_F(CommunityPostDetailApiTest, TheSeededPostsHaveTheirCommentsLikesAndBody) {
    const Answer busy = read(QStringLiteral("/entities/busy-post"), {});
    EXPECT_EQ(busy.json.value(QStringLiteral("comments_count")).toInt(), 200);
    EXPECT_EQ(busy.json.value(QStringLiteral("recommends_count")).toInt(), 40);
    const Answer longPost = read(QStringLiteral("/entities/long-post"), {});
    const QString body = longPost.json.value(QStringLiteral("render_body"))
                             .toMap()
                             .value(QStringLiteral("content"))
                             .toString();
    // The stored body is 3000 characters wrapped in one paragraph. The tags add 3 and 4
    // characters, so the expected size is 3007.
    EXPECT_EQ(body.size(), 3000 + int(qstrlen("<p></p>")));
}

} // namespace
} // namespace communitypostdetailapitest
