/*
 * Lays out and fills a review row in two columns: cover and title on the left, reviewer, rule,
 * stars, time and text on the right. The constructor moves the avatar and name the base class
 * placed and derives each new frame from those before it, so the order of its steps matters.
 * setTweet() stores the review in the base class and updateCell() then copies it into the views.
 * Layout hangs the toolbar under the book title, which fits the fixed row height because nothing
 * there depends on the review's length.
 */
#include "src/community/feed/HomeTimeLineSquareCell.h"

#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookModel.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/BookCover.h"
#include "src/ui/BookCoverButton.h"
#include "src/ui/RXDisabledRateView.h"
#include "src/util/DateUtil.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"

#include <QtCore/QUrl>

namespace {

constexpr double kSqTimeWidth = 90;
constexpr double kSqDividerHeight = 3;
constexpr int kSqTitleGrey = 51;
constexpr int kSqRateGrey = 115;
// A date text "yyyy-MM-dd": three parts, of which the first five characters are the year.
constexpr QChar kSqDateSeparator = u'-';
constexpr int kSqDateParts = 3;
constexpr qsizetype kSqYearLength = 5;

platform::Image sqImage(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

} // namespace

QSizeF HomeTimeLineSquareCell::coverSize() {
    return platform::DeviceProfile::current().isPad() ? QSizeF(135, 186) : QSizeF(90, 124);
}

// "2015-03-08" splits into three parts and is 10 characters long, so it becomes "03-08". "1-2-3"
// also has three parts but is just 5 long, and is returned whole, as is a text without two
// separators.
QString HomeTimeLineSquareCell::squareTimeText(const QString& formatted) {
    if (formatted.split(kSqDateSeparator).size() == kSqDateParts &&
        formatted.size() > kSqYearLength) {
        return formatted.mid(kSqYearLength);
    }
    return formatted;
}

HomeTimeLineSquareCell::HomeTimeLineSquareCell(double width, const QString& identifier,
                                               qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double m = QEBConstants::cellMargin();
    setMainWidth(width - 2 * m);
    // Other types stop here with the view pointers still null, which is why updateCell() and
    // layoutSubviews() test one of them before going on.
    if (cellType != CellTypeList) {
        return;
    }
    const double i = QEBConstants::cellInterval();
    const double f = QEBConstants::avatarFontSize();
    const double lineHeight = QEBConstants::timelineFontLineHeight();

    UserAvatarBtn* avatar = userAvatarBtn();
    const QSizeF cover = coverSize();
    auto* coverButton = new BookCoverButton(QRectF(QPointF(m, avatar->frame().top()), cover));
    coverButton->setCropRateOfLR(kCoverCropRate);
    coverButton->setUserInteractionEnabled(false);
    contentView()->addSubview(coverButton);
    coverView_ = coverButton;
    const QRectF coverFrame = coverButton->frame();

    // frame() is copied, changed and set back. The avatar and then the name move right to make
    // room for the cover, and both keep their size and top.
    QRectF avatarFrame = avatar->frame();
    avatarFrame.moveLeft(coverFrame.right() + 2 * i);
    avatar->setFrame(avatarFrame);
    UserNameLinkBtn* name = userNameLinkBtn();
    QRectF nameFrame = name->frame();
    nameFrame.moveLeft(avatarFrame.right() + m);
    name->setFrame(nameFrame);

    auto* title =
        new platform::Label(QRectF(coverFrame.left(), coverFrame.bottom() + i, coverFrame.width(),
                                   QEBConstants::labelFontLineHeight()));
    title->setTextAlignment(platform::TextAlignment::Center);
    title->setTextColor(QColor(kSqTitleGrey, kSqTitleGrey, kSqTitleGrey));
    title->setFont(platform::systemFont(f));
    title->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(title);
    bookTitle_ = title;

    // Ends at the right content margin and is centred on the name's line: with a name 20 high and
    // an icon 12 high it starts 4 below the name's top.
    auto* kind = new platform::ImageView(
        QRectF(width - QEBConstants::contentRightMarginInTweet() - kKindImageWidth,
               nameFrame.top() + (nameFrame.height() - f) / 2, kKindImageWidth, f));
    kind->setImage(sqImage(kKindImage));
    contentView()->addSubview(kind);
    tweetType_ = kind;

    // The width is what remains after the cover, the gap and both margins, so the rule ends one
    // margin from the row's edge. With a row of 320, margin 10, interval 5 and cover 90, it starts
    // at 110, is 200 wide and ends at 310.
    auto* rule =
        new platform::ImageView(QRectF(coverFrame.right() + 2 * i, avatarFrame.bottom() + i,
                                       width - m - cover.width() - 2 * i - m, kSqDividerHeight));
    rule->setImage(sqImage(TweetButtomToolbar::kTopLineImage));
    contentView()->addSubview(rule);
    topLineView_ = rule;
    const QRectF ruleFrame = rule->frame();

    auto* rate = HomeTimelineRateCell::makeRateLabel(
        QRectF(ruleFrame.left(), ruleFrame.bottom() + i, HomeTimelineRateCell::rateLabelWidth(),
               lineHeight),
        f, kSqRateGrey);
    contentView()->addSubview(rate);
    ratelabel_ = rate;
    const QRectF rateFrame = rate->frame();

    platform::Label* time = timeLbl();
    // Aligned to the rule's right end. It has to be placed before the stars, which take the width
    // left between the rate label and this one.
    time->setFrame(
        QRectF(ruleFrame.right() - kSqTimeWidth, rateFrame.top(), kSqTimeWidth, lineHeight));
    time->setFont(platform::fontWithSize(QFont(QStringLiteral("HelveticaNeue")), f));

    auto* stars = new RXDisabledRateView(
        QRectF(rateFrame.right(), rateFrame.top() + i,
               ruleFrame.width() - rateFrame.width() - time->frame().width(), lineHeight));
    stars->setBackgroundColor(Qt::transparent);
    contentView()->addSubview(stars);
    rateView_ = stars;

    auto* review = new platform::RichTextLabel(QRectF(
        rateFrame.left(), rateFrame.bottom() + i, ruleFrame.width(), lineHeight * kReviewLines));
    review->setBackgroundColor(Qt::transparent);
    // Has to run before the line limit is set, or its own limit would replace the three lines.
    setupKryAttrLbl(*review);
    // The standard look allows four lines; a fourth would run into the toolbar.
    review->setNumberOfLines(kReviewLines);
    contentView()->addSubview(review);
    reviewView_ = review;
}

HomeTimeLineSquareCell::~HomeTimeLineSquareCell() = default;

void HomeTimeLineSquareCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // The base class has to take the tweet first, because updateCell() reads it back through
    // tweet().
    HomeTimelineCell::setTweet(tweet);
    updateCell();
}

