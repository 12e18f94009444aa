/*
 * Builds the row of a reply: the commenter's text, a label in the list and the base's web page in
 * the head, above a grey box that quotes the commented post. setTweet() fills texts and users,
 * updateCell() the quoted views for the post's kind, and layoutSubviews() then places or hides
 * them. Positions come from quotedBoxForTweet(), which needs no views; cellHeightForTweet() calls
 * it too, so both must pass equal widths and heights or the row and its content drift apart. The
 * cell also supplies the photo strip's tiles and handles taps on them.
 */
#include "src/community/feed/HomeTimelineCommentCell.h"

#include "src/community/feed/DynamicPhotoCell.h"
#include "src/community/feed/HomeTimelineRateCell.h"
#include "src/community/posts/TweetButtomToolbar.h"
#include "src/community/posts/TweetContentHeightCaculator.h"
#include "src/data/BookNoteItem.h"
#include "src/data/RXTweetInfo.h"
#include "src/data/RXUser.h"
#include "src/ui/RichTextLabelHelper.h"
#include "src/util/HTMLPlainText.h"
#include "src/util/QEBConstants.h"

#include "platform/components/WebView.h"
#include "platform/views/Image.h"

namespace {

constexpr int kCommentPhotosPerRow = 3;

// The same cap goes into the digest view, the label sizing and the measuring of passages, so what
// is measured and what is drawn stop at the same line.
int commentLineCap() {
    return int(QEBConstants::numOfLineInTimeline());
}

QColor commentGrey(int level) {
    return QColor(level, level, level);
}

// Puts `view` at `piece` across the box's inner width, hidden when the kind does not show it.
void commentPlacePiece(platform::View* view, const HomeTimelineCommentCell::Piece& piece,
                       double left, double width) {
    view->setHidden(!piece.shown);
    view->setFrame(QRectF(left, piece.top, width, piece.height));
}

} // namespace

