// The community's entries as the server answers them: the requester's timeline (own and
// followed users' entries, newest first, paged by guids), one entry by guid (missing and
// deleted ones refused), every seeded kind with its fields, likes read back, the visitor's
// picks, the square's reviews by time and by likes, the picture host's sizes and faults, and
// the hook that adds generated posts.

#include "tests/store-server/StoreServerFixture.h"

#include <QtGui/QImage>

namespace communityentityapitest {

using namespace storeservertest;

namespace {

// Decodes UTF-8, which the Chinese expectations need: QLatin1String would turn each byte of such a
// literal into a character of its own, and no comparison would match.
QString text(const char* utf8) {
    return QString::fromUtf8(utf8);
}

// Keeps the order of the reply, so comparing the result with a list checks order as well as
// content. An entry without a guid adds an empty string and shows up as a mismatch instead of
// being dropped.
QStringList guidsOf(const QVariantList& entities) {
    QStringList guids;
    for (const QVariant& entity : entities) {
        guids.append(entity.toMap().value(QStringLiteral("guid")).toString());
    }
    return guids;
}

class CommunityEntityApiTest : public StoreServerTest {
protected:
    void SetUp() override {
        StoreServerTest::SetUp();
        // The calls below send this cookie, so a failed sign-in has to stop here: after a fatal
        // failure in SetUp gtest does not run the test body.
        cookie_ = signIn(QStringLiteral("zozuru"));
        ASSERT_FALSE(cookie_.isEmpty());
    }

    // GET of a community path as the signed-in "zozuru" (or as a visitor with an empty cookie).
    Answer call(const QString& path, const Fields& fields = {}, bool visitor = false) const {
        // Builds the query from the device fields, then the test's own fields, then the identity.
        // The identity has to agree with the cookie: a name goes with the session, a device id
        // with no session at all.
        Fields all = deviceFields() + fields;
        all.append(
            visitor ? Fields::value_type{QStringLiteral("device_id"), QStringLiteral("d1")}
                    : Fields::value_type{QStringLiteral("qv_user_name"), QStringLiteral("zozuru")});
        return getCommunity(path, all, visitor ? QByteArray() : cookie_);
    }

    // Reads one entry as "zozuru" and expects success, so it does not suit deleted or unknown
    // guids; tests of those use call(). The check is an EXPECT because gtest's ASSERT macros need
    // a function returning void. After a failure the reply is still returned, and lookups in it
    // give empty values.
    QVariantMap entity(const char* guid) const {
        const Answer answer = call(QStringLiteral("/entities/") + QLatin1String(guid));
        EXPECT_EQ(answer.code(), u"0") << guid << answer.body.toStdString();
        return answer.json;
    }

    // Returns the guids of one page and, when asked, copies the whole reply out for checks on
    // other fields. It expects code "0", so an empty page passes here but a refused request does
    // not; refusals go through call().
    QStringList timeline(const Fields& fields, QVariantMap* reply = nullptr) const {
        const Answer answer = call(QStringLiteral("/entities"), fields);
        EXPECT_EQ(answer.code(), u"0") << answer.body.toStdString();
        if (reply) {
            *reply = answer.json;
        }
        return guidsOf(answer.json.value(QStringLiteral("entities")).toList());
    }

