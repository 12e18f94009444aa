/*
 * Lays out one table row from fixed measurements and hands its subviews out through getters,
 * leaving the content to the caller. SingleBookReadJourneyVC::configureTopCell writes the book,
 * the totals and the rating into those views and then requests a new layout. The cell itself keeps
 * no book or reading data.
 */
#pragma once
// The header row of a reading journey: the book's cover, title and author, the reading time
// and note count, and the reader's own stars (hidden until a rating is given).

#include "ui/CustomSeperatorLineCell.h"

#include "ui/BookCoverButton.h"

#include "platform/components/StarRatingView.h"
#include "platform/views/Label.h"

#include <QtCore/QPointer>

class ReadJourneyBriefTopCell : public CustomSeperatorLineCell {
    Q_OBJECT

public:
    static constexpr qreal kMargin = 16;
    static constexpr qreal kTop = 32;
    static constexpr qreal kExtraHeight = 64;
    static constexpr qreal kTextGap = 32;
    static constexpr qreal kRightMargin = 40;
    static constexpr qreal kLineHeight = 21;
    static constexpr qreal kPhoneTitleFont = 16;
    static constexpr qreal kPadTitleFont = 18;
    static constexpr qreal kDarkGrey = 0.2;
    static constexpr int kLightGrey = 165;
    static constexpr qreal kDetailFromBottom = 41;
    static constexpr qreal kRatingFromBottom = 16;
    static constexpr qreal kRatingWidth = 105;
    static constexpr qreal kRatingHeight = 16;
    static constexpr qreal kAuthorGap = 4;
    static constexpr qreal kCoverCropRate = 0.17;
    static constexpr char kFontName[] = "HelveticaNeue";
    static constexpr char kFullStarName[] = "icon_rate_hl.png";
    static constexpr char kEmptyStarName[] = "icon_rate_nl.png";
    static constexpr char kArrowName[] = "Icon_Arrow_Right";

    // Static because the table asks for the height of section 0 through heightForRow, which has no
    // cell at hand.
    static qreal cellHeight();

    // `initWithWidth:cellIndentifier:`.
    ReadJourneyBriefTopCell(qreal width, const QString& reuseIdentifier);

    BookCoverButton* coverImgBtn() const { return coverImgBtn_; }
    platform::Label* titleLbl() const { return titleLbl_; }
    platform::Label* authorLbl() const { return authorLbl_; }
    platform::Label* detailLbl() const { return detailLbl_; }
    platform::StarRatingView* ratingView() const { return ratingView_; }

    // configureTopCell calls setNeedsLayout after changing the texts, which leads here on the next
    // layout pass.
    void layoutSubviews() override;

private:
    // These only watch the views: a QPointer does not own its target and reads null once the view
    // is destroyed.
    QPointer<BookCoverButton> coverImgBtn_;
    QPointer<platform::Label> titleLbl_;
    QPointer<platform::Label> authorLbl_;
    QPointer<platform::Label> detailLbl_;
    QPointer<platform::StarRatingView> ratingView_;
};
