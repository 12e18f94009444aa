/*
 * Lays out a table cell with a book cover on the left and title, author, star rating and a detail
 * line beside it. The constructor gives every part a frame derived from the shared shelf cover
 * size, which also sets the cell height. Each layout pass then fits the title and author to their
 * texts and moves the author up or down to follow the title, while rating and detail keep their
 * places near the cover's bottom.
 */
#include "community/experience/ReadJourneyBriefTopCell.h"

#include "ui/QEBThemeColor.h"
#include "util/QEBConstants.h"

#include "platform/core/DeviceProfile.h"
#include "platform/views/ImageView.h"

#include <algorithm>

namespace {

// Takes white from 0 to 1, unlike the author label's colour, which is given as whole numbers on
// the 0 to 255 scale.
QColor grey(qreal white) {
    return QColor::fromRgbF(float(white), float(white), float(white));
}

QFont helveticaNeue(qreal size) {
    QFont font(QString::fromLatin1(ReadJourneyBriefTopCell::kFontName));
    font.setPointSizeF(size);
    return font;
}

platform::Label* addLabel(platform::View* parent, const QRectF& frame, const QFont& font,
                          const QColor& color) {
    auto* label = new platform::Label(frame);
    label->setFont(font);
    label->setTextColor(color);
    label->setBackgroundColor(Qt::transparent);
    parent->addSubview(label);
    return label;
}

} // namespace

// Follows the shelf cover height, so rows and covers grow together; the extra height has to hold
// the space above and below the cover.
qreal ReadJourneyBriefTopCell::cellHeight() {
    return QEBConstants::bookHeightInShelf() + kExtraHeight;
}

ReadJourneyBriefTopCell::ReadJourneyBriefTopCell(qreal width, const QString& reuseIdentifier)
    : CustomSeperatorLineCell(CellStyle::Default, reuseIdentifier) {
    setObjectName(QStringLiteral("ReadJourneyBriefTopCell"));
    const qreal coverWidth = QEBConstants::bookWidthInShelf();
    const qreal coverHeight = QEBConstants::bookHeightInShelf();
    // The cover's left margin is not added here, so `kTextGap` has to include it: the visible
    // space between cover and text is `kTextGap - kMargin`.
    const qreal x = coverWidth + kTextGap;
    const qreal textWidth = width - x - kRightMargin;
    platform::View* content = contentView();

    auto* cover = new BookCoverButton(QRectF(kMargin, kTop, coverWidth, coverHeight));
    // The cover is a button used purely as a picture; with interaction off it does not take taps
    // meant for the row.
    cover->setUserInteractionEnabled(false);
    cover->setCropRateOfLR(kCoverCropRate);
    content->addSubview(cover);
    coverImgBtn_ = cover;

    const bool pad = platform::DeviceProfile::current().isPad();
    titleLbl_ =
        addLabel(content, QRectF(x, kTop, textWidth, kLineHeight),
                 platform::boldSystemFont(pad ? kPadTitleFont : kPhoneTitleFont), grey(kDarkGrey));
    titleLbl_->setNumberOfLines(1);
    titleLbl_->setLineBreakMode(platform::LineBreakMode::TruncateTail);
    const QFont small = helveticaNeue(QEBConstants::labelFontSize());
    authorLbl_ = addLabel(content, QRectF(x, kTop + kLineHeight, textWidth, kLineHeight), small,
                          QColor(kLightGrey, kLightGrey, kLightGrey));
    // Measured upwards from the cover's bottom edge, so the line stays put whatever the title and
    // author need.
    detailLbl_ =
        addLabel(content, QRectF(x, kTop + coverHeight - kDetailFromBottom, textWidth, kLineHeight),
                 small, grey(kDarkGrey));

    auto* rating = new platform::StarRatingView(
        QRectF(x, kTop + coverHeight - kRatingFromBottom, kRatingWidth, kRatingHeight));
    rating->setPadding(1);
    rating->setUserInteractionEnabled(false);
    // Starts hidden, so setting a score is not enough: the view must also be shown.
    rating->setHidden(true);
    rating->setEmptyStarImage(platform::Image::named(QString::fromLatin1(kEmptyStarName)));
    // The full star alone depends on the theme's main colour, so its tinting sits in the block,
    // which works on the view passed in; the empty star is set once.
    QEBThemeColor::qeb_updateColorWithBlock<platform::StarRatingView>(
        rating, [](platform::StarRatingView* view) {
            view->setFullStarImage(platform::Image::named(QString::fromLatin1(kFullStarName))
                                       .tinted(QEBConstants::themeMainColor()));
        });
    content->addSubview(rating);
    ratingView_ = rating;

    setAccessoryView(
        new platform::ImageView(platform::Image::named(QString::fromLatin1(kArrowName))));
    setShouldDrawSeperatorLine(false);
}

void ReadJourneyBriefTopCell::layoutSubviews() {
    CustomSeperatorLineCell::layoutSubviews();
    QRectF title = titleLbl_->frame();
    // An empty title keeps its frame, and the author still goes below it. Otherwise the fitted
    // size is capped by the current frame: in a frame of 200 by 20, a text needing 120 by 18 gets
    // just that, while one needing 260 stays at 200 and is cut at the tail.
    if (!titleLbl_->text().isEmpty()) {
        const QSizeF fits = titleLbl_->sizeThatFits(QSizeF(title.width(), title.height()));
        title.setSize(
            QSizeF(std::min(fits.width(), title.width()), std::min(fits.height(), title.height())));
        titleLbl_->setFrame(title);
    }
    QRectF author = authorLbl_->frame();
    const QSizeF authorFits = authorLbl_->sizeThatFits(QSizeF(author.width(), 0));
    // Uses the title frame just computed, so the title must be fitted first. A title 18 high puts
    // the author at the title's top plus 18 plus `kAuthorGap`.
    author.moveTop(title.bottom() + kAuthorGap);
    author.setHeight(authorFits.height());
    authorLbl_->setFrame(author);
}
