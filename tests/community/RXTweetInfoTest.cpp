// Community posts: kinds, identity, the forward count, the lazy rating and the keyed archive
// the timeline cache holds.

#include "src/data/RXTweetInfo.h"
#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXUser.h"

#include "platform/core/DeviceProfile.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <gtest/gtest.h>

namespace rxtweetinfotest {

namespace {

// Numbers, strings, lists and nested objects arrive as the QVariant types Qt derives from JSON,
// which is what the initialisers below receive. Text that fails to parse becomes an empty map.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

// Registers the class, writes the entry to bytes and decodes those into a new object. The result
// is null when decoding refuses the entry, as it does for one without a guid, so tests check it
// before dereferencing.
std::shared_ptr<RXTweetInfo> roundTrip(const RXTweetInfo& object) {
    RXTweetInfo::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object);
    return platform::Codable::unwrap<RXTweetInfo>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

// A book comment splits on its rating: 4 makes a review, while "0", a missing rating or a missing
// body makes a share. The text "0" has to count as the number zero. EntityComment maps to its own
// kind here, although initWithDict later replaces it with the kind of the commented post.
TEST(RXTweetInfo, TypeComesFromRenderTypeAndRating) {
    const struct {
        const char* dict;
        qint32 type;
    } cases[] = {
        {R"({"render_type": "UserTweet"})", RXTweetInfo::TypeUserTweet},
        {R"({"render_type": "BookComment", "render_body": {"rating": "0"}})",
         RXTweetInfo::TypeBookShare},
        {R"({"render_type": "BookComment", "render_body": {"rating": 4}})",
         RXTweetInfo::TypeBookReview},
        {R"({"render_type": "BookComment", "render_body": {}})", RXTweetInfo::TypeBookShare},
        {R"({"render_type": "BookComment"})", RXTweetInfo::TypeBookShare},
        {R"({"render_type": "Note"})", RXTweetInfo::TypeNote},
        {R"({"render_type": "EntityComment"})", RXTweetInfo::TypeEntityComment},
        {R"({"render_type": "Journey"})", RXTweetInfo::TypeUnknown},
        {R"({"render_type": ""})", RXTweetInfo::TypeUnknown},
        {R"({})", RXTweetInfo::TypeUnknown},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(RXTweetInfo::getTypeWithDic(json(c.dict)), c.type) << c.dict;
    }
}

TEST(RXTweetInfo, EntriesAreEqualByGuid) {
    const auto a = RXTweetInfo::initWithGuid(QStringLiteral("g"));
    const auto b = RXTweetInfo::initWithGuid(QStringLiteral("g"));
    // The comment counts now differ, 9 against the default, so equality can hold only if the count
    // is ignored.
    b->setCommentsNum(9);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*RXTweetInfo::initWithGuid(QStringLiteral("h"))));
}

TEST(RXTweetInfo, AMissingForwardCountStaysMissing) {
    RXTweetInfo tweet;
    tweet.setForwardNum(5);
    EXPECT_EQ(tweet.forwardNum(), 5);
    RXTweetInfo unknown;
    // Setting -1 marks the count as unknown, and that state sticks: the later 5 is ignored. A
    // fresh entry is not in this state, since the first object accepts 5 directly.
    unknown.setForwardNum(-1);
    unknown.setForwardNum(5);
    EXPECT_EQ(unknown.forwardNum(), -1);
}

TEST(RXTweetInfo, RatingIsReadOnceFromJsonContent) {
    RXTweetInfo review;
    review.setContent(QStringLiteral(R"({"rating": 4.5, "content": "x"})"));
    // This first call parses the content and stores the result. Replacing the content afterwards
    // does not reset it, so the second call still gives 4.5 instead of 1. Content must therefore
    // be in place before anyone asks for the rating.
    EXPECT_DOUBLE_EQ(review.rating(), 4.5);
    review.setContent(QStringLiteral(R"({"rating": 1})"));
    EXPECT_DOUBLE_EQ(review.rating(), 4.5);

    // Content that is not JSON has no rating to read and gives 0 without failing.
    RXTweetInfo html;
    html.setContent(QStringLiteral("<p>hi</p>"));
    EXPECT_DOUBLE_EQ(html.rating(), 0);
}