    QByteArray cookie_;
};

// One large page is enough to check who is listed, in which order, and which guids the reply
// offers for further paging.
TEST_F(CommunityEntityApiTest, TimelineHoldsOwnAndFollowedEntriesNewestFirst) {
    QVariantMap reply;
    // 100 is the largest count the server takes, as 101 is refused in the paging test. A short
    // page could leave out the hidden entries merely because they are old, and the checks on them
    // would prove nothing.
    const QStringList guids = timeline({{QStringLiteral("count"), QStringLiteral("100")}}, &reply);
    // Followed people (2001–2004, 2009–2011) and the account's own entries.
    for (const char* shown : {"tw60", "tw33", "tw59", "tw01", "tw20", "tw28"}) {
        EXPECT_TRUE(guids.contains(QLatin1String(shown))) << shown;
    }
    // People the account does not follow (2005–2008, 2012).
    for (const char* hidden : {"tw15", "tw16", "tw17", "tw18", "tw19", "tw36", "tw52"}) {
        EXPECT_FALSE(guids.contains(QLatin1String(hidden))) << hidden;
    }
    // Starting from the largest value lets the first entry pass. The comparison is strict, so two
    // entries with the same timestamp fail too: the seeded times have to differ for the order to
    // be definite.
    qint64 previous = std::numeric_limits<qint64>::max();
    for (const QVariant& item : reply.value(QStringLiteral("entities")).toList()) {
        const qint64 time = item.toMap().value(QStringLiteral("created_at_timestamp")).toLongLong();
        EXPECT_LT(time, previous);
        previous = time;
    }
    // The reply names its own ends: since_guid is the newest entry on the page and before_guid the
    // oldest. A client sends them back to ask for what is newer or older.
    EXPECT_EQ(reply.value(QStringLiteral("since_guid")).toString(), guids.first());
    EXPECT_EQ(reply.value(QStringLiteral("before_guid")).toString(), guids.last());
    // The recommended entry is also the one that heads the visitor's picks further down, so a
    // change to the seeded picks touches both tests.
    EXPECT_EQ(reply.value(QStringLiteral("recommend_guid")).toString(), u"tw53");
}

// The two guids are exclusive bounds, since the entry named is not returned itself. They differ on
// a guid the server does not know: an unknown since_guid is ignored and the newest entries come,
// while an unknown before_guid gives an empty page.
TEST_F(CommunityEntityApiTest, PagesBySinceAndBeforeGuids) {
    const auto field = [](const char* name, const char* value) {
        return Fields::value_type{QLatin1String(name), QLatin1String(value)};
    };
    // The count applies to entries the account may see, not to those passed over. With count 2 and
    // before_guid tw53, tw52 is skipped and the page still holds two entries, tw51 and tw50.
    struct Case {
        const char* name;
        Fields fields;
        QStringList guids;
        // The since_guid expected in the reply: the first guid of the page, or an empty string
        // when the page has no entries.
        const char* sinceGuid;
    } cases[] = {
        {"first page", {field("count", "4")}, {"tw60", "tw59", "tw58", "tw57"}, "tw60"},
        {"older",
         {field("count", "3"), field("before_guid", "tw57")},
         {"tw56", "tw55", "tw54"},
         "tw56"},
        // tw52 is of someone not followed: the page goes on past it.
        {"older across a gap",
         {field("count", "2"), field("before_guid", "tw53")},
         {"tw51", "tw50"},
         "tw51"},
        {"newer", {field("count", "30"), field("since_guid", "tw58")}, {"tw60", "tw59"}, "tw60"},
        {"nothing newer", {field("since_guid", "tw60")}, {}, ""},
        {"unknown since: the newest",
         {field("count", "1"), field("since_guid", "gone")},
         {"tw60"},
         "tw60"},
        {"unknown before: nothing older", {field("before_guid", "gone")}, {}, ""},
        {"before the first", {field("before_guid", "tw01")}, {}, ""},
    };
    for (const Case& c : cases) {
        QVariantMap reply;
        // timeline() also expects code "0", so the cases with an empty list check that finding
        // nothing is a success and not an error.
        EXPECT_EQ(timeline(c.fields, &reply), c.guids) << c.name;
        EXPECT_EQ(reply.value(QStringLiteral("since_guid")).toString(), QLatin1String(c.sinceGuid))
            << c.name;
    }
}

TEST_F(CommunityEntityApiTest, RefusesBadPagingAndUnknownOrDeletedEntries) {
    // 0 and 101 lie just outside the accepted counts and "many" is no number. The last guid is
    // refused for its 65 characters, because a short unknown since_guid is accepted in the paging
    // test.
    const Fields bad[] = {
        {{QStringLiteral("count"), QStringLiteral("0")}},
        {{QStringLiteral("count"), QStringLiteral("101")}},
        {{QStringLiteral("count"), QStringLiteral("many")}},
        {{QStringLiteral("since_guid"), QString(65, u'g')}},
    };
    for (const Fields& fields : bad) {
        EXPECT_EQ(call(QStringLiteral("/entities"), fields).code(), u"1")
            << fields.first().first.toStdString();
    }
    // A deleted post, a deleted comment, a guid nobody has, one too long.
    for (const QString& guid : {QStringLiteral("tw28"), QStringLiteral("tw27"),
                                QStringLiteral("nope"), QString(65, u'x')}) {
        // The deleted entries tw28 and tw27 are still listed in the timeline, yet asking for them
        // singly is refused. The reply is the same for deleted, unknown and overlong guids, so a
        // client can't tell these cases apart.
        const Answer answer = call(QStringLiteral("/entities/") + guid);
        EXPECT_EQ(answer.code(), u"1") << guid.toStdString();
        EXPECT_EQ(answer.json.value(QStringLiteral("message")).toString(),
                  text("该动态不存在或已被删除"));
    }
}

// The table covers what the kinds share, and the checks after it take up single entries whose
// fields are special. Changing the seeded entries means changing these rows as well.
TEST_F(CommunityEntityApiTest, EverySeededKindCarriesItsFields) {
    struct Case {
        const char* guid;
        const char* renderType;
        int photos; // -1: no "images"
        // An invalid QVariant, written {}, skips the rating check. A 0 is a valid value and is
        // compared, so the review tw05 is expected to read as 0.
        QVariant rating;
        bool hasBook;
    } cases[] = {
        {"tw01", "UserTweet", 0, {}, false},  {"tw02", "UserTweet", 1, {}, false},
        {"tw03", "UserTweet", 2, {}, false},  {"tw04", "UserTweet", 3, {}, false},
        {"tw05", "BookComment", -1, 0, true}, {"tw06", "BookComment", -1, 1, true},
        {"tw10", "BookComment", -1, 5, true}, {"tw11", "Note", -1, {}, true},
        {"tw12", "Note", -1, {}, true},       {"tw21", "EntityComment", -1, {}, false},
    };
    // The trailing slash is removed because "/zqs/" is appended to the origin below; keeping it
    // would give a double slash, and the prefix would not match.
    const QString origin = server().httpUrl().toString(QUrl::StripTrailingSlash);
    for (const Case& c : cases) {
        const QVariantMap object = entity(c.guid);
        const QVariantMap body = object.value(QStringLiteral("render_body")).toMap();
        EXPECT_EQ(object.value(QStringLiteral("render_type")).toString(),
                  QLatin1String(c.renderType))
            << c.guid;
        EXPECT_FALSE(object.value(QStringLiteral("user")).toMap().isEmpty()) << c.guid;
        // Having no photos and having no photo list are different things. The post tw01 has 0
        // photos and must still carry an empty "images", while reviews, notes and comments, marked
        // -1, must not have the key.
        EXPECT_EQ(object.contains(QStringLiteral("images")), c.photos >= 0) << c.guid;
        const QVariantList images = object.value(QStringLiteral("images")).toList();
        // The -1 of a kind without "images" becomes 0 here, which is the size of the empty list
        // that the missing key reads as.
        EXPECT_EQ(images.size(), std::max(c.photos, 0)) << c.guid;
        for (const QVariant& image : images) {
            // Picture addresses are absolute and point back at the test server, so a client can
            // load them from the same host that sent the entry.
            EXPECT_TRUE(image.toString().startsWith(origin + QStringLiteral("/zqs/")))
                << image.toString().toStdString();
        }
        if (c.rating.isValid()) {
            EXPECT_EQ(body.value(QStringLiteral("rating")).toInt(), c.rating.toInt()) << c.guid;
        }
        // A missing book and a book with id 0 both read as 0 here, so one comparison covers
        // entries without a book.
        EXPECT_EQ(object.value(QStringLiteral("book"))
                          .toMap()
                          .value(QStringLiteral("bookId"))
                          .toLongLong() > 0,
                  c.hasBook)
            << c.guid;
    }
    // A note with the reader's text, an underline only, one on a personal document.
    EXPECT_FALSE(entity("tw11")
                     .value(QStringLiteral("render_body"))
                     .toMap()
                     .value(QStringLiteral("content"))
                     .toString()
                     .isEmpty());
    EXPECT_TRUE(entity("tw12")
                    .value(QStringLiteral("render_body"))
                    .toMap()
                    .value(QStringLiteral("content"))
                    .toString()
                    .isEmpty());
    // For a note on a personal document the book id is 0, and the file's name is found in
    // render_body under "document".
    const QVariantMap document = entity("tw14");
    EXPECT_EQ(document.value(QStringLiteral("book")).toMap().value(QStringLiteral("bookId")), 0);
    EXPECT_EQ(document.value(QStringLiteral("render_body"))
                  .toMap()
                  .value(QStringLiteral("document"))
                  .toMap()
                  .value(QStringLiteral("name")),
              text("我的读书报告.pdf"));
    // A review without "forwards_count"; a post that names its book at its own level.
    EXPECT_FALSE(entity("tw06").contains(QStringLiteral("forwards_count")));
    const QVariantMap mention = entity("tw20");
    EXPECT_TRUE(mention.value(QStringLiteral("book_user_tweet_at")).toBool());
    EXPECT_EQ(mention.value(QStringLiteral("title")).toString(), text("红楼梦"));
    // A comment entry wraps the entry it comments on, with the comment's id.
    const QVariantMap comment = entity("tw21").value(QStringLiteral("render_body")).toMap();
    // A missing id would read as 0, so asking for more than 0 also proves that the field is there.
    EXPECT_GT(comment.value(QStringLiteral("id")).toLongLong(), 0);
    EXPECT_EQ(comment.value(QStringLiteral("content")).toString(), text("说得好！"));
    EXPECT_EQ(
        comment.value(QStringLiteral("entity")).toMap().value(QStringLiteral("guid")).toString(),
        u"tw01");
}

// Deleted entries have to be read from the timeline, because asking for one by its guid is refused
// and entity() would report a failure.
TEST_F(CommunityEntityApiTest, DeletedEntriesKeepTheirKindButNotTheirText) {
    QVariantMap reply;
    timeline({{QStringLiteral("count"), QStringLiteral("100")}}, &reply);
    // Looking up a guid that was not listed gives an empty map. Its text and photos would look
    // properly emptied, so the check of "deleted" is the one that shows the entry is really there.
    QHash<QString, QVariantMap> byGuid;
    for (const QVariant& item : reply.value(QStringLiteral("entities")).toList()) {
        byGuid.insert(item.toMap().value(QStringLiteral("guid")).toString(), item.toMap());
    }
    // A deleted post, review and note listed as deleted, without text or photos.
    for (const char* guid : {"tw28", "tw30", "tw31"}) {
        const QVariantMap entry = byGuid.value(QLatin1String(guid));
        EXPECT_TRUE(entry.value(QStringLiteral("deleted")).toBool()) << guid;
        EXPECT_TRUE(entry.value(QStringLiteral("render_body"))
                        .toMap()
                        .value(QStringLiteral("content"))
                        .toString()
                        .isEmpty())
            << guid;
        EXPECT_TRUE(entry.value(QStringLiteral("images")).toList().isEmpty()) << guid;
    }
    // A deleted comment: the comment entry is deleted, its post is not.
    const QVariantMap deletedComment = byGuid.value(QStringLiteral("tw27"));
    EXPECT_TRUE(deletedComment.value(QStringLiteral("deleted")).toBool());
    // Two flags are in play: one on the comment entry and one on the post wrapped in its
    // render_body. This case and the next set them opposite ways, so a server that copied one to
    // the other would fail.
    EXPECT_FALSE(deletedComment.value(QStringLiteral("render_body"))
                     .toMap()
                     .value(QStringLiteral("entity"))
                     .toMap()
                     .value(QStringLiteral("deleted"))
                     .toBool());
    // A comment on a deleted post: the comment stands, its post is deleted.
    const QVariantMap onDeleted = byGuid.value(QStringLiteral("tw29"));
    EXPECT_FALSE(onDeleted.value(QStringLiteral("deleted")).toBool());
    EXPECT_TRUE(onDeleted.value(QStringLiteral("render_body"))
                    .toMap()
                    .value(QStringLiteral("entity"))
                    .toMap()
                    .value(QStringLiteral("deleted"))
                    .toBool());
    // The deleted comments are not counted under their posts.
    EXPECT_EQ(entity("tw02").value(QStringLiteral("comments_count")).toInt(), 1);
}

TEST_F(CommunityEntityApiTest, LikesAreReadBackWithTheFriendsWhoLiked) {
    // Sends a like or its withdrawal for tw40 and returns the reply's code. The cookie and the
    // name are passed together and have to belong to the same user.
    const auto like = [&](const char* path, const QByteArray& cookie, const QString& user) {
        Fields fields = deviceFields();
        fields.append({QStringLiteral("qv_user_name"), user});
        fields.append({QStringLiteral("entity_guid"), QStringLiteral("tw40")});
        return post(QByteArray("/community") + path, encodeForm(fields), cookie).code();
    };
    // The count is taken before the first like, so the test relies on differences and not on how
    // many likes tw40 is seeded with.
    const qint64 before = entity("tw40").value(QStringLiteral("recommends_count")).toLongLong();
    ASSERT_EQ(like("/recommends/like", cookie_, QStringLiteral("zozuru")), u"0");
    // 陈默 (2002), whom the account follows, likes it too.
    const QByteArray friendCookie = signIn(QStringLiteral("chenmo"));
    ASSERT_EQ(like("/recommends/like", friendCookie, QStringLiteral("chenmo")), u"0");
    // entity() reads as "zozuru", so viewer_recommended speaks of that account's like, while the
    // friend's like shows in the count and in the list of names.
    QVariantMap liked = entity("tw40");
    EXPECT_TRUE(liked.value(QStringLiteral("viewer_recommended")).toBool());
    EXPECT_EQ(liked.value(QStringLiteral("recommends_count")).toLongLong(), before + 2);
    // The friends come as one string with commas between the names. Splitting it first makes the
    // name match as a whole and not as part of a longer one.
    EXPECT_TRUE(liked.value(QStringLiteral("recommend_friends"))
                    .toString()
                    .split(u',')
                    .contains(text("陈默")));
    // Both likes are withdrawn, so the count has to fall back by two to the number read at the
    // start.
    ASSERT_EQ(like("/recommends/unlike", cookie_, QStringLiteral("zozuru")), u"0");
    ASSERT_EQ(like("/recommends/unlike", friendCookie, QStringLiteral("chenmo")), u"0");
    liked = entity("tw40");
    EXPECT_FALSE(liked.value(QStringLiteral("viewer_recommended")).toBool());
    EXPECT_EQ(liked.value(QStringLiteral("recommends_count")).toLongLong(), before);
}

TEST_F(CommunityEntityApiTest, VisitorsSeeTheCommunitysPicks) {
    const Answer answer = call(QStringLiteral("/entities"), {}, true);
    ASSERT_EQ(answer.code(), u"0");
    // Without a session the same path returns a fixed choice of four entries, compared here in
    // their exact order. It includes tw37 and tw09 as well as the recommended tw53.
    EXPECT_EQ(guidsOf(answer.json.value(QStringLiteral("entities")).toList()),
              QStringList({"tw53", "tw37", "tw09", "tw02"}));
    const QVariantMap first =
        answer.json.value(QStringLiteral("entities")).toList().first().toMap();
    // There is no current user to be related to, so the key has to be absent and not merely empty.
    EXPECT_FALSE(first.value(QStringLiteral("user"))
                     .toMap()
                     .contains(QStringLiteral("relation_with_current_user")));
    EXPECT_FALSE(first.value(QStringLiteral("viewer_recommended")).toBool());
}

// A queued fault is used up by one request: the first call to the path gets it and the next is
// answered normally. Each pair of calls below checks both halves, and their order matters.
TEST_F(CommunityEntityApiTest, FaultsComeFromTheFaultHook) {
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/entities")},
                                     {QStringLiteral("kind"), QStringLiteral("code")},
                                     {QStringLiteral("code"), QStringLiteral("5")}}));
    EXPECT_EQ(call(QStringLiteral("/entities")).code(), u"5");
    EXPECT_EQ(call(QStringLiteral("/entities")).code(), u"0");
    // This fault is bound to the path of a single entry and spoils the body itself, so the check
    // is on whether the reply parses as JSON and not on a code.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/entities/tw01")},
                                     {QStringLiteral("kind"), QStringLiteral("nonjson")}}));
    EXPECT_FALSE(call(QStringLiteral("/entities/tw01")).isJson);
    EXPECT_EQ(call(QStringLiteral("/entities/tw01")).code(), u"0");
}

