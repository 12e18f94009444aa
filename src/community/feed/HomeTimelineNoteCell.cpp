/*
 * Builds, fills and measures the timeline row for a note or an underline, as a list row or as the
 * head of a post's page. cellHeightForTweet measures the text of a list row and stores the height
 * on the tweet; layoutSubviews later reads it back to place the note line, and both ask
 * BookDigestView::heightForText for the passage. setTweet hands the post to the base class, then
 * updateCell fills the views from tweet(). The constructor makes different views for the two
 * forms, so later methods branch on cellType() or test the pointers.
 */
#include "src/community/feed/HomeTimelineNoteCell.h"

#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/BookDigestView.h"
#include "src/community/posts/TweetBookView.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"

namespace {

int noteLineCap() {
    return int(QEBConstants::numOfLineInTimeline());
}

// The values of RXTweetInfo::type() this cell tells apart: a note fills both text views, an
// underline only the digest view.
constexpr qint32 kNoteType = 3;
constexpr qint32 kUnderlineType = 4;

} // namespace

HomeTimelineNoteCell::HomeTimelineNoteCell(double width, const QString& identifier, qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double i = QEBConstants::cellInterval();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    const QRectF avatar = userAvatarBtn()->frame();
    if (cellType == CellTypeList) {
        const double left = userNameLinkBtn()->frame().left();
        auto* label = new platform::RichTextLabel(
            QRectF(left, avatar.bottom() + i, mainWidth(), lineHeight * noteLineCap()));
        label->setBackgroundColor(Qt::transparent);
        setupKryAttrLbl(*label);
        contentView()->addSubview(label);
        noteContentView_ = label;
        // Starts with no height because the passage is unknown until a tweet arrives;
        // layoutSubviews gives it the measured height and moves the card and toolbar below it.
        auto* digest = new BookDigestView(QRectF(left, label->frame().bottom(), mainWidth(), 0),
                                          QEBConstants::avatarFontSize(), noteLineCap());
        contentView()->addSubview(digest);
        digestView_ = digest;
        auto* card = new TweetBookView(
            QRectF(left, digest->frame().bottom() + i, mainWidth(), TweetBookView::viewHeight()),
            TweetBookView::TypeSmall);
        contentView()->addSubview(card);
        bookView_ = card;
    } else if (cellType == CellTypeDetailHead) {
        const double margin = QEBConstants::cellMargin();
        // Must come before the frames below, which read mainWidth(). A width of 320 with a margin
        // of 10 gives 300.
        setMainWidth(width - 2 * margin);
        commentContentWebView()->setFrame(QRectF(margin, avatar.bottom() + i, mainWidth(), i));
        bookView_ = addLargeBookCard(margin, commentContentWebView()->frame().bottom() + i);
    }
}

HomeTimelineNoteCell::~HomeTimelineNoteCell() = default;

BookDigestView* HomeTimelineNoteCell::digestView() const {
    return static_cast<BookDigestView*>(digestView_.data());
}

QString HomeTimelineNoteCell::passageForTweet(const RXTweetInfo& tweet) {
    const auto note = tweet.noteItem();
    if (!note) {
        return {};
    }
    if (tweet.type() == kNoteType) {
        return note->digest();
    }
    if (tweet.type() == kUnderlineType) {
        return QString::fromUtf8(kPrefixUnderline) + note->digest();
    }
    return {};
}

void HomeTimelineNoteCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // The base must take the tweet first, because updateCell reads it back through tweet(). A null
    // tweet is dropped above, so the cell keeps the one it had.
    HomeTimelineCell::setTweet(tweet);
    updateCell();
}

void HomeTimelineNoteCell::updateCell() {
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    if (shown->isDeleted()) {
        if (noteContentView_) {
            resetText(QString::fromUtf8(TweetContentHeightCaculator::kDeletedText),
                      *noteContentView_);
        }
        return;
    }
    const auto note = shown->noteItem();
    // The note label and the digest view exist only in the list form, so the pointer tests let one
    // method serve both forms.
    if (note && shown->type() == kNoteType && noteContentView_) {
        resetText(QString::fromUtf8(kPrefixNote) + note->noteContent(), *noteContentView_);
    }
    if (digestView()) {
        digestView()->resetText(passageForTweet(*shown));
    }
    bookView_->setBook(shown->book());
    setNeedsLayout();
}

