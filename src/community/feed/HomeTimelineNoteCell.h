#pragma once
// The row of a shared reading note (the reader's text over the passage) or of an underline
// (the passage alone), with the book it comes from: in the list form the note line, the
// passage box and the small card; as the head of the post's page the large card under the body.

#include "src/community/feed/HomeTimelineCell.h"

class BookDigestView;
#include "src/community/posts/TweetBookView.h"

class HomeTimelineNoteCell : public HomeTimelineCell {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineNoteCell";

    HomeTimelineNoteCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineNoteCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    void resetText(const QString& text, platform::RichTextLabel& label) override;
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);
    // The passage a note row shows: the digest of a note, the lead-in and digest of an
    // underline, nothing for other entries.
    static QString passageForTweet(const RXTweetInfo& tweet);

    platform::RichTextLabel* noteContentView() const { return noteContentView_; }
    BookDigestView* digestView() const;
    TweetBookView* bookView() const { return bookView_; }

protected:
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> noteContentView_;
    QPointer<platform::View> digestView_;
    QPointer<TweetBookView> bookView_;
};
