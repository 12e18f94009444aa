#pragma once
// How tall the plain text of a post will be in a timeline row before the row exists: the text
// is measured in the timeline's font, cut at the timeline's line cap, and the lines are
// counted in timeline line heights. Stateless; main thread (it measures with the labels' text
// engine).

#include <QtCore/QString>

#include <memory>

class RXTweetInfo;

class TweetContentHeightCaculator {
public:
    // The lead-ins of the display texts, and the text of a deleted post.
    static constexpr char kDeletedText[] = "动态已删除";
    static constexpr char kTweetLeadIn[] = "发表了说说｜";
    static constexpr char kShareLeadIn[] = "分享了书籍｜";
    static constexpr char kReviewLeadIn[] = "写了书评｜";
    static constexpr char kNoteLeadIn[] = "写了笔记｜";

    // Whole timeline lines (at most the timeline's cap) that `text` takes at `fontSize` in
    // `width`, times the timeline line height; 0 for the empty text.
    static double plainTextHeightForTweetContent(const QString& text, double fontSize,
                                                 double width);
    static double plainTextHeightForTweetContent(const QString& text, double width);
    // The post's display text (its lead-in and body) measured at the author font size.
    static double plainTextHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double width);
    // The text that height is measured from: lead-in and body, or empty when the body is.
    static QString displayTextForTweet(const std::shared_ptr<RXTweetInfo>& tweet);
};
