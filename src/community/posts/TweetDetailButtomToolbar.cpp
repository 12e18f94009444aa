/*
 * Lays out three equal columns, two plain buttons and a two-state favourite button, from the frame
 * given at construction; a later resize does not move them here. setTweet() stores the post and
 * copies its state onto the buttons. Taps reach the delegate without arguments, so an owner that
 * needs the post reads it from tweet().
 */
#include "src/community/posts/TweetDetailButtomToolbar.h"

#include "src/community/posts/TweetButtomToolbar.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/DuoStateButton.h"

#include "platform/views/Image.h"
#include "platform/views/ImageView.h"

namespace {

QColor dbGrey(int level) {
    return QColor(level, level, level);
}

} // namespace

TweetDetailButtomToolbar::TweetDetailButtomToolbar(const QRectF& frame)
    : platform::View(frame) {
    const qreal third = frame.width() / 3;
    const qreal height = frame.height();

    // Sits just above the bar's own bounds, from -0.5 to 0, so it takes no height from the
    // buttons.
    auto* line = new platform::View(QRectF(0, -kHairline, frame.width(), kHairline));
    line->setBackgroundColor(dbGrey(kLineGrey));
    addSubview(line);
    topLineView_ = line;

    auto* forward = new TweetButtomToolbarBtn(QRectF(0, 0, third, height));
    forward->setImage(platform::Image::named(QString::fromLatin1(kForwardImage)));
    forward->addTarget(this, &TweetDetailButtomToolbar::tapForwardButton,
                       platform::Control::TouchUpInside);
    addSubview(forward);
    forwardBtn_ = forward;
    // QRectF::right() is x plus width, so in a bar 375 wide the dividers start at 125 and 250,
    // where the next button begins.
    addDivider(forward->frame().right(), height);

    auto* comments = new TweetButtomToolbarBtn(QRectF(forward->frame().right(), 0, third, height));
    comments->setImage(platform::Image::named(QString::fromLatin1(kCommentsImage)));
    comments->addTarget(this, &TweetDetailButtomToolbar::tapCommentsButton,
                        platform::Control::TouchUpInside);
    addSubview(comments);
    commentsBtn_ = comments;
    addDivider(comments->frame().right(), height);

    auto favourite = DuoStateButton::buttonWithOffStateImageOnStateImage(
        QString::fromLatin1(kFavOffImage), QString::fromLatin1(kFavOnImage));
    favourite->setFrame(QRectF(comments->frame().right(), 0, third, height));
    favourite->addTarget(this, &TweetDetailButtomToolbar::tapFavButton,
                         platform::Control::TouchUpInside);
    // The plain pointer has to be taken before release(), which empties the smart pointer and ends
    // its ownership of the button.
    favdBtn_ = favourite.get();
    addSubview(favourite.release());

    setBackgroundColor(dbGrey(kBackgroundGrey));
}

TweetDetailButtomToolbar::~TweetDetailButtomToolbar() = default;

void TweetDetailButtomToolbar::addDivider(qreal left, qreal height) {
    auto* divider =
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kDividerImage)));
    divider->setFrame(QRectF(left, kDividerTop, kDividerWidth, height - 2 * kDividerTop));
    addSubview(divider);
}

void TweetDetailButtomToolbar::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    tweet_ = tweet;
    if (!tweet) {
        return;
    }
    favdBtn_->setIsOnState(tweet->isFavByMyself());
    forwardBtn_->setTitle(QString::fromUtf8(kForwardTitle));
    updateCommentsCount(tweet->commentsNum());
}

// Also callable alone to show a new count. The stored post is not changed, so the next setTweet()
// writes that post's own count over it.
void TweetDetailButtomToolbar::updateCommentsCount(qint64 count) {
    commentsBtn_->setTitle(count == 0 ? QString::fromUtf8(kCommentsTitle)
                                      : QString::fromLatin1(kCountFormat).arg(count));
}

void TweetDetailButtomToolbar::tapForwardButton() {
    if (TweetDetailButtomDelegate* const target = delegate()) {
        target->tweetDetailButtomClickForwardBtn();
    }
}

void TweetDetailButtomToolbar::tapCommentsButton() {
    if (TweetDetailButtomDelegate* const target = delegate()) {
        target->tweetDetailButtomClickCommentsBtn();
    }
}

// Only reports the tap; the on or off state is set from the post in setTweet().
void TweetDetailButtomToolbar::tapFavButton() {
    if (TweetDetailButtomDelegate* const target = delegate()) {
        target->tweetDetailButtomClickFavBtn();
    }
}
