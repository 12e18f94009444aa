#pragma once
// An unsent community text kept as a draft: a post, a review, a reply or a note, with what
// its composer needs to reopen it. Keyed by a guid that every new draft gets; the draft store
// of the library data archives the drafts in one list.

#include "platform/core/Codable.h"

#include <QtCore/QDateTime>
#include <QtCore/QString>
#include <QtCore/QStringList>

#include <memory>
#include <vector>

class BookModel;
class RXCommentInfo;
class RXTweetInfo;
class RXUser;

namespace platform {
class KeyedUnarchiver;
}

class TweetDraftInfo : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "TweetDraftInfo";
    // The key of a draft's guid in the drafts store's notifications.
    static constexpr char kDraftGuidKey[] = "draftGuid";
    // `draftType`.
    enum DraftType : qint64 {
        TypePost = 0,
        TypeReview = 1,
        TypeBooklist = 2,
        TypeReply = 3,
        TypeNote = 4,
    };

    // `init`: a new draft with a fresh guid.
    TweetDraftInfo();
    // `initWithCoder:`: every key, whatever the type; an entry without guid has none.
    explicit TweetDraftInfo(const platform::KeyedUnarchiver& coder);

    // The name the drafts box shows for a type; "" for an unknown one.
    static QString draftTypeName(qint64 type);

    // Lets keyed archives bring drafts back, with the models they hold; safe to call more
    // than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;

    const QString& guid() const { return guid_; }
    void setGuid(const QString& guid) { guid_ = guid; }
    qint64 draftType() const { return draftType_; }
    void setDraftType(qint64 type) { draftType_ = type; }
    const QString& content() const { return content_; }
    void setContent(const QString& content) { content_ = content; }
    const QDateTime& savedDt() const { return savedDt_; }
    void setSavedDt(const QDateTime& date) { savedDt_ = date; }
    const QString& journeyLink() const { return journeyLink_; }
    void setJourneyLink(const QString& link) { journeyLink_ = link; }
    const std::vector<std::shared_ptr<BookModel>>& mentionBooks() const { return mentionBooks_; }
    void setMentionBooks(std::vector<std::shared_ptr<BookModel>> books) {
        mentionBooks_ = std::move(books);
    }
    quint64 booklistID() const { return booklistID_; }
    void setBooklistID(quint64 id) { booklistID_ = id; }
    const std::vector<std::shared_ptr<RXUser>>& atUsers() const { return atUsers_; }
    void setAtUsers(std::vector<std::shared_ptr<RXUser>> users) { atUsers_ = std::move(users); }
    const QStringList& imageAssetURLs() const { return imageAssetURLs_; }
    void setImageAssetURLs(const QStringList& urls) { imageAssetURLs_ = urls; }
    const std::shared_ptr<BookModel>& toCommentBook() const { return toCommentBook_; }
    void setToCommentBook(std::shared_ptr<BookModel> book) { toCommentBook_ = std::move(book); }
    // Kept with the precision of a 32-bit float once archived.
    double commentRaing() const { return commentRaing_; }
    void setCommentRaing(double rating) { commentRaing_ = rating; }
    qint32 repostType() const { return repostType_; }
    void setRepostType(qint32 type) { repostType_ = type; }
    const QString& toReplyTweetGUID() const { return toReplyTweetGUID_; }
    void setToReplyTweetGUID(const QString& guid) { toReplyTweetGUID_ = guid; }
    const std::shared_ptr<RXCommentInfo>& toReplyComment() const { return toReplyComment_; }
    void setToReplyComment(std::shared_ptr<RXCommentInfo> comment) {
        toReplyComment_ = std::move(comment);
    }
    const std::shared_ptr<RXTweetInfo>& toReplyTweet() const { return toReplyTweet_; }
    void setToReplyTweet(std::shared_ptr<RXTweetInfo> tweet) { toReplyTweet_ = std::move(tweet); }
    // The note of a note draft: any archivable note item.
    const std::shared_ptr<platform::Codable>& booknote() const { return booknote_; }
    void setBooknote(std::shared_ptr<platform::Codable> note) { booknote_ = std::move(note); }
    // The passage a reply quotes, so that sending the draft again quotes it too (replies only;
    // archived under "originalContent" when not empty).
    const QString& originalContent() const { return originalContent_; }
    void setOriginalContent(const QString& text) { originalContent_ = text; }

private:
    QString guid_;
    qint64 draftType_ = TypePost;
    QString content_;
    QDateTime savedDt_;
    QString journeyLink_;
    std::vector<std::shared_ptr<BookModel>> mentionBooks_;
    quint64 booklistID_ = 0;
    std::vector<std::shared_ptr<RXUser>> atUsers_;
    QStringList imageAssetURLs_;
    std::shared_ptr<BookModel> toCommentBook_;
    double commentRaing_ = 0;
    qint32 repostType_ = 0;
    QString toReplyTweetGUID_;
    std::shared_ptr<RXCommentInfo> toReplyComment_;
    std::shared_ptr<RXTweetInfo> toReplyTweet_;
    std::shared_ptr<platform::Codable> booknote_;
    QString originalContent_;
};