TEST(RXTweetInfo, ArchiveKeepsCommentFieldsOnlyForCommentEntries) {
    // The book is archived inside the post, and the round trip helper names only the post's class
    // for registration.
    BookModel::registerForArchiving();
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("g1"));
    tweet->setUser(RXUser::initWithUserID(4));
    tweet->setType(RXTweetInfo::TypeUserTweet);
    tweet->setCreateDt(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    tweet->setCommentsNum(3);
    // The unknown marker must come back as -1 and not turn into 0, which would read as a real
    // count.
    tweet->setForwardNum(-1);
    tweet->setPhotoUrls({QStringLiteral("p1"), QStringLiteral("p2")});
    tweet->setRecommeds({QStringLiteral("a")});
    tweet->setContent(QStringLiteral("<b>x</b>"));
    // Set to true so that the false read back shows the flag is left out of the archive.
    tweet->setIsFavByMyself(true);
    auto book = std::make_shared<BookModel>();
    book->setBookID(12);
    tweet->setBook(book);
    // The entry is not yet marked as a comment, so this text is not expected back. The action type
    // set next does not depend on that mark and returns as 7.
    tweet->setCommentContent(QStringLiteral("dropped"));
    tweet->setActionType(7);

    auto read = roundTrip(*tweet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid(), QStringLiteral("g1"));
    ASSERT_TRUE(read->user());
    EXPECT_EQ(read->user()->userID(), 4);
    EXPECT_EQ(read->createDt(), tweet->createDt());
    EXPECT_EQ(read->commentsNum(), 3);
    EXPECT_EQ(read->forwardNum(), -1);
    EXPECT_EQ(read->photoUrls(), tweet->photoUrls());
    EXPECT_EQ(read->recommeds(), tweet->recommeds());
    EXPECT_EQ(read->content().toString(), QStringLiteral("<b>x</b>"));
    ASSERT_TRUE(read->book());
    EXPECT_EQ(read->book()->bookID(), 12);
    EXPECT_FALSE(read->isFavByMyself());
    EXPECT_TRUE(read->commentContent().isNull());
    EXPECT_EQ(read->actionType(), 7);
    EXPECT_DOUBLE_EQ(read->rating(), 0);

    // The same object is archived again with only the comment mark and two more comment fields
    // added. The text set earlier now survives, which shows that the mark alone decides whether it
    // is written or read.
    tweet->setIsCommentTweet(true);
    tweet->setOriginUser(RXUser::initWithUserID(5));
    tweet->setCommentID(77);
    read = roundTrip(*tweet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->commentContent(), QStringLiteral("dropped"));
    EXPECT_EQ(read->commentID(), 77);
    ASSERT_TRUE(read->originUser());
    EXPECT_EQ(read->originUser()->userID(), 5);
}

// The guid is the identity used for comparing entries, so an archive lacking one decodes to null
// even though other fields, here a comment count, are present.
TEST(RXTweetInfo, AnArchivedEntryWithoutGuidIsNotReadBack) {
    RXTweetInfo tweet;
    tweet.setCommentsNum(1);
    EXPECT_FALSE(roundTrip(tweet));
}

// An entity dictionary of the community server around `renderType` and `body`.
QVariantMap entity(const char* renderType, const char* body, const char* extra = "{}") {
    // The extra keys go in first, so guid, render_type, render_body and the timestamp below
    // overwrite same-named ones. To vary one of these, a test must change the returned map.
    QVariantMap dict = json(extra);
    dict.insert(QStringLiteral("guid"), QStringLiteral("e1"));
    dict.insert(QStringLiteral("render_type"), QString::fromUtf8(renderType));
    dict.insert(QStringLiteral("render_body"), json(body));
    // The default author, id 9, is added only when the extra keys bring none. A test for a missing
    // user must therefore remove the key afterwards.
    if (!dict.contains(QStringLiteral("user"))) {
        dict.insert(QStringLiteral("user"), json(R"({"id": 9, "name": "作者"})"));
    }
    dict.insert(QStringLiteral("created_at_timestamp"), 1400000000);
    return dict;
}

