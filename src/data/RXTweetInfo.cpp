/*
 * Builds tweet objects from community server dictionaries, from square tweet dictionaries or from
 * a local note, and moves them in and out of a keyed archive. For community tweets, the render
 * type picks a tweet type, and that type decides how the render body is parsed and what content_
 * then holds: HTML text, JSON text or a wrapped note. Later readers such as rating(),
 * bodyContentText() and noteItem() depend on that form and check or unwrap it when called. A
 * comment on another tweet is flattened into one object: its own text and ids go to the comment
 * fields, while type and content come from the commented tweet.
 */
#include "src/data/RXTweetInfo.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXUser.h"
#include "src/data/ServerValue.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/TweetImageURL.h"

#include "platform/core/CodableRegistry.h"
#include "platform/core/KeyedArchiver.h"
#include "platform/core/KeyedUnarchiver.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

namespace {

// Archive keys. The strings for user, guid, content and book are also used to read server
// dictionaries, so changing one of them affects both parsing and archives already written.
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

// Server keys of the render envelope. kRating is also looked up in the JSON text kept in content_,
// not just in incoming dictionaries.
const QString kRenderType = QStringLiteral("render_type");
const QString kRenderBody = QStringLiteral("render_body");
const QString kRating = QStringLiteral("rating");
// Keys of the community server's entity dictionaries.
const QString kEntity = QStringLiteral("entity");
const QString kDeleted = QStringLiteral("deleted");
const QString kCreatedAtTimestamp = QStringLiteral("created_at_timestamp");
const QString kImages = QStringLiteral("images");
const QString kDocument = QStringLiteral("document");
const QString kName = QStringLiteral("name");
const QString kId = QStringLiteral("id");
const QString kActionText = QStringLiteral("action_text");
// Server spelling of the action type; kActionType above is the archive spelling of the same value,
// and the two are not interchangeable.
const QString kActionTypeKey = QStringLiteral("action_type");
const QString kRecommendFriends = QStringLiteral("recommend_friends");
const QString kForwardsCount = QStringLiteral("forwards_count");
const QString kBookUserTweetAt = QStringLiteral("book_user_tweet_at");
constexpr char kTimeSeparator = 'T';
constexpr char kTimeSeparatorReplacement = ' ';

// Values of render_type, compared exactly and with case by getTypeWithDic.
constexpr char kUserTweet[] = "UserTweet";
constexpr char kBookComment[] = "BookComment";
constexpr char kNote[] = "Note";
constexpr char kEntityComment[] = "EntityComment";

// Turns the strings into a variant list for encodeValue; decode gets them back with
// toStringList(), in the same order.
QVariantList stringList(const QStringList& strings) {
    QVariantList list;
    for (const QString& text : strings) {
        list.append(text);
    }
    return list;
}

// A missing key or a value that is no map yields an empty map, so lookups can be chained through
// nested dictionaries without checks at each level.
QVariantMap mapAt(const QVariantMap& dict, const QString& key) {
    return ServerValue::at(dict, key).toMap();
}

// A "timestamp" value: seconds since 1970; no date when the value is missing.
QDateTime dateFromTimestamp(const QVariant& seconds) {
    if (!seconds.isValid()) {
        return QDateTime();
    }
    // Multiplying before the cast to an integer keeps fractions of a second: 1.5 becomes 1500 ms,
    // where casting first would give 1000.
    return QDateTime::fromMSecsSinceEpoch(qint64(ServerValue::toDouble(seconds) * 1000), Qt::UTC);
}

// Compact JSON works for maps and lists; a value that cannot form a JSON document gives an empty
// string.
QString jsonText(const QVariant& value) {
    return QString::fromUtf8(QJsonDocument::fromVariant(value).toJson(QJsonDocument::Compact));
}

} // namespace