// Most tops and heights set here are provisional, since they depend on the entry; layoutSubviews()
// gives the final ones. What counts is the order: the main width is settled first, because the box
// and its contents are sized from it.
HomeTimelineCommentCell::HomeTimelineCommentCell(double width, const QString& identifier,
                                                 qint32 cellType)
    : HomeTimelineCell(width, identifier, cellType) {
    const double i = QEBConstants::cellInterval();
    const double m = QEBConstants::cellMargin();
    const double a = QEBConstants::avatarWidthInList();
    const double lineHeight = QEBConstants::timelineFontLineHeight();
    const double fontSize = QEBConstants::avatarFontSize();
    const QRectF avatar = userAvatarBtn()->frame();
    auto* box = new platform::View();
    if (cellType == CellTypeList) {
        // The list text starts under the name, not under the avatar, and uses the main width the
        // base worked out from the content margins.
        const double left = userNameLinkBtn()->frame().left();
        auto* line = new platform::RichTextLabel(
            QRectF(left, avatar.bottom() + i, mainWidth(), lineHeight * commentLineCap()));
        line->setBackgroundColor(Qt::transparent);
        setupKryAttrLbl(*line);
        contentView()->addSubview(line);
        commentContentView_ = line;
        box->setFrame(QRectF(left, line->frame().bottom(), mainWidth(), 0));
        box->setBackgroundColor(commentGrey(kListBoxGrey));
    } else {
        // The head runs across the page less one margin on each side. This has to come before
        // `inner` is computed below, and cellHeightForTweet() repeats the result as cellWidth - 4
        // * m.
        setMainWidth(width - 2 * m);
        commentContentWebView()->setFrame(QRectF(m, avatar.bottom() + 2 * i, width - 2 * m, i));
        box->setFrame(QRectF(m, commentContentWebView()->frame().bottom() + 2 * i, mainWidth(), 0));
        box->setBackgroundColor(commentGrey(kHeadBoxGrey));
    }
    contentView()->addSubview(box);
    commentedViewContainer_ = box;

    // Width of the box less a margin on each side; the quoted text, passage, stars, card and photo
    // strip share it and start at x = m.
    const double inner = mainWidth() - 2 * m;
    auto* quotedAvatar = new UserAvatarBtn(QRectF(m, m, a, a));
    // Both quoted controls share the handler of the commenter's avatar and name;
    // onUserBtnPressed() tells them apart by the sender.
    quotedAvatar->addTarget(this, &HomeTimelineCommentCell::onUserBtnPressed,
                            platform::Control::TouchUpInside);
    box->addSubview(quotedAvatar);
    commentedUserAvatarBtn_ = quotedAvatar;
    // The name starts at 2 * m + a, so this width ends it kQuotedNameReserve short of the box's
    // inner right edge. Vertically it is centred on the avatar.
    auto* quotedName =
        new UserNameLinkBtn(QRectF(m + a + m, m + (a - lineHeight) / 2,
                                   mainWidth() - 3 * m - a - kQuotedNameReserve, lineHeight));
    quotedName->addTarget(this, &HomeTimelineCommentCell::onUserBtnPressed,
                          platform::Control::TouchUpInside);
    box->addSubview(quotedName);
    commentedUserNameLinkBtn_ = quotedName;

    auto* quoted = new platform::RichTextLabel(QRectF(m, 0, inner, lineHeight * commentLineCap()));
    quoted->setBackgroundColor(Qt::transparent);
    setupKryAttrLbl(*quoted);
    box->addSubview(quoted);
    commentedContentView_ = quoted;

    auto* digest = new BookDigestView(QRectF(m, 0, inner, 0), fontSize, commentLineCap());
    box->addSubview(digest);
    commentedDigestView_ = digest;

    // Label and stars sit in one container, so layout can move or hide the rating as a single
    // piece.
    auto* rate = new platform::View(QRectF(m, 0, inner, lineHeight));
    rate->setBackgroundColor(Qt::transparent);
    const double labelWidth = HomeTimelineRateCell::rateLabelWidth();
    commentedRatelabel_ = HomeTimelineRateCell::makeRateLabel(QRectF(0, 0, labelWidth, lineHeight),
                                                              fontSize, kRateLabelGrey);
    rate->addSubview(commentedRatelabel_);
    auto* stars = new RXDisabledRateView(QRectF(labelWidth, i, inner - labelWidth, lineHeight));
    stars->setBackgroundColor(Qt::transparent);
    rate->addSubview(stars);
    commentedRateView_ = stars;
    box->addSubview(rate);
    commentedRateContainer_ = rate;

    TweetBookView* card = nullptr;
    // The list card gets no action of its own; in the head a tap on the card reports its book to
    // the delegate.
    if (cellType == CellTypeList) {
        card = new TweetBookView(QRectF(m, 0, inner, TweetBookView::viewHeight()),
                                 TweetBookView::TypeSmall);
    } else {
        card = new TweetBookView(QRectF(m, 0, inner, TweetBookView::largeViewHeight()),
                                 TweetBookView::TypeLarge);
        card->addTargetAndAction(this,
                                 [this](TweetBookView* sender) { onBookLinkBtnPressed(sender); });
    }
    box->addSubview(card);
    commentedBookView_ = card;

    // Computed before the strip is made, as it serves as both strip height and tile side.
    // cellForItem() later asks for photos of this size.
    dynamicPhotoCellHeight_ = photoSideInWidth(inner);
    auto* strip = DynamicPhotoCell::photoRow(QRectF(m, 0, inner, dynamicPhotoCellHeight_),
                                             dynamicPhotoCellHeight_, 2 * i, this);
    box->addSubview(strip);
    photoCollectionView_ = strip;
}

HomeTimelineCommentCell::~HomeTimelineCommentCell() {
    // The strip can outlive this body, as views are torn down later with the base class. Clearing
    // both pointers keeps it from calling back into a cell that is already partly destroyed.
    if (photoCollectionView_) {
        photoCollectionView_->setDataSource(nullptr);
        photoCollectionView_->setDelegate(nullptr);
    }
}

