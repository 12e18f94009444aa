#pragma once
// One comment in the comment list of a post's detail screen. A plain value built from the
// community server's comment dictionary or from a keyed archive (drafts of replies).

#include "platform/core/Codable.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QVariantMap>

#include <memory>

class RXTweetInfo;
class RXUser;

namespace platform {
class KeyedUnarchiver;
}

class RXCommentInfo : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "RXCommentInfo";

    RXCommentInfo() = default;
    // `initWithCoder:`: guid, user, time, comment id and text; not measured, no post.
    explicit RXCommentInfo(const platform::KeyedUnarchiver& coder);
    // From a comment dictionary of the post `tweet`.
    static std::shared_ptr<RXCommentInfo>
    initWithTweetAndDict(const std::shared_ptr<RXTweetInfo>& tweet, const QVariantMap& dict);

    // Lets keyed archives bring comments back (and their users); safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    std::shared_ptr<RXTweetInfo> parentTweet() const { return parentTweet_.lock(); }
    void setParentTweet(const std::shared_ptr<RXTweetInfo>& tweet) { parentTweet_ = tweet; }
    // The guid of the post the comment belongs to.
    const QString& guid() const { return guid_; }
    void setGuid(const QString& guid) { guid_ = guid; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    void setUser(std::shared_ptr<RXUser> user) { user_ = std::move(user); }
    qint32 commentID() const { return commentID_; }
    void setCommentID(qint32 id) { commentID_ = id; }
    const QDateTime& createDt() const { return createDt_; }
    void setCreateDt(const QDateTime& date) { createDt_ = date; }
    const QString& content() const { return content_; }
    void setContent(const QString& content) { content_ = content; }
    // -1 until measured.
    double height() const { return height_; }
    void setHeight(double height) { height_ = height; }

private:
    std::weak_ptr<RXTweetInfo> parentTweet_;
    QString guid_;
    std::shared_ptr<RXUser> user_;
    qint32 commentID_ = 0;
    QDateTime createDt_;
    QString content_;
    double height_ = -1;
};