// Returns null when the type is out of range, the render body is missing or the user is missing.
// For a comment, dict describes the comment itself and render_body.entity describes the tweet
// commented on.
std::shared_ptr<RXTweetInfo> RXTweetInfo::initWithDict(const QVariantMap& dict) {
    const qint32 type = getTypeWithDic(dict);
    // The check compares enum numbers, so the order of the type constants in the header matters: a
    // type numbered above TypeEntityComment is refused here.
    if (type > TypeEntityComment) {
        return nullptr;
    }
    if (!ServerValue::at(dict, kRenderBody).isValid()) {
        return nullptr;
    }
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->type_ = type;
    tweet->guid_ = ServerValue::toText(ServerValue::at(dict, kGuid));
    const QVariantMap body = mapAt(dict, kRenderBody);
    const QVariantMap entity = mapAt(body, kEntity);
    // The comment's own deleted flag goes to commentDeleted_; isDeleted_ is filled later by
    // parseRenderBody from the commented tweet. Likewise guid_ stays the comment's id and
    // commentOriginGuid_ holds the tweet's.
    if (type == TypeEntityComment) {
        tweet->commentDeleted_ = ServerValue::toBool(ServerValue::at(dict, kDeleted));
        tweet->commentOriginGuid_ = ServerValue::toText(ServerValue::at(entity, kGuid));
    }
    const QVariant user = ServerValue::at(dict, kUser);
    if (!user.isValid()) {
        return nullptr;
    }
    tweet->user_ = RXUser::initWithUserInfoDict(user.toMap());

    tweet->createDt_ = dateFromTimestamp(ServerValue::at(dict, kCreatedAtTimestamp));
    tweet->commentsNum_ =
        ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("comments_count")));
    tweet->isRecommend_ =
        ServerValue::toBool(ServerValue::at(dict, QStringLiteral("is_recommend")));
    tweet->recommendNum_ =
        ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("recommends_count")));
    const QVariant forwards = ServerValue::at(dict, kForwardsCount);
    // -1 marks a tweet for which the server sent no forward count, as opposed to 0 for one never
    // forwarded. setForwardNum relies on this mark.
    tweet->forwardNum_ = forwards.isValid() ? ServerValue::toInt32(forwards) : -1;
    tweet->isRecommendedByMyself_ =
        ServerValue::toBool(ServerValue::at(dict, QStringLiteral("viewer_recommended")));
    tweet->isFavByMyself_ =
        ServerValue::toBool(ServerValue::at(dict, QStringLiteral("viewer_favourited")));

    const QVariant friends = ServerValue::at(dict, kRecommendFriends);
    // Blank text is skipped because splitting an empty string would give a list with one empty
    // entry. Parts are not trimmed: "a, b" becomes "a" and " b".
    if (friends.typeId() == QMetaType::QString && !friends.toString().trimmed().isEmpty()) {
        tweet->recommeds_ = friends.toString().split(u',');
    }

    if (type == TypeEntityComment) {
        tweet->commentContent_ = ServerValue::toText(ServerValue::at(body, kContent));
        tweet->commentID_ = ServerValue::toInt64(ServerValue::at(body, kId));
        tweet->originUser_ = RXUser::initWithUserInfoDict(mapAt(entity, kUser));
        tweet->originCreateDt_ = dateFromTimestamp(ServerValue::at(entity, kCreatedAtTimestamp));
        // type_ must be switched to the commented tweet's type before parseRenderBody runs, since
        // that method branches on type_. The local type still says that this is a comment;
        // afterwards only isCommentTweet_ records it.
        tweet->type_ = getTypeWithDic(entity);
        tweet->isCommentTweet_ = true;
        tweet->parseRenderBody(entity);
    } else {
        tweet->parseRenderBody(dict);
    }

    // Fallback for types whose parsing sets no book, such as a user tweet. It reads the outer
    // dictionary, so for a comment the book comes from the comment's data, not from the entity.
    if (!tweet->book_ && ServerValue::at(dict, kBookUserTweetAt).isValid()) {
        tweet->book_ = BookModel::initAtTweetWithDict(dict);
    }
    // A negative rating means "not worked out yet"; rating() fills it in on first use.
    tweet->rating_ = -1;
    return tweet;
}