TEST(RXTweetInfo, EveryKindIsBuiltFromItsEntity) {
    // A bookID of -1 means that no book is expected, while 0 means a book whose id is 0, as for a
    // note on a document. A null bookTitle skips the title check. In the document row the title
    // "X" comes from the document's name in the body, not from the book dictionary.
    const struct {
        const char* renderType;
        const char* body;
        const char* extra;
        qint32 type;
        const char* plain;
        qint64 bookID;
        const char* bookTitle;
        qsizetype photos;
    } cases[] = {
        {"UserTweet", R"({"content": "<p>今天&amp;明天</p>"})",
         R"({"images": ["http://h/zqs/a.jpg", "http://h/zqs/b.jpg"]})", RXTweetInfo::TypeUserTweet,
         "今天&明天", -1, nullptr, 2},
        {"BookComment", R"({"content": "<b>好书</b>"})", R"({"book": {"bookId": 31}})",
         RXTweetInfo::TypeBookShare, "好书", 31, nullptr, 0},
        {"BookComment", R"({"content": "四星", "rating": 4})", R"({"book": {"bookId": 32}})",
         RXTweetInfo::TypeBookReview, "四星", 32, nullptr, 0},
        {"Note", R"({"content": "我的想法", "quote_text": "原文"})", R"({"book": {"bookId": 33}})",
         RXTweetInfo::TypeNote, "我的想法", 33, nullptr, 0},
        {"Note", R"({"content": "<p> </p>", "quote_text": "原文"})", R"({"book": {"bookId": 34}})",
         RXTweetInfo::TypeUnderline, "", 34, nullptr, 0},
        {"Note", R"({"content": "文档笔记", "document": {"name": "X"}})",
         R"({"book": {"bookId": 0}})", RXTweetInfo::TypeNote, "文档笔记", 0, "X", 0},
    };
    // Plain text drops tags and decodes entities, so "<p>今天&amp;明天</p>" reads "今天&明天". A note's
    // kind depends on that kind of emptiness: "<p> </p>" holds markup but no visible text, so the
    // entry becomes an underline, not a note.
    for (const auto& c : cases) {
        const auto tweet = RXTweetInfo::initWithDict(entity(c.renderType, c.body, c.extra));
        ASSERT_TRUE(tweet) << c.body;
        EXPECT_EQ(tweet->type(), c.type) << c.body;
        EXPECT_EQ(tweet->tweetContentPlainStr(), QString::fromUtf8(c.plain)) << c.body;
        EXPECT_EQ(tweet->photoUrls().size(), c.photos) << c.body;
        EXPECT_EQ(tweet->guid(), QStringLiteral("e1"));
        EXPECT_EQ(tweet->user()->userID(), 9);
        EXPECT_EQ(tweet->createDt().toSecsSinceEpoch(), 1400000000);
        EXPECT_FALSE(tweet->isCommentTweet());
        if (c.bookID < 0) {
            EXPECT_FALSE(tweet->book()) << c.body;
        } else {
            ASSERT_TRUE(tweet->book()) << c.body;
            EXPECT_EQ(tweet->book()->bookID(), c.bookID) << c.body;
        }
        if (c.bookTitle) {
            EXPECT_EQ(tweet->book()->title(), QString::fromUtf8(c.bookTitle));
        }
        // Only the review row carries a rating, 4; the other kinds must report 0 whether their
        // content is HTML, plain text or a note.
        EXPECT_DOUBLE_EQ(tweet->rating(), c.type == RXTweetInfo::TypeBookReview ? 4 : 0) << c.body;
    }
}

TEST(RXTweetInfo, BodiesAreKeptInTheFormTheirKindNeeds) {
    // A user post keeps its HTML as it came, ready for display.
    const auto post = RXTweetInfo::initWithDict(entity("UserTweet", R"({"content": "<b>x</b>"})"));
    EXPECT_EQ(post->content().toString(), QStringLiteral("<b>x</b>"));
    // A review keeps its body as JSON text instead, because the lazy rating is parsed out of the
    // content. Storing just "y" would lose the 3. The action text and type are also copied to
    // fields of their own.
    const auto review = RXTweetInfo::initWithDict(
        entity("BookComment", R"({"content": "y", "rating": 3, "action_text": "评价了",
                                  "action_type": 2})"));
    const QVariantMap body =
        QJsonDocument::fromJson(review->content().toString().toUtf8()).toVariant().toMap();
    EXPECT_EQ(body.value(QStringLiteral("content")).toString(), QStringLiteral("y"));
    EXPECT_EQ(review->actionText(), QStringLiteral("评价了"));
    EXPECT_EQ(review->actionType(), 2);
    // The quoted passage goes to the note item's digest, and an entry of another kind has no note
    // item at all.
    const auto note =
        RXTweetInfo::initWithDict(entity("Note", R"({"content": "n", "quote_text": "q"})"));
    ASSERT_TRUE(note->noteItem());
    EXPECT_EQ(note->noteItem()->digest(), QStringLiteral("q"));
    EXPECT_FALSE(post->noteItem());
}