// The comment is HTML, so it is reduced to plain text before the prefix goes in front.
// layoutSubviews() and cellHeightForTweet() both measure this string, which keeps the label's
// frame and the row height in step.
QString HomeTimelineCommentCell::commentLineForTweet(const RXTweetInfo& tweet) {
    return QString::fromUtf8(kPrefixReply) +
           HTMLPlainText::plainTextFromHTML(tweet.commentContent());
}

QString HomeTimelineCommentCell::quotedTextForTweet(const RXTweetInfo& tweet) {
    // Tested before the type, so a deleted post shows the notice without a kind prefix.
    if (tweet.isDeleted()) {
        return QString::fromUtf8(TweetContentHeightCaculator::kDeletedText);
    }
    const char* prefix = nullptr;
    switch (tweet.type()) {
    case RXTweetInfo::TypeUserTweet:
        prefix = kPrefixTweet;
        break;
    case RXTweetInfo::TypeBookShare:
        prefix = kPrefixShare;
        break;
    case RXTweetInfo::TypeBookReview:
        prefix = kPrefixReview;
        break;
    case RXTweetInfo::TypeNote:
        prefix = kPrefixNote;
        break;
    // Underlines end up here with no text: their words are a passage, which passageForTweet()
    // returns with its own prefix.
    default:
        return QString();
    }
    return QString::fromUtf8(prefix) + tweet.tweetContentPlainStr();
}

// A note's passage comes without a prefix because the note text above it already has one. An
// underline has no such text, so its passage carries the prefix. A missing note, a deleted post or
// another kind gives an empty string.
QString HomeTimelineCommentCell::passageForTweet(const RXTweetInfo& tweet) {
    const auto note = tweet.noteItem();
    if (!note || tweet.isDeleted()) {
        return QString();
    }
    if (tweet.type() == RXTweetInfo::TypeNote) {
        return note->digest();
    }
    if (tweet.type() == RXTweetInfo::TypeUnderline) {
        return QString::fromUtf8(kPrefixUnderline) + note->digest();
    }
    return QString();
}

// Stacks the pieces a kind shows from top to bottom and leaves the others at their defaults. With
// i = 5, m = 10 and an avatar of 40 the stack starts at 55; a book share with a text of 20 and a
// card of 60 puts the text at 55, the card at 75, and ends the box at 135 + 10 = 145.
HomeTimelineCommentCell::QuotedBox
HomeTimelineCommentCell::quotedBoxForTweet(const RXTweetInfo& tweet, double textWidth,
                                           double cardHeight, double stripHeight) {
    const double i = QEBConstants::cellInterval();
    const double m = QEBConstants::cellMargin();
    QuotedBox box;
    // Everything stacks under the commented post's author line.
    double y = m + QEBConstants::avatarWidthInList() + i;
    // Marks the piece as shown and moves `y` on by its height, so the order of the calls is the
    // order on screen. Gaps are added to `y` separately.
    const auto stack = [&y](Piece& piece, double height) {
        piece = Piece{y, height, true};
        y += height;
    };
    const double text = TweetContentHeightCaculator::plainTextHeightForTweetContent(
        quotedTextForTweet(tweet), textWidth);
    // A deleted post keeps its author line and the notice; card, passage, stars and photos stay
    // out, whatever its type was.
    if (tweet.isDeleted()) {
        stack(box.text, text);
        box.height = y + i;
        return box;
    }
    // A lambda, so the passage is measured just for the two kinds that show it. Font size and line
    // cap must equal those given to the BookDigestView in the constructor, or the passage is cut
    // or leaves a gap.
    const auto passage = [&] {
        return BookDigestView::heightForText(passageForTweet(tweet), textWidth,
                                             QEBConstants::avatarFontSize(), commentLineCap());
    };
    switch (tweet.type()) {
    case RXTweetInfo::TypeUserTweet:
        stack(box.text, text);
        // Without photos neither the strip nor the margin below it takes room.
        if (!tweet.photoUrls().isEmpty()) {
            stack(box.strip, stripHeight);
            y += m;
        }
        break;
    case RXTweetInfo::TypeBookShare:
        stack(box.text, text);
        stack(box.card, cardHeight);
        y += m;
        break;
    // A review puts the card and the stars above the text, unlike the other kinds with a card,
    // where it comes last.
    case RXTweetInfo::TypeBookReview:
        stack(box.card, cardHeight);
        y += i;
        stack(box.rate, QEBConstants::timelineFontLineHeight());
        y += i;
        stack(box.text, text);
        y += i;
        break;
    case RXTweetInfo::TypeNote:
        stack(box.text, text);
        stack(box.passage, passage());
        stack(box.card, cardHeight);
        y += m;
        break;
    case RXTweetInfo::TypeUnderline:
        stack(box.passage, passage());
        stack(box.card, cardHeight);
        y += m;
        break;
    default:
        stack(box.text, text);
        break;
    }
    box.height = y;
    return box;
}

