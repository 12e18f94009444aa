#pragma once
// The title and the text that share a community post outside the app: the title of a WeChat
// message, the text of a microblog status. The timeline's and the post page's share button and
// the prompt after a publish build them here, from one table of wordings per kind of post.
//
// The two callers treat markup a little differently, as they always have: the timeline strips
// a comment entry's tags as they stand (author's name included) and then decodes the comment's
// character references, decodes a post's HTML twice (posts may carry their markup escaped once
// more) and shares any other kind as a note; the prompt after a publish converts a comment from
// HTML, decodes a post once and gives any other kind no continuation after the author.

#include <QtCore/QString>

class RXTweetInfo;

class TweetShareText {
public:
    // Which caller's markup rules apply (see above).
    enum class Rules { Timeline, PublishPrompt };

    // ---- Titles ----
    static constexpr char kCommentTitleFormat[] = "%1在Quiva阅读发表评论";
    static constexpr char kSayTitleFormat[] = "%1在Quiva阅读说";
    static constexpr char kNoteTitleFormat[] = "《%1》的读书笔记";
    static constexpr char kReviewTitleFormat[] = "《%1》%2";
    static constexpr char kDefaultTitle[] = "Quiva阅读";
    // ---- Texts ----
    static constexpr char kContentPrefixFormat[] = "%1在@Quiva阅读 ";
    static constexpr char kCommentContentFormat[] = "发表评论：%1";
    static constexpr char kSayContentFormat[] = "说:%1";
    static constexpr char kReviewContentFormat[] = "评论《%1》";
    static constexpr char kNoteContentFormat[] = "分享笔记《%1》";
    static constexpr char kNoteWithTextFormat[] = "%1「%2」";
    static constexpr char kPassageFormat[] = "「%1」";
    // ---- Stars of a review ----
    static constexpr char kFullStar[] = "★";
    static constexpr char kEmptyStar[] = "☆";
    static constexpr int kFullStars = 5;
    // A rating from the server is drawn with at most this many stars, whatever it says.
    static constexpr qint64 kMaxStars = 100;

    static QString title(const RXTweetInfo& tweet);
    static QString content(const RXTweetInfo& tweet, Rules rules);

    // `rating` times "★" (at most kMaxStars), then "☆" up to five when the rating is at most 4;
    // none for 0 or less.
    static QString stars(qint64 rating);
    // The "rating" of a review's JSON content; 0 when there is none.
    static qint64 rating(const RXTweetInfo& tweet);
    // `text` split at every "<" and every ">", the first, third, ... pieces joined.
    static QString removeHTML(const QString& text);
};
