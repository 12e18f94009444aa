/*
 * Builds and refills a strip that holds four buttons under a thin rule as well as two labels, and
 * shows either the one set or the other. Construction creates both sets and leaves the labels
 * visible. Afterwards setCommentWithTweet() stores the post and writes its texts only into the set
 * that the mode flag selects, so the mode has to be chosen before the post is given. Taps travel
 * from a button through its tap method to the delegate, together with the stored post.
 */
#include "src/community/posts/TweetButtomToolbar.h"

#include "src/data/RXTweetInfo.h"
#include "src/ui/ButtonExtensions.h"
#include "src/ui/ChineseTextFont.h"
#include "src/ui/QEBThemeColor.h"
#include "src/util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

namespace {

constexpr char kTbFontFamily[] = "HelveticaNeue";
// Divides the strip's width and decides which button gets no divider, so it has to match the
// number of addButton() calls in the constructor.
constexpr int kTbButtonCount = 4;
constexpr qreal kTbDividerTop = 8;
constexpr qreal kTbDividerWidth = 3;
constexpr qreal kTbTopLineHeight = 3;
// The right label sits this much further left on a tablet.
constexpr qreal kTbTabletRightShift = 64;
constexpr char kTbCountFormatPhone[] = "%1 评论\u3000\u3000 %2 赞";
constexpr char kTbCountFormatPad[] = "%1 评论  |  %2 赞";

QColor tbGrey(int level) {
    return QColor(level, level, level);
}

bool tbOnPad() {
    return platform::DeviceProfile::current().isPad();
}

platform::Image tbImage(const char* name) {
    return platform::Image::named(QString::fromLatin1(name));
}

// " 12" for a count, else the button's word.
QString tbCountTitle(qint64 count, const char* word) {
    return count != 0 ? QStringLiteral(" %1").arg(count) : QString::fromUtf8(word);
}

} // namespace

TweetButtomToolbarBtn::TweetButtomToolbarBtn(const QRectF& frame)
    : platform::Button(platform::Button::Type::System, frame) {
    titleLabel()->setFont(ChineseTextFont::fontNamed(QString::fromLatin1(kTbFontFamily),
                                                     QEBConstants::avatarFontSize()));
    setTintColor(tbGrey(kGrey));
    ButtonExtensions::setBackgroundColor(*this, Qt::transparent, StateNormal);
    ButtonExtensions::setBackgroundColor(*this, tbGrey(kGrey), StateHighlighted);
    setShowsTouchWhenHighlighted(true);
}

TweetButtomToolbar::TweetButtomToolbar(const QRectF& frame)
    : platform::View(frame) {
    shareBtn_ = addButton(0, kShareImage);
    forwardBtn_ = addButton(1, kForwardImage);
    commentsBtn_ = addButton(2, kCommentsImage);
    recommendBtn_ = addButton(3, kRecommendImage);
    shareBtn_->addTarget(this, &TweetButtomToolbar::tapShareButton,
                         platform::Control::TouchUpInside);
    forwardBtn_->addTarget(this, &TweetButtomToolbar::tapForwardButton,
                           platform::Control::TouchUpInside);
    commentsBtn_->addTarget(this, &TweetButtomToolbar::tapCommentsButton,
                            platform::Control::TouchUpInside);
    recommendBtn_->addTarget(this, &TweetButtomToolbar::tapRecommendButton,
                             platform::Control::TouchUpInside);

    const QFont font = ChineseTextFont::fontNamed(QString::fromLatin1(kTbFontFamily),
                                                  QEBConstants::labelFontSize());
    for (QPointer<platform::Label>* label : {&leftLbl_, &rightLbl_}) {
        auto* created = new platform::Label();
        created->setFont(font);
        created->setTextColor(tbGrey(TweetButtomToolbarBtn::kGrey));
        created->setBackgroundColor(Qt::transparent);
        addSubview(created);
        *label = created;
    }
    leftLbl_->setTextAlignment(platform::TextAlignment::Left);
    leftLbl_->setText(QString::fromUtf8(kInitialLeftText));
    rightLbl_->setTextAlignment(platform::TextAlignment::Right);
    layoutLabels();

    // The block reads tweet_ when it runs, not now. While no post is set, the refill ends after
    // tinting the like button, which has to exist by this point.
    QEBThemeColor::qeb_updateColorWithBlock<TweetButtomToolbar>(
        this, [](TweetButtomToolbar* toolbar) { toolbar->setCommentWithTweet(toolbar->tweet_); });

    const qreal margin = QEBConstants::cellMargin();
    // Two units of the rule lie above the strip and one inside it. Sideways it overshoots by half
    // a margin at each end: a margin of 20 gives x -10 and 20 extra width.
    auto* rule =
        new platform::ImageView(QRectF(-margin / 2, -2, frame.width() + margin, kTbTopLineHeight));
    rule->setImage(tbImage(kTopLineImage));
    rule->setHidden(true);
    addSubview(rule);
    topLineView_ = rule;
}

