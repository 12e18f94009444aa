/*
 * Builds, fills and measures the timeline row for a rated review. In the list form a grey box
 * under the book card holds the rating label, the stars and the review text; in the head form the
 * box holds only label and stars, above a web view and the large card. cellHeightForTweet stores
 * the measured text height on the tweet, and layoutSubviews uses it to size the review, then the
 * box, and then to place the toolbar. setTweet passes the post to the base class before updateCell
 * reads it back through tweet().
 */
#include "src/community/feed/HomeTimelineRateCell.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/ChineseTextFont.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"
#include "platform/core/DeviceProfile.h"
#include "platform/views/Label.h"

namespace {

int rateLineCap() {
    return int(QEBConstants::numOfLineInTimeline());
}

} // namespace

platform::Label* HomeTimelineRateCell::makeRateLabel(const QRectF& frame, double fontSize,
                                                     int grey) {
    // The label is returned without a superview, so the caller has to add it to one. `grey` fills
    // all three colour channels: the head form passes 51 for dark text, the list form 115 for
    // lighter text.
    auto* label = new platform::Label(frame);
    label->setBackgroundColor(Qt::transparent);
    label->setTextAlignment(platform::TextAlignment::Left);
    label->setFont(ChineseTextFont::fontNamed(QStringLiteral("HelveticaNeue"), fontSize));
    label->setTextColor(QColor(grey, grey, grey));
    label->setText(QString::fromUtf8(kRateLabel));
    return label;
}

double HomeTimelineRateCell::rateLabelWidth() {
    return platform::DeviceProfile::current().isPad() ? 60 : 50;
}

HomeTimelineRateCell::HomeTimelineRateCell(double width, const QString& identifier, qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double i = QEBConstants::cellInterval();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    const double r = rateLabelWidth();
    const QRectF avatar = userAvatarBtn()->frame();
    if (cellType == CellTypeList) {
        const double left = userNameLinkBtn()->frame().left();
        // The card starts 2 * i left of the name, and the extra 2 * i of width keeps its right
        // edge at left + mainWidth(), level with the box below.
        auto* card = new TweetBookView(QRectF(left - 2 * i, avatar.bottom() - i,
                                              mainWidth() + 2 * i, TweetBookView::viewHeight()),
                                       TweetBookView::TypeSmall);
        // moveRight shifts the button without resizing it. The button's frame is in the card's own
        // coordinates, so the target is the card's width and not the right edge of the card's
        // frame.
        QRectF shelf = card->addToBookShlefBtn()->frame();
        shelf.moveRight(card->frame().width());
        card->addToBookShlefBtn()->setFrame(shelf);
        contentView()->addSubview(card);
        bookView_ = card;
        // The label, stars and review frames are in the coordinates of the box, which is only made
        // after them.
        ratelabel_ =
            makeRateLabel(QRectF(2 * i, i, r, lineHeight), QEBConstants::avatarFontSize(), 115);
        const QRectF label = ratelabel_->frame();
        auto* stars = new RXDisabledRateView(
            QRectF(label.right(), label.top() + i,
                   mainWidth() - r - 2 * QEBConstants::contentRightMarginInTweet(), lineHeight));
        stars->setBackgroundColor(Qt::transparent);
        rateView_ = stars;
        // The 4 * i is the 2 * i inset on both sides. resetText and cellHeightForTweet subtract
        // the same amount, so the three must change together.
        auto* review = new platform::RichTextLabel(QRectF(
            label.left(), label.bottom() + i, mainWidth() - 4 * i, lineHeight * rateLineCap()));
        review->setBackgroundColor(Qt::transparent);
        setupKryAttrLbl(*review);
        reviewView_ = review;
        // The height stays 0 until layoutSubviews adds up the rating row and the review.
        auto* box = new platform::View(QRectF(left, card->frame().bottom(), mainWidth(), 0));
        box->setBackgroundColor(QColor(242, 242, 242));
        box->addSubview(ratelabel_);
        box->addSubview(stars);
        box->addSubview(review);
        contentView()->addSubview(box);
        rateAndReviewContainer_ = box;
    } else if (cellType == CellTypeDetailHead) {
        const double margin = QEBConstants::cellMargin();
        // Sets the width that the box, the stars and the web view below read through mainWidth(),
        // so it has to come first.
        setMainWidth(width - 2 * margin);
        auto* box =
            new platform::View(QRectF(margin, avatar.bottom() + 2 * i, mainWidth(), lineHeight));
        contentView()->addSubview(box);
        rateAndReviewContainer_ = box;
        ratelabel_ =
            makeRateLabel(QRectF(0, 0, r, lineHeight), QEBConstants::timelineFontSize(), 51);
        box->addSubview(ratelabel_);
        const QRectF label = ratelabel_->frame();
        auto* stars = new RXDisabledRateView(
            QRectF(label.right(), label.top() + i,
                   mainWidth() - r - 2 * QEBConstants::contentRightMarginInTweet(), lineHeight));
        stars->setBackgroundColor(Qt::transparent);
        box->addSubview(stars);
        rateView_ = stars;
        commentContentWebView()->setFrame(
            QRectF(margin, box->frame().bottom() + 2 * i, mainWidth(), i));
        bookView_ = addLargeBookCard(margin, commentContentWebView()->frame().bottom() + 2 * i);
    }
}

