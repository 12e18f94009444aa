// Comments of a post's detail screen: the server's dictionary and the keyed archive drafts hold.

#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>

#include <gtest/gtest.h>

namespace rxcommentinfotest {

namespace {

// Malformed text gives an empty map instead of an error, so a typo in a literal surfaces as
// missing keys.
QVariantMap json(const char* text) {
    return QJsonDocument::fromJson(QByteArray(text)).toVariant().toMap();
}

// Passes the comment through archived bytes, so the result is a separate object; callers test the
// pointer before use.
std::shared_ptr<RXCommentInfo> roundTrip(const RXCommentInfo& comment) {
    RXCommentInfo::registerForArchiving();
    const QByteArray data = platform::KeyedArchiver::archivedDataWithRootObject(comment);
    return platform::Codable::unwrap<RXCommentInfo>(
        platform::KeyedUnarchiver::unarchiveObjectWithData(data));
}

} // namespace

TEST(RXCommentInfo, FromDictionaryAndArchive) {
    const auto post = RXTweetInfo::initWithGuid(QStringLiteral("p"));
    // The timestamp is in seconds with a fraction that must survive: 1500000000.5 becomes
    // 1500000000500 ms.
    const auto comment = RXCommentInfo::initWithTweetAndDict(
        post, json(R"({"entity_guid": "p", "id": 31, "content": "hi",
                       "created_at_timestamp": 1500000000.5, "user": {"name": "u"}})"));
    EXPECT_EQ(comment->parentTweet(), post);
    EXPECT_EQ(comment->commentID(), 31);
    EXPECT_EQ(comment->createDt().toMSecsSinceEpoch(), 1500000000500);
    EXPECT_EQ(comment->user()->nickName(), QStringLiteral("u"));
    EXPECT_DOUBLE_EQ(comment->height(), -1);

    // Even an empty dictionary yields a comment with a user, so callers can read the nickname
    // without a null check.
    const auto noUser = RXCommentInfo::initWithTweetAndDict(post, json(R"({})"));
    EXPECT_EQ(noUser->user()->nickName(), QString::fromUtf8(RXUser::kNamelessNickName));
    EXPECT_EQ(noUser->createDt().toMSecsSinceEpoch(), 0);

    // Set away from -1 so that the -1 read back proves the height is not archived.
    comment->setHeight(20);
    const auto read = roundTrip(*comment);
    ASSERT_TRUE(read);
    EXPECT_EQ(read->guid(), QStringLiteral("p"));
    EXPECT_EQ(read->content(), QStringLiteral("hi"));
    EXPECT_EQ(read->commentID(), 31);
    EXPECT_EQ(read->user()->nickName(), QStringLiteral("u"));
    EXPECT_DOUBLE_EQ(read->height(), -1);
    // The link to the post is lost in the archive; code needing it after a read must supply the
    // post again.
    EXPECT_FALSE(read->parentTweet());
}

} // namespace rxcommentinfotest
