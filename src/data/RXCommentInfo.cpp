/*
 * Builds a comment on a post either from the server's dictionary or from a keyed archive, and
 * writes it back to an archive. The server and the archive name the guid, the id and the time
 * differently but share the keys for the user and the text. The decoding constructor and encode
 * have to agree on every key and its type. The parent post and the measured height are not
 * archived, so a restored comment lacks both until they are set.
 */
#include "src/data/RXCommentInfo.h"

#include "src/data/RXUser.h"
#include "src/data/ServerValue.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

const QString kGuid = QStringLiteral("guid");
const QString kUser = QStringLiteral("user");
const QString kCreateDt = QStringLiteral("createDt");
const QString kCommentID = QStringLiteral("commentID");
const QString kContent = QStringLiteral("content");

} // namespace

RXCommentInfo::RXCommentInfo(const platform::KeyedUnarchiver& coder)
    : guid_(coder.decodeString(kGuid))
    , user_(coder.decodeObject<RXUser>(kUser))
    , commentID_(coder.decodeInt32(kCommentID))
    , createDt_(coder.decodeDate(kCreateDt))
    , content_(coder.decodeString(kContent)) {}

std::shared_ptr<RXCommentInfo>
RXCommentInfo::initWithTweetAndDict(const std::shared_ptr<RXTweetInfo>& tweet,
                                    const QVariantMap& dict) {
    auto comment = std::make_shared<RXCommentInfo>();
    // Held weakly, so a comment does not keep its post alive; parentTweet() gives null once the
    // post is gone.
    comment->parentTweet_ = tweet;
    comment->user_ = RXUser::initWithUserInfoDict(ServerValue::at(dict, kUser).toMap());
    comment->guid_ = ServerValue::toText(ServerValue::at(dict, QStringLiteral("entity_guid")));
    comment->commentID_ = ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("id")));
    comment->content_ = ServerValue::toText(ServerValue::at(dict, kContent));
    const double seconds =
        ServerValue::toDouble(ServerValue::at(dict, QStringLiteral("created_at_timestamp")));
    // The server's seconds may carry a fraction, which survives down to the millisecond:
    // 1400000000.5 becomes 1400000000500 ms, read as UTC.
    comment->createDt_ = QDateTime::fromMSecsSinceEpoch(qint64(seconds * 1000), Qt::UTC);
    return comment;
}

void RXCommentInfo::registerForArchiving() {
    RXUser::registerForArchiving();
    platform::CodableRegistry::registerClass<RXCommentInfo>(QString::fromLatin1(kArchiveClassName));
}

QString RXCommentInfo::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

void RXCommentInfo::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeString(kGuid, guid_);
    archiver.encodeObject(kUser, user_);
    archiver.encodeDate(kCreateDt, createDt_);
    archiver.encodeInt32(kCommentID, commentID_);
    archiver.encodeString(kContent, content_);
}
