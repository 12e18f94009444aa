#include "src/data/RXTweetInfo.h"

#include "src/data/BookModel.h"
#include "src/data/RXUser.h"
#include "src/data/ServerValue.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

const QString kUser = QStringLiteral("user");
const QString kGuid = QStringLiteral("guid");
const QString kType = QStringLiteral("type");
const QString kCreateDt = QStringLiteral("createDt");
const QString kCommentsNum = QStringLiteral("commentsNum");
const QString kRecommendNum = QStringLiteral("recommendNum");
const QString kForwardNum = QStringLiteral("forwardNum");
const QString kRecommends = QStringLiteral("recommends");
const QString kPhotoUrls = QStringLiteral("photoUrls");
const QString kIsRecommendedByMyself = QStringLiteral("isRecommendedByMyself");
const QString kContent = QStringLiteral("content");
const QString kContentPlainStr = QStringLiteral("contentPlainStr");
const QString kJourneyURI = QStringLiteral("journeyURI");
const QString kIsRecommend = QStringLiteral("isRecommend");
const QString kIsDeleted = QStringLiteral("isDeleted");
const QString kBook = QStringLiteral("book");
const QString kIsCommentTweet = QStringLiteral("isCommentTweet");
const QString kCommentContent = QStringLiteral("commentContent");
const QString kCommentID = QStringLiteral("commentID");
const QString kOriginUser = QStringLiteral("originUser");
const QString kCommentOriginGuid = QStringLiteral("commentOriginGuid");
const QString kCommentDeleted = QStringLiteral("commentDeleted");
const QString kOriginCreateDt = QStringLiteral("originCreateDt");
const QString kAction = QStringLiteral("action");
const QString kActionType = QStringLiteral("actionType");
const QString kBooklistURI = QStringLiteral("booklistURI");
const QString kBooklistTitle = QStringLiteral("booklistTitle");

const QString kRenderType = QStringLiteral("render_type");
const QString kRenderBody = QStringLiteral("render_body");
const QString kRating = QStringLiteral("rating");
constexpr char kUserTweet[] = "UserTweet";
constexpr char kBookComment[] = "BookComment";
constexpr char kNote[] = "Note";
constexpr char kEntityComment[] = "EntityComment";

QVariantList stringList(const QStringList& strings) {
    QVariantList list;
    for (const QString& text : strings) {
        list.append(text);
    }
    return list;
}

} // namespace

std::shared_ptr<RXTweetInfo> RXTweetInfo::initWithGuid(const QString& guid) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->guid_ = guid;
    tweet->rating_ = -1;
    return tweet;
}

qint32 RXTweetInfo::getTypeWithDic(const QVariantMap& dict) {
    const QString renderType = ServerValue::toText(ServerValue::at(dict, kRenderType));
    if (renderType.isEmpty()) {
        return TypeUnknown;
    }
    if (renderType == QLatin1String(kUserTweet)) {
        return TypeUserTweet;
    }
    if (renderType == QLatin1String(kBookComment)) {
        const QVariant body = ServerValue::at(dict, kRenderBody);
        if (!body.isValid()) {
            return TypeBookShare;
        }
        return ServerValue::toInt64(ServerValue::at(body.toMap(), kRating)) > 0 ? TypeBookReview
                                                                                : TypeBookShare;
    }
    if (renderType == QLatin1String(kNote)) {
        return TypeNote;
    }
    if (renderType == QLatin1String(kEntityComment)) {
        return TypeEntityComment;
    }
    return TypeUnknown;
}

void RXTweetInfo::setForwardNum(qint64 count) {
    if (forwardNum_ != -1) {
        forwardNum_ = count;
    }
}

double RXTweetInfo::rating() {
    if (rating_ >= 0) {
        return rating_;
    }
    double rating = 0;
    if (content_.typeId() == QMetaType::QString) {
        const QJsonDocument json = QJsonDocument::fromJson(content_.toString().toUtf8());
        if (json.isObject()) {
            rating = double(
                ServerValue::toFloat(ServerValue::at(json.object().toVariantMap(), kRating)));
        }
    }
    rating_ = rating;
    return rating_;
}

void RXTweetInfo::registerForArchiving() {
    RXUser::registerForArchiving();
    BookModel::registerForArchiving();
    platform::CodableRegistry::registerClass(
        QString::fromLatin1(kArchiveClassName),
        [](const platform::KeyedUnarchiver& coder) -> std::shared_ptr<platform::Codable> {
            return decode(coder);
        });
}