// Fills content, plain text, book and action fields from dict, which is the tweet itself or, for a
// comment, the nested entity. type_ must be set beforehand, and the note branch may change it.
bool RXTweetInfo::parseRenderBody(const QVariantMap& dict) {
    isDeleted_ = ServerValue::toBool(ServerValue::at(dict, kDeleted));
    const QVariant bodyValue = dict.value(kRenderBody);
    const QVariantMap body = bodyValue.toMap();
    switch (type_) {
    case TypeUserTweet: {
        photoUrls_.clear();
        for (const QVariant& url : ServerValue::at(dict, kImages).toList()) {
            // Kept as sent; an element that is not text yields no address later.
            photoUrls_.append(url.typeId() == QMetaType::QString ? url.toString() : QString());
        }
        // User tweets keep raw HTML in content_, not JSON, so rating() finds no JSON object in
        // ordinary markup and gives 0.
        const QString html = body.value(kContent).toString();
        content_ = html;
        tweetContentPlainStr_ = HTMLPlainText::plainTextFromHTML(html);
        break;
    }
    case TypeBookShare:
    case TypeBookReview:
        book_ = BookModel::initAtTweetWithDict(mapAt(dict, kBook));
        // The whole render body is kept as JSON text, so that bodyContentText() and rating() can
        // pick their fields out of it later.
        content_ = jsonText(bodyValue);
        tweetContentPlainStr_ =
            HTMLPlainText::plainTextFromHTML(ServerValue::toText(ServerValue::at(body, kContent)));
        break;
    case TypeNote:
    case TypeUnderline: {
        book_ = BookModel::initAtTweetWithDict(mapAt(dict, kBook));
        const QVariant document = ServerValue::at(body, kDocument);
        // Without a positive book id but with a document entry, a fresh book with id 0 and the
        // document's name replaces the parsed one. If there is no document entry, the parsed book
        // stays.
        if (book_->bookID() <= 0 && document.isValid()) {
            // A note on a personal document: the book stands for the document by name.
            book_ = std::make_shared<BookModel>();
            book_->setBookID(0);
            book_->setTitle(ServerValue::toText(ServerValue::at(document.toMap(), kName)));
        }
        const auto note = BookNoteItem::initWithDict(body);
        content_ = platform::Codable::wrap(note);
        tweetContentPlainStr_ = HTMLPlainText::plainTextFromHTML(note->noteContent());
        // getTypeWithDic reports TypeNote for both kinds, so they are told apart here: a note
        // whose plain text is empty is a bare underline.
        type_ = tweetContentPlainStr_.isEmpty() ? TypeUnderline : TypeNote;
        break;
    }
    // Types without a branch of their own, including a comment whose entity is itself a comment,
    // keep the body as JSON and get no plain text or book here.
    default:
        content_ = jsonText(bodyValue);
        break;
    }
    actionText_ = ServerValue::toText(ServerValue::at(body, kActionText));
    actionType_ = ServerValue::toInt32(ServerValue::at(body, kActionTypeKey));
    return true;
}

// The square feed uses its own key names and sends the text and rating as plain fields. The text
// goes to commentContent_, content_ stays unset, and the rating is stored directly instead of
// being read from JSON later.
std::shared_ptr<RXTweetInfo> RXTweetInfo::initWithSquareTweetDict(const QVariantMap& dict) {
    auto tweet = std::make_shared<RXTweetInfo>();
    QVariantMap userDict = mapAt(dict, QStringLiteral("users"));
    const QVariantMap baseInfo = mapAt(dict, QStringLiteral("userBaseInfo"));
    // Entries of userBaseInfo overwrite those of users with the same key; keys found only in users
    // are kept.
    for (auto it = baseInfo.cbegin(); it != baseInfo.cend(); ++it) {
        userDict.insert(it.key(), it.value());
    }
    tweet->user_ = RXUser::initWithSquareUserDict(userDict);
    const QVariant bookItem = ServerValue::at(dict, QStringLiteral("newBookItemVo"));
    if (bookItem.isValid()) {
        tweet->book_ = BookModel::initWithSquareTweetDict(bookItem.toMap());
    }
    tweet->type_ = TypeBookShare;
    // Besides marking the tweet as a comment, this flag makes encode write commentContent_, which
    // holds this tweet's text.
    tweet->isCommentTweet_ = true;
    tweet->guid_ = ServerValue::toText(ServerValue::at(dict, kGuid));
    tweet->commentsNum_ =
        ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("commentCount")));
    tweet->recommendNum_ =
        ServerValue::toInt32(ServerValue::at(dict, QStringLiteral("recommendsCount")));
    const bool recommended =
        ServerValue::toBool(ServerValue::at(dict, QStringLiteral("recommend")));
    tweet->isRecommend_ = recommended;
    tweet->isRecommendedByMyself_ = recommended;
    QString date = ServerValue::toText(ServerValue::at(dict, QStringLiteral("commentdate")));
    // The date separator is replaced by a space before parsing, so "2015-03-04T10:20:30" is passed
    // on as "2015-03-04 10:20:30".
    tweet->createDt_ = DateUtil::dateFromString(
        date.replace(QLatin1Char(kTimeSeparator), QLatin1Char(kTimeSeparatorReplacement)));
    tweet->commentContent_ = ServerValue::toText(ServerValue::at(dict, kContent));
    tweet->rating_ = double(ServerValue::toFloat(ServerValue::at(dict, kRating)));
    return tweet;
}