void HomeTimeLineSquareCell::updateCell() {
    const auto& shown = tweet();
    if (!shown || !reviewView_) {
        return;
    }
    // Set ahead of the deleted check, so a deleted review still shows its time.
    timeLbl()->setText(squareTimeText(DateUtil::getFommatedDateString(shown->createDt())));
    UserNameLinkBtn* name = userNameLinkBtn();
    QRectF nameFrame = name->frame();
    // The name starts one margin right of the avatar; subtracting that margin again makes it end
    // exactly at the kind icon's left edge, so a long name can't run under the icon.
    nameFrame.setWidth(tweetType_->frame().left() - userAvatarBtn()->frame().right() -
                       QEBConstants::cellMargin());
    name->setFrame(nameFrame);
    if (shown->isDeleted()) {
        resetText(QString::fromUtf8(TweetContentHeightCaculator::kDeletedText), *reviewView_);
        return;
    }
    rateView_->setRate(shown->rating());
    const std::shared_ptr<BookModel>& book = shown->book();
    if (book && !book->coverURL().isEmpty()) {
        coverView_->setImageWithURLPlaceholderImage(QUrl(book->coverURL()),
                                                    sqImage(TweetBookView::kPlaceholderCover));
    } else if (book) {
        // No address: a picture still loading for an earlier review must not land here.
        coverView_->setImageWithURLPlaceholderImage(
            QUrl(), BookCover::imageWithBookNameAndSize(book->title(), coverView_->frame().size()));
    }
    if (book) {
        bookTitle_->setText(book->title());
    }
    // The comment arrives as HTML, so it is reduced to plain text before the prefix goes in front.
    resetText(QString::fromUtf8(kPrefixReview) +
                  HTMLPlainText::plainTextFromHTML(shown->commentContent()),
              *reviewView_);
    setNeedsLayout();
}

void HomeTimeLineSquareCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    if (!bookTitle_) {
        return;
    }
    // Runs after the base layout, so this position is the one that lasts. The title is the lowest
    // view of the left column, and the toolbar goes one interval below it.
    QRectF toolbar = bottomToolbar()->frame();
    toolbar.moveTop(bookTitle_->frame().bottom() + QEBConstants::cellInterval());
    bottomToolbar()->setFrame(toolbar);
}

// Follows the left column from top to bottom and uses neither parameter. On a phone, with interval
// 5, avatar font size 12 and a toolbar of 30, it gives 10 + 124 + 5 + 12 + 5 + 30 = 186.
double HomeTimeLineSquareCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>&, double) {
    const double i = QEBConstants::cellInterval();
    return 2 * i + coverSize().height() + i + QEBConstants::avatarFontSize() + i +
           QEBConstants::bottomToolbarHeightInTweet();
}