QString RXTweetInfo::className() const {
    return QString::fromLatin1(kArchiveClassName);
}

void RXTweetInfo::encode(platform::KeyedArchiver& archiver) const {
    archiver.encodeObject(kUser, user_);
    archiver.encodeString(kGuid, guid_);
    archiver.encodeInt32(kType, type_);
    archiver.encodeDate(kCreateDt, createDt_);
    archiver.encodeInt64(kCommentsNum, commentsNum_);
    archiver.encodeInt64(kRecommendNum, recommendNum_);
    archiver.encodeInt64(kForwardNum, forwardNum_);
    archiver.encodeValue(kRecommends, stringList(recommeds_));
    archiver.encodeValue(kPhotoUrls, stringList(photoUrls_));
    archiver.encodeBool(kIsRecommendedByMyself, isRecommendedByMyself_);
    archiver.encodeValue(kContent, content_);
    archiver.encodeString(kContentPlainStr, tweetContentPlainStr_);
    archiver.encodeString(kJourneyURI, journeyURI_);
    archiver.encodeBool(kIsRecommend, isRecommend_);
    archiver.encodeBool(kIsDeleted, isDeleted_);
    archiver.encodeObject(kBook, book_);
    if (isCommentTweet_) {
        archiver.encodeBool(kIsCommentTweet, isCommentTweet_);
        archiver.encodeString(kCommentContent, commentContent_);
        archiver.encodeInt64(kCommentID, commentID_);
        archiver.encodeObject(kOriginUser, originUser_);
        archiver.encodeString(kCommentOriginGuid, commentOriginGuid_);
        archiver.encodeBool(kCommentDeleted, commentDeleted_);
        archiver.encodeDate(kOriginCreateDt, originCreateDt_);
    }
    archiver.encodeString(kAction, actionText_);
    archiver.encodeInt64(kActionType, actionType_);
    archiver.encodeString(kBooklistURI, booklistURI_);
    archiver.encodeString(kBooklistTitle, booklistTitle_);
}

std::shared_ptr<RXTweetInfo> RXTweetInfo::decode(const platform::KeyedUnarchiver& coder) {
    const QString guid = coder.decodeString(kGuid);
    if (guid.isNull()) {
        return nullptr;
    }
    auto tweet = initWithGuid(guid);
    tweet->user_ = coder.decodeObject<RXUser>(kUser);
    tweet->type_ = coder.decodeInt32(kType);
    tweet->createDt_ = coder.decodeDate(kCreateDt);
    // The counts come back through 32-bit reads.
    tweet->commentsNum_ = coder.decodeInt32(kCommentsNum);
    tweet->recommendNum_ = coder.decodeInt32(kRecommendNum);
    tweet->forwardNum_ = coder.decodeInt32(kForwardNum);
    tweet->recommeds_ = coder.decodeValue(kRecommends).toStringList();
    tweet->photoUrls_ = coder.decodeValue(kPhotoUrls).toStringList();
    tweet->isRecommendedByMyself_ = coder.decodeBool(kIsRecommendedByMyself);
    tweet->content_ = coder.decodeValue(kContent);
    tweet->tweetContentPlainStr_ = coder.decodeString(kContentPlainStr);
    tweet->isRecommend_ = coder.decodeBool(kIsRecommend);
    tweet->isDeleted_ = coder.decodeBool(kIsDeleted);
    tweet->book_ = coder.decodeObject<BookModel>(kBook);
    tweet->isCommentTweet_ = coder.decodeBool(kIsCommentTweet);
    if (tweet->isCommentTweet_) {
        tweet->commentContent_ = coder.decodeString(kCommentContent);
        tweet->commentID_ = coder.decodeInt64(kCommentID);
        tweet->originUser_ = coder.decodeObject<RXUser>(kOriginUser);
        tweet->commentOriginGuid_ = coder.decodeString(kCommentOriginGuid);
        tweet->commentDeleted_ = coder.decodeBool(kCommentDeleted);
        tweet->originCreateDt_ = coder.decodeDate(kOriginCreateDt);
    }
    tweet->actionText_ = coder.decodeString(kAction);
    tweet->actionType_ = coder.decodeInt32(kActionType);
    tweet->booklistTitle_ = coder.decodeString(kBooklistTitle);
    return tweet;
}
