// The post draft: its key, its type names and its keyed archive.

#include "src/data/TweetDraftInfo.h"
#include "src/data/BookModel.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <gtest/gtest.h>

namespace tweetdraftinfotest {

namespace {

// The registration runs on every call, so a test passes on its own as well as after the others.
// The draft goes through bytes, so the result is a separate object that holds just what the
// archive carried.
std::shared_ptr<TweetDraftInfo> roundTrip(const TweetDraftInfo& draft) {
    TweetDraftInfo::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(draft);
    return platform::Codable::unwrap<TweetDraftInfo>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

// The guid is made when the draft is constructed: nothing sets it here, yet two new drafts already
// differ.
TEST(TweetDraftInfo, EveryNewDraftHasItsOwnGuid) {
    const TweetDraftInfo a;
    const TweetDraftInfo b;
    EXPECT_FALSE(a.guid().isEmpty());
    EXPECT_NE(a.guid(), b.guid());
}

TEST(TweetDraftInfo, TypeNames) {
    // The position in this list is the type number, so the order matters. Number 5 and the
    // negative -1 lie outside the named types 0 to 4 and give an empty name.
    const QStringList names{QStringLiteral("动态"), QStringLiteral("书评"), QStringLiteral("书单"),
                            QStringLiteral("评论"), QStringLiteral("笔记"), QStringLiteral("")};
    for (qint64 type = 0; type < 6; ++type) {
        EXPECT_EQ(TweetDraftInfo::draftTypeName(type), names[type]) << type;
    }
    EXPECT_EQ(TweetDraftInfo::draftTypeName(-1), QStringLiteral(""));
}

TEST(TweetDraftInfo, AReviewKeepsItsFieldsAndAFloatRating) {
    TweetDraftInfo review;
    review.setDraftType(TweetDraftInfo::TypeReview);
    review.setContent(QStringLiteral("good"));
    review.setSavedDt(QDateTime::fromSecsSinceEpoch(99, Qt::UTC));
    // 3.3 has no exact binary form and comes back in single precision, as double(3.3f), about
    // 3.29999995, and not as the value set here.
    review.setCommentRaing(3.3);
    review.setJourneyLink(QStringLiteral("j"));
    review.setAtUsers({RXUser::initWithUserID(2)});
    auto book = std::make_shared<BookModel>();
    book->setBookID(5);
    review.setToCommentBook(book);
    // This field does not survive for TypeReview: the draft read back has a null string here,
    // while the reply test gets its value back.
    review.setToReplyTweetGUID(QStringLiteral("only for replies"));

    const auto read = roundTrip(review);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid(), review.guid());
    EXPECT_EQ(read->draftType(), TweetDraftInfo::TypeReview);
    EXPECT_EQ(read->content(), QStringLiteral("good"));
    EXPECT_EQ(read->savedDt(), review.savedDt());
    EXPECT_DOUBLE_EQ(read->commentRaing(), double(3.3f));
    EXPECT_EQ(read->journeyLink(), QStringLiteral("j"));
    ASSERT_EQ(read->atUsers().size(), 1u);
    EXPECT_EQ(read->atUsers()[0]->userID(), 2);
    ASSERT_TRUE(read->toCommentBook());
    EXPECT_EQ(read->toCommentBook()->bookID(), 5);
    EXPECT_TRUE(read->toReplyTweetGUID().isNull());

    // 4.5 fits a float exactly, so it returns unchanged; the loss above comes from the precision
    // and not from rounding to a step.
    review.setCommentRaing(4.5);
    EXPECT_DOUBLE_EQ(roundTrip(review)->commentRaing(), 4.5);
}

TEST(TweetDraftInfo, AReplyKeepsWhatItAnswers) {
    TweetDraftInfo reply;
    reply.setDraftType(TweetDraftInfo::TypeReply);
    reply.setRepostType(2);
    reply.setToReplyTweetGUID(QStringLiteral("t"));
    // The guid and the tweet object are separate fields and both must come back, so "t" is checked
    // twice below.
    reply.setToReplyTweet(RXTweetInfo::initWithGuid(QStringLiteral("t")));
    auto comment = std::make_shared<RXCommentInfo>();
    comment->setCommentID(8);
    reply.setToReplyComment(comment);
    reply.setImageAssetURLs({QStringLiteral("asset://1")});

    const auto read = roundTrip(reply);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->repostType(), 2);
    EXPECT_EQ(read->toReplyTweetGUID(), QStringLiteral("t"));
    ASSERT_TRUE(read->toReplyTweet());
    EXPECT_EQ(read->toReplyTweet()->guid(), QStringLiteral("t"));
    ASSERT_TRUE(read->toReplyComment());
    EXPECT_EQ(read->toReplyComment()->commentID(), 8);
    EXPECT_EQ(read->imageAssetURLs(), QStringList{QStringLiteral("asset://1")});
}

TEST(TweetDraftInfo, AnEntryWithoutGuidReadsWithoutKey) {
    TweetDraftInfo draft;
    // The constructor has already given a guid, so it must be cleared by hand. Reading must accept
    // the entry and must not make a new guid in its place.
    draft.setGuid(QString());
    draft.setContent(QStringLiteral("x"));
    const auto read = roundTrip(draft);
    ASSERT_TRUE(read);
    EXPECT_TRUE(read->guid().isEmpty());
}

} // namespace tweetdraftinfotest