HomeTimelineRateCell::~HomeTimelineRateCell() = default;

void HomeTimelineRateCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        // A null tweet is ignored, and the row goes on showing the post it had.
        return;
    }
    HomeTimelineCell::setTweet(tweet);
    updateCell();
}

void HomeTimelineRateCell::updateCell() {
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    if (shown->isDeleted()) {
        if (reviewView_) {
            resetText(QString::fromUtf8(TweetContentHeightCaculator::kDeletedText), *reviewView_);
        }
        return;
    }
    if (reviewView_) {
        // The body is HTML and the label is given plain text, so the markup is taken out before
        // the prefix goes in front.
        resetText(QString::fromUtf8(kPrefixReview) +
                      HTMLPlainText::plainTextFromHTML(shown->bodyContentText()),
                  *reviewView_);
    }
    if (rateView_) {
        rateView_->setRate(shown->rating());
    }
    if (bookView_) {
        bookView_->setBook(shown->book());
    }
    // The frames depend on the text height stored on the tweet, so a new post needs a new layout
    // pass.
    setNeedsLayout();
}

void HomeTimelineRateCell::resetText(const QString& text, platform::RichTextLabel& label) {
    // The base sets the text first; the fit then limits the label to the review column's width and
    // at most rateLineCap() lines.
    HomeTimelineCell::resetText(text, label);
    const double i = QEBConstants::cellInterval();
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(mainWidth() - 4 * i, rateLineCap() * QEBConstants::timelineFontLineHeight()),
        rateLineCap());
}

void HomeTimelineRateCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    const double i = QEBConstants::cellInterval();
    if (cellType() == CellTypeList) {
        QRectF review = reviewView_->frame();
        // The height was stored by cellHeightForTweet. Without a tweet the review shrinks to 0 and
        // the box keeps just its rating row and spacing.
        review.setHeight(tweet() ? tweet()->originalTweetHeight() : 0);
        reviewView_->setFrame(review);
        QRectF box = rateAndReviewContainer_->frame();
        // Needs the review's new height, and the toolbar in turn needs the box's. With an interval
        // of 10, a label of 20 and a review of 60, the box is 10 + 20 + 10 + 60 + 10 = 110 high.
        box.setHeight(i + ratelabel_->frame().height() + i + review.height() + i);
        rateAndReviewContainer_->setFrame(box);
        QRectF toolbar = bottomToolbar()->frame();
        toolbar.moveTop(box.bottom());
        bottomToolbar()->setFrame(toolbar);
    } else if (cellType() == CellTypeDetailHead) {
        QRectF page = commentContentWebView()->frame();
        // The rating box above keeps its frame from the constructor; only the body's height
        // varies, and the card follows it.
        page.setHeight(webViewHeight());
        commentContentWebView()->setFrame(page);
        QRectF card = bookView_->frame();
        card.moveTop(page.bottom() + 2 * i);
        bookView_->setFrame(card);
    }
}

double HomeTimelineRateCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                double cellWidth, qint32 cellType) {
    if (!tweet) {
        return 0;
    }
    const double i = QEBConstants::cellInterval();
    const double avatar = QEBConstants::avatarWidthInList();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    if (cellType == CellTypeList) {
        const double width = cellWidth - QEBConstants::contentLeftMarginInTweet() -
                             QEBConstants::contentRightMarginInTweet() - 4 * i;
        const double text = TweetContentHeightCaculator::plainTextHeightForTweet(tweet, width);
        tweet->setOriginalTweetHeight(text);
        // If the avatar starts 2 * i down, the card takes back one interval by overlapping its
        // bottom and the box adds three, which nets to 4 * i. lineHeight is the rating label's
        // row.
        return text + avatar + TweetBookView::viewHeight() + lineHeight + 4 * i +
               QEBConstants::bottomToolbarHeightInTweet();
    }
    if (cellType == CellTypeDetailHead) {
        return 6 * i + avatar + lineHeight + TweetBookView::largeViewHeight();
    }
    return 0;
}