void HomeTimelineCommentCell::setTweet(const std::shared_ptr<RXTweetInfo>& tweet) {
    if (!tweet) {
        return;
    }
    // Comes first because it stores the entry that updateCell() and the layout read through
    // tweet().
    HomeTimelineCell::setTweet(tweet);
    // The label exists in the list form alone; in the head the base has already put the comment
    // into its web page.
    if (commentContentView_) {
        // The prefix says it is a reply; a "回复" the commenter wrote would say it twice.
        QString comment = HTMLPlainText::plainTextFromHTML(tweet->commentContent());
        // Removed before the prefix is put in front, so the prefix itself is not touched.
        comment.remove(QString::fromUtf8(kReplyWord));
        resetText(QString::fromUtf8(kPrefixReply) + comment, *commentContentView_);
    }
    // Without an author the quoted line gets the default picture, an empty name and role 0, so a
    // reused row does not keep the person of its last entry.
    const std::shared_ptr<RXUser>& origin = tweet->originUser();
    commentedUserAvatarBtn_->setImageWithURLPlaceholderImage(
        origin ? origin->avatarURL() : QUrl(),
        platform::Image::named(QString::fromLatin1(RXUser::kDefaultAvatarResource)));
    commentedUserNameLinkBtn_->setNameAndRole(origin ? origin->nickName() : QString(),
                                              origin ? origin->roleType() : 0);
    commentedBookView_->setBackgroundColor(commentGrey(kCardGrey));
    updateCell();
}

// Fills just the views the kind shows. The others may still hold an earlier entry's data, which
// does not appear because layoutSubviews() hides them.
void HomeTimelineCommentCell::updateCell() {
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    resetText(quotedTextForTweet(*shown), *commentedContentView_);
    // The text set above is the deletion notice. Layout is still requested, since it is what hides
    // the remaining pieces and shrinks the box.
    if (shown->isDeleted()) {
        setNeedsLayout();
        return;
    }
    switch (shown->type()) {
    case RXTweetInfo::TypeBookReview:
        commentedRateView_->setRate(shown->rating());
        break;
    case RXTweetInfo::TypeNote:
    case RXTweetInfo::TypeUnderline:
        commentedDigestView_->resetText(passageForTweet(*shown));
        break;
    default:
        break;
    }
    if (shown->type() != RXTweetInfo::TypeUserTweet) {
        commentedBookView_->setBook(shown->book());
    }
    setNeedsLayout();
}

