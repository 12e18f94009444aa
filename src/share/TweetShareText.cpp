/*
 * Turns a post into a short title and a longer text for sharing. Both title and content test for a
 * comment entry first and then go by the post's type, with the helpers in tweetsharetext filling
 * in the wordings. A review's stars and words come from its content parsed as JSON, a note's from
 * its note item. A missing user, book or note gives empty strings, so the wording stays with
 * blanks in it.
 */
#include "src/share/TweetShareText.h"

#include "src/data/BookModel.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/util/HTMLPlainText.h"

#include <QtCore/QJsonDocument>
#include <QtCore/QJsonObject>
#include <QtCore/QRegularExpression>

namespace tweetsharetext {

constexpr char kRatingKey[] = "rating";
constexpr char kContentKey[] = "content";

QString utf8(const char* text) {
    return QString::fromUtf8(text);
}

// The post's `content` read as a JSON object (a review's rating and text); empty otherwise.
QVariantMap contentJSON(const RXTweetInfo& tweet) {
    // Content is a variant, and anything but a string is refused here rather than converted. Text
    // that is not JSON, or is a JSON array, also ends as an empty map.
    if (tweet.content().typeId() != QMetaType::QString) {
        return {};
    }
    const QJsonDocument json = QJsonDocument::fromJson(tweet.content().toString().toUtf8());
    return json.isObject() ? json.object().toVariantMap() : QVariantMap();
}

QString nickName(const RXTweetInfo& tweet) {
    return tweet.user() ? tweet.user()->nickName() : QString();
}

QString bookTitle(const RXTweetInfo& tweet) {
    return tweet.book() ? tweet.book()->title() : QString();
}

bool isNote(const RXTweetInfo& tweet) {
    return tweet.type() == RXTweetInfo::TypeNote || tweet.type() == RXTweetInfo::TypeUnderline;
}

bool isReview(const RXTweetInfo& tweet) {
    return tweet.type() == RXTweetInfo::TypeBookShare ||
           tweet.type() == RXTweetInfo::TypeBookReview;
}

QString reviewBody(const RXTweetInfo& tweet) {
    // The book title is filled in before the rest is appended, so a "%1" in the review's words is
    // not taken for a placeholder. Rating 4 and text "Good" give 评论《T》★★★★☆ Good.
    QString body = utf8(TweetShareText::kReviewContentFormat).arg(bookTitle(tweet)) +
                   TweetShareText::stars(TweetShareText::rating(tweet));
    const QString text = HTMLPlainText::plainTextFromHTML(
        contentJSON(tweet).value(QLatin1String(kContentKey)).toString());
    if (!text.isEmpty()) {
        body += QLatin1Char(' ') + text;
    }
    return body;
}

QString noteBody(const RXTweetInfo& tweet) {
    const std::shared_ptr<BookNoteItem> note = tweet.noteItem();
    const QString noteContent = note ? note->noteContent() : QString();
    const QString digest = note ? note->digest() : QString();
    // Note text N and passage D give 分享笔记《T》N「D」; without note text it is 分享笔记《T》「D」. The
    // two-argument arg() fills both places at once, so a "%2" inside the note stays as typed.
    return utf8(TweetShareText::kNoteContentFormat).arg(bookTitle(tweet)) +
           (noteContent.isEmpty()
                ? utf8(TweetShareText::kPassageFormat).arg(digest)
                : utf8(TweetShareText::kNoteWithTextFormat).arg(noteContent, digest));
}

} // namespace tweetsharetext

QString TweetShareText::title(const RXTweetInfo& tweet) {
    // Tested before the type, so a comment entry gets the comment title whatever type() says.
    if (tweet.isCommentTweet()) {
        return tweetsharetext::utf8(kCommentTitleFormat).arg(tweetsharetext::nickName(tweet));
    }
    if (tweet.type() == RXTweetInfo::TypeUserTweet) {
        return tweetsharetext::utf8(kSayTitleFormat).arg(tweetsharetext::nickName(tweet));
    }
    if (tweetsharetext::isNote(tweet)) {
        return tweetsharetext::utf8(kNoteTitleFormat).arg(tweetsharetext::bookTitle(tweet));
    }
    if (tweetsharetext::isReview(tweet)) {
        return tweetsharetext::utf8(kReviewTitleFormat)
            .arg(tweetsharetext::bookTitle(tweet), stars(rating(tweet)));
    }
    return tweetsharetext::utf8(kDefaultTitle);
}

QString TweetShareText::content(const RXTweetInfo& tweet, Rules rules) {
    const QString prefix =
        tweetsharetext::utf8(kContentPrefixFormat).arg(tweetsharetext::nickName(tweet));
    const bool timeline = rules == Rules::Timeline;
    if (tweet.isCommentTweet()) {
        if (timeline) {
            // The comment's references are decoded after its tags are gone, so that an
            // escaped "<" the writer typed comes back as text and is not taken for a tag.
            return removeHTML(prefix + tweetsharetext::utf8(kCommentContentFormat).arg(QString())) +
                   HTMLPlainText::decodedReferences(removeHTML(tweet.commentContent()));
        }
        return prefix + tweetsharetext::utf8(kCommentContentFormat)
                            .arg(HTMLPlainText::plainTextFromHTML(tweet.commentContent()));
    }
    QString body;
    if (tweet.type() == RXTweetInfo::TypeUserTweet) {
        QString text = HTMLPlainText::plainTextFromHTML(tweet.content().toString());
        if (timeline) {
            text = HTMLPlainText::plainTextFromHTML(text);
        }
        body = tweetsharetext::utf8(kSayContentFormat).arg(text);
    } else if (tweetsharetext::isReview(tweet)) {
        body = tweetsharetext::reviewBody(tweet);
    } else if (tweetsharetext::isNote(tweet) || timeline) {
        // Timeline also brings the kinds not matched above here; under PublishPrompt such a post
        // keeps an empty body and only the prefix is returned.
        body = tweetsharetext::noteBody(tweet);
    }
    // Only the body is collapsed: the prefix keeps its spacing, and comment entries have already
    // returned without this step.
    static const QRegularExpression kWhiteSpaceRun(QStringLiteral("[\\s]+"));
    body.replace(kWhiteSpaceRun, QStringLiteral(" "));
    return prefix + body;
}

QString TweetShareText::stars(qint64 rating) {
    if (rating <= 0) {
        return {};
    }
    // The cap bounds the string when the rating is a huge number. Rating 3 gives ★★★☆☆, and 7
    // gives seven full stars with no empty ones.
    QString text = tweetsharetext::utf8(kFullStar).repeated(qMin(rating, kMaxStars));
    if (rating < kFullStars) {
        text += tweetsharetext::utf8(kEmptyStar).repeated(kFullStars - rating);
    }
    return text;
}

qint64 TweetShareText::rating(const RXTweetInfo& tweet) {
    return tweetsharetext::contentJSON(tweet)
        .value(QLatin1String(tweetsharetext::kRatingKey))
        .toLongLong();
}

QString TweetShareText::removeHTML(const QString& text) {
    static const QRegularExpression kAngle(QStringLiteral("[<>]"));
    const QStringList pieces = text.split(kAngle);
    QString kept;
    // Text and tag pieces alternate, so the even indexes are text. Two tags in a row keep the
    // alternation, because split() leaves an empty piece between them: "a", two tags and "c" make
    // five pieces and give "ac".
    for (qsizetype i = 0; i < pieces.size(); i += 2) {
        kept += pieces.at(i);
    }
    return kept;
}