TEST_F(CommunityEntityApiTest, SquareReviewsByTimeAndByLikes) {
    // Asks for one page of the square's reviews. Pages count from 1, and a sortType of 0 sorts by
    // time, 1 by likes.
    const auto square = [&](int sortType, int page, int size) {
        return getFunctionBody(QStringLiteral("eBookCommuntiyComments"),
                               {{QStringLiteral("sortType"), sortType},
                                {QStringLiteral("currentPage"), page},
                                {QStringLiteral("pageSize"), size}},
                               cookie_);
    };
    const Answer byTime = square(0, 1, 20);
    ASSERT_EQ(byTime.code(), u"0") << byTime.body.toStdString();
    const qint64 total = byTime.json.value(QStringLiteral("totalCount")).toLongLong();
    // At least 45 reviews are needed for the page of 20 below to be full and for further pages to
    // exist.
    EXPECT_GE(total, 45);
    const QVariantList reviews = byTime.json.value(QStringLiteral("resultList")).toList();
    ASSERT_EQ(reviews.size(), 20);
    // The dates are compared as text, which follows time because they run from year down to
    // seconds. "9999" sorts after the dates of earlier years, so the first review passes.
    QString previous = QStringLiteral("9999");
    for (const QVariant& item : reviews) {
        const QVariantMap review = item.toMap();
        EXPECT_TRUE(review.value(QStringLiteral("guid")).toString().startsWith(u"review-"));
        EXPECT_FALSE(review.value(QStringLiteral("users"))
                         .toMap()
                         .value(QStringLiteral("nickName"))
                         .toString()
                         .isEmpty());
        EXPECT_GT(review.value(QStringLiteral("newBookItemVo"))
                      .toMap()
                      .value(QStringLiteral("ebookId"))
                      .toLongLong(),
                  0);
        const QString date = review.value(QStringLiteral("commentdate")).toString();
        // The date part, such as 2024-05-01, fills positions 0 to 9, so the "T" that starts the
        // time has to stand at position 10.
        EXPECT_EQ(date.mid(10, 1), u"T");
        EXPECT_LE(date, previous);
        previous = date;
    }
    const QVariantList byLikes = square(1, 1, 6).json.value(QStringLiteral("resultList")).toList();
    ASSERT_EQ(byLikes.size(), 6);
    qint64 likes = std::numeric_limits<qint64>::max();
    for (const QVariant& item : byLikes) {
        const qint64 count = item.toMap().value(QStringLiteral("recommendsCount")).toLongLong();
        // Equal numbers of likes may follow one another, so this comparison is not strict, unlike
        // the one for timeline entries.
        EXPECT_LE(count, likes);
        likes = count;
    }
    EXPECT_GT(byLikes.first().toMap().value(QStringLiteral("recommendsCount")).toLongLong(), 1);
    // The top review differs between the two orders, which shows that sortType really changes the
    // result. The seeded data has to keep the newest review from being the most liked.
    EXPECT_NE(byLikes.first().toMap().value(QStringLiteral("guid")),
              reviews.first().toMap().value(QStringLiteral("guid")));
    // Past the last page: an empty list, the same total.
    const Answer beyond = square(0, int(total / 20) + 2, 20);
    // The page asked for lies past the end whether or not the total divides by 20: a total of 45
    // fills pages 1 to 3 and 40 fills pages 1 and 2, and both give page 4.
    EXPECT_TRUE(beyond.json.value(QStringLiteral("resultList")).toList().isEmpty());
    EXPECT_EQ(beyond.json.value(QStringLiteral("totalCount")).toLongLong(), total);
    // Each tuple breaks one rule and keeps the others: an unknown sort order, page 0, size 0, and
    // a size of 101.
    for (const auto& [sortType, page, size] :
         {std::tuple{2, 1, 20}, std::tuple{0, 0, 20}, std::tuple{0, 1, 0}, std::tuple{0, 1, 101}}) {
        EXPECT_EQ(square(sortType, page, size).code(), u"1") << sortType << page << size;
    }
}