// Sizes the label after the base has set the text, as the fit depends on it. The commenter's line
// may use the main width, a label in the box one margin less on each side. In the head form the
// first pointer is null and matches no label, so the box width applies.
void HomeTimelineCommentCell::resetText(const QString& text, platform::RichTextLabel& label) {
    HomeTimelineCell::resetText(text, label);
    const double width = &label == commentContentView_.data()
                             ? mainWidth()
                             : mainWidth() - 2 * QEBConstants::cellMargin();
    RichTextLabelHelper::sizeToFitsConstraintsLimitedToNumberOfLines(
        label, QSizeF(width, commentLineCap() * QEBConstants::timelineFontLineHeight()),
        commentLineCap());
}

void HomeTimelineCommentCell::layoutSubviews() {
    HomeTimelineCell::layoutSubviews();
    const auto& shown = tweet();
    if (!shown) {
        return;
    }
    const double i = QEBConstants::cellInterval();
    const double m = QEBConstants::cellMargin();
    const double inner = mainWidth() - 2 * m;
    const bool list = cellType() == CellTypeList;
    // The card height follows the form, small in the list and large in the head, exactly as
    // cellHeightForTweet() chooses it.
    const QuotedBox box = quotedBoxForTweet(
        *shown, inner, list ? TweetBookView::viewHeight() : TweetBookView::largeViewHeight(),
        dynamicPhotoCellHeight_);
    // All five pieces are placed on each pass, also those the kind lacks, so a reused row hides
    // what its last entry showed.
    commentPlacePiece(commentedContentView_, box.text, m, inner);
    commentPlacePiece(commentedDigestView_, box.passage, m, inner);
    commentPlacePiece(commentedRateContainer_, box.rate, m, inner);
    commentPlacePiece(commentedBookView_, box.card, m, inner);
    commentPlacePiece(photoCollectionView_, box.strip, m, inner);
    // The tiles belong to the last entry until the strip is reloaded; a hidden strip is spared the
    // work.
    if (box.strip.shown) {
        photoCollectionView_->reloadData();
    }

    QRectF frame = commentedViewContainer_->frame();
    frame.setHeight(box.height);
    // Each part hangs from the one above: text, box, toolbar. moveTop() keeps the size, so the box
    // height has to be set before its bottom is read for the toolbar.
    if (list) {
        QRectF line = commentContentView_->frame();
        line.setHeight(TweetContentHeightCaculator::plainTextHeightForTweetContent(
            commentLineForTweet(*shown), QEBConstants::avatarFontSize(), mainWidth()));
        commentContentView_->setFrame(line);
        frame.moveTop(line.bottom());
        commentedViewContainer_->setFrame(frame);
        QRectF toolbar = bottomToolbar()->frame();
        toolbar.moveTop(frame.bottom());
        bottomToolbar()->setFrame(toolbar);
    } else {
        QRectF page = commentContentWebView()->frame();
        // The page height comes from outside through setWebViewHeight(); a later value takes
        // effect at the next layout.
        page.setHeight(webViewHeight());
        commentContentWebView()->setFrame(page);
        frame.moveTop(page.bottom() + 2 * i);
        commentedViewContainer_->setFrame(frame);
    }
}

double HomeTimelineCommentCell::cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet,
                                                   double cellWidth, qint32 cellType) {
    if (!tweet) {
        return 0;
    }
    const double i = QEBConstants::cellInterval();
    const double m = QEBConstants::cellMargin();
    const double a = QEBConstants::avatarWidthInList();
    if (cellType == CellTypeList) {
        const double content = cellWidth - QEBConstants::contentLeftMarginInTweet() -
                               QEBConstants::contentRightMarginInTweet();
        const double inner = content - 2 * m;
        const QuotedBox box =
            quotedBoxForTweet(*tweet, inner, TweetBookView::viewHeight(), photoSideInWidth(inner));
        const double comment = TweetContentHeightCaculator::plainTextHeightForTweetContent(
            commentLineForTweet(*tweet), QEBConstants::avatarFontSize(), content);
        // Two intervals lie above the avatar and one below it. With i = 5, an avatar of 40, a
        // comment of 20, a box of 145 and a toolbar of 36 the row is 15 + 40 + 20 + 145 + 36 =
        // 256.
        return 3 * i + a + comment + box.height + QEBConstants::bottomToolbarHeightInTweet();
    }
    if (cellType == CellTypeDetailHead) {
        // The box measured as the head shows it, across the page less the margins; the page
        // adds the body and one interval, and the row then ends where the box does.
        const double inner = cellWidth - 4 * m;
        const QuotedBox box = quotedBoxForTweet(*tweet, inner, TweetBookView::largeViewHeight(),
                                                photoSideInWidth(inner));
        // The layout has six intervals: two above the avatar, two before the page and two before
        // the box. Five are counted here because the sixth comes with the page height.
        return box.height + 5 * i + a;
    }
    return 0;
}

