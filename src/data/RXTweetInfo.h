#pragma once
// One entry of the community: a post of one of four kinds, or a comment entry that wraps the
// post it comments on. Every community list holds these; the timeline cache archives them.
// A plain value built from the community server's entity dictionaries, the gateway's square
// reviews, the reader's own notes, a bare guid or a keyed archive.

#include "platform/core/Codable.h"

#include <QtCore/QDateTime>
#include <QtCore/QSizeF>
#include <QtCore/QString>
#include <QtCore/QStringList>
#include <QtCore/QVariant>
#include <QtCore/QVariantMap>

#include <memory>

class BookModel;
class BookNoteItem;
class RXUser;

namespace platform {
class KeyedUnarchiver;
}

class RXTweetInfo : public platform::Codable {
public:
    static constexpr char kArchiveClassName[] = "RXTweetInfo";
    // `type`: the kind of entry.
    enum TweetType : qint32 {
        TypeUserTweet = 0,
        TypeBookShare = 1,
        TypeBookReview = 2,
        TypeNote = 3,
        TypeUnderline = 4,
        TypeEntityComment = 5,
        TypeUnknown = 6,
    };

    RXTweetInfo() = default;
    // From a community-server entity dictionary; null for an unrecognised kind, no render body
    // or no user (the caller drops such an entry).
    static std::shared_ptr<RXTweetInfo> initWithDict(const QVariantMap& dict);
    // From a gateway square review: a book share marked as a comment entry.
    static std::shared_ptr<RXTweetInfo> initWithSquareTweetDict(const QVariantMap& dict);
    // The entry that shows one of the reader's own notes as a post (no guid).
    static std::shared_ptr<RXTweetInfo> initWithNoteItem(const std::shared_ptr<BookNoteItem>& note,
                                                         const std::shared_ptr<RXUser>& user);
    // An entry known only by its guid, to be loaded later.
    static std::shared_ptr<RXTweetInfo> initWithGuid(const QString& guid);
    // The kind an entry dictionary's "render_type" (and its render body's rating) names.
    static qint32 getTypeWithDic(const QVariantMap& dict);

    // Fills the kind-dependent fields from the entry dictionary `dict` (for a comment entry,
    // the commented entry); always answers true.
    bool parseRenderBody(const QVariantMap& dict);

    // The address of photo `index` sized for a display box (the full picture for a box
    // without area); empty for an index out of range or an element that is not text.
    QString photoURL_atIdx(qsizetype index, QSizeF box) const;
    // The "content" text of the JSON body a book share or review keeps; empty for other bodies.
    QString bodyContentText() const;
    // The note item a note or underline entry shows; null for other kinds.
    std::shared_ptr<BookNoteItem> noteItem() const;

    // Lets keyed archives bring entries back (an archived entry without guid reads as none);
    // registers the user and book models too. Safe to call more than once.
    static void registerForArchiving();
    QString className() const override;
    void encode(platform::KeyedArchiver& archiver) const override;
    // The archived entry; null without a guid.
    static std::shared_ptr<RXTweetInfo> decode(const platform::KeyedUnarchiver& coder);

    // Entries with the same guid are the same entry.
    bool isEqual(const RXTweetInfo& other) const { return guid_ == other.guid_; }