// The size asked for is part of the path, as in /s100x50_zqs/, and a path with plain /zqs/ gives
// the full picture.
TEST_F(CommunityEntityApiTest, PictureHostDrawsEverySizeAskedFor) {
    struct Case {
        const char* path;
        int status;
        QSize size; // empty: not a picture
    } cases[] = {
        {"/s160x160_zqs/t1/tw03-1.jpg", 200, {160, 160}},
        {"/s100x50_zqs/t2/tw03-2.jpg", 200, {100, 50}},
        {"/s5000x90000_zqs/t1/tw03-1.jpg", 200, {2048, 2048}},
        {"/s0x10_zqs/t1/tw03-1.jpg", 404, {}},
        {"/zqs/t2/broken-tw35-2.jpg", 200, {}},
        {"/s60x60_zqs/t2/broken-tw35-2.jpg", 200, {}},
        {"/zqs/t1/../x.jpg", 404, {}},
    };
    // A request for 5000x90000 is cut to 2048 on each side, while a width of 0 gets a 404. The
    // "broken" names answer 200 with a JPEG content type but bytes that don't decode, so a client
    // can be tested on a picture that arrives and can't be shown.
    for (const Case& c : cases) {
        const Answer answer = get(c.path);
        EXPECT_EQ(answer.status, c.status) << c.path;
        if (c.status == 200) {
            EXPECT_EQ(answer.contentType, "image/jpeg") << c.path;
            const QImage image = QImage::fromData(answer.body);
            EXPECT_EQ(image.isNull(), c.size.isEmpty()) << c.path;
            // A default QSize is -1 by -1, but an image that failed to decode reports 0 by 0, so
            // the expected value has to be replaced for the broken pictures.
            EXPECT_EQ(image.size(), c.size.isEmpty() ? QSize(0, 0) : c.size) << c.path;
        }
    }
    // The full size is one of four, the same on every request.
    const QSize full = QImage::fromData(get("/zqs/t1/tw03-1.jpg").body).size();
    // The test doesn't fix which of the four sizes this picture has, so it only checks membership
    // and then that a second request gives the same size.
    const QList<QSize> fullSizes{{1200, 900}, {900, 1200}, {1080, 1080}, {1600, 900}};
    EXPECT_TRUE(fullSizes.contains(full)) << full.width() << "x" << full.height();
    EXPECT_EQ(QImage::fromData(get("/zqs/t1/tw03-1.jpg").body).size(), full);
    // A status and a dropped connection from the fault hook.
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/zqs/t1/tw03-1.jpg")},
                                     {QStringLiteral("kind"), QStringLiteral("status")},
                                     {QStringLiteral("status"), QStringLiteral("503")}}));
    EXPECT_EQ(get("/zqs/t1/tw03-1.jpg").status, 503);
    ASSERT_TRUE(server().queueFault({{QStringLiteral("path"), QStringLiteral("/zqs/t1/tw03-1.jpg")},
                                     {QStringLiteral("kind"), QStringLiteral("drop")}}));
    // Status 0 stands for no HTTP answer at all, as the connection was dropped. The request after
    // it succeeds, which shows that both faults are spent.
    EXPECT_EQ(get("/zqs/t1/tw03-1.jpg").status, 0);
    EXPECT_EQ(get("/zqs/t1/tw03-1.jpg").status, 200);
}