// The initialiser returns null for an unknown or empty kind, an absent or null user, or an absent
// body. Callers going through a server list have to skip such results.
TEST(RXTweetInfo, EntriesWithoutKindBodyOrUserAreDropped) {
    QVariantMap noUser = entity("UserTweet", R"({"content": "x"})");
    noUser.remove(QStringLiteral("user"));
    QVariantMap nullUser = entity("UserTweet", R"({"content": "x"})");
    // The key stays present but holds null, as a JSON null would, so testing merely for the key
    // would not be enough to reject it.
    nullUser.insert(QStringLiteral("user"), QVariant::fromValue(nullptr));
    QVariantMap noBody = entity("UserTweet", "{}");
    noBody.remove(QStringLiteral("render_body"));
    const QVariantMap dropped[] = {
        entity("Journey", R"({"content": "x"})"),
        entity("", R"({"content": "x"})"),
        noUser,
        nullUser,
        noBody,
    };
    for (const QVariantMap& dict : dropped) {
        EXPECT_FALSE(RXTweetInfo::initWithDict(dict))
            << QJsonDocument::fromVariant(dict).toJson().constData();
    }
}

TEST(RXTweetInfo, ACommentEntryTakesTheKindOfThePostItComments) {
    const struct {
        const char* inner;
        qint32 type;
    } cases[] = {
        {R"({"guid": "p0", "render_type": "UserTweet", "deleted": true, "images": ["http://h/zqs/1.jpg"],
             "user": {"id": 2, "name": "原作者"}, "created_at_timestamp": 1300000000,
             "render_body": {"content": "原帖"}})",
         RXTweetInfo::TypeUserTweet},
        {R"({"guid": "p0", "render_type": "BookComment", "user": {"id": 2, "name": "原作者"},
             "render_body": {"content": "书评", "rating": 5}, "book": {"bookId": 8}})",
         RXTweetInfo::TypeBookReview},
        {R"({"guid": "p0", "render_type": "Note", "user": {"id": 2, "name": "原作者"},
             "render_body": {"content": "", "quote_text": "划线"}, "book": {"bookId": 8}})",
         RXTweetInfo::TypeUnderline},
        {R"({"guid": "p0", "render_type": "Journey", "user": {"id": 2, "name": "原作者"},
             "render_body": {"k": 1}})",
         RXTweetInfo::TypeUnknown},
    };
    // Each row nests a post by user 2 inside a comment by user 9. The entry takes its kind, photos
    // and content from the inner post, but its user, comment text and forward count from the outer
    // layers. The inner user becomes the origin user and the inner guid the comment's origin guid.
    for (const auto& c : cases) {
        // The id 4000000000 exceeds the signed 32-bit maximum of 2147483647, so it has to be held
        // in 64 bits all the way.
        QVariantMap body = json(R"({"content": "评论一下", "id": 4000000000})");
        body.insert(QStringLiteral("entity"), json(c.inner));
        QVariantMap dict =
            entity("EntityComment", "{}", R"({"deleted": false, "forwards_count": 2})");
        // Replaces the empty body that the helper put in with the one carrying the nested post.
        dict.insert(QStringLiteral("render_body"), body);
        const auto tweet = RXTweetInfo::initWithDict(dict);
        ASSERT_TRUE(tweet) << c.inner;
        EXPECT_TRUE(tweet->isCommentTweet());
        EXPECT_EQ(tweet->type(), c.type) << c.inner;
        EXPECT_EQ(tweet->user()->userID(), 9);
        ASSERT_TRUE(tweet->originUser());
        EXPECT_EQ(tweet->originUser()->userID(), 2);
        EXPECT_EQ(tweet->commentOriginGuid(), QStringLiteral("p0"));
        EXPECT_EQ(tweet->commentContent(), QStringLiteral("评论一下"));
        EXPECT_EQ(tweet->commentID(), 4000000000LL);
        // The two deleted flags are kept apart: the outer false belongs to the comment, while the
        // inner true in the first row marks the post.
        EXPECT_FALSE(tweet->commentDeleted());
        EXPECT_EQ(tweet->forwardNum(), 2);
        // Only the first row supplies the inner deleted flag, an image and a creation time, so
        // these checks are limited to it.
        if (c.type == RXTweetInfo::TypeUserTweet) {
            EXPECT_TRUE(tweet->isDeleted());
            EXPECT_EQ(tweet->photoUrls().size(), 1);
            EXPECT_EQ(tweet->originCreateDt().toSecsSinceEpoch(), 1300000000);
        }
        // An unknown kind inside a comment does not drop the entry, unlike an unknown kind at the
        // top level. The inner body is kept as JSON text, so its k of 1 can still be read.
        if (c.type == RXTweetInfo::TypeUnknown) {
            EXPECT_EQ(QJsonDocument::fromJson(tweet->content().toString().toUtf8())
                          .object()
                          .value(QStringLiteral("k"))
                          .toInt(),
                      1);
        }
    }
}