    const QString& guid() const { return guid_; }
    void setGuid(const QString& guid) { guid_ = guid; }
    const std::shared_ptr<RXUser>& user() const { return user_; }
    void setUser(std::shared_ptr<RXUser> user) { user_ = std::move(user); }
    qint32 type() const { return type_; }
    void setType(qint32 type) { type_ = type; }
    const QDateTime& createDt() const { return createDt_; }
    void setCreateDt(const QDateTime& date) { createDt_ = date; }
    qint64 commentsNum() const { return commentsNum_; }
    void setCommentsNum(qint64 count) { commentsNum_ = count; }
    qint64 recommendNum() const { return recommendNum_; }
    void setRecommendNum(qint64 count) { recommendNum_ = count; }
    // -1 when the server sent none; such an entry keeps -1.
    qint64 forwardNum() const { return forwardNum_; }
    void setForwardNum(qint64 count);
    const QStringList& recommeds() const { return recommeds_; }
    void setRecommeds(const QStringList& names) { recommeds_ = names; }
    const QStringList& photoUrls() const { return photoUrls_; }
    void setPhotoUrls(const QStringList& urls) { photoUrls_ = urls; }
    bool isRecommendedByMyself() const { return isRecommendedByMyself_; }
    void setIsRecommendedByMyself(bool value) { isRecommendedByMyself_ = value; }
    bool isFavByMyself() const { return isFavByMyself_; }
    void setIsFavByMyself(bool value) { isFavByMyself_ = value; }
    // The body: a text (HTML or JSON), or an archivable note item (see Codable::wrap).
    const QVariant& content() const { return content_; }
    void setContent(const QVariant& content) { content_ = content; }
    bool isRecommend() const { return isRecommend_; }
    void setIsRecommend(bool value) { isRecommend_ = value; }
    bool isDeleted() const { return isDeleted_; }
    void setIsDeleted(bool value) { isDeleted_ = value; }
    const std::shared_ptr<BookModel>& book() const { return book_; }
    void setBook(std::shared_ptr<BookModel> book) { book_ = std::move(book); }
    bool isCommentTweet() const { return isCommentTweet_; }
    void setIsCommentTweet(bool value) { isCommentTweet_ = value; }
    const QString& commentOriginGuid() const { return commentOriginGuid_; }
    void setCommentOriginGuid(const QString& guid) { commentOriginGuid_ = guid; }
    bool commentDeleted() const { return commentDeleted_; }
    void setCommentDeleted(bool value) { commentDeleted_ = value; }
    const QString& commentContent() const { return commentContent_; }
    void setCommentContent(const QString& text) { commentContent_ = text; }
    qint64 commentID() const { return commentID_; }
    void setCommentID(qint64 id) { commentID_ = id; }
    const std::shared_ptr<RXUser>& originUser() const { return originUser_; }
    void setOriginUser(std::shared_ptr<RXUser> user) { originUser_ = std::move(user); }
    const QDateTime& originCreateDt() const { return originCreateDt_; }
    void setOriginCreateDt(const QDateTime& date) { originCreateDt_ = date; }
    qint32 actionType() const { return actionType_; }
    void setActionType(qint32 type) { actionType_ = type; }
    const QString& actionText() const { return actionText_; }
    void setActionText(const QString& text) { actionText_ = text; }
    const QString& tweetContentPlainStr() const { return tweetContentPlainStr_; }
    void setTweetContentPlainStr(const QString& text) { tweetContentPlainStr_ = text; }
    const QString& journeyURI() const { return journeyURI_; }
    const QString& booklistURI() const { return booklistURI_; }
    const QString& booklistTitle() const { return booklistTitle_; }
    double originalTweetHeight() const { return originalTweetHeight_; }
    void setOriginalTweetHeight(double height) { originalTweetHeight_ = height; }
    double commentHeight() const { return commentHeight_; }
    void setCommentHeight(double height) { commentHeight_ = height; }
    double digestTextHeight() const { return digestTextHeight_; }
    void setDigestTextHeight(double height) { digestTextHeight_ = height; }
    // The star rating; read from the JSON text of the content on first use (0 when it holds
    // none).
    double rating();
    void setRating(double rating) { rating_ = rating; }

private:
    QString guid_;
    std::shared_ptr<RXUser> user_;
    qint32 type_ = 0;
    QDateTime createDt_;
    qint64 commentsNum_ = 0;
    qint64 recommendNum_ = 0;
    qint64 forwardNum_ = 0;
    QStringList recommeds_;
    QStringList photoUrls_;
    bool isRecommendedByMyself_ = false;
    bool isFavByMyself_ = false;
    QVariant content_;
    bool isRecommend_ = false;
    bool isDeleted_ = false;
    std::shared_ptr<BookModel> book_;
    bool isCommentTweet_ = false;
    QString commentOriginGuid_;
    bool commentDeleted_ = false;
    QString commentContent_;
    qint64 commentID_ = 0;
    std::shared_ptr<RXUser> originUser_;
    QDateTime originCreateDt_;
    qint32 actionType_ = 0;
    QString actionText_;
    QString tweetContentPlainStr_;
    QString journeyURI_;
    QString booklistURI_;
    QString booklistTitle_;
    double originalTweetHeight_ = 0;
    double commentHeight_ = 0;
    double digestTextHeight_ = 0;
    // -1: not read yet.
    double rating_ = -1;
};

// Posts travel in notifications' user information (a reloaded post).
Q_DECLARE_METATYPE(std::shared_ptr<RXTweetInfo>)