TEST_F(CommunityEntityApiTest, GeneratedPostsPageThroughWithoutGapsOrRepeats) {
    const QString author = QStringLiteral("generated_author");
    // The hook creates 45 posts for this author and returns their guids, oldest first, which the
    // comparison at the end depends on.
    const auto added = server().hook(
        "POST", QStringLiteral("/community/entities"),
        {{QStringLiteral("count"), QStringLiteral("45")}, {QStringLiteral("user_name"), author}});
    ASSERT_TRUE(added.ok()) << added.body.toStdString();
    const QVariantList guids = added.json.value(QStringLiteral("guids")).toList();
    ASSERT_EQ(guids.size(), 45);
    // Signing in as the author makes the posts the account's own entries, so its timeline shows
    // them. The exact comparison below also needs that timeline to hold nothing else.
    const QByteArray cookie = signIn(author);
    QStringList seen;
    QString before;
    int withPhotos = 0;
    // 45 posts at 20 a page come as 20, 20 and 5, and the fourth request finds an empty page. The
    // limit also ends the loop if the server keeps repeating a page.
    for (int page = 0; page < 4; ++page) {
        Fields fields = deviceFields();
        fields.append({QStringLiteral("qv_user_name"), author});
        fields.append({QStringLiteral("count"), QStringLiteral("20")});
        if (!before.isEmpty()) {
            fields.append({QStringLiteral("before_guid"), before});
        }
        const Answer answer = getCommunity(QStringLiteral("/entities"), fields, cookie);
        ASSERT_EQ(answer.code(), u"0");
        const QVariantList entities = answer.json.value(QStringLiteral("entities")).toList();
        for (const QVariant& item : entities) {
            const int photos = item.toMap().value(QStringLiteral("images")).toList().size();
            EXPECT_LE(photos, 3);
            withPhotos += photos > 0 ? 1 : 0;
        }
        seen += guidsOf(entities);
        // The oldest guid of this page becomes the bound of the next request. The first request
        // has none and so starts at the newest post.
        before = answer.json.value(QStringLiteral("before_guid")).toString();
        if (entities.isEmpty()) {
            break;
        }
    }
    QStringList expected;
    // The guids were returned in order of creation and the timeline runs newest first, so the
    // expected list is the reverse.
    for (auto it = guids.crbegin(); it != guids.crend(); ++it) {
        expected.append(it->toString());
    }
    // Comparing whole lists catches a post lost between pages, one sent twice and one out of
    // place.
    EXPECT_EQ(seen, expected);
    // One generated post in three carries photos: 45 / 3 = 15.
    EXPECT_EQ(withPhotos, 15);
    for (const char* count : {"0", "5001", "x"}) {
        EXPECT_FALSE(server()
                         .hook("POST", QStringLiteral("/community/entities"),
                               {{QStringLiteral("count"), QLatin1String(count)}})
                         .ok())
            << count;
    }
}

} // namespace
} // namespace communityentityapitest
