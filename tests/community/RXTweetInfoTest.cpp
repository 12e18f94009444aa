// Community posts: kinds, identity, the forward count, the lazy rating and the keyed archive
// the timeline cache holds.

#include "src/data/RXTweetInfo.h"
#include "src/data/BookModel.h"
#include "src/data/RXUser.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace rxtweetinfotest {

namespace {

QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

std::shared_ptr<RXTweetInfo> roundTrip(const RXTweetInfo& object) {
    RXTweetInfo::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(object);
    return platform::Codable::unwrap<RXTweetInfo>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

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
    b->setCommentsNum(9);
    EXPECT_TRUE(a->isEqual(*b));
    EXPECT_FALSE(a->isEqual(*RXTweetInfo::initWithGuid(QStringLiteral("h"))));
}

TEST(RXTweetInfo, AMissingForwardCountStaysMissing) {
    RXTweetInfo tweet;
    tweet.setForwardNum(5);
    EXPECT_EQ(tweet.forwardNum(), 5);
    RXTweetInfo unknown;
    unknown.setForwardNum(-1);
    unknown.setForwardNum(5);
    EXPECT_EQ(unknown.forwardNum(), -1);
}

TEST(RXTweetInfo, RatingIsReadOnceFromJsonContent) {
    RXTweetInfo review;
    review.setContent(QStringLiteral(R"({"rating": 4.5, "content": "x"})"));
    EXPECT_DOUBLE_EQ(review.rating(), 4.5);
    review.setContent(QStringLiteral(R"({"rating": 1})"));
    EXPECT_DOUBLE_EQ(review.rating(), 4.5);

    RXTweetInfo html;
    html.setContent(QStringLiteral("<p>hi</p>"));
    EXPECT_DOUBLE_EQ(html.rating(), 0);
}

TEST(RXTweetInfo, ArchiveKeepsCommentFieldsOnlyForCommentEntries) {
    BookModel::registerForArchiving();
    auto tweet = RXTweetInfo::initWithGuid(QStringLiteral("g1"));
    tweet->setUser(RXUser::initWithUserID(4));
    tweet->setType(RXTweetInfo::TypeUserTweet);
    tweet->setCreateDt(QDateTime::fromSecsSinceEpoch(1000, Qt::UTC));
    tweet->setCommentsNum(3);
    tweet->setForwardNum(-1);
    tweet->setPhotoUrls({QStringLiteral("p1"), QStringLiteral("p2")});
    tweet->setRecommeds({QStringLiteral("a")});
    tweet->setContent(QStringLiteral("<b>x</b>"));
    tweet->setIsFavByMyself(true);
    auto book = std::make_shared<BookModel>();
    book->setBookID(12);
    tweet->setBook(book);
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

TEST(RXTweetInfo, AnArchivedEntryWithoutGuidIsNotReadBack) {
    RXTweetInfo tweet;
    tweet.setCommentsNum(1);
    EXPECT_FALSE(roundTrip(tweet));
}

} // namespace rxtweetinfotest
