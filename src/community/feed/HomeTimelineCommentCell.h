#pragma once
// The row of a comment entry: the comment under the commenter's author line and, in a grey box
// below it, the post it comments on, with that post's author and, by its kind, its text under
// the grey kind prefix, its photos, its stars, its quoted passage and its book card. In the
// list form the comment is a line over the box and the toolbar closes the row; as the head of
// the entry's page the comment is the page body and the box, with the large card, follows it.

#include "src/community/feed/HomeTimelineCell.h"
#include "src/community/people/UserAvatarBtn.h"
#include "src/community/people/UserNameLinkBtn.h"
#include "src/community/posts/BookDigestView.h"
#include "src/community/posts/TweetBookView.h"
#include "src/ui/RXDisabledRateView.h"

#include "platform/views/CollectionView.h"
#include "platform/views/CollectionViewDataSource.h"
#include "platform/views/CollectionViewDelegate.h"
#include "platform/views/Label.h"

class HomeTimelineCommentCell : public HomeTimelineCell,
                                public platform::CollectionViewDataSource,
                                public platform::CollectionViewDelegate {
    Q_OBJECT

public:
    static constexpr char kIdentifier[] = "homeTimelineCommentCell";
    // Taken out of the comment line, which carries it once as its prefix.
    static constexpr char kReplyWord[] = "回复";
    // Grey levels out of 255: the box in the list and in the page head, the card in the box.
    static constexpr int kListBoxGrey = 242;
    static constexpr int kHeadBoxGrey = 229;
    static constexpr int kCardGrey = 252;
    static constexpr int kRateLabelGrey = 115;
    // Room kept at the right of the commented post's author name.
    static constexpr double kQuotedNameReserve = 120;

    // One piece of the box stacked under the commented post's author: its top in the box and
    // its height; a piece the kind does not show is hidden and 0 high.
    struct Piece {
        double top = 0;
        double height = 0;
        bool shown = false;
    };
    // The box of a commented post, from the model: texts measured in `textWidth`, the card
    // `cardHeight` high and the photo strip taking `stripHeight` when the post has photos.
    struct QuotedBox {
        Piece text;
        Piece passage;
        Piece rate;
        Piece card;
        Piece strip;
        double height = 0;
    };

    HomeTimelineCommentCell(double width, const QString& identifier, qint32 cellType);
    ~HomeTimelineCommentCell() override;

    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet) override;
    void updateCell() override;
    // The comment line is sized in the main width, the quoted text in the box's inner width.
    void resetText(const QString& text, platform::RichTextLabel& label) override;
    static double cellHeightForTweet(const std::shared_ptr<RXTweetInfo>& tweet, double cellWidth,
                                     qint32 cellType);

    // The comment line as the row measures it: the reply prefix and the comment's plain text.
    static QString commentLineForTweet(const RXTweetInfo& tweet);
    // The quoted text line of the commented post: its kind prefix and plain text, the deleted
    // text, or nothing for an underline.
    static QString quotedTextForTweet(const RXTweetInfo& tweet);
    // The quoted passage: the digest of a note, the lead-in and digest of an underline.
    static QString passageForTweet(const RXTweetInfo& tweet);
    static QuotedBox quotedBoxForTweet(const RXTweetInfo& tweet, double textWidth,
                                       double cardHeight, double stripHeight);
    // The thumbnail side of a strip `width` wide: three thumbnails and two gaps of 2 i.
    static double photoSideInWidth(double width);

    platform::RichTextLabel* commentContentView() const { return commentContentView_; }
    platform::View* commentedViewContainer() const { return commentedViewContainer_; }
    UserAvatarBtn* commentedUserAvatarBtn() const { return commentedUserAvatarBtn_; }
    UserNameLinkBtn* commentedUserNameLinkBtn() const { return commentedUserNameLinkBtn_; }
    platform::RichTextLabel* commentedContentView() const { return commentedContentView_; }
    BookDigestView* commentedDigestView() const { return commentedDigestView_; }
    TweetBookView* commentedBookView() const { return commentedBookView_; }
    platform::View* commentedRateContainer() const { return commentedRateContainer_; }
    platform::Label* commentedRatelabel() const { return commentedRatelabel_; }
    RXDisabledRateView* commentedRateView() const { return commentedRateView_; }
    platform::CollectionView* photoCollectionView() const { return photoCollectionView_; }
    // The side of a square thumbnail: three fill the box's inner width.
    double dynamicPhotoCellHeight() const { return dynamicPhotoCellHeight_; }

    // Does nothing: the card adds its book to the shelf itself.
    void addToBookShlefBtn(platform::Control* sender);

    int numberOfItems(platform::CollectionView* collectionView, int section) override;
    platform::CollectionViewCell* cellForItem(platform::CollectionView* collectionView,
                                              const platform::IndexPath& indexPath) override;
    void didSelectItem(platform::CollectionView* collectionView,
                       const platform::IndexPath& indexPath) override;
    // A touch on the photo strip between thumbnails is a touch on the row's content.
    platform::View* hitTest(const QPointF& point, platform::Event* event) override;

protected:
    // The commenter's avatar and name stand for the commenter, the box's for the commented
    // post's author.
    void onUserBtnPressed(platform::Control* sender) override;
    void layoutSubviews() override;

private:
    QPointer<platform::RichTextLabel> commentContentView_;
    QPointer<platform::View> commentedViewContainer_;
    QPointer<UserAvatarBtn> commentedUserAvatarBtn_;
    QPointer<UserNameLinkBtn> commentedUserNameLinkBtn_;
    QPointer<platform::RichTextLabel> commentedContentView_;
    QPointer<BookDigestView> commentedDigestView_;
    QPointer<TweetBookView> commentedBookView_;
    QPointer<platform::View> commentedRateContainer_;
    QPointer<platform::Label> commentedRatelabel_;
    QPointer<RXDisabledRateView> commentedRateView_;
    QPointer<platform::CollectionView> photoCollectionView_;
    double dynamicPhotoCellHeight_ = 0;
};
