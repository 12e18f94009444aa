/*
 * Saves a community draft to a keyed archive and restores it. Writing leaves out some empty fields
 * and those that belong to another draft type, while reading asks for every key, so what was left
 * out comes back as the decoder's answer for an absent key. Both sides share the key constants
 * below. The draft class and the models it holds have to be registered before an archive is read
 * back.
 */
#include "src/data/TweetDraftInfo.h"

#include "src/data/BookModel.h"
#include "src/data/RXCommentInfo.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/epub/layout/NSStringHTML.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

namespace {

// These texts are the stored format: changing one leaves the field of already archived drafts
// unread.
const QString kGuid = QStringLiteral("guid");
const QString kDraftType = QStringLiteral("draftType");
const QString kContent = QStringLiteral("content");
const QString kSaveDate = QStringLiteral("saveDate");
const QString kJourneyLink = QStringLiteral("journeyLink");
const QString kMentionBooks = QStringLiteral("mentionBooks");
const QString kBooklistID = QStringLiteral("booklistID");
const QString kAtUsers = QStringLiteral("atUsers");
const QString kImageAssetURLs = QStringLiteral("imageAssetURLs");
const QString kToCommentBook = QStringLiteral("toCommentBook");
const QString kRating = QStringLiteral("rating");
const QString kRepostType = QStringLiteral("repostType");
const QString kReplyTweetGUID = QStringLiteral("replyTweetGUID");
const QString kReplyComment = QStringLiteral("replyComment");
const QString kReplyTweet = QStringLiteral("replyTweet");
const QString kBooknote = QStringLiteral("booknote");
const QString kOriginalContent = QStringLiteral("originalContent");

// Indexed by the DraftType value, so the order must follow that enum: 3, a reply, gives "评论". A
// new type needs its entry at the matching place.
constexpr const char* kDraftTypeNames[] = {"动态", "书评", "书单", "评论", "笔记"};

} // namespace

TweetDraftInfo::TweetDraftInfo()
    : guid_(NSStringHTML::guid()) {}

// Creates no guid of its own, unlike the default constructor, so a restored draft keeps the
// identity it was archived with.
TweetDraftInfo::TweetDraftInfo(const platform::KeyedUnarchiver& coder)
    : guid_(coder.decodeString(kGuid))
    , draftType_(coder.decodeInt64(kDraftType))
    , content_(coder.decodeString(kContent))
    , savedDt_(coder.decodeDate(kSaveDate))
    , journeyLink_(coder.decodeString(kJourneyLink))
    , mentionBooks_(coder.decodeObjects<BookModel>(kMentionBooks))
    , booklistID_(quint64(coder.decodeInt64(kBooklistID)))
    , atUsers_(coder.decodeObjects<RXUser>(kAtUsers))
    , imageAssetURLs_(coder.decodeValue(kImageAssetURLs).toStringList())
    , toCommentBook_(coder.decodeObject<BookModel>(kToCommentBook))
    , commentRaing_(coder.decodeDouble(kRating))
    , repostType_(coder.decodeInt32(kRepostType))
    , toReplyTweetGUID_(coder.decodeString(kReplyTweetGUID))
    , toReplyComment_(coder.decodeObject<RXCommentInfo>(kReplyComment))
    , toReplyTweet_(coder.decodeObject<RXTweetInfo>(kReplyTweet))
    , booknote_(coder.decodeObject(kBooknote))
    , originalContent_(coder.decodeString(kOriginalContent)) {}

QString TweetDraftInfo::draftTypeName(qint64 type) {
    // Rejects both ends before indexing: with five names, -1 and 5 give an empty text.
    if (type < 0 || type >= qint64(std::size(kDraftTypeNames))) {
        return QStringLiteral("");
    }
    return QString::fromUtf8(kDraftTypeNames[type]);
}

void TweetDraftInfo::registerForArchiving() {
    BookModel::registerForArchiving();
    RXTweetInfo::registerForArchiving();
    RXCommentInfo::registerForArchiving();
    platform::CodableRegistry::registerClass<TweetDraftInfo>(
        QString::fromLatin1(kArchiveClassName));
}

// Must stay the same name that registerForArchiving() registers, since an archive finds the class
// to rebuild by its name.
QString TweetDraftInfo::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

void TweetDraftInfo::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeString(kGuid, guid_);
    archiver.encodeInt64(kDraftType, draftType_);
    archiver.encodeString(kContent, content_);
    archiver.encodeDate(kSaveDate, savedDt_);
    if (!journeyLink_.isEmpty()) {
        archiver.encodeString(kJourneyLink, journeyLink_);
    }
    if (!mentionBooks_.empty()) {
        archiver.encodeObjects(kMentionBooks, mentionBooks_);
    }
    // The unsigned id goes through a signed slot and is cast back on reading. The bits survive, so
    // even an id above the signed range, stored as a negative number, returns unchanged.
    archiver.encodeInt64(kBooklistID, qint64(booklistID_));
    if (!atUsers_.empty()) {
        archiver.encodeObjects(kAtUsers, atUsers_);
    }
    if (!imageAssetURLs_.isEmpty()) {
        // Wrapped as a list of variants for encodeValue; the decoding constructor turns it back
        // with toStringList().
        QVariantList urls;
        for (const QString& url : imageAssetURLs_) {
            urls.append(url);
        }
        archiver.encodeValue(kImageAssetURLs, urls);
    }
    archiver.encodeObject(kToCommentBook, toCommentBook_);
    // The rating is kept as a 32-bit float.
    archiver.encodeDouble(kRating, double(float(commentRaing_)));
    // Reply fields are written for this type alone. A draft whose type is changed before archiving
    // loses them in the archive, though the object in memory still holds them.
    if (draftType_ == TypeReply) {
        archiver.encodeInt32(kRepostType, repostType_);
        archiver.encodeString(kReplyTweetGUID, toReplyTweetGUID_);
        archiver.encodeObject(kReplyComment, toReplyComment_);
        archiver.encodeObject(kReplyTweet, toReplyTweet_);
        if (!originalContent_.isEmpty()) {
            archiver.encodeString(kOriginalContent, originalContent_);
        }
    }
    // Likewise, a note set on a draft of another type is not archived.
    if (draftType_ == TypeNote) {
        archiver.encodeObject(kBooknote, booknote_);
    }
}