void HomeTimelineNoteCell::resetText(const QString& text, platform::RichTextLabel& label) {
    // The text goes in first, since the fit that follows works on what the label holds.
    HomeTimelineCell::resetText(text, label);
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(mainWidth(), noteLineCap() * QEBConstants::timelineFontLineHeight()),
        noteLineCap());
}

void HomeTimelineNoteCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    const double i = QEBConstants::cellInterval();
    if (cellType() == CellTypeList) {
        // An underline has no words of the reader, so its line is hidden at height 0 and the
        // digest moves up into its place. A deleted one is excepted because the label then carries
        // the notice.
        const bool underline = shown->type() == kUnderlineType && !shown->isDeleted();
        QRectF line(userNameLinkBtn()->frame().left(), userAvatarBtn()->frame().bottom() + i,
                    mainWidth(), underline ? 0 : shown->originalTweetHeight());
        noteContentView_->setFrame(line);
        noteContentView_->setHidden(underline);
        const double passage = BookDigestView::heightForText(
            passageForTweet(*shown), mainWidth(), QEBConstants::avatarFontSize(), noteLineCap());
        // Each view hangs from the one above. With an interval of 10, an avatar bottom of 60, a
        // note of 40 and a passage of 30, the line runs from 70 to 110, the digest from 110 to
        // 140, and the card starts at 150.
        digestView_->setFrame(QRectF(line.left(), line.bottom(), mainWidth(), passage));
        QRectF card = bookView_->frame();
        card.moveTop(digestView_->frame().bottom() + i);
        bookView_->setFrame(card);
        QRectF toolbar = bottomToolbar()->frame();
        toolbar.moveTop(card.bottom());
        bottomToolbar()->setFrame(toolbar);
    } else if (cellType() == CellTypeDetailHead) {
        QRectF page = commentContentWebView()->frame();
        // The constructor made this frame one interval tall; the body's own height comes from
        // webViewHeight(), so the card has to be moved after it.
        page.setHeight(webViewHeight());
        page.moveTop(userAvatarBtn()->frame().bottom() + (shown->type() == kNoteType ? 2 * i : i));
        commentContentWebView()->setFrame(page);
        QRectF card = bookView_->frame();
        card.moveTop(page.bottom() + i);
        bookView_->setFrame(card);
    }
}

double HomeTimelineNoteCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                double cellWidth, qint32 cellType) {
    if (!tweet) {
        return 0;
    }
    const double i = QEBConstants::cellInterval();
    const double avatar = QEBConstants::avatarWidthInList();
    if (cellType == CellTypeList) {
        // Has to agree with the list form's mainWidth(), or text would wrap differently here than
        // in the row.
        const double width = cellWidth - QEBConstants::contentLeftMarginInTweet() -
                             QEBConstants::contentRightMarginInTweet();
        const double text = TweetContentHeightCaculator::plainTextHeightForTweet(tweet, width);
        // layoutSubviews sizes the note line from this value, so a tweet must be measured before
        // its row is laid out.
        tweet->setOriginalTweetHeight(text);
        const double passage = BookDigestView::heightForText(
            passageForTweet(*tweet), width, QEBConstants::avatarFontSize(), noteLineCap());
        return 2 * i + avatar + i + text + passage + i + TweetBookView::viewHeight() +
               QEBConstants::bottomToolbarHeightInTweet();
    }
    if (cellType == CellTypeDetailHead) {
        // Comes to 3 * i + avatar + card for a note and 2 * i + avatar + card for other types;
        // webViewHeight() is not part of the sum.
        return 2 * i + avatar + (tweet->type() == kNoteType ? 2 * i : i) - i +
               TweetBookView::largeViewHeight();
    }
    return 0;
}