std::shared_ptr<RXTweetInfo>
RXTweetInfo::initWithNoteItem(const std::shared_ptr<BookNoteItem>& note,
                              const std::shared_ptr<RXUser>& user) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->user_ = user;
    // Here the raw note content decides between note and underline, whereas parseRenderBody
    // decides by the plain text. A null note gives an underline without date or content.
    tweet->type_ = note && !note->noteContent().isEmpty() ? TypeNote : TypeUnderline;
    if (note) {
        tweet->createDt_ = note->updateDt();
        tweet->content_ = platform::Codable::wrap(note);
        tweet->tweetContentPlainStr_ = HTMLPlainText::plainTextFromHTML(note->noteContent());
    }
    tweet->rating_ = -1;
    return tweet;
}

QString RXTweetInfo::photoURL_atIdx(qsizetype index, QSizeF box) const {
    // Null entries stand for images that were not text; they keep their place in photoUrls_ so
    // that indexes still match the server's list.
    if (index < 0 || index >= photoUrls_.size() || photoUrls_.at(index).isNull()) {
        return QString();
    }
    // A box without area (QSizeF() included) asks for the full picture.
    const QSizeF sized = box.isEmpty() ? QSizeF(0, 0) : box;
    return TweetImageURL::rx_preferredImageURL_inBox(photoUrls_.at(index), sized);
}

// Works for types that keep their render body as JSON. A wrapped note returns a null string at
// once, and text that does not parse as a JSON object is looked up as an empty map.
QString RXTweetInfo::bodyContentText() const {
    if (content_.typeId() != QMetaType::QString) {
        return QString();
    }
    const QJsonDocument json = QJsonDocument::fromJson(content_.toString().toUtf8());
    return ServerValue::toText(ServerValue::at(json.object().toVariantMap(), kContent));
}

// Counterpart of the wrap() calls in parseRenderBody and initWithNoteItem.
std::shared_ptr<BookNoteItem> RXTweetInfo::noteItem() const {
    return platform::Codable::unwrap<BookNoteItem>(content_);
}

std::shared_ptr<RXTweetInfo> RXTweetInfo::initWithGuid(const QString& guid) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->guid_ = guid;
    tweet->rating_ = -1;
    return tweet;
}

// Maps render_type to a type without building a tweet. An empty or unfamiliar value gives
// TypeUnknown, and TypeUnderline is not returned, because that needs the parsed note.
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
        // A book comment with a rating counts as a review: rating 5 gives TypeBookReview, rating 0
        // gives TypeBookShare.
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

// Leaves -1 in place, so a tweet without a forward count does not gain one through an update: -1
// stays -1 when 3 is passed, while 2 becomes 3.
void RXTweetInfo::setForwardNum(qint64 count) {
    if (forwardNum_ != -1) {
        forwardNum_ = count;
    }
}

// Computes the rating on first use and caches it, which is why the method is not const. With
// rating_ at -1 and content_ {"rating":4}, the first call stores and returns 4. Once the cached
// value is 0 or more, later changes to content_ no longer show.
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

// Must run before tweets are unarchived through the registry. The nested classes are registered
// too: users and books are stored as objects, and content_ may hold a wrapped note.
void RXTweetInfo::registerForArchiving() {
    RXUser::registerForArchiving();
    BookModel::registerForArchiving();
    BookNoteItem::registerForArchiving();
    platform::CodableRegistry::registerClass(
        QString::fromLatin1(kArchiveClassName),
        [](const platform::KeyedUnarchiver& coder) -> std::shared_ptr<platform::Codable> {
            return decode(coder);
        });
}

// Has to match the name used in registerForArchiving, or the registry cannot find the decoder for
// an archived tweet.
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
    // The comment fields are written only for comments. For other tweets even the flag is left
    // out, and decode relies on a missing flag reading as false.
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

// Restores a tweet written by encode; a null guid means there is no usable tweet and gives null.
// Values are found by key, so the order of reads is free except that the comment flag must precede
// its fields.
std::shared_ptr<RXTweetInfo> RXTweetInfo::decode(const platform::KeyedUnarchiver& coder) {
    const QString guid = coder.decodeString(kGuid);
    if (guid.isNull()) {
        return nullptr;
    }
    // Starting from initWithGuid leaves rating_ at -1, so the first rating() call after decoding
    // reads the restored content_.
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
