/*
 * Shows a post that shares a book, either as a list row or as the head of the detail page. The
 * list form has a text label and a small book card, the detail form a web view and a large card,
 * and updateCell() fills whichever exist. In a list, cellHeightForTweet() measures the text and
 * stores the result on the tweet, and layoutSubviews() reads it from there. The height therefore
 * has to be asked for before the row is laid out.
 */
#include "src/community/feed/HomeTimelineBookCell.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"

namespace {

// One source for the label's first height, the height it may grow to and its line limit, so that
// the three agree.
int shareLineCap() {
    return int(QEBConstants::numOfLineInTimeline());
}

} // namespace

HomeTimelineBookCell::HomeTimelineBookCell(double width, const QString& identifier, qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double i = QEBConstants::cellInterval();
    const QRectF avatar = userAvatarBtn()->frame();
    // The two forms create different views, and any other type creates neither, so the pointers of
    // the missing ones stay null.
    if (cellType == CellTypeList) {
        const double left = userNameLinkBtn()->frame().left();
        auto* label = new platform::RichTextLabel(
            QRectF(left, avatar.bottom() + i, mainWidth(),
                   QEBConstants::timelineFontLineHeight() * shareLineCap()));
        label->setBackgroundColor(Qt::transparent);
        setupKryAttrLbl(*label);
        contentView()->addSubview(label);
        shareContentView_ = label;
        auto* card = new TweetBookView(
            QRectF(left, label->frame().bottom() + i, mainWidth(), TweetBookView::viewHeight()),
            TweetBookView::TypeSmall);
        card->setBackgroundColor(QColor(242, 242, 242));
        contentView()->addSubview(card);
        bookView_ = card;
    } else if (cellType == CellTypeDetailHead) {
        const double margin = QEBConstants::cellMargin();
        // Must come before the web view's frame, which reads mainWidth().
        setMainWidth(width - 2 * margin);
        // One interval is a starting height; layoutSubviews() replaces it with webViewHeight().
        commentContentWebView()->setFrame(QRectF(margin, avatar.bottom() + 2 * i, mainWidth(), i));
        bookView_ = addLargeBookCard(margin, commentContentWebView()->frame().bottom() + i);
    }
}

HomeTimelineBookCell::~HomeTimelineBookCell() = default;

void HomeTimelineBookCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // Stores the tweet before updateCell() reads it through tweet().
    HomeTimelineCell::setTweet(tweet);
    updateCell();
}

void HomeTimelineBookCell::updateCell() {
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    if (shown->isDeleted()) {
        if (shareContentView_) {
            resetText(QString::fromUtf8(TweetContentHeightCaculator::kDeletedText),
                      *shareContentView_);
        }
        return;
    }
    // Null in the detail form, where the text belongs to the web view instead of a label.
    if (shareContentView_) {
        resetText(QString::fromUtf8(kPrefixShare) +
                      HTMLPlainText::plainTextFromHTML(shown->bodyContentText()),
                  *shareContentView_);
    }
    if (bookView_) {
        bookView_->setBook(shown->book());
    }
    setNeedsLayout();
}

// The base class sets the text, then the label is fitted to it within the line cap. With a cap of
// 5 and a line height of 20, the text gets at most 100.
void HomeTimelineBookCell::resetText(const QString& text, platform::RichTextLabel& label) {
    HomeTimelineCell::resetText(text, label);
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(mainWidth(), shareLineCap() * QEBConstants::timelineFontLineHeight()),
        shareLineCap());
}

void HomeTimelineBookCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    const double i = QEBConstants::cellInterval();
    if (cellType() == CellTypeList) {
        QRectF label = shareContentView_->frame();
        // The height cellHeightForTweet() stored overrides the one resetText() fitted, so the
        // label takes the same space the row's height was computed with. Without a tweet it
        // collapses to 0.
        label.setHeight(tweet() ? tweet()->originalTweetHeight() : 0);
        shareContentView_->setFrame(label);
        QRectF card = bookView_->frame();
        card.moveTop(label.bottom() + i);
        bookView_->setFrame(card);
        QRectF toolbar = bottomToolbar()->frame();
        // The toolbar touches the card without an interval, just as the sum in
        // cellHeightForTweet() adds none between them.
        toolbar.moveTop(card.bottom());
        bottomToolbar()->setFrame(toolbar);
    } else if (cellType() == CellTypeDetailHead) {
        // Moves the card down as the page grows, so it needs another layout pass once
        // webViewHeight() changes.
        QRectF page = commentContentWebView()->frame();
        page.setHeight(webViewHeight());
        commentContentWebView()->setFrame(page);
        QRectF card = bookView_->frame();
        card.moveTop(page.bottom() + 2 * i);
        bookView_->setFrame(card);
    }
}

double HomeTimelineBookCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                double cellWidth, qint32 cellType) {
    if (!tweet) {
        return 0;
    }
    const double i = QEBConstants::cellInterval();
    const double avatar = QEBConstants::avatarWidthInList();
    if (cellType == CellTypeList) {
        const double width = cellWidth - QEBConstants::contentLeftMarginInTweet() -
                             QEBConstants::contentRightMarginInTweet();
        const double text = TweetContentHeightCaculator::plainTextHeightForTweet(tweet, width);
        // Kept on the tweet for layoutSubviews(); measuring is therefore also a change to the
        // tweet.
        tweet->setOriginalTweetHeight(text);
        // Adds the parts in the order layoutSubviews() stacks them. With interval 5, avatar 40,
        // text 60, card 70 and toolbar 30 the row is 10 + 40 + 5 + 60 + 5 + 70 + 30 = 220 high.
        return 2 * i + avatar + i + text + i + TweetBookView::viewHeight() +
               QEBConstants::bottomToolbarHeightInTweet();
    }
    // A static method has no cell to ask for webViewHeight(), so the web page's height is not part
    // of this sum.
    if (cellType == CellTypeDetailHead) {
        return 2 * i + avatar + 2 * i + TweetBookView::largeViewHeight();
    }
    return 0;
}