TEST(RXTweetInfo, CountsFlagsAndFriendsAreRead) {
    // A missing forward count becomes -1, while an explicit 0 stays 0 and the text "7" becomes 7.
    // Friends come from a comma separated string: "a,b" gives two names, and a blank string or a
    // number gives none.
    const struct {
        const char* extra;
        qint64 forwards;
        QStringList friends;
    } cases[] = {
        {R"({"recommend_friends": "  "})", -1, {}},
        {R"({"recommend_friends": "a,b", "forwards_count": 0})", 0, {"a", "b"}},
        {R"({"recommend_friends": 5, "forwards_count": "7"})", 7, {}},
    };
    for (const auto& c : cases) {
        QVariantMap dict = entity("UserTweet", R"({"content": "x"})", c.extra);
        // Counts and flags are given in mixed forms, the text "4" and the number 1 among them, and
        // must convert to a number and a boolean.
        dict.insert(QStringLiteral("comments_count"), 3);
        dict.insert(QStringLiteral("recommends_count"), "4");
        dict.insert(QStringLiteral("viewer_recommended"), true);
        dict.insert(QStringLiteral("is_recommend"), 1);
        const auto tweet = RXTweetInfo::initWithDict(dict);
        EXPECT_EQ(tweet->forwardNum(), c.forwards) << c.extra;
        EXPECT_EQ(tweet->recommeds(), c.friends) << c.extra;
        EXPECT_EQ(tweet->commentsNum(), 3);
        EXPECT_EQ(tweet->recommendNum(), 4);
        EXPECT_TRUE(tweet->isRecommendedByMyself());
        EXPECT_TRUE(tweet->isRecommend());
        EXPECT_FALSE(tweet->isFavByMyself());
        // For the row without a count the parsed -1 blocks this update, so a later change cannot
        // turn an unknown count into 5. The other rows take the new value.
        tweet->setForwardNum(5);
        EXPECT_EQ(tweet->forwardNum(), c.forwards < 0 ? -1 : 5);
    }
}

TEST(RXTweetInfo, ASquareReviewIsABookShareCommentEntry) {
    // This dictionary uses its own key names, and userBaseInfo overrides the nickname in users.
    // The single recommend key sets both recommendation flags.
    const auto tweet = RXTweetInfo::initWithSquareTweetDict(json(R"({
        "guid": "sq1", "users": {"id": 5, "nickName": "旧名", "usex": 1},
        "userBaseInfo": {"nickName": "新名"}, "newBookItemVo": {"ebookId": 77, "name": "书"},
        "commentCount": 2, "recommendsCount": 6, "recommend": true,
        "commentdate": "2015-03-04T10:20:30", "content": "不错", "rating": 3.5})"));
    // The kind stays a book share despite the rating of 3.5; initWithDict would make a review of a
    // rated book comment.
    EXPECT_EQ(tweet->type(), RXTweetInfo::TypeBookShare);
    EXPECT_TRUE(tweet->isCommentTweet());
    EXPECT_EQ(tweet->user()->nickName(), QStringLiteral("新名"));
    EXPECT_EQ(tweet->user()->sex(), 1);
    ASSERT_TRUE(tweet->book());
    EXPECT_EQ(tweet->book()->bookID(), 77);
    EXPECT_EQ(tweet->commentsNum(), 2);
    EXPECT_EQ(tweet->recommendNum(), 6);
    EXPECT_TRUE(tweet->isRecommend());
    EXPECT_TRUE(tweet->isRecommendedByMyself());
    // The date text has no zone and is taken as local time, so comparing in local time gives the
    // same clock reading on a machine in any zone.
    EXPECT_EQ(tweet->createDt().toLocalTime().toString(QStringLiteral("yyyy-MM-dd HH:mm:ss")),
              QStringLiteral("2015-03-04 10:20:30"));
    EXPECT_EQ(tweet->commentContent(), QStringLiteral("不错"));
    EXPECT_DOUBLE_EQ(tweet->rating(), 3.5);
    // An absent forward count is 0 on this path, not the -1 that initWithDict gives, so it can
    // still be updated.
    EXPECT_EQ(tweet->forwardNum(), 0);
    // An empty dictionary still yields an entry, merely without a book.
    EXPECT_FALSE(RXTweetInfo::initWithSquareTweetDict({})->book());
}