TweetButtomToolbarBtn* TweetButtomToolbar::addButton(int index, const char* imageName) {
    const qreal width = bounds().width() / kTbButtonCount;
    const qreal height = bounds().height();
    // In a strip 320 wide and 44 high each button is 80 wide, so index 2 starts at 160; dividers
    // stand at 80, 160 and 240, each 28 high. Buttons start hidden to match the initial label
    // mode.
    auto* button = new TweetButtomToolbarBtn(QRectF(index * width, 0, width, height));
    button->setImage(tbImage(imageName));
    button->setHidden(true);
    addSubview(button);
    if (index < kTbButtonCount - 1) {
        auto* divider = new platform::ImageView(QRectF(
            (index + 1) * width, kTbDividerTop, kTbDividerWidth, height - 2 * kTbDividerTop));
        divider->setImage(tbImage(kDividerImage));
        addSubview(divider);
    }
    return button;
}

void TweetButtomToolbar::layoutLabels() {
    const QRectF box = bounds();
    const qreal half = box.width() / 2;
    leftLbl_->setFrame(QRectF(0, 0, half, box.height()));
    // In a tablet strip 600 wide this label covers 236 to 536 instead of 300 to 600, so its frame
    // overlaps the left label's by 64.
    rightLbl_->setFrame(
        QRectF(half - (tbOnPad() ? kTbTabletRightShift : 0), 0, half, box.height()));
}

void TweetButtomToolbar::boundsDidChange() {
    platform::View::boundsDidChange();
    // layoutLabels() uses both labels unchecked, so a size change that comes before the
    // constructor has made them must stop here.
    if (leftLbl_ && rightLbl_) {
        layoutLabels();
    }
}

// Switches visibility only and rewrites no text, so a post given in the other mode has to go
// through setCommentWithTweet() again after the switch.
void TweetButtomToolbar::setIsShowTweetButtomToolbarBtns(bool show) {
    isShowTweetButtomToolbarBtns_ = show;
    leftLbl_->setHidden(show);
    rightLbl_->setHidden(show);
    topLineView_->setHidden(!show);
    for (TweetButtomToolbarBtn* button :
         {shareBtn_.data(), forwardBtn_.data(), commentsBtn_.data(), recommendBtn_.data()}) {
        button->setHidden(!show);
    }
}

void TweetButtomToolbar::setCommentWithTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    tweet_ = tweet;
    const bool liked = tweet && tweet->isRecommendedByMyself();
    // Set before the null check, so a null post turns the button grey while the old texts stay.
    // The liked state is captured by value, but the theme colour is looked up each time the block
    // runs.
    QEBThemeColor::qeb_updateColorWithBlock<TweetButtomToolbarBtn>(
        recommendBtn_, [liked](TweetButtomToolbarBtn* button) {
            button->setTintColor(liked ? QEBConstants::themeMainColor()
                                       : tbGrey(TweetButtomToolbarBtn::kGrey));
        });
    if (!tweet) {
        return;
    }
    if (isShowTweetButtomToolbarBtns_) {
        shareBtn_->setTitle(QString::fromUtf8(kShareTitle));
        forwardBtn_->setTitle(QString::fromUtf8(kForwardTitle));
        commentsBtn_->setTitle(tbCountTitle(tweet->commentsNum(), kCommentsTitle));
        recommendBtn_->setTitle(tbCountTitle(tweet->recommendNum(), kRecommendTitle));
    } else {
        // Unlike the button titles, this line prints a zero as a number. With 3 comments and 5
        // likes a tablet shows "3 评论  |  5 赞".
        leftLbl_->setText(QString::fromUtf8(tbOnPad() ? kTbCountFormatPad : kTbCountFormatPhone)
                              .arg(tweet->commentsNum())
                              .arg(tweet->recommendNum()));
    }
}

// The delegate is looked up at the tap, and without one nothing happens. The post passed on is
// null if none has been given yet. The other three tap methods work alike.
void TweetButtomToolbar::tapShareButton(TweetButtomToolbarBtn* sender) {
    if (TweetButtomToolbarClickDelegate* listener = delegate_.get()) {
        listener->tweetButtomToolbarClickShareBtn(sender, tweet_);
    }
}

void TweetButtomToolbar::tapForwardButton(TweetButtomToolbarBtn* sender) {
    if (TweetButtomToolbarClickDelegate* listener = delegate_.get()) {
        listener->tweetButtomToolbarClickForwardBtn(sender, tweet_);
    }
}

void TweetButtomToolbar::tapCommentsButton(TweetButtomToolbarBtn* sender) {
    if (TweetButtomToolbarClickDelegate* listener = delegate_.get()) {
        listener->tweetButtomToolbarClickCommentsBtn(sender, tweet_);
    }
}

void TweetButtomToolbar::tapRecommendButton(TweetButtomToolbarBtn* sender) {
    if (TweetButtomToolbarClickDelegate* listener = delegate_.get()) {
        listener->tweetButtomToolbarClickRecommendBtn(sender, tweet_);
    }
}
