/*
 * Turns a post into what its table row needs: a cell, a height, a reuse identifier and a
 * plain-text summary. One choice function maps the post to a record of identifier, maker and
 * height function, and the cell, height and identifier methods all read that record, so a row is
 * measured by the same class that draws it. The summary does not use the record: it has its own
 * switch over the same kinds, so a new kind has to be added in both places.
 */
#include "src/community/feed/HomeTimelineViewController.h"

#include "src/community/feed/HomeTimelineBookCell.h"
#include "src/community/feed/HomeTimelineCommentCell.h"
#include "src/community/feed/HomeTimelineDynamicCell.h"
#include "src/community/feed/HomeTimelineNoteCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/util/HTMLPlainText.h"

#include "platform/views/TableView.h"

namespace {

// A row kind: its reuse identifier, how a row of it is made and how tall it is.
struct TimelineCellChoice {
    const char* identifier;
    HomeTimelineCell* (*make)(double width, const QString& identifier, qint32 cellType);
    double (*height)(const std::shared_ptr<RXTweetInfo>& tweet, double width, qint32 cellType);
};

// Any cell class given here must offer kIdentifier, a constructor taking width, identifier and
// cell type, and a static cellHeightForTweet with the signature of the height field.
template <class Cell>
constexpr TimelineCellChoice timelineCellChoice() {
    // The lambda captures nothing, which is what lets it convert to the plain function pointer in
    // the record.
    return {Cell::kIdentifier,
            [](double width, const QString& identifier, qint32 cellType) -> HomeTimelineCell* {
                return new Cell(width, identifier, cellType);
            },
            &Cell::cellHeightForTweet};
}

// The first row that fits decides: comment entries whatever the kind they comment on, then
// the kinds; anything else takes the base row.
TimelineCellChoice timelineCellChoiceFor(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (tweet && tweet->isCommentTweet()) {
        return timelineCellChoice<HomeTimelineCommentCell>();
    }
    // A null post counts as TypeUnknown and so gets the base row instead of being dereferenced.
    switch (tweet ? tweet->type() : RXTweetInfo::TypeUnknown) {
    case RXTweetInfo::TypeUserTweet:
        return timelineCellChoice<HomeTimelineDynamicCell>();
    case RXTweetInfo::TypeBookShare:
        return timelineCellChoice<HomeTimelineBookCell>();
    case RXTweetInfo::TypeBookReview:
        return timelineCellChoice<HomeTimelineRateCell>();
    case RXTweetInfo::TypeNote:
    case RXTweetInfo::TypeUnderline:
        return timelineCellChoice<HomeTimelineNoteCell>();
    default:
        return timelineCellChoice<HomeTimelineCell>();
    }
}

// Without a table the width is 0, so cells and heights can still be asked for, but at no width.
double timelineTableWidth(const platform::TableView* tableView) {
    return tableView ? tableView->bounds().width() : 0;
}

} // namespace

HomeTimelineCell*
HomeTimelineViewController::generateCellWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                             platform::TableView* tableView, qint32 cellType) {
    const TimelineCellChoice choice = timelineCellChoiceFor(tweet);
    const QString identifier = QString::fromLatin1(choice.identifier);
    // A kept cell is returned as it is: the width and cellType passed here reach only a newly made
    // one. The cast also turns an empty queue, or a cell of another class, into the path that
    // makes a new cell.
    if (tableView) {
        if (auto* kept =
                dynamic_cast<HomeTimelineCell*>(tableView->dequeueReusableCell(identifier))) {
            return kept;
        }
    }
    return choice.make(timelineTableWidth(tableView), identifier, cellType);
}

double HomeTimelineViewController::generateCellHeightWith(const std::shared_ptr<RXTweetInfo>& tweet,
                                                          platform::TableView* tableView,
                                                          qint32 cellType) {
    return timelineCellChoiceFor(tweet).height(tweet, timelineTableWidth(tableView), cellType);
}

QString HomeTimelineViewController::cellIdentifierWith(const std::shared_ptr<RXTweetInfo>& tweet) {
    return QString::fromLatin1(timelineCellChoiceFor(tweet).identifier);
}

QString
HomeTimelineViewController::generateCellContentWith(const std::shared_ptr<RXTweetInfo>& tweet) {
    using Lead = TweetContentHeightCaculator;
    // This test has to stay first, because everything below dereferences the post.
    if (!tweet || tweet->isDeleted()) {
        return QString::fromUtf8(kDeletedSummary);
    }
    if (tweet->isCommentTweet()) {
        return HTMLPlainText::plainTextFromHTML(tweet->commentContent());
    }
    // May be null; the two kinds that use it then give their lead-in alone.
    const auto note = tweet->noteItem();
    switch (tweet->type()) {
    case RXTweetInfo::TypeUserTweet:
        return QString::fromUtf8(Lead::kTweetLeadIn) + tweet->tweetContentPlainStr();
    case RXTweetInfo::TypeBookShare:
        return QString::fromUtf8(Lead::kShareLeadIn) + tweet->bodyContentText();
    case RXTweetInfo::TypeBookReview:
        return QString::fromUtf8(Lead::kReviewLeadIn) + tweet->bodyContentText();
    case RXTweetInfo::TypeNote:
        return QString::fromUtf8(Lead::kNoteLeadIn) + (note ? note->noteContent() : QString());
    case RXTweetInfo::TypeUnderline:
        return QString::fromUtf8(kUnderlineLeadIn) + (note ? note->digest() : QString());
    default:
        return QString::fromUtf8(kDeletedSummary);
    }
}
