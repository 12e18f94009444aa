// The drafts as the box reads them back from the store's file: the fields each type keeps
// (a comment's quote, mentions and the comment answered, for resending the same), and stored
// entries without a key left out.

#include "src/community/posts/TweetDraftsVC.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXUser.h"

#include "platform/core/KeyedArchiver.h"
#include "platform/core/Paths.h"

#include "tests/community/drafts/DraftsTestSupport.h"

#include <gtest/gtest.h>

namespace draftstoretest {

using draftstest::makeDraft;

// The drafts a new box shows after the store read its file again.
TweetDraftsVC::Drafts readBack() {
    // Dropping the shared store makes the next use build one that knows only what the file holds.
    // Without this the checks could pass on the objects still in memory.
    RXDBManager::resetSharedInstance();
    return TweetDraftsVC().drafts();
}

// Every type gets the same full set of fields, so whatever differs on reading back comes from the
// type alone. Content and mentions survive for all three; for a post or a review the repost type
// reads 0, the two texts read empty and the comment reads null.
TEST(DraftStore, OnlyCommentDraftsKeepWhatTheyAnswerAndQuote) {
    const qint64 types[] = {TweetDraftInfo::TypePost, TweetDraftInfo::TypeReview,
                            TweetDraftInfo::TypeReply};
    for (const qint64 type : types) {
        SCOPED_TRACE(type);
        // The rounds share one store, so the previous round's draft has to go or the size check
        // below would find two.
        RXDBManager::sharedInstance().deleteAllTweetDrafts();
        auto draft = makeDraft(type, QStringLiteral("text"));
        draft->setRepostType(1);
        draft->setToReplyTweetGUID(QStringLiteral("t1"));
        auto comment = std::make_shared<RXCommentInfo>();
        comment->setCommentID(77);
        draft->setToReplyComment(comment);
        draft->setOriginalContent(QStringLiteral("//@someone: quoted"));
        // Two mentions, so that the check on the second one covers both the count and the order.
        draft->setAtUsers({RXUser::initWithUserID(12), RXUser::initWithUserID(123)});
        RXDBManager::sharedInstance().saveTweetDraftToDisk(draft);

        const auto drafts = readBack();
        ASSERT_EQ(drafts.size(), 1u);
        const TweetDraftInfo& read = *drafts[0];
        EXPECT_EQ(read.guid(), draft->guid());
        EXPECT_EQ(read.content(), QStringLiteral("text"));
        ASSERT_EQ(read.atUsers().size(), 2u);
        EXPECT_EQ(read.atUsers()[1]->userID(), 123);
        const bool reply = type == TweetDraftInfo::TypeReply;
        EXPECT_EQ(read.repostType(), reply ? 1 : 0);
        EXPECT_EQ(read.toReplyTweetGUID(), reply ? QStringLiteral("t1") : QString());
        EXPECT_EQ(read.originalContent(), reply ? QStringLiteral("//@someone: quoted") : QString());
        EXPECT_EQ(read.toReplyComment() != nullptr, reply);
        // The expectation above records a failure but lets the test run on, so the pointer is
        // tested again before it is used.
        if (reply && read.toReplyComment()) {
            EXPECT_EQ(read.toReplyComment()->commentID(), 77);
        }
    }
}

// The file is written here directly, because the entry without a key has to reach it without
// passing through a save.
TEST(DraftStore, StoredEntriesWithoutKeyAreLeftOutOfTheBox) {
    TweetDraftInfo::registerForArchiving();
    auto keyless = makeDraft(TweetDraftInfo::TypePost, QStringLiteral("lost"));
    // A new draft already has a key, as the one named kept shows by surviving, so the key must be
    // cleared by hand.
    keyless->setGuid(QString());
    const auto kept = makeDraft(TweetDraftInfo::TypePost, QStringLiteral("kept"));
    // The keyless entry comes first, so a reader that stopped at it would lose the good one too.
    const QVariantList list{platform::Codable::wrap(keyless), platform::Codable::wrap(kept)};
    platform::Paths::ensureDirectory(platform::Paths::caches());
    ASSERT_TRUE(platform::KeyedArchiver::archiveRootObject(
        list, platform::Paths::caches() + QStringLiteral("/tweetdraft.cache")));
    const auto drafts = readBack();
    ASSERT_EQ(drafts.size(), 1u);
    EXPECT_EQ(drafts[0]->guid(), kept->guid());
    EXPECT_EQ(drafts[0]->content(), QStringLiteral("kept"));
}

} // namespace draftstoretest
