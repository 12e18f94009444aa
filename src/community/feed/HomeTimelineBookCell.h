#pragma once
// The row of a shared book without a rating: the share text over the small book card in the
// list form, the large card under the body as the head of the post's page.

#include "src/community/feed/HomeTimelineCell.h"

#include "src/community/posts/TweetBookView.h"

class HomeTimelineBookCell : public HomeTimelineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineBookCell";

    HomeTimelineBookCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineBookCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    void resetText(const QString& text, platform::RichTextLabel& label) override;
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);

    platform::RichTextLabel* shareContentView() const { return shareContentView_; }
    TweetBookView* bookView() const { return bookView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> shareContentView_;
    QPointer<TweetBookView> bookView_;
};
