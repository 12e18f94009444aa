#pragma once
// The community timeline. Here: the class operations every screen showing entries uses: the
// row that fits an entry and its height, and the one-line summary of an entry.

#include <QtCore/QString>

#include <memory>

class HomeTimelineCell;
class RXTweetInfo;

namespace platform {
class TableView;
}

class HomeTimelineViewController {
public:
    static constexpr char kDeletedSummary[] = "动态已删除";
    static constexpr char kUnderlineLeadIn[] = "做了划线｜";

    // The row for `tweet` in form `cellType`: a cell the table keeps for reuse under the
    // identifier of the entry's kind, as it is (the caller sets the entry), else a new one of
    // that kind as wide as the table.
    static HomeTimelineCell* generateCellWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                              platform::TableView* tableView, qint32 cellType);
    // The height of that row at the table's width.
    static double generateCellHeightWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                         platform::TableView* tableView, qint32 cellType);
    // The reuse identifier of the row kind that shows `tweet`.
    static QString cellIdentifierWith(const std::shared_ptr<RXTweetInfo>& tweet);
    // One line that stands for `tweet` in lists of search results and messages.
    static QString generateCellContentWith(const std::shared_ptr<RXTweetInfo>& tweet);
};
