#pragma once
// The row of the square page: a reader's review of a store book as the gateway sends it, with
// the book's cover and title on the left and, on the right, the reviewer, the review's kind
// icon, a rule, the stars and time, and the review text over the post toolbar. Only the list
// form exists.

#include "src/community/feed/HomeTimelineCell.h"

class BookCoverButton;
class RXDisabledRateView;

namespace platform {
class ImageView;
}

class HomeTimeLineSquareCell : public HomeTimelineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineSquareCell";
    static constexpr char kKindImage[] = "Icon_book_comment";
    static constexpr double kKindImageWidth = 30;
    static constexpr double kCoverCropRate = 0.17;
    // The review text keeps to the three lines its frame holds.
    static constexpr int kReviewLines = 3;

    // The list passes cell type 0; any other type only sets the main width.
    HomeTimeLineSquareCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimeLineSquareCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    // The same height for every review.
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth);

    // The cover's size: 90 x 124 on a phone, 135 x 186 on a tablet.
    static QSizeF coverSize();
    // The time text of a review: a date "yyyy-MM-dd" loses its year, relative times stay.
    static QString squareTimeText(const QString& formatted);

    BookCoverButton* coverView() const { return coverView_; }
    platform::Label* bookTitle() const { return bookTitle_; }
    platform::ImageView* tweetType() const { return tweetType_; }
    platform::ImageView* topLineView() const { return topLineView_; }
    platform::Label* ratelabel() const { return ratelabel_; }
    RXDisabledRateView* rateView() const { return rateView_; }
    platform::RichTextLabel* reviewView() const { return reviewView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<BookCoverButton> coverView_;
    QPointer<platform::Label> bookTitle_;
    QPointer<platform::ImageView> tweetType_;
    QPointer<platform::ImageView> topLineView_;
    QPointer<platform::Label> ratelabel_;
    QPointer<RXDisabledRateView> rateView_;
    QPointer<platform::RichTextLabel> reviewView_;
};