TEST(RXTweetInfo, ANoteOfTheReaderBecomesANoteOrUnderlineEntry) {
    // The null string stands for a passage underlined without any thoughts written, which selects
    // the underline kind.
    for (const QString& text : {QStringLiteral("<i>想法</i>"), QString()}) {
        auto note = std::make_shared<BookNoteItem>();
        note->setNoteContent(text);
        note->setUpdateDt(QDateTime::fromSecsSinceEpoch(5000, Qt::UTC));
        const auto tweet = RXTweetInfo::initWithNoteItem(note, RXUser::initWithUserID(3));
        EXPECT_EQ(tweet->type(),
                  text.isEmpty() ? RXTweetInfo::TypeUnderline : RXTweetInfo::TypeNote);
        EXPECT_EQ(tweet->tweetContentPlainStr(),
                  text.isEmpty() ? QString() : QStringLiteral("想法"));
        EXPECT_EQ(tweet->createDt().toSecsSinceEpoch(), 5000);
        // The entry holds the very same note object, so later changes to the note show through it.
        EXPECT_EQ(tweet->noteItem(), note);
        // Without a guid such an entry would not survive the archive, which refuses entries
        // lacking one.
        EXPECT_TRUE(tweet->guid().isNull());
        EXPECT_EQ(tweet->user()->userID(), 3);
    }
}

TEST(RXTweetInfo, PhotoAddressesFollowTheirBox) {
    // The profile is process-wide state and remains set after this test, so it is fixed here
    // before any address is built.
    platform::DeviceProfile::setCurrent(QStringLiteral("phone"));
    // The number 7 is not an address but keeps its place in the list, so the third address stays
    // at index 2. Asking for index 1 gives an empty string.
    auto tweet = RXTweetInfo::initWithDict(
        entity("UserTweet", R"({"content": "x"})",
               R"({"images": ["http://h/zqs/a.jpg", 7, "http://other/b.jpg"]})"));
    // An empty or invalid box returns the original address. Otherwise a size prefix goes in front
    // of the zqs segment: 75x75 asks for s200x200_, while 300x200 is used as it is. An address
    // without that segment is returned unchanged, and an index of -1 or past the end gives an
    // empty string.
    const struct {
        qsizetype index;
        QSizeF box;
        const char* url;
    } cases[] = {
        {0, QSizeF(0, 0), "http://h/zqs/a.jpg"},
        {0, QSizeF(), "http://h/zqs/a.jpg"},
        {0, QSizeF(75, 75), "http://h/s200x200_zqs/a.jpg"},
        {0, QSizeF(300, 200), "http://h/s300x200_zqs/a.jpg"},
        {1, QSizeF(75, 75), nullptr},
        {2, QSizeF(75, 75), "http://other/b.jpg"},
        {3, QSizeF(75, 75), nullptr},
        {-1, QSizeF(75, 75), nullptr},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(tweet->photoURL_atIdx(c.index, c.box),
                  c.url ? QString::fromUtf8(c.url) : QString())
            << c.index;
    }
}

// Combines nesting and archiving: the kind taken from the inner note, the comment mark, the origin
// guid, the quoted passage and the book must come back together, since the cache holds parsed
// entries and not the server's dictionary.
TEST(RXTweetInfo, ParsedEntriesReadBackFromTheArchive) {
    QVariantMap body = json(R"({"content": "评论", "id": 12})");
    body.insert(QStringLiteral("entity"),
                json(R"({"guid": "p0", "render_type": "Note", "user": {"id": 2},
                         "render_body": {"content": "想法", "quote_text": "原文"},
                         "book": {"bookId": 8}})"));
    QVariantMap dict = entity("EntityComment", "{}");
    dict.insert(QStringLiteral("render_body"), body);
    const auto tweet = RXTweetInfo::initWithDict(dict);
    const auto read = roundTrip(*tweet);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->type(), RXTweetInfo::TypeNote);
    EXPECT_TRUE(read->isCommentTweet());
    EXPECT_EQ(read->commentOriginGuid(), QStringLiteral("p0"));
    ASSERT_TRUE(read->noteItem());
    EXPECT_EQ(read->noteItem()->digest(), QStringLiteral("原文"));
    EXPECT_EQ(read->tweetContentPlainStr(), QStringLiteral("想法"));
    EXPECT_EQ(read->book()->bookID(), 8);
}

} // namespace rxtweetinfotest