// Three tiles leave two gaps of 2 * i, the spacing given to the strip, hence 4 * i. A width of 320
// with i = 5 gives (320 - 20) / 3 = 100, and 3 * 100 + 2 * 10 fills the row again.
double HomeTimelineCommentCell::photoSideInWidth(double width) {
    return (width - 4 * QEBConstants::cellInterval()) / kCommentPhotosPerRow;
}

void HomeTimelineCommentCell::onUserBtnPressed(platform::Control* sender) {
    TweetCellActionDelegate* listener = delegate();
    const auto& shown = tweet();
    if (!listener || !shown) {
        return;
    }
    // Taps on the base's author line arrive here too, as this overrides the base handler. Any
    // sender other than the two quoted controls, null included, stands for the commenter.
    const bool quoted = sender && (sender == commentedUserAvatarBtn_.data() ||
                                   sender == commentedUserNameLinkBtn_.data());
    const std::shared_ptr<RXUser>& user = quoted ? shown->originUser() : shown->user();
    if (user) {
        listener->onUserBtnPressed(sender, user);
    }
}

void HomeTimelineCommentCell::addToBookShlefBtn(platform::Control*) {}

int HomeTimelineCommentCell::numberOfItems(platform::CollectionView*, int) {
    return tweet() ? int(tweet()->photoUrls().size()) : 0;
}

platform::CollectionViewCell*
HomeTimelineCommentCell::cellForItem(platform::CollectionView* collectionView,
                                     const platform::IndexPath& indexPath) {
    // The static cast relies on this identifier being registered for DynamicPhotoCell tiles.
    auto* tile = static_cast<DynamicPhotoCell*>(collectionView->dequeueReusableCell(
        QString::fromLatin1(DynamicPhotoCell::kReuseIdentifier), indexPath));
    if (tile && tweet()) {
        const double side = dynamicPhotoCellHeight_;
        // The tile shows a picture requested at its own side length; the origin image is requested
        // with a size of 0 by 0.
        tile->setImageURL(tweet()->photoURL_atIdx(indexPath.item(), QSizeF(side, side)));
        tile->setOriginImageURL(tweet()->photoURL_atIdx(indexPath.item(), QSizeF(0, 0)));
    }
    return tile;
}

void HomeTimelineCommentCell::didSelectItem(platform::CollectionView* collectionView,
                                            const platform::IndexPath& indexPath) {
    TweetCellActionDelegate* listener = delegate();
    // dynamic_cast gives null when the strip has no cell for the item, and the tap is then
    // dropped. The delegate gets the tile itself along with its size.
    auto* tile = dynamic_cast<DynamicPhotoCell*>(collectionView->cellForItem(indexPath));
    if (listener && tile && tweet()) {
        listener->onTweetImageClicked(tile, tweet(), tile->bounds().size());
    }
}

platform::View* HomeTimelineCommentCell::hitTest(const QPointF& point, platform::Event* event) {
    platform::View* hit = HomeTimelineCell::hitTest(point, event);
    // A touch between the tiles hits the strip itself and is passed to the content view, so it
    // acts as a tap on the row. A touch on a tile hits another view and goes through unchanged,
    // which keeps photo taps working.
    if (hit && hit == photoCollectionView_.data()) {
        return contentView();
    }
    return hit;
}
