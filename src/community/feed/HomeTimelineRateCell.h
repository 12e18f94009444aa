#pragma once
// The row of a book review with stars: the book card, then a grey box with the rating and the
// review text, in the list form (with the toolbar) or as the head of the post's page (the
// rating above the body, the large book card below it).

#include "src/community/feed/HomeTimelineCell.h"

#include "src/community/posts/TweetBookView.h"
#include "src/ui/RXDisabledRateView.h"

class HomeTimelineRateCell : public HomeTimelineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineRateCell";
    static constexpr char kRateLabel[] = "打分：";

    HomeTimelineRateCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineRateCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    void resetText(const QString& text, platform::RichTextLabel& label) override;
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);
    // The rating label's width: 50 on a phone, 60 on a tablet.
    static double rateLabelWidth();
    // The label "打分：" before the stars, left-aligned on a clear background.
    static platform::Label* makeRateLabel(const QRectF& frame, double fontSize, int grey);

    TweetBookView* bookView() const { return bookView_; }
    platform::View* rateAndReviewContainer() const { return rateAndReviewContainer_; }
    platform::Label* ratelabel() const { return ratelabel_; }
    RXDisabledRateView* rateView() const { return rateView_; }
    platform::RichTextLabel* reviewView() const { return reviewView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<TweetBookView> bookView_;
    QPointer<platform::View> rateAndReviewContainer_;
    QPointer<platform::Label> ratelabel_;
    QPointer<RXDisabledRateView> rateView_;
    QPointer<platform::RichTextLabel> reviewView_;
};
