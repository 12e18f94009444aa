#pragma once
// Community posts made by hand for the share tests: by "Ann" about a book titled "Book", a
// user's post, a review with its rating and text, a note with the reader's text and the passage,
// and a comment entry.

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"

#include "platform/core/Codable.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>

#include <memory>

namespace handmadeposts {

inline std::shared_ptr<RXTweetInfo> post(qint32 type,
                                         const QString& author = QStringLiteral("Ann")) {
    auto tweet = std::make_shared<RXTweetInfo>();
    tweet->setGuid(QStringLiteral("g1"));
    tweet->setType(type);
    auto user = std::make_shared<RXUser>();
    user->setNickName(author);
    tweet->setUser(user);
    auto book = std::make_shared<BookModel>();
    book->setTitle(QStringLiteral("Book"));
    tweet->setBook(book);
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> review(qint64 rating, const QString& text = {},
                                           qint32 type = RXTweetInfo::TypeBookReview) {
    auto tweet = post(type);
    const QJsonObject object{{QStringLiteral("rating"), rating}, {QStringLiteral("content"), text}};
    tweet->setContent(QString::fromUtf8(QJsonDocument(object).toJson(QJsonDocument::Compact)));
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> note(const QString& noteText, const QString& passage,
                                         qint32 type = RXTweetInfo::TypeNote) {
    auto tweet = post(type);
    auto item = std::make_shared<BookNoteItem>();
    item->setNoteContent(noteText);
    item->setDigest(passage);
    tweet->setContent(platform::Codable::wrap(item));
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> say(const QString& html) {
    auto tweet = post(RXTweetInfo::TypeUserTweet);
    tweet->setContent(html);
    return tweet;
}

inline std::shared_ptr<RXTweetInfo> comment(const QString& text) {
    auto tweet = say(QStringLiteral("the post commented on"));
    tweet->setIsCommentTweet(true);
    tweet->setCommentContent(text);
    return tweet;
}

} // namespace handmadeposts
