#pragma once
// The community timeline. Here: the class operations every screen showing entries uses; the
// one-line summary of an entry.

#include <QtCore/QString>

#include <memory>

class RXTweetInfo;

class HomeTimelineViewController {
public:
    static constexpr char kDeletedSummary[] = "动态已删除";
    static constexpr char kUnderlineLeadIn[] = "做了划线｜";

    // One line that stands for `tweet` in lists of search results and messages.
    static QString generateCellContentWith(const std::shared_ptr<RXTweetInfo>& tweet);
};
