#pragma once
// The strip under a post in the community timeline. Button mode: share, forward, comments and
// like, each tap reported to the delegate with the post; the like button is tinted in the
// theme colour when the reader liked the post. Label mode: a count line on the left and a free
// text (a time) on the right. The toolbar changes nothing on a tap; its owner refills it with
// setCommentWithTweet() once the server has confirmed.

#include "platform/views/Button.h"
#include "platform/views/ImageView.h"
#include "platform/views/Label.h"
#include "platform/views/View.h"
#include "platform/views/WeakDelegate.h"

#include <QtCore/QPointer>

#include <memory>

class RXTweetInfo;

// One of the toolbar's four buttons: the author font, grey tint, grey when highlighted.
class TweetButtomToolbarBtn : public platform::Button {
    Q_OBJECT

public:
    static constexpr int kGrey = 165;
    explicit TweetButtomToolbarBtn(const QRectF& frame = QRectF());
};

// What the owner of a toolbar answers; every tap is optional (an operation left out leaves
// its button doing nothing).
class TweetButtomToolbarClickDelegate {
public:
    virtual ~TweetButtomToolbarClickDelegate() = default;
    virtual void tweetButtomToolbarClickShareBtn(TweetButtomToolbarBtn* sender,
                                                 const std::shared_ptr<RXTweetInfo>& tweet) {}
    virtual void tweetButtomToolbarClickForwardBtn(TweetButtomToolbarBtn* sender,
                                                   const std::shared_ptr<RXTweetInfo>& tweet) {}
    virtual void tweetButtomToolbarClickCommentsBtn(TweetButtomToolbarBtn* sender,
                                                    const std::shared_ptr<RXTweetInfo>& tweet) {}
    virtual void tweetButtomToolbarClickRecommendBtn(TweetButtomToolbarBtn* sender,
                                                     const std::shared_ptr<RXTweetInfo>& tweet) {}
};

class TweetButtomToolbar : public platform::View {
    Q_OBJECT

public:
    static constexpr char kShareImage[] = "CircleFriends_ShereBtn";
    static constexpr char kForwardImage[] = "CircleFriends_ForwardBtn";
    static constexpr char kCommentsImage[] = "CircleFriends_CommentsBtn";
    static constexpr char kRecommendImage[] = "CircleFriends_RecommendBtn";
    static constexpr char kDividerImage[] = "CircleFriends_Divider";
    static constexpr char kTopLineImage[] = "Horizontal_Line";
    static constexpr char kInitialLeftText[] = "0 转发\u30000 评论";
    static constexpr char kShareTitle[] = "分享";
    static constexpr char kForwardTitle[] = "转发";
    static constexpr char kCommentsTitle[] = "评论";
    static constexpr char kRecommendTitle[] = "赞";

    // The whole strip for `frame`, in label mode.
    explicit TweetButtomToolbar(const QRectF& frame);

    bool isShowTweetButtomToolbarBtns() const { return isShowTweetButtomToolbarBtns_; }
    // True: the rule and the four buttons; false: the two labels.
    void setIsShowTweetButtomToolbarBtns(bool show);
    // Keeps the post and fills the strip from it in the current mode.
    void setCommentWithTweet(const std::shared_ptr<RXTweetInfo>& tweet);
    const std::shared_ptr<RXTweetInfo>& tweet() const { return tweet_; }
    void setTimeStr(const QString& text) { rightLbl_->setText(text); }
    void setRightText(const QString& text) { rightLbl_->setText(text); }
    void setLeftText(const QString& text) { leftLbl_->setText(text); }

    TweetButtomToolbarClickDelegate* delegate() const { return delegate_.get(); }
    void setDelegate(TweetButtomToolbarClickDelegate* delegate) { delegate_.reset(delegate); }

    platform::ImageView* topLineView() const { return topLineView_; }
    TweetButtomToolbarBtn* shareBtn() const { return shareBtn_; }
    TweetButtomToolbarBtn* forwardBtn() const { return forwardBtn_; }
    TweetButtomToolbarBtn* commentsBtn() const { return commentsBtn_; }
    TweetButtomToolbarBtn* recommendBtn() const { return recommendBtn_; }
    platform::Label* leftLbl() const { return leftLbl_; }
    platform::Label* rightLbl() const { return rightLbl_; }

protected:
    // A new size lays the two labels over the halves again; the buttons keep their places.
    void boundsDidChange() override;

private:
    TweetButtomToolbarBtn* addButton(int index, const char* image);
    void layoutLabels();
    void tapShareButton(TweetButtomToolbarBtn* sender);
    void tapForwardButton(TweetButtomToolbarBtn* sender);
    void tapCommentsButton(TweetButtomToolbarBtn* sender);
    void tapRecommendButton(TweetButtomToolbarBtn* sender);

    QPointer<platform::ImageView> topLineView_;
    QPointer<TweetButtomToolbarBtn> shareBtn_;
    QPointer<TweetButtomToolbarBtn> forwardBtn_;
    QPointer<TweetButtomToolbarBtn> commentsBtn_;
    QPointer<TweetButtomToolbarBtn> recommendBtn_;
    bool isShowTweetButtomToolbarBtns_ = false;
    std::shared_ptr<RXTweetInfo> tweet_;
    QPointer<platform::Label> rightLbl_;
    QPointer<platform::Label> leftLbl_;
    platform::WeakDelegate<TweetButtomToolbarClickDelegate> delegate_;
};
