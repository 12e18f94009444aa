#pragma once
// The bar at the bottom of a post's detail page: forward, comments and favourite side by side
// with thin dividers and a hairline on top. It shows the post's comment count and favourite
// state and hands each tap to its delegate, which does the work.

#include "src/community/posts/TweetButtomToolbar.h"
#include "src/ui/DuoStateButton.h"

#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class RXTweetInfo;

// What the owner of the bar answers; every tap is optional.
class TweetDetailButtomDelegate {
public:
    virtual ~TweetDetailButtomDelegate() = default;
    virtual void tweetDetailButtomClickForwardBtn() {}
    virtual void tweetDetailButtomClickCommentsBtn() {}
    virtual void tweetDetailButtomClickFavBtn() {}
};

class TweetDetailButtomToolbar : public platform::View {
    Q_OBJECT

public:
    static constexpr char kForwardImage[] = "CircleFriends_ForwardBtn";
    static constexpr char kCommentsImage[] = "CircleFriends_CommentsBtn";
    static constexpr char kDividerImage[] = "CircleFriends_Divider";
    static constexpr char kFavOffImage[] = "Btn_Toolbar_UnFav";
    static constexpr char kFavOnImage[] = "Btn_Toolbar_Fav";
    static constexpr char kForwardTitle[] = "转发";
    static constexpr char kCommentsTitle[] = "评论";
    static constexpr char kCountFormat[] = " %1";
    static constexpr int kLineGrey = 191;
    static constexpr int kBackgroundGrey = 242;
    static constexpr qreal kDividerTop = 8;
    static constexpr qreal kDividerWidth = 3;
    static constexpr qreal kHairline = 0.5;

    explicit TweetDetailButtomToolbar(const QRectF& frame = QRectF());
    ~TweetDetailButtomToolbar() override;

    // Keeps `tweet`; a post sets the favourite state, the forward title and the comment count
    // (null changes nothing on the buttons).
    void setTweet(const std::shared_ptr<RXTweetInfo>& tweet);
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    // "评论" for no comments, else the count after a blank.
    void updateCommentsCount(qint64 count);

    TweetDetailButtomDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TweetDetailButtomDelegate* delegate) { delegate_.reset(delegate); }

    platform::View* topLineView() const { return topLineView_; }
    TweetButtomToolbarBtn* forwardBtn() const { return forwardBtn_; }
    TweetButtomToolbarBtn* commentsBtn() const { return commentsBtn_; }
    DuoStateButton* favdBtn() const { return favdBtn_; }

    void tapForwardButton();
    void tapCommentsButton();
    void tapFavButton();

private:
    void addDivider(qreal left, qreal height);

    QPointer<platform::View> topLineView_;
    QPointer<TweetButtomToolbarBtn> forwardBtn_;
    QPointer<TweetButtomToolbarBtn> commentsBtn_;
    QPointer<DuoStateButton> favdBtn_;
    std::shared_ptr<RXTweetInfo> tweet_;
    platform::WeakDelegate<TweetDetailButtomDelegate> delegate_;
};
